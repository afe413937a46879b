#pragma once
// GameRules: the rule constants of a level, read from its Properties element: the passability
// norm, time-outs, the multipliers of combat, economy and experience, the effects shown at
// game events, the player's skills and spell costs, and the replication's network figures
// derived from the configuration.

#include <cstdint>
#include <vector>

#include "Server/gameserver/EffectRef.h"
#include "Server/gameserver/GModelProperties.h"
#include "Server/param/GModifier.h"
#include "core/stringvok.h"

// A player skill: the script function that gives its experience cost, and what a step changes,
// each change named by the attribute it came from, in lower case.
struct GStatSkill {
  CStr expcost;
  std::vector<GModifier> Modifiers;
};

class GameRules : public GModelProperties {
 public:
  // The effects of game events, in the order of the "Effects" attributes.
  enum Effect : int32_t {
    EFFECT_LEVEL_UP,
    EFFECT_TOWN_LEVEL_UP,
    EFFECT_LAIR_DESTROY,
    EFFECT_PICK_UP,
    EFFECT_LIE_DOWN,
    EFFECT_BLOOD,
    EFFECT_BLOOD_STAIN,
    EFFECT_POISONED,
    EFFECT_FROZEN,
    EFFECT_SLOWED,
    EFFECT_GIBS,
    EFFECT_COUNT
  };
  static const char* const kEffectNames[EFFECT_COUNT];

  // The defaults, then ApplyNetQuality.
  GameRules();

  // The children of the Properties element; absent children and attributes keep their values.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  // The network figures from the configuration's netQuality, best in a local game.
  virtual void ApplyNetQuality();
  // PassValueToUnit over the passability value of a cell: 1 on a cell of the norm, smaller on
  // dearer cells. A cell of 0 (a zeroed or missing passability file) counts as the norm.
  float GetSpeedFactor(int32_t passValue) const;

  int32_t PassValueToUnit = 96;
  // Seconds.
  float Corpse = 20.0f;
  float DeletedUnit = 1.0f;
  float ResourceHarvest = 8.0f;
  float HPDeltaToGibbed = 20.0f;
  float PoisonedMult = 1.0f;
  float SlowedMult = 0.5f;
  float VampireMult = 0.33f;
  float ManaTricklingMult = 0.1f;
  float UpgradeMult = 0.25f;
  float EnemyMult = 1.0f;
  float NeutralMult = 1.0f;
  float AllyMult = 1.0f;
  float OwnMult = 1.0f;
  float RecruitMult = 1.0f;
  float VeteranMult = 1.25f;
  float EliteMult = 1.5f;
  float TroopPriceMult = 1.0f / 6.0f;
  float HardGameComplexityMult = 0.75f;
  float ExpEqaulValue = 500000.0f;
  float MultiplayerExpMult = 2.0f;
  EffectRef Effects[EFFECT_COUNT];
  // Milliseconds, bytes and client units.
  int32_t NetTroopDelay = 0;
  int32_t NetSequenceSize = 0;
  int32_t NetNearDist = 0;
  int32_t NetFarDist = 0;
  int32_t NetTownDelay = 0;
  int32_t NetLairDelay = 0;
  std::vector<GStatSkill> PlayerStats;
  std::vector<int32_t> SpellCost = std::vector<int32_t>(5, 0);
  float Mpr = 0.0f;
  float Mana = 0.0f;
  float UnitsSkill = 0.0f;
  int32_t Leadership = 0;

  // Troop prices: the factor of the relation between the buyer and the town (a
  // GRelationship level), the factor of a troop's promotion level, and a computed price kept
  // within the int32 range (-1, not on offer, when it is no number).
  float RelationMult(int32_t relation) const;
  float LevelMult(int32_t promoLevel) const;
  static int32_t PriceOf(float value);

 private:
  void ReadMultipliers(XmlNode* mult);
  void ReadEffects(XmlNode* effects);
  void ReadPlayerStats(XmlDocument* document, XmlNode* stats);

  // The zero-cell note is written once per rules object.
  mutable bool m_reportedZeroCell = false;
};
