// The player's armies and spell objects: what AddChild takes in and RemoveChild lets go.

#include <algorithm>

#include "Server/gameserver/GObjContainer.h"
#include "Server/player/GPlayer.h"
#include "Server/units/GArmy.h"
#include "Server/units/UnitSaveKeys.h"
#include "core/Kernel.h"

namespace {

// The classes of the later libraries are told apart by name (a subclass counts too).
bool IsKind(const GObj* object, const char* className) {
  const rtClass* record = g_Kernel ? g_Kernel->FindClass(className) : nullptr;
  return object && record && object->GetClass()->IsKindOf(record);
}

template <class T>
bool Holds(const std::vector<T*>& list, const GObj* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

// Neutral troops (of no player) and the troops a town or a lair keeps, in its own army or
// not, stay where they are.
bool GPlayer::IsFreeTroop(GObj& troop) const {
  if (!IsKind(&troop, "GTroop") || troop.m_Belong != m_Belong || troop.m_Belong == GObj::kNoPlayer) return false;
  GObj* holder = troop.GetParent();
  if (holder && IsKind(holder, "GArmy")) holder = holder->GetParent();
  return !holder || holder == this;
}

int32_t GPlayer::GetUsedLP() const {
  int64_t used = 0;
  for (const GArmy* army : m_Armies) used += army->GetLP();
  return SaturatedInt32(used);
}

void GPlayer::AdoptTroops() {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  // Adopting may make armies, which join the container.
  const std::vector<GObj*> objects = container->GetObjects();
  for (GObj* object : objects) {
    if (IsFreeTroop(*object)) AddChild(object);
  }
}

int GPlayer::AddChild(GObj* child) {
  if (!child) return GAllocObj::AddChild(child);
  GArmy* army = RT_DYNCAST(child->GetParent(), GArmy);
  const bool ownArmy = IsKind(child, "GTroop") && army && army->m_Belong == m_Belong;
  // A troop of one of the player's armies stays in it; anything else leaves its old parent.
  const int result = ownArmy ? 0 : GAllocObj::AddChild(child);
  if (IsKind(child, "GMagic")) {
    AddSpellObject(child);
    return result;
  }
  GArmy* current = m_Armies.empty() ? nullptr : m_Armies.back();
  const bool currentSelected = current && current->IsSelected();
  bool appended = false;
  if (IsKind(child, "GTroop")) {
    OfferPerks(child);
    if (ownArmy) {
      appended = TakeArmy(army);
    } else {
      AddTroop(child);
      appended = !m_Armies.empty() && m_Armies.back() != current;
    }
  } else if (GArmy* joining = RT_DYNCAST(child, GArmy); joining && !Holds(m_Armies, child)) {
    TakeArmy(joining);
    OfferPerks(joining);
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
  if (GArmy* army = NewArmyOf(*troop)) m_Armies.push_back(army);
}

bool GPlayer::TakeArmy(GArmy* army) {
  if (Holds(m_Armies, army)) return false;
  army->SetBelong(m_Belong);
  army->m_ParentID = m_ObjID;
  m_Armies.push_back(army);
  return true;
}

void GPlayer::SetBelong(int32_t playerId) {
  GAllocObj::SetBelong(playerId);
  const std::vector<GArmy*> armies = m_Armies;
  for (GArmy* army : armies) {
    if (army->m_Belong != m_Belong) RemoveChild(army);
  }
}

bool GPlayer::RemoveChild(GObj* child) {
  auto army = std::find(m_Armies.begin(), m_Armies.end(), child);
  auto spell = std::find(m_MagicObjects.begin(), m_MagicObjects.end(), child);
  if (army != m_Armies.end()) {
    m_Armies.erase(army);
  } else if (spell != m_MagicObjects.end()) {
    m_MagicObjects.erase(spell);
  } else {
    return false;
  }
  child->m_ParentID = -1;
  return true;
}
