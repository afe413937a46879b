/*
 * Turns a level's textual description into the form a town works with, and counts the units its
 * troops stand for. Resolve reads the lists first and takes the maximum population last, because
 * that sum needs the resolved peasants, guards and caravans. Troop models are looked up in the
 * game's container; a number that names no troop model adds nothing to the sum.
 */
#include "Server/sites/GTownLevel.h"

#include <algorithm>
#include <limits>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/units/GTroopModelProperties.h"

namespace {

Repository ResolveList(const GAIParam& text) { return text.GetRepository(); }

// Amounts come from the models file: sums are kept within the int32 range.
int32_t Clamped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Each product is formed in 64 bits before it is added. An item of 3 troops whose model has Amount
// 10 and one of 2 with Amount 5 give 3 * 10 + 2 * 5 = 40.
int64_t TroopUnits(const Repository& list) {
  int64_t units = 0;
  for (int32_t i = 0; i < list.GetSize(); ++i) {
    const RepositoryItem item = list.GetItem(i);
    if (const GTroopModelProperties* troop = TownTroopModel(item.ModelNum)) {
      units += static_cast<int64_t>(item.Amount) * troop->Amount;
    }
  }
  return units;
}

}  // namespace

const GTroopModelProperties* TownTroopModel(int32_t modelNum) {
  const GObjContainer* container = GObjContainer::Instance();
  // The range is tested while the number is signed: GetModel takes an unsigned index, and -1 would
  // become a huge one.
  if (!container || modelNum < 0 || modelNum >= container->m_Models.GetModelCount()) return nullptr;
  const GModelEntry& entry = container->m_Models.GetModel(static_cast<uint32_t>(modelNum));
  if (entry.Class != CStr("GTroop")) return nullptr;
  return dynamic_cast<const GTroopModelProperties*>(entry.Properties);
}

int32_t TownEngineModelOf(const CStr& modelFile) {
  return modelFile.empty() ? -1 : engine_services::ModelNumberByName(modelFile.c_str());
}

GTownLevel GTownLevel::Resolve(const GTownLevelDesc& desc) {
  GTownLevel level;
  level.Name = desc.Name;
  level.Population = desc.Population;
  level.Consumption = ResolveList(desc.Consumption);
  level.Production = ResolveList(desc.Production);
  level.NeedResource = ResolveList(desc.NeedResource);
  level.Peasants = ResolveList(desc.Peasants);
  level.Guards = ResolveList(desc.Guards);
  level.Caravans = ResolveList(desc.Caravans);
  level.SellList = ResolveList(desc.SellList);
  level.EngineModelName = desc.ModelFile;
  level.EngineModelID = TownEngineModelOf(desc.ModelFile);
  level.MaxPopulation = MaxPopulationOf(level.Population, level);
  return level;
}

int32_t ComputeLevelMaxPopulation(const GTownLevel& level) {
  return Clamped(TroopUnits(level.Peasants) + TroopUnits(level.Guards) + TroopUnits(level.Caravans));
}

// A population of 20 with 40 troop units gives 60.
int32_t MaxPopulationOf(int32_t population, const GTownLevel& level) {
  return Clamped(static_cast<int64_t>(population) + ComputeLevelMaxPopulation(level));
}
