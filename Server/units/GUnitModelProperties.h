#pragma once
// GUnitModelProperties: the record of a unit model: its type mask, the blood, blood stain and
// gibs effects, and one GUnitLevelProperties per upgrade level. Each "Upgrade" element after
// the model's "Properties" adds a level that starts from the values of the level before it.

#include <cstdint>
#include <vector>

#include "Server/gameserver/EffectRef.h"
#include "Server/gameserver/GModelProperties.h"
#include "core/CVector.h"
#include "core/stringvok.h"

// Spells named in a level: the text as read and the model numbers resolved from it.
struct GUnitMagicList {
  CStr Names;
  std::vector<int32_t> Models;
};

struct GUnitLevelProperties {
  float ColRadius = 0.5f;
  float AngleSpeed = 360.0f;
  int32_t LadenEngineModel = -1;
  bool LifeLimited = false;
  float ttl = 0.0f;
  float maxhp = 100.0f;
  float hpr = 0.33f;
  float mpr = 1.0f;
  float ManaTransfer = 0.0f;
  float WalkSpeed = 2.0f;
  float RunSpeed = 5.0f;
  float fov = 20.0f;
  float AttackRadius = 10.0f;
  float Attack = 0.0f;
  float CriticalHit = 0.0f;
  float Armor = 0.0f;
  CVector Resist{0.0f, 0.0f, 0.0f};
  float MeleeDamage[2] = {0.0f, 0.0f};
  float ShotDist = 20.0f;
  float AttackDelay = 2.0f;
  GUnitMagicList MeleeMagic;
  GUnitMagicList RangeMagic;
  GUnitMagicList DeathMagic;
  GUnitMagicList BlockedMagic;
};

class GUnitModelProperties : public GModelProperties {
 public:
  // One default level; the effects are the game rules' of the same names.
  GUnitModelProperties();

  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  void ResolveModelNames() override;
  // False when the model's Scale or a level's ColRadius, maxhp or AttackDelay is 0 or below
  // (logged at load).
  bool IsUsable() const override { return m_usable; }
  bool GetUnitStatistics(GUnitStatistics& out) const override;

  int32_t GetLevelCount() const { return static_cast<int32_t>(m_props.size()); }
  // The level must lie in 0..count-1.
  const GUnitLevelProperties& GetLevel(int32_t level) const;
  // A strength estimate of one unit at the level (clamped into the levels).
  float GetCombatValue(int32_t level) const;

  // Registers the record's factory under "GUnit".
  static void Register();

  std::vector<GUnitLevelProperties> m_props;
  uint32_t m_TypeMask = 0;
  EffectRef Blood;
  EffectRef BloodStain;
  EffectRef Gibs;

 private:
  void ReadTypeMask(XmlNode* element);
  // One level element into the running record; name and level only go into the log lines.
  void ReadLevel(XmlNode* element, GUnitLevelProperties& level, const CStr& name, uint32_t index);
  void ReadEffects(XmlNode* element);
  // Ring searches step by the collision radius, damage and experience divide by hit points
  // and the attack delay: a model with one of them at 0 or below cannot be played.
  void CheckUsable(const CStr& modelName, float scale);

  bool m_usable = true;
};
