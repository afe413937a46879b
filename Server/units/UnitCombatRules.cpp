/*
 * Works out the numbers of combat effects: what armour and resistance let through, how much damage
 * the remaining hit points can take, and how long an effect lasts. The functions return values and
 * change no unit; Absorb also draws a random number.
 */
#include "Server/units/UnitCombatRules.h"

#include <algorithm>
#include <cmath>

#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameServer.h"
#include "core/Random.h"

namespace unit_combat {

namespace {
constexpr float kMaxBlock = 90.0f;
constexpr float kMaxTimeout = 120.0f;

// Resistance 25 leaves a share of 0.75; 100 is cut to 90, so a tenth gets through.
float ResistShare(float resist) { return (100.0f - std::clamp(resist, 0.0f, kMaxBlock)) * 0.01f; }
}  // namespace

GModifier MakeModifier(const char* name, int32_t operation, float value, int32_t senderId) {
  GModifier modifier;
  GAIParam param;
  param.SetFloat(value);
  modifier.Set(CStr(name), operation, param);
  modifier.SenderID = senderId;
  return modifier;
}

int32_t LifeMs(const EffectRef& effect) {
  const float ms = effect.TimeOut * 1000.0f;
  if (std::isnan(ms)) return 0;
  // Casting a float beyond the int32 range is undefined, so both ends saturate first.
  if (ms >= 2147483520.0f) return INT32_MAX;
  if (ms <= -2147483520.0f) return INT32_MIN;
  return static_cast<int32_t>(ms);
}

int32_t Relation(int32_t a, int32_t b) {
  if (const GRelationship* relations = GameServer::GetRelationship()) return relations->GetRelation(a, b);
  return a == b ? kRelationOwn : kRelationEnemy;
}

float Absorb(const CStr& name, float delta, float armor, const CVector& resist) {
  if (name == CStr("hp_melee") || name == CStr("hp_range")) {
    // All or nothing: armour 30 blocks draws 0 to 29.
    return Random::Process().Next() % 100 < std::clamp(armor, 0.0f, kMaxBlock) ? 0.0f : delta;
  }
  if (name == CStr("hp_red")) return delta * ResistShare(resist.x);
  if (name == CStr("hp_green")) return delta * ResistShare(resist.y);
  if (name == CStr("hp_blue")) return delta * ResistShare(resist.z);
  return delta;
}

float Dealt(float hp, float delta) {
  if (hp <= 0.0f) return 0.0f;
  return std::min(-delta, hp);
}

float ResistedTimeout(float old, float next, float resist) {
  // Resistance shortens only the added time: from 10 to 20 at resistance 50 gives 15.
  if (next > old) next = old + (next - old) * ResistShare(resist);
  return std::clamp(next, -kMaxTimeout, kMaxTimeout);
}

}  // namespace unit_combat
