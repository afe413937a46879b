// What changes the player: modifiers by property name, experience and perks.

#include <algorithm>
#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"
#include "Server/player/GProfile.h"
#include "Server/units/GArmy.h"
#include "core/Log.h"

namespace {

// Without a network manager the game counts as local.
bool IsLocalGame() {
  const SmartNetManager* net = SmartNetManager::g_NetManager;
  return !net || net->GetMode() == SmartNetManager::MODE_LOCAL;
}

}  // namespace

// The base class has the first claim on a property; the player's own names are tried only when it
// returns 0.
int GPlayer::ApplyModifier(const GModifier& modifier) {
  if (GAllocObj::ApplyModifier(modifier)) return 1;
  return ApplyPlayerModifier(modifier);
}

int GPlayer::ApplyPlayerModifier(const GModifier& modifier) {
  const CStr& name = modifier.PropertyName;
  const GPlayerModelProperties& model = ModelValues();
  // The test takes two letters, so any property whose name begins with "hp" changes the mage's
  // mana.
  if (name == CStr("mana") || std::strncmp(name.c_str(), "hp", 2) == 0) {
    modifier.ApplyToFloat(Mana, model.mana);
    // The inner max keeps the upper bound from falling below 0, because std::clamp needs its
    // bounds in order. With MaxMana 100, a result of 120 is stored as 100.
    Mana = std::clamp(Mana, 0.0f, std::max(MaxMana, 0.0f));
    return 1;
  }
  struct FloatRow {
    const char* name;
    float* field;
    float base;
  };
  const FloatRow floats[] = {
      {"maxmana", &MaxMana, model.maxmana}, {"mpr", &mpr, model.mpr},        {"exp_mult", &Exp_Mult, 1.0f},
      {"flyspeed", &FlySpeed, 1.0f},        {"manafov", &ManaFOV, 50.0f},
  };
  for (const FloatRow& row : floats) {
    if (name != CStr(row.name)) continue;
    modifier.ApplyToFloat(*row.field, row.base);
    return 1;
  }
  struct IntRow {
    const char* name;
    int32_t* field;
    int32_t base;
  };
  const IntRow ints[] = {
      {"combat_skill", &Combat_Skill, model.combat_skill},
      {"lp", &LP, model.lp},
      {"magic_skill", &Magic_Skill, model.magic_skill},
      {"quickspell_size", &QuickSpell_Size, model.quickspell_size},
      {"school_rank", &School_Rank, model.school_rank},
      {"gold", &Gold, model.gold},
  };
  for (const IntRow& row : ints) {
    if (name != CStr(row.name)) continue;
    float value = static_cast<float>(*row.field);
    modifier.ApplyToFloat(value, static_cast<float>(row.base));
    *row.field = Truncated(value, *row.field);
    // The charges are cut with the bar, so a spell set later gets its own charge.
    if (row.field == &QuickSpell_Size) CutQuickBar(static_cast<std::size_t>(std::max(QuickSpell_Size, 0)));
    return 1;
  }
  if (name == CStr("cur_exp")) {
    // The result is not stored: GainExperience takes its difference from Cur_Exp and scales it, so
    // a change from 200 to 300 is a raw gain of 100.
    float value = Cur_Exp;
    modifier.ApplyToFloat(value, Cur_Exp);
    GainExperience(value);
    return 1;
  }
  if (name == CStr("magiclist")) {
    ApplyMagicListModifier(modifier);
    return 1;
  }
  return 0;
}

void GPlayer::ApplyMagicListModifier(const GModifier& modifier) {
  modifier.ApplyToModelNumList(MagicList);
  const std::size_t size = static_cast<std::size_t>(std::max(QuickSpell_Size, 0));
  // The cut comes before ResetCharges, which must see the list at its final length.
  if (MagicList.size() > size) MagicList.resize(size);
  ResetCharges(m_QuickMaxCharges, m_QuickCharges, MagicList, false);
}

float GPlayer::ExperienceMultiplier() const {
  const GameRules& rules = Rules();
  const bool local = IsLocalGame();
  // The hard multiplier is the default. Only a local game with a profile of complexity 1 replaces
  // it by 1; a network game multiplies it further.
  float multiplier = rules.HardGameComplexityMult;
  if (local && m_Profile && m_Profile->m_GameComplexity == 1) multiplier = 1.0f;
  if (!local) multiplier *= rules.MultiplayerExpMult;
  return multiplier;
}

// Up to ExpEqaulValue of total score a single-player mage is credited in full, beyond it with
// diminishing returns; in a network game the score does not matter.
void GPlayer::GainExperience(float value) {
  const float gain = (value - Cur_Exp) * Exp_Mult * ExperienceMultiplier();
  // A gain that is not finite would spoil both totals for good, as each is only added to.
  if (!std::isfinite(gain)) return;
  float credited = gain;
  const float equal = Rules().ExpEqaulValue;
  if (IsLocalGame() && Cur_Score + gain > equal) {
    const double total = static_cast<double>(Cur_Score) + gain;
    // The credit is the growth of sqrt(score * equal). With equal 100, a score of 100 and a gain
    // of 300, it is sqrt(400 * 100) - sqrt(100 * 100) = 200 - 100 = 100. The inner max keeps a
    // negative product out of the root.
    const double before = std::sqrt(std::max(static_cast<double>(Cur_Score) * equal, 0.0));
    credited = static_cast<float>(std::sqrt(std::max(total * equal, 0.0)) - before);
  }
  Cur_Exp += credited;
  // The score takes the whole gain, not the credited part, so later gains are measured against all
  // that was earned.
  Cur_Score += gain;
}

// Adds a perk at most once. With pay false, as in RebuildPerks, neither the limitations nor the
// price can refuse it.
bool GPlayer::AddPerk(const GPerk& perk, bool pay) {
  if (Owns(perk.ID)) return false;
  if (pay) {
    // A perk that could not act on the mage is not sold.
    if (perk.ServerSide && perk.IsLimitedFor(*this)) {
      VOK_LOGF(LOG_INFO, "Warning: GPlayer Name=%s: perk %s is refused, the mage fails its limitations", m_Name.c_str(),
               perk.Name.c_str());
      return false;
    }
    // A price equal to the experience is accepted and leaves 0.
    if (static_cast<float>(perk.xp) > Cur_Exp) {
      if (const GObjContainer* container = GObjContainer::Instance()) container->MessageBox(0, kTextNoExperience, this);
      return false;
    }
    Cur_Exp -= static_cast<float>(perk.xp);
  }
  m_Perks.push_back(perk);
  if (perk.ServerSide) {
    // Once per perk: the values of a loaded game or an applied profile hold it already.
    if (m_AppliedPerks.insert(perk.ID).second) perk.CheckLimitations(*this);
    // This stands outside the once-per-perk test, so the armies receive the perk even when the
    // mage's own values already hold it.
    for (GObj* army : m_Armies) army->AcceptPerk(perk, m_Loading);
  }
  SendPerkPacket(m_ObjID, perk.ID);
  return true;
}

// A perk given by name is paid for like a bought one; false also covers an unknown name and a perk
// already owned.
bool GPlayer::AddPerkByName(const CStr& name) {
  const GObjContainer* container = GObjContainer::Instance();
  const GPerk* perk = container ? container->m_Perks.FindByName(name) : nullptr;
  return perk && AddPerk(*perk, true);
}

// Unlike AddPerk, this passes on the perks that are not ServerSide too.
void GPlayer::OfferPerks(GObj* object) const {
  for (const GPerk& perk : m_Perks) object->AcceptPerk(perk, m_Loading);
}
