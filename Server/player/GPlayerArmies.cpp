// The player's armies and spell objects: what AddChild takes in and RemoveChild lets go.

#include <algorithm>

#include "Server/gameserver/GObjContainer.h"
#include "Server/player/GPlayer.h"
#include "Server/player/PlayerArmyServices.h"
#include "core/Kernel.h"

namespace {

// The classes of the later libraries are told apart by name (a subclass counts too).
bool IsKind(const GObj* object, const char* className) {
  const rtClass* record = g_Kernel ? g_Kernel->FindClass(className) : nullptr;
  return object && record && object->GetClass()->IsKindOf(record);
}

bool Holds(const std::vector<GObj*>& list, const GObj* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

int32_t GPlayer::GetUsedLP() const {
  PlayerArmyServices* services = GetPlayerArmyServices();
  if (!services) return 0;
  int32_t used = 0;
  for (GObj* army : m_Armies) used += services->GetLP(*army);
  return used;
}

void GPlayer::AdoptTroops() {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  // Adopting may make armies, which join the container.
  const std::vector<GObj*> objects = container->GetObjects();
  for (GObj* object : objects) {
    if (IsKind(object, "GTroop") && object->m_Belong == m_Belong) AddChild(object);
  }
}

int GPlayer::AddChild(GObj* child) {
  if (!child) return GAllocObj::AddChild(child);
  GObj* army = child->GetParent();
  const bool ownArmy = IsKind(child, "GTroop") && IsKind(army, "GArmy") && army->m_Belong == m_Belong;
  // A troop of one of the player's armies stays in it; anything else leaves its old parent.
  const int result = ownArmy ? 0 : GAllocObj::AddChild(child);
  if (IsKind(child, "GMagic")) {
    AddSpellObject(child);
    return result;
  }
  GObj* current = m_Armies.empty() ? nullptr : m_Armies.back();
  const bool currentSelected = current && (current->m_Flags & GOBJ_SELECTED) != 0;
  bool appended = false;
  if (IsKind(child, "GTroop")) {
    OfferPerks(child);
    if (ownArmy) {
      appended = TakeArmy(army);
    } else {
      AddTroop(child);
      appended = !m_Armies.empty() && m_Armies.back() != current;
    }
  } else if (IsKind(child, "GArmy") && !Holds(m_Armies, child)) {
    TakeArmy(child);
    OfferPerks(child);
    appended = true;
  }
  // The selected army stays the current one that army commands address.
  if (appended && currentSelected && m_Armies.size() >= 2) std::iter_swap(m_Armies.end() - 1, m_Armies.end() - 2);
  return result;
}

void GPlayer::AddSpellObject(GObj* spell) {
  if (!Holds(m_MagicObjects, spell)) m_MagicObjects.push_back(spell);
  spell->m_ParentID = m_ObjID;
  spell->SetBelong(m_Belong);
}

// A troop outside the player's armies gets a new army of its own.
void GPlayer::AddTroop(GObj* troop) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container || m_ArmyModelNum == -1) return;
  const int32_t id = container->CreateNewObject(m_ArmyModelNum, "Army", m_Pos, 0.0f, m_ObjID, m_Belong);
  GObj* army = id == -1 ? nullptr : container->GetEntityByObjID(static_cast<uint32_t>(id));
  if (!IsKind(army, "GArmy")) return;
  army->SetBelong(m_Belong);
  army->AddChild(troop);
  m_Armies.push_back(army);
}

bool GPlayer::TakeArmy(GObj* army) {
  if (Holds(m_Armies, army)) return false;
  army->SetBelong(m_Belong);
  army->m_ParentID = m_ObjID;
  m_Armies.push_back(army);
  return true;
}

bool GPlayer::RemoveChild(GObj* child) {
  for (std::vector<GObj*>* list : {&m_Armies, &m_MagicObjects}) {
    auto found = std::find(list->begin(), list->end(), child);
    if (found == list->end()) continue;
    list->erase(found);
    child->m_ParentID = -1;
    return true;
  }
  return false;
}
