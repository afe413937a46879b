// The unit's blows and what they do: the strike and the shot when their timed events arrive,
// the hit-point modifiers with armour, resistances, vampirism, experience and the cut-down
// death, and the spot beside a target from which an attacker strikes.
#include <algorithm>
#include <cmath>

#include "Server/ai/GAIState.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitCombatRules.h"
#include "Server/units/UnitMagicServices.h"
#include "core/Random.h"

namespace {

// Lands the unit's timed blows and works out what a blow costs the unit that takes it. A strike
// rolls its damage, then either casts the melee spells or queues a hit-point modifier on the
// target; a shot only casts the current ranged spell. On the receiving side ApplyHitPoints absorbs
// the loss, lets CreditAttacker settle with the sender, and only then changes hp; CutDown finishes
// a fatal critical hit. Both sides know each other by object id and look it up when needed, since
// the other may be gone by then.
constexpr float kSpellLift = 1.5f;
constexpr int32_t kMessageLoss = 1;
constexpr int32_t kMessageGain = 2;
constexpr uint32_t kCannotFight = GOBJ_DESTROYED | GOBJ_HIDDEN | GOBJ_DELETED;

GObj* FindObject(int32_t id) {
  GObjContainer* container = GObjContainer::Instance();
  // The sign is checked before the cast, because -1, the id for no object, would become 4294967295
  // as unsigned.
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

int32_t Roll100() { return Random::Process().Next() % 100; }

// The seconds of the game's clock, 0 outside a game.
float ClockSeconds() {
  const GameServer* server = GameServer::Instance();
  return server ? static_cast<float>(server->GetClockMs()) * 0.001f : 0.0f;
}

void PushAIMessage(GUnit& unit, int32_t id) {
  AICommand message;
  message.ID = id;
  unit.PushMessage(message);
}

// Shows the effect for its time-out; attached to the unit, with or without its flag bits.
void ShowAttached(GUnit& unit, const EffectRef& effect, bool withFlags) {
  if (effect.EffectId == -1) return;
  unit.ShowEffect(effect.EffectId, unit_combat::LifeMs(effect),
                  withFlags ? static_cast<uint8_t>(effect.Flags) : 0);
}

}  // namespace

int GUnit::OnEvent(const GAIEvent& event) {
  // The base class sees every event first, but its answer counts only for events other than the
  // two blows.
  const int handled = GObj::OnEvent(event);
  if (event.EventID == GE_MAKE_STRIKE) {
    MakeStrike(event.Param1.GetInt());
  } else if (event.EventID == GE_MAKE_SHOT) {
    MakeShot(event.Param1.GetInt());
  } else {
    return handled;
  }
  return 1;
}

CVector GUnit::SpellPoint() const { return m_Pos + m_Dir + CVector(0.0f, 0.0f, kSpellLift); }

bool GUnit::CastAt(int32_t spellModel, const char* name, const CVector& from, GObj& target) {
  UnitMagicServices* magic = GetUnitMagicServices();
  GObjContainer* container = GObjContainer::Instance();
  // The refusal comes before the creation, so a spell that may not be cast leaves no object
  // behind.
  if (!magic || !container || !magic->CanCastOn(spellModel, *this, target)) return false;
  GObj* spell = FindObject(container->CreateNewObject(spellModel, name, from, 0.0f, m_ObjID, m_Belong));
  if (!spell) return false;
  magic->LaunchAt(*spell, from, target);
  AddChild(spell);
  return true;
}

void GUnit::MakeStrike(int32_t targetId) {
  GObj* target = FindObject(targetId);
  if (!target || (m_Flags & kCannotFight)) return;
  const float high = std::max(MeleeDamage[0], MeleeDamage[1]);
  const float low = std::min(MeleeDamage[0], MeleeDamage[1]);
  float damage = 0.0f;
  const char* kind = "hp_melee";
  // The critical roll comes first and is capped at 90; the ordinary hit takes a second, separate
  // roll with a chance of at least 10. With CriticalHit 20 and Attack 50, a first roll of 35 is no
  // critical, and a second of 49 hits while 50 misses and leaves the damage at 0.
  if (Roll100() < std::clamp(CriticalHit, 0.0f, 90.0f)) {
    damage = high;
    kind = "hp_critical";
  } else if (Roll100() < std::clamp(Attack, 10.0f, 100.0f)) {
    // The factor is 1/32767: with low 4 and high 10, a random number of 16384 gives about 7.
    damage = low + static_cast<float>(Random::Process().Next()) * (high - low) * 3.0518509e-05f;
  }
  if (!MeleeMagicList.empty() && damage > 0.0f) {
    const CVector from = SpellPoint();
    bool cast = false;
    // CastAt stands left of the || so that every spell in the list is tried, even after one has
    // succeeded.
    for (int32_t spell : MeleeMagicList) cast = CastAt(spell, "strike", from, *target) || cast;
    if (cast) return;
  }
  // A miss is sent too, as a loss of 0, so a unit target still learns who struck at it.
  target->PushModifier(unit_combat::MakeModifier(kind, MO_SUB, damage, m_ObjID));
}

void GUnit::MakeShot(int32_t targetId) {
  GObj* target = FindObject(targetId);
  if (!target || (m_Flags & kCannotFight)) return;
  if (RangeMagicList.empty() || CurMagic < 0 || static_cast<size_t>(CurMagic) >= RangeMagicList.size()) return;
  const int32_t spell = RangeMagicList[static_cast<size_t>(CurMagic)];
  if (spell == -1) return;
  // A shot spends all the mana, but a failed cast leaves it for another try.
  if (CastAt(spell, "shot", SpellPoint(), *target)) Mana = 0.0f;
}

bool GUnit::FindAttackPosition(GUnit& attacker, CVector& out) {
  CVector dir = attacker.m_Pos - m_Pos;
  const float sq = dot(dir, dir);
  // With both units on the same spot there is no direction; dir stays zero and all four candidates
  // fall on m_Pos.
  dir = sq <= 0.00001f ? CVector(0.0f, 0.0f, 0.0f) : dir * (1.0f / std::sqrt(sq));
  const float l = StrikeDist * 0.95f + attacker.m_ColRadius + m_ColRadius;
  const CVector side(dir.y, -dir.x, 0.0f);
  // The side facing the attacker is tried first and the far side last. With StrikeDist 0.9 and
  // both radii 0.5, l is 0.855 + 1 = 1.855.
  const CVector candidates[] = {m_Pos + dir * l, m_Pos + side * l, m_Pos - side * l, m_Pos - dir * l};
  for (const CVector& candidate : candidates) {
    if (!attacker.Placeable(candidate)) continue;
    out = candidate;
    return true;
  }
  return false;
}

void GUnit::ApplyHitPoints(const GModifier& modifier) {
  const CStr& name = modifier.PropertyName;
  float next = hp;
  // The modifier works on a copy, so that only the change is taken and can still be absorbed.
  modifier.ApplyToFloat(next, maxhp);
  float delta = next - hp;
  if (!std::isfinite(delta)) return;
  // Zero counts as a blow here, while a loss the unit sends to itself skips armour, credit and
  // notices.
  if (delta <= 0.0f && modifier.SenderID != m_ObjID) {
    delta = unit_combat::Absorb(name, delta, Armor, Resist);
    // This must run before hp changes, because the damage dealt is reckoned from the hp before the
    // blow.
    if (GObj* attacker = FindObject(modifier.SenderID)) CreditAttacker(*attacker, name, delta);
    PushAIMessage(*this, kMessageLoss);
    LastDamageTimeStamp = ClockSeconds();
    LastAttackerID = modifier.SenderID;
    if (-delta > 0.1f && m_pProp) ShowAttached(*this, m_pProp->Blood, true);
  }
  if (delta > 0.0f) PushAIMessage(*this, kMessageGain);
  hp = std::min(hp + delta, maxhp);
  if (hp <= 0.0f && name == CStr("hp_critical")) CutDown();
}

void GUnit::CreditAttacker(GObj& attacker, const CStr& name, float delta) {
  const float dealt = unit_combat::Dealt(hp, delta);
  const GameRules* rules = GObjContainer::Instance() ? &GObjContainer::Instance()->m_GameRules : nullptr;
  if (name == CStr("hp_vampire") && rules) attacker.PushModifier(unit_combat::MakeModifier("hp", MO_ADD, dealt * rules->VampireMult, -1));
  const GUnitLevelProperties* level = GetLevelRecord();
  if (!level) return;
  // Experience is the share of full health taken: a combat value of 50 and 30 dealt out of 100
  // give 15. Player and troop each receive the whole amount.
  const float exp = m_pProp->GetCombatValue(PromoLevel) * dealt / level->maxhp;
  const GModifier experience = unit_combat::MakeModifier("cur_exp", MO_ADD, exp, -1);
  GRelationship* relations = GameServer::GetRelationship();
  const int32_t relation = unit_combat::Relation(attacker.m_Belong, m_Belong);
  GObj* player = attacker.GetPlayer();
  if (player && relation != unit_combat::kRelationOwn && exp > 0.0f) player->PushModifier(experience);
  GUnit* attackerUnit = dynamic_cast<GUnit*>(&attacker);
  GObj* troop = attackerUnit ? attackerUnit->GetParent() : nullptr;
  if (troop && relation != unit_combat::kRelationOwn) {
    if (exp > 0.0f) troop->PushModifier(experience);
    const CStr inner = GetState1Name();
    // A unit already striking or shooting sends no attack notice.
    if (inner != CStr("Strike") && inner != CStr("Shot")) {
      NotifySubscribers(GE_UNDER_ATTACK, 0.0f, GAIParam(troop->m_ObjID), GAIParam());
    }
  }
  // delta is negative, so tolerance falls: a loss of 30 out of 100 lowers it by about 0.1.
  if (relations) relations->IncTolerance(m_Belong, attacker.m_Belong, delta * 0.33333334f / level->maxhp);
}

void GUnit::CutDown() {
  if (m_pProp) {
    const EffectRef& gibs = m_pProp->Gibs;
    if (gibs.EffectId != -1) {
      ShowTimedEffect(gibs.EffectId, m_Pos + CVector(0.0f, 0.0f, 1.0f), unit_combat::LifeMs(gibs));
    }
    ShowAttached(*this, m_pProp->BloodStain, false);
  }
  // A unit already destroyed still shows the effects above but gets no second die command.
  if (m_Flags & GOBJ_DESTROYED) return;
  PushCommand(kDieCommand, GAIParam(1), GAIParam(), GAIParam());
}
