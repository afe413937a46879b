#pragma once
// A stand-in game object for perks and modifiers: one property of each kind a modifier works
// on, each with a fixed base value, plus a text property for limitations. Property names are
// matched without regard to case, as the objects' own property tables do.

#include <strings.h>

#include <string>
#include <vector>

#include "Server/param/GModifier.h"
#include "Server/param/PerkTarget.h"

class FakePerkTarget final : public IPerkTarget {
 public:
  explicit FakePerkTarget(const char* className) : m_class(className) {}

  CStr GetPerkClassName() const override { return m_class; }

  GAIParam GetPerkProperty(const CStr& name) override {
    GAIParam value;
    if (Is(name, "hp")) value.SetFloat(Hp);
    if (Is(name, "pos")) value.SetVector(Pos);
    if (Is(name, "damage")) value.SetRange(Damage.x, Damage.y);
    // The model by its name, as the objects read it.
    if (Is(name, "modelname")) value.SetString(value.NameOfModel(static_cast<uint32_t>(Model)));
    if (Is(name, "spells")) value.SetNumList(Spells);
    if (Is(name, "race")) value.SetString(Race);
    return value;
  }

  void ApplyPerkModifier(const GModifier& modifier) override {
    Applied.emplace_back(modifier.PropertyName.c_str());
    const CStr& name = modifier.PropertyName;
    if (Is(name, "hp")) modifier.ApplyToFloat(Hp, HpBase);
    if (Is(name, "pos")) modifier.ApplyToVector(Pos, PosBase);
    if (Is(name, "damage")) modifier.ApplyToRange(Damage, DamageBase);
    if (Is(name, "modelname")) modifier.ApplyToIndex(Model, ModelBase);
    if (Is(name, "spells")) modifier.ApplyToModelNumList(Spells);
  }

  float Hp = 10.0f;
  float HpBase = 20.0f;
  CVector Pos = CVector(1.0f, 2.0f, 3.0f);
  CVector PosBase = CVector(10.0f, 20.0f, 30.0f);
  CVector2 Damage = CVector2(2.0f, 4.0f);
  CVector2 DamageBase = CVector2(10.0f, 20.0f);
  int32_t Model = 0;
  int32_t ModelBase = 0;
  std::vector<int32_t> Spells;
  CStr Race = "Human";
  // The names of the modifiers applied, in order.
  std::vector<std::string> Applied;

 private:
  static bool Is(const CStr& name, const char* property) { return strcasecmp(name.c_str(), property) == 0; }

  CStr m_class;
};
