/*
 * Answers the units' questions about chests by casting the given object to GChest; for an object
 * of another class the answer is no, a default item or no effect.
 */
#include "Server/sites/SiteChests.h"

#include "Server/sites/GChest.h"
#include "Server/sites/GChestModelProperties.h"

namespace {

GChest* AsChest(GObj& object) { return RT_DYNCAST(&object, GChest); }

}  // namespace

bool SiteChests::CanTake(GObj& object, bool byPlayerUnit) {
  GChest* chest = AsChest(object);
  if (!chest || !chest->IsLying() || (chest->m_Flags & GOBJ_DELETED) != 0) return false;
  // A nonzero PlayerPickUp keeps the chest for player units; a chest without properties is open to
  // both.
  return byPlayerUnit || !chest->m_ChestProperties || chest->m_ChestProperties->PlayerPickUp == 0;
}

RepositoryItem SiteChests::TakeContents(GObj& chest) {
  GChest* taken = AsChest(chest);
  return taken ? taken->TakeContents() : RepositoryItem();
}

void SiteChests::SetOffset(GObj& chest, const CVector& offset) {
  if (GChest* carried = AsChest(chest)) carried->SetOffset(offset);
}
