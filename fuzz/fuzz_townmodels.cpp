// Town models read from memory: the input is a models file, loaded into a container installed
// as the game's with the troop, chest and town records. Every town model must have one resolved
// level per description, each level's ceiling its population plus the units of its troops, and
// an engine model only for a model file the engine knows. A town is then made from each town
// model; every field of every level is read, defaulted and written back, and a list written
// back must read as it was.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/sites/GTown.h"
#include "Server/sites/GTownModelProperties.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/support/StubAIServices.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/UnitsServerPart.h"
#include "core/Kernel.h"
#include "fuzz/FuzzInput.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

constexpr const char* kModels = "models.xml";
// Towns made per run: each copies its model's levels.
constexpr int32_t kMaxTowns = 4;

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    engine.AnimatedModels = {"Soldier"};
    engine.StaticModels = {"Rock", "House", "Chest"};
    UnitsServerPart::RegisterUnitClasses();
    sites.RegisterClasses();
    sites.RegisterNames();
    GObj::RegisterProperties();
  }
  StubServerEngine engine;
  StubAIServices ai;
  SitesServerPart sites;
};

void CheckRecord(const GTownModelProperties& town) {
  if (town.Levels.size() != town.LevelDescs.size()) __builtin_trap();
  for (std::size_t i = 0; i < town.Levels.size(); ++i) {
    const GTownLevel& level = town.Levels[i];
    if (level.MaxPopulation != MaxPopulationOf(level.Population, level)) __builtin_trap();
    if (town.LevelDescs[i].ModelFile.empty() && level.EngineModelID != -1) __builtin_trap();
  }
}

bool IsList(int32_t id) {
  return (id >= PROP_TOWN_LEVEL_NEED_RESOURCE && id <= PROP_TOWN_LEVEL_SELL_LIST) || id == PROP_TOWN_LEVEL_CONSUMPTION ||
         id == PROP_TOWN_LEVEL_PRODUCTION;
}

void WalkLevels(GTown& town) {
  for (int32_t index = 0; index < town.GetLevelCount(); ++index) {
    town.SetPropertyById(PROP_TOWN_CUR_LEVEL, GAIParam(index));
    if (town.CurLevel != index) __builtin_trap();
    for (int32_t id = PROP_TOWN_LEVEL_NAME; id <= PROP_TOWN_LEVEL_PRODUCTION; ++id) {
      const GAIParam value = town.GetPropertyValue(id);
      const GAIParam fallback = town.GetDefaultPropertyValue(id);
      town.SetPropertyById(id, value);
      if (IsList(id) && !(town.GetPropertyValue(id) == value)) __builtin_trap();
      if (fallback.GetKind() != GAIPARAM_UNDEFINE) town.SetPropertyById(id, fallback);
    }
  }
}

void ReadTowns() {
  GObjContainer container;
  GObjContainer::SetInstance(&container);
  GModelTable& models = container.m_Models;
  models.DefineGameConstants();
  GameDataFiles files({&models, &container.m_GameRules, nullptr, nullptr});
  files.LoadModels(kModels);
  int32_t made = 0;
  for (int32_t i = 0; i < models.GetModelCount(); ++i) {
    const auto* record = dynamic_cast<const GTownModelProperties*>(models.GetModel(static_cast<uint32_t>(i)).Properties);
    if (!record) continue;
    CheckRecord(*record);
    if (made++ >= kMaxTowns) continue;
    const int32_t id = container.CreateEntity(i, "Town", CVector(), 0.0f, -1, -1);
    if (GTown* town = RT_DYNCAST(container.GetEntityByObjID(static_cast<uint32_t>(id)), GTown)) WalkLevels(*town);
  }
  container.Clear();
  GObjContainer::SetInstance(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::Kept<State>();
  fuzzing::ServeFile(kModels, data, size);
  ReadTowns();
  return 0;
}
