// The unit's dying: it senses its death (tells its subscribers, marks itself dying, picks a
// fall and releases its death spells), falls, lies as a corpse for the game rules' time and is
// then deleted; or it vanishes at once.
#include "Server/ai/AIGenericFunctions.h"
#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitAIHandlers.h"
#include "Server/units/UnitCombatRules.h"
#include "Server/units/UnitMagicServices.h"
#include "core/Random.h"

namespace {

constexpr int32_t kActionFallBack = 8;
constexpr int32_t kActionFallFront = 9;
constexpr int32_t kVanish = 1;

GUnit* AsUnit(GObj* object) { return dynamic_cast<GUnit*>(object); }

// The flying spells of the model's first level, each launched from and to the unit's place.
void ReleaseDeathMagic(GUnit& unit) {
  GObjContainer* container = GObjContainer::Instance();
  UnitMagicServices* magic = GetUnitMagicServices();
  if (!container || !unit.m_pProp) return;
  const GModelTable& models = container->m_Models;
  for (int32_t spell : unit.m_pProp->GetLevel(0).DeathMagic.Models) {
    // The range check comes first, since the spell number from the model's list is used as an
    // index by GetClassName. Entries out of range or of another class are skipped and the rest
    // still go off.
    if (spell < 0 || spell >= models.GetModelCount() || models.GetClassName(spell) != CStr("GFlyMagic")) continue;
    const int32_t id = container->CreateNewObject(spell, "deathmagic", unit.m_Pos, 0.0f, unit.m_ObjID, unit.m_Belong);
    // A negative id means nothing was created, so it is tested before the cast to unsigned would
    // turn it into a large id.
    GObj* object = id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
    if (object && magic) magic->LaunchTo(*object, unit.m_Pos, unit.m_Pos);
  }
}

}  // namespace

GAIParam UnitAIOnDead(GObj* object) {
  if (GUnit* unit = AsUnit(object)) {
    unit->Priority = PRIORITY_UNIT_DEAD;
    unit->m_Flags &= ~static_cast<uint32_t>(GOBJ_HIDDEN);
  }
  return unit_ai::Signal(0);
}

// Signal 1 leads on to a fall and 2 to vanishing. The vanish test stands before the fall and the
// spells, so a unit whose command parameter 1 is 1 gets neither, though its subscribers have been
// told and it is marked destroyed.
GAIParam UnitAIOnDeathSense(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(1);
  unit->m_Flags &= ~static_cast<uint32_t>(GOBJ_SELECTED | GOBJ_POS_STATE_4);
  unit->MaxVelocity = 0.0f;
  // Subscribers are called before GOBJ_DESTROYED is set, so during the call the unit does not yet
  // carry that mark from here.
  unit->NotifySubscribers(GE_OBJECT_DIE_SENSE, 0.0f, GAIParam(), GAIParam());
  unit->m_Flags |= GOBJ_DESTROYED;
  if (AIGetCmdParam1(unit).GetInt() == kVanish) return unit_ai::Signal(2);
  // The lowest random bit decides: an odd number gives 9, an even one 8. UnitAIOnDeathFall later
  // takes its duration from this action.
  unit->m_ActionID = (Random::Process().Next() & 1) ? kActionFallFront : kActionFallBack;
  ReleaseDeathMagic(*unit);
  return unit_ai::Signal(1);
}

GAIParam UnitAIOnDeathFall(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->MaxVelocity = 0.0f;
  // Only the first call finds no time-out and sets it to the length of the fall's animation. Later
  // calls count it down with signal 0, and GE_OBJECT_DIE goes out once, when it ends.
  if (!unit->IsTimeOutSet()) {
    unit->SetTimeOut(engine_services::AnimationLength(unit->m_EngineModelID, unit->m_ActionID));
  }
  if (!unit->UpdateTimeOut()) return unit_ai::Signal(0);
  unit->NotifySubscribers(GE_OBJECT_DIE, 0.0f, GAIParam(unit->LastAttackerID), GAIParam());
  return unit_ai::Signal(1);
}

GAIParam UnitAIOnDeathLie(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->MaxVelocity = 0.0f;
  // This block is the corpse's one-time set-up, guarded by the time-out set at its end. It relies
  // on the fall's time-out no longer being set when the unit comes to lie.
  if (!unit->IsTimeOutSet()) {
    const EffectRef* stain = unit->m_pProp ? &unit->m_pProp->BloodStain : nullptr;
    if (stain && stain->EffectId != -1) {
      unit->ShowEffect(stain->EffectId, unit_combat::LifeMs(*stain), 0);
    }
    unit->fov = 1.0f;
    unit->m_Changed = true;
    const GObjContainer* container = GObjContainer::Instance();
    unit->SetTimeOut(container ? container->m_GameRules.Corpse : 0.0f);
  }
  // The unit is only flagged here, not destroyed, so the pointer stays usable for the rest of the
  // call.
  if (unit->UpdateTimeOut()) unit->m_Flags |= GOBJ_DELETED;
  return unit_ai::Signal(0);
}

GAIParam UnitAIOnDeathDisapear(GObj* object) {
  if (GUnit* unit = AsUnit(object)) {
    unit->MaxVelocity = 0.0f;
    unit->SetDeletedStatus(unit->LastAttackerID);
  }
  return unit_ai::Signal(0);
}
