// The modifiers a unit takes: spells acting on it and barred from it, hit points (GUnitCombat),
// its time to live, status time-outs, the pause of its handlers, its figures, its spell lists
// and its mana. The figures fall back to the model's first level.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/GObjContainer.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitCombatRules.h"

namespace {

constexpr float kDefaultStatusTimeout = 120.0f;
constexpr float kDefaultThinkDelay = 1.5f;
constexpr float kLongestLife = 360.0f;

// Only adding and subtracting have an effect; another operation leaves the repository alone, yet
// ApplyModifier still reports the modifier as handled. A model listed twice is added or subtracted
// twice.
void ApplyToRepository(Repository& repository, const GModifier& modifier) {
  const std::vector<int32_t> models = modifier.Value.GetNumList();
  if (modifier.Operation == MO_ADD) {
    for (int32_t model : models) repository.AddItem(RepositoryItem(model, 1));
  } else if (modifier.Operation == MO_SUB) {
    for (int32_t model : models) repository.SubtractByModel(model, 1);
  }
}

// A figure of the unit and where its first level keeps the default.
struct Statistic {
  const char* name;
  float GUnit::*field;
  float GUnitLevelProperties::*base;
};

// Names are compared exactly, so they must stay in lower case as the modifiers spell them. A new
// plain float figure needs only a row here, unless a change to it has side effects, which
// ApplyStatistic handles by name.
const Statistic kStatistics[] = {
    {"maxhp", &GUnit::maxhp, &GUnitLevelProperties::maxhp},
    {"mpr", &GUnit::mpr, &GUnitLevelProperties::mpr},
    {"manatransfer", &GUnit::ManaTransfer, &GUnitLevelProperties::ManaTransfer},
    {"walkspeed", &GUnit::WalkSpeed, &GUnitLevelProperties::WalkSpeed},
    {"runspeed", &GUnit::RunSpeed, &GUnitLevelProperties::RunSpeed},
    {"attackradius", &GUnit::AttackRadius, &GUnitLevelProperties::AttackRadius},
    {"attack", &GUnit::Attack, &GUnitLevelProperties::Attack},
    {"criticalhit", &GUnit::CriticalHit, &GUnitLevelProperties::CriticalHit},
    {"armor", &GUnit::Armor, &GUnitLevelProperties::Armor},
    {"shotdist", &GUnit::ShotDist, &GUnitLevelProperties::ShotDist},
    {"attackdelay", &GUnit::AttackDelay, &GUnitLevelProperties::AttackDelay},
    {"fov", &GUnit::fov, &GUnitLevelProperties::fov},
};

}  // namespace

const GUnitLevelProperties& GUnit::FirstLevel() const {
  // Static because a reference to it is returned; it serves units without a model record.
  static const GUnitLevelProperties kDefaults;
  return m_pProp ? m_pProp->GetLevel(0) : kDefaults;
}

int GUnit::ApplyModifier(const GModifier& modifier) {
  // The base class gets the first chance, so a name it handles never reaches the tests below. The
  // result is 1 when someone recognised the name and 0 when nobody did.
  if (GAllocObj::ApplyModifier(modifier)) return 1;
  const CStr& name = modifier.PropertyName;
  if (name == CStr("appliedmagic")) {
    ApplyToRepository(AppliedMagic, modifier);
  } else if (name == CStr("blockedmagic")) {
    ApplyToRepository(BlockedMagic, modifier);
  } else if (name == CStr("hpr")) {
    // Has to be tested before the "hp" prefix below, which would also match "hpr" and treat
    // regeneration as hit points.
    modifier.ApplyToFloat(hpr, FirstLevel().hpr);
  } else if (std::strncmp(name.c_str(), "hp", 2) == 0) {
    // The prefix test sends any other name beginning with "hp" here, not just "hp" itself.
    ApplyHitPoints(modifier);
  } else if (!ApplyLifeOrStatus(modifier) && !ApplyStatistic(modifier) && !ApplyMagic(modifier)) {
    return 0;
  }
  return 1;
}

bool GUnit::ApplyLifeOrStatus(const GModifier& modifier) {
  const CStr& name = modifier.PropertyName;
  if (name == CStr("ttl_switch")) {
    const CStr text = modifier.Value.GetString();
    // Any other text changes nothing but still counts as handled.
    if (text == CStr("on")) LifeLimitedByTTL = true;
    if (text == CStr("off")) LifeLimitedByTTL = false;
    return true;
  }
  if (name == CStr("ttl")) {
    const float first = FirstLevel().ttl;
    modifier.ApplyToFloat(m_TTL, first);
    // The model's own ttl is the ceiling, or 360 if it has none. With a first-level ttl of 30, a
    // result of 45 is cut to 30.
    m_TTL = std::min(m_TTL, first > 0.0f ? first : kLongestLife);
    return true;
  }
  // Built on each call, so it picks up the unit's present resistances. Slowing and freezing share
  // Resist.z; poisoning uses Resist.y.
  const struct {
    const char* name;
    float* timeout;
    float resist;
  } statuses[] = {
      {"poisoning", &PoisoningTimeout, Resist.y},
      {"slowing", &SlowingTimeout, Resist.z},
      {"freezing", &FreezingTimeout, Resist.z},
  };
  for (const auto& status : statuses) {
    if (name != CStr(status.name)) continue;
    // The modifier works on a copy because ResistedTimeout needs both the old and the new time. A
    // result that is not finite is dropped, and the old time-out stays.
    float next = *status.timeout;
    modifier.ApplyToFloat(next, kDefaultStatusTimeout);
    if (std::isfinite(next)) *status.timeout = unit_combat::ResistedTimeout(*status.timeout, next, status.resist);
    return true;
  }
  if (name == CStr("think_delay")) {
    modifier.ApplyToFloat(ThinkDelay, kDefaultThinkDelay);
    return true;
  }
  return false;
}

bool GUnit::ApplyStatistic(const GModifier& modifier) {
  const CStr& name = modifier.PropertyName;
  const GUnitLevelProperties& first = FirstLevel();
  if (name == CStr("resist")) {
    modifier.ApplyToVector(Resist, first.Resist);
    return true;
  }
  if (name == CStr("meleedamage")) {
    CVector2 range(MeleeDamage[0], MeleeDamage[1]);
    modifier.ApplyToRange(range, CVector2(first.MeleeDamage[0], first.MeleeDamage[1]));
    MeleeDamage[0] = range.x;
    MeleeDamage[1] = range.y;
    return true;
  }
  for (const Statistic& statistic : kStatistics) {
    if (name != CStr(statistic.name)) continue;
    // The member pointers pick the same figure in the unit and in the first level, whose value is
    // the modifier's default.
    modifier.ApplyToFloat(this->*statistic.field, first.*statistic.base);
    // The current radius is only ever lowered here. If AttackRadius falls from 10 to 6 it follows
    // to 6, but it stays at 6 when AttackRadius goes back to 10.
    if (name == CStr("attackradius")) CurAttackRadius = std::min(CurAttackRadius, AttackRadius);
    if (name == CStr("walkspeed") || name == CStr("runspeed")) {
      // The troop is told after the new speed is stored. A unit without a GTroop parent skips
      // this, since the cast then gives null.
      if (GTroop* troop = dynamic_cast<GTroop*>(GetParent())) troop->UpdateSpeedAndRadius();
    }
    return true;
  }
  return false;
}

bool GUnit::ApplyMagic(const GModifier& modifier) {
  const CStr& name = modifier.PropertyName;
  if (name == CStr("meleemagiclist")) {
    modifier.ApplyToModelNumList(MeleeMagicList);
  } else if (name == CStr("rangemagiclist")) {
    modifier.ApplyToModelNumList(RangeMagicList);
    // Called after the list has changed, as it is below after a change of CurMagic, so that it
    // runs on the new state.
    UpdateMaxMana();
  } else if (name == CStr("curmagic")) {
    float index = static_cast<float>(CurMagic);
    modifier.ApplyToFloat(index, 0.0f);
    // A value outside the lists' reach leaves the choice as it was.
    if (std::isfinite(index) && std::fabs(index) < 1.0e6f) CurMagic = static_cast<int32_t>(index);
    UpdateMaxMana();
  } else if (name == CStr("mana")) {
    ApplyMana(modifier);
  } else {
    return false;
  }
  return true;
}

void GUnit::ApplyMana(const GModifier& modifier) {
  float next = Mana;
  modifier.ApplyToFloat(next, MaxMana);
  // Working with the difference lets a gain be split while a loss falls on the unit alone.
  float gain = next - Mana;
  if (!std::isfinite(gain)) return;
  GObj* player = GetPlayer();
  if (gain > 0.0f && player && ManaTransfer > 0.01f) {
    // ManaTransfer is a percentage. With Mana 40, a new value of 60 and ManaTransfer 25, the gain
    // is 20: the player gets 5 and the unit ends at 55. The share is taken before the clamp below,
    // so a unit already at MaxMana still passes it on.
    const float passed = ManaTransfer * 0.01f * gain;
    player->PushModifier(unit_combat::MakeModifier("mana", MO_ADD, passed));
    gain -= passed;
  }
  Mana = std::clamp(Mana + gain, 0.0f, MaxMana);
}
