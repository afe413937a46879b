/*
 * Runs an army as a group of troops. Ownership, selection and movement orders pass down to the
 * troops, while position, facing, speed, strength and unit count are worked out from them. Each
 * update first averages the troops' places, then drops lost troops, and an army left without
 * troops marks itself deleted. Events from troops arrive in OnEvent, which keeps the list current,
 * starts retaliation and passes some events on to the army's own subscribers.
 */
#include "Server/units/GArmy.h"

#include <algorithm>
#include <cstdio>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitSaveKeys.h"
#include "Server/units/GUnitModelProperties.h"
#include "core/XmlDocument.h"

namespace {

// Save games carry this scene version; level files an older one.
constexpr int32_t kSaveGameVersion = 2;
constexpr uint32_t kProfCivilian = 0x10000;

// Also false while there is no container, so the data is then treated as a level file.
bool ReadingSaveGame() {
  const GObjContainer* container = GObjContainer::Instance();
  return container && container->m_SceneVersion == kSaveGameVersion;
}

// The first unit decides for the whole troop. The troop must have units, which Retaliate checks
// before it calls.
bool IsCivilian(const GTroop& troop) {
  const GUnit* first = troop.GetUnits().front().Unit;
  return first->m_pProp && (first->m_pProp->m_TypeMask & kProfCivilian) != 0;
}

}  // namespace

RT_IMPLEMENT_CLASS(GArmy, GObj, nullptr)

GArmy::GArmy() = default;

GArmy::~GArmy() = default;

Object* GArmy::Clone() const { return new GArmy(); }

int GArmy::InitFromProperties() {
  const int result = GObj::InitFromProperties();
  // Cleared after the base call, so the army ends up not visible whatever that call sets.
  m_Flags &= ~static_cast<uint32_t>(GOBJ_VISIBLE);
  return result;
}

void GArmy::Remove() {
  // The copy keeps the loop valid if a troop's removal takes it out of m_Troops through
  // RemoveChild.
  const std::vector<GTroop*> troops = m_Troops;
  for (GTroop* troop : troops) troop->Remove();
  m_Troops.clear();
  GObj::Remove();
}

// Offers the perk to the troops in order and stops at the first that answers 1; otherwise the last
// troop's answer is returned, or 0 without troops.
int GArmy::AcceptPerk(const GPerk& perk, bool apply) {
  int result = 0;
  for (GTroop* troop : m_Troops) {
    result = troop->AcceptPerk(perk, apply);
    if (result == 1) break;
  }
  return result;
}

GObj* GArmy::GetChild(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_Troops.size()) return nullptr;
  return m_Troops[static_cast<size_t>(index)];
}

int GArmy::AddChild(GObj* child) {
  const int result = GObj::AddChild(child);
  // The class must match exactly: an object of a class derived from GTroop does not join the list.
  auto* troop = child && child->GetClass() == GTroop::GetClassRecord() ? static_cast<GTroop*>(child) : nullptr;
  if (troop && std::find(m_Troops.begin(), m_Troops.end(), troop) == m_Troops.end()) {
    troop->m_ParentID = m_ObjID;
    troop->SetBelong(m_Belong);
    m_Troops.push_back(troop);
    UpdateSpeed();
  }
  return result;
}

bool GArmy::RemoveChild(GObj* child) {
  auto found = std::find(m_Troops.begin(), m_Troops.end(), child);
  if (found == m_Troops.end()) return false;
  child->m_ParentID = -1;
  m_Troops.erase(found);
  return true;
}

void GArmy::SetBelong(int32_t playerId) {
  GObj::SetBelong(playerId);
  for (GTroop* troop : m_Troops) troop->SetBelong(playerId);
}

void GArmy::MoveTo(const CVector& pos) {
  // A loaded army takes its saved place back; its troops come with places of their own.
  if (m_Loading) {
    m_Pos = pos;
    return;
  }
  for (GTroop* troop : m_Troops) troop->MoveTo(pos);
}

CVector GArmy::GetCenter() const {
  if (m_Troops.empty()) return m_Pos;
  // Averages just the first troops of the list, as many as the square root of their number rounded
  // up: 3 of 5 troops.
  const size_t front =
      std::min(m_Troops.size(), static_cast<size_t>(footprints::CeilSqrt(static_cast<int32_t>(m_Troops.size()))));
  CVector sum(0.0f, 0.0f, 0.0f);
  for (size_t i = 0; i < front; ++i) sum = sum + m_Troops[i]->GetCenter();
  return sum * (1.0f / static_cast<float>(front));
}

int32_t GArmy::GetUnitCount() const {
  int32_t count = 0;
  for (const GTroop* troop : m_Troops) count += troop->GetAmount();
  return count;
}

// A saved or modified lp may be as large as an int holds: the sum stops at the int's range.
int32_t GArmy::GetLP() const {
  int64_t lp = 0;
  for (const GTroop* troop : m_Troops) lp += troop->lp;
  return SaturatedInt32(lp);
}

void GArmy::Select() {
  m_Flags |= GOBJ_SELECTED;
  for (GTroop* troop : m_Troops) troop->Select();
}

void GArmy::Deselect() {
  m_Flags &= ~static_cast<uint32_t>(GOBJ_SELECTED);
  for (GTroop* troop : m_Troops) troop->Deselect();
}

bool GArmy::IsInCombat() const {
  return std::any_of(m_Troops.begin(), m_Troops.end(), [](const GTroop* troop) {
    const CStr state = troop->GetState2Name();
    return state == CStr("Attack") || state == CStr("Retreat") || state == CStr("Grab");
  });
}

// The slowest troop sets the pace: 4, 2.5 and 3 give 2.5. An empty army keeps its last speed.
void GArmy::UpdateSpeed() {
  if (m_Troops.empty()) return;
  float speed = m_Troops.front()->MaxVelocity;
  for (const GTroop* troop : m_Troops) speed = std::min(speed, troop->MaxVelocity);
  m_Speed = speed;
}

// MoveStep runs first, so a troop lost since the last update still counts in this average.
void GArmy::Update(float dt, int32_t) {
  MoveStep(dt);
  RemoveLostTroops(dt);
}

void GArmy::MoveStep(float) {
  // Keeps the last place and avoids a division by zero below.
  if (m_Troops.empty()) return;
  CVector centre(0.0f, 0.0f, 0.0f);
  CVector facing(0.0f, 0.0f, 0.0f);
  for (const GTroop* troop : m_Troops) {
    centre = centre + troop->GetCenter();
    facing = facing + troop->m_Dir;
  }
  const float share = 1.0f / static_cast<float>(m_Troops.size());
  m_Pos = centre * share;
  m_Dir = facing * share;
}

void GArmy::RemoveLostTroops(float) {
  for (auto it = m_Troops.begin(); it != m_Troops.end();) {
    const GTroop* troop = *it;
    // A troop is also lost when its parent id names another object: AddChild of another army
    // changes that id without touching this list.
    if ((troop->m_Flags & GOBJ_DELETED) == 0 && troop->m_ParentID == m_ObjID) {
      ++it;
      continue;
    }
    it = m_Troops.erase(it);
    UpdateSpeed();
  }
  if (m_Troops.empty()) SetDeletedStatus(LastDamageObjID);
}

void GArmy::Notify(int32_t eventId, const GAIParam& param1, const GAIParam& param2) {
  NotifySubscribers(eventId, 0.0f, param1, param2);
}

int GArmy::OnEvent(const GAIEvent& event) {
  const int result = GObj::OnEvent(event);
  const bool idParam = event.Param1.GetKind() == GAIPARAM_ID;
  switch (event.EventID) {
    case GE_OBJECT_DIE: {
      auto found = std::find_if(m_Troops.begin(), m_Troops.end(),
                                [&event](const GTroop* troop) { return troop->m_ObjID == event.SenderID; });
      if (found != m_Troops.end()) {
        m_Troops.erase(found);
        // The dead troop's pace is no longer the army's.
        UpdateSpeed();
      }
      // An id of -1 names no culprit, so the last known one stays for SetDeletedStatus.
      if (event.Param1.GetInt() != -1) LastDamageObjID = event.Param1.GetInt();
      return 1;
    }
    case GE_OBJECT_DIE_SENSE:
      // Passed on just for the last troop; with two or more, the army outlives the loss.
      if (m_Troops.size() == 1) Notify(GE_OBJECT_DIE_SENSE, GAIParam(), GAIParam());
      return 1;
    case GE_ENEMY_LOST:
    case GE_ENEMY_DESTROYED:
      if (idParam) Notify(event.EventID, event.Param1, GAIParam());
      return 1;
    case GE_UNDER_ATTACK:
      if (!idParam) return 1;
      Retaliate(event);
      // Subscribers learn that the army is under attack but not by whom, as both parameters are
      // empty.
      Notify(GE_UNDER_ATTACK, GAIParam(), GAIParam());
      return 1;
    case GE_OBJECT_ENTERS_OBJECT:
      if (idParam) Notify(GE_OBJECT_ENTERS_OBJECT, GAIParam(event.Param1.GetInt()), GAIParam(event.SenderID));
      return 1;
    default: return result;
  }
}

void GArmy::Retaliate(const GAIEvent& event) {
  const GAIParam attacker(event.Param1.GetInt());
  for (GTroop* troop : m_Troops) {
    // The test for units must come before IsCivilian, which reads the first unit. The troop that
    // sent the event is left out.
    if (troop->m_ObjID == event.SenderID || troop->GetUnits().empty() || IsCivilian(*troop)) continue;
    // A troop that is attacking, or whose state already has this attacker as its first parameter,
    // gets no new command.
    if (troop->GetState2Name() == CStr("Attack") || AIGetState2Param1(troop) == attacker) continue;
    troop->InsertCommand(kRetaliate, attacker, GAIParam(), GAIParam());
  }
}

void GArmy::LoadFromXML(XmlDocument* document, XmlNode* element) {
  GObj::LoadFromXML(document, element);
  // Only a level file's owner is read here, after the base class has loaded its part.
  if (!ReadingSaveGame()) ReadIntAttr(element, "Belong", m_Belong);
}

void GArmy::LoadState(XmlDocument*, XmlNode* element) {
  ReadIntAttr(element, "TaskID", TaskID);
  ReadIntAttr(element, "LastDamageObjID", LastDamageObjID);
  ReadSelection(element, m_Flags);
}

// No base key is written for an army: its selection goes on its own.
void GArmy::SaveState(XmlDocument*, XmlNode* element) {
  element->SetAttribute("TaskID", CStr::format_("%d", TaskID).c_str());
  element->SetAttribute("LastDamageObjID", CStr::format_("%d", LastDamageObjID).c_str());
  element->SetAttribute("Selected", (m_Flags & GOBJ_SELECTED) ? "1" : "0");
}
