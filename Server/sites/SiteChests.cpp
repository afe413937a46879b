#include "Server/sites/SiteChests.h"

#include "Server/sites/GChest.h"

namespace {

GChest* AsChest(GObj& object) { return RT_DYNCAST(&object, GChest); }

}  // namespace

bool SiteChests::IsLyingChest(GObj& object) {
  GChest* chest = AsChest(object);
  return chest && chest->IsLying() && (chest->m_Flags & GOBJ_DELETED) == 0;
}

RepositoryItem SiteChests::TakeContents(GObj& chest) {
  GChest* taken = AsChest(chest);
  return taken ? taken->TakeContents() : RepositoryItem();
}

void SiteChests::SetOffset(GObj& chest, const CVector& offset) {
  if (GChest* carried = AsChest(chest)) carried->SetOffset(offset);
}
