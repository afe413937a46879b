/*
 * Gives tests a catalog of ten models with fixed numbers, names, classes and resource types. The
 * constructor puts the object into g_ModelCatalog and the destructor puts the earlier catalog
 * back, so nested objects must end in reverse order.
 */
#pragma once
// A small model table installed as the game's catalog for the life of the object.

#include <cstdint>
#include <vector>

#include "Server/param/ModelCatalog.h"

class FakeModels final : public IModelCatalog {
 public:
  struct Model {
    const char* Name;
    const char* Class;
    int32_t ResourceType;
  };

  // Numbers 0..9; three chest models, two of them of resource type 0.
  static constexpr int32_t ARCHER = 0;
  static constexpr int32_t KNIGHT = 1;
  static constexpr int32_t SWORD = 5;
  static constexpr int32_t GOLD = 7;
  static constexpr int32_t WOOD = 8;
  static constexpr int32_t GEMS = 9;

  FakeModels() : m_previous(g_ModelCatalog) { g_ModelCatalog = this; }
  ~FakeModels() { g_ModelCatalog = m_previous; }
  FakeModels(const FakeModels&) = delete;
  FakeModels& operator=(const FakeModels&) = delete;

  int32_t GetModelCount() const override { return static_cast<int32_t>(m_models.size()); }
  // A number of -1 passed here becomes 4294967295 and so reads as Unknown.
  CStr GetModelName(uint32_t modelNum) const override {
    return modelNum < m_models.size() ? CStr(m_models[modelNum].Name) : CStr("Unknown");
  }
  int32_t GetModelNum(const CStr& name) const override {
    for (std::size_t i = 0; i < m_models.size(); ++i) {
      if (name == CStr(m_models[i].Name)) return static_cast<int32_t>(i);
    }
    return -1;
  }
  // The number must be 0 to 9, as it indexes the table directly.
  CStr GetClassName(int32_t modelNum) const override { return m_models[static_cast<std::size_t>(modelNum)].Class; }
  int32_t GetChestResourceType(int32_t modelNum) const override {
    return m_models[static_cast<std::size_t>(modelNum)].ResourceType;
  }

 private:
  IModelCatalog* m_previous;
  // The order sets the model numbers: Sword is the sixth row, hence SWORD = 5. Moving a row breaks
  // the constants above.
  std::vector<Model> m_models = {
      {"Archer", "GTroop", 0}, {"Knight", "GTroop", 0}, {"Mage", "GTroop", 0}, {"Orc", "GTroop", 0},
      {"Wolf", "GUnit", 0},    {"Sword", "GObj", 0},    {"Shield", "GObj", 0}, {"Gold", "GChest", 0},
      {"Wood", "GChest", 1},   {"Gems", "GChest", 0},
  };
};
