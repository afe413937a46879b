#pragma once
// GModelProperties: the per-model record of class-specific properties (the prototype of a
// model entry), and the table of record factories by class name. The game server knows the
// base record only; the unit, site and player libraries register the records of their classes
// when they register those classes. A model whose class has no factory gets no record.

#include <cstdint>

#include "core/stringvok.h"

class XmlDocument;
class XmlNode;

// A unit model's figures at its first level: its first per-level record, its melee damage, its
// combat value at level 0 and the model of its first ranged spell (-1 without one).
struct GUnitStatistics {
  float MaxHp = 0.0f;
  float Hpr = 0.0f;
  float Mpr = 0.0f;
  float WalkSpeed = 0.0f;
  float Fov = 0.0f;
  float Attack = 0.0f;
  float Armor = 0.0f;
  float CriticalHit = 0.0f;
  float Resist[3] = {};
  float AttackDelay = 0.0f;
  float MeleeDamage[2] = {};
  int32_t FirstRangeMagic = -1;
  float CombatValue = 0.0f;
};

class GModelProperties {
 public:
  GModelProperties() = default;
  virtual ~GModelProperties() = default;
  GModelProperties(const GModelProperties&) = delete;
  GModelProperties& operator=(const GModelProperties&) = delete;

  // Reads the model element's own children (typically its Properties).
  virtual void LoadFromXML(XmlDocument* document, XmlNode* element);
  // Turns model names read from XML into model numbers; runs once every model is known.
  virtual void ResolveModelNames();
  // The resource type of a chest model, -1 for every other record.
  virtual int32_t GetChestResourceType() const { return -1; }
  // What one troop loads at a mine of the model: the resource's chest model (-1 none) and the
  // amount; false for every record that is no mine's.
  virtual bool GetMineLoad(int32_t& resourceModel, int32_t& loadingAmount) const;
  // The figures the container's statistics dump prints; false for records without them.
  virtual bool GetUnitStatistics(GUnitStatistics& out) const;
  virtual bool GetTroopStatistics(int32_t& amount, int32_t& price) const;
  virtual bool GetSpellStatistics(int32_t& manaCost, int32_t& power) const;
  // The magic school of a spell model, -1 for every other record.
  virtual int32_t GetMagicSchool() const { return -1; }
  // False when LoadFromXML met a figure the model's objects cannot work with (a count or a
  // size of 0 or below); the record has logged which, and the models loader leaves the model out.
  virtual bool IsUsable() const { return true; }

  // The index of the record's model entry; -1 until the models loader sets it.
  int32_t m_ModelNum = -1;
};

using ModelPropertiesFactory = GModelProperties* (*)();

// Sets the factory of a class name, replacing an earlier one; null removes it. Returns the
// factory it replaced. "GObj" starts with the base record.
ModelPropertiesFactory RegisterModelProperties(const CStr& className, ModelPropertiesFactory factory);
// A new record for a model of the class (the caller owns it); null when none is registered.
GModelProperties* CreateModelProperties(const CStr& className);
