#pragma once
// One rung of a town's ladder of levels: as the models file describes it (GTownLevelDesc,
// its lists kept as text because they name models the file may define later) and as a town
// works with it (GTownLevel, its lists resolved into repositories of model numbers).

#include <cstdint>

#include "Server/param/GAIParam.h"
#include "Server/param/Repository.h"
#include "core/stringvok.h"

class GTroopModelProperties;

struct GTownLevelDesc {
  CStr Name;
  int32_t Population = 0;
  // Repository texts as the attributes give them, each a GAIPARAM_STRING.
  GAIParam Consumption{CStr()};
  GAIParam Production{CStr()};
  GAIParam NeedResource{CStr()};
  GAIParam Peasants{CStr()};
  GAIParam Guards{CStr()};
  GAIParam Caravans{CStr()};
  GAIParam SellList{CStr()};
  CStr ModelFile;
};

struct GTownLevel {
  GTownLevel() = default;
  GTownLevel(const GTownLevel& other) = default;
  // Every repository counts as changed afterwards (Repository's assignment).
  GTownLevel& operator=(const GTownLevel& other) = default;

  // The level made from its description: lists through the model table, the engine model by
  // its file name.
  static GTownLevel Resolve(const GTownLevelDesc& desc);

  CStr Name;
  // Free inhabitants the level holds.
  int32_t Population = 0;
  // Population plus the units of the troops the level keeps (MaxPopulationOfTroops).
  int32_t MaxPopulation = 0;
  Repository Consumption;
  Repository Production;
  // What the town must hold to rise to the next level.
  Repository NeedResource;
  Repository Peasants;
  Repository Guards;
  Repository Caravans;
  // Troop models players may buy; an item of amount 0 or less is shown as unavailable.
  Repository SellList;
  int32_t EngineModelID = -1;
  CStr EngineModelName;
};

// The units of the level's peasants, guards and caravans: for each item whose model is of class
// exactly "GTroop", the amount times that troop model's default unit count.
int32_t ComputeLevelMaxPopulation(const GTownLevel& level);

// The population plus the level's troop units, kept within the int32 range.
int32_t MaxPopulationOf(int32_t population, const GTownLevel& level);

// The engine model of a model file's name; -1 for an empty name or one the engine lacks.
int32_t TownEngineModelOf(const CStr& modelFile);

// The record of a model of class exactly "GTroop"; null for any other model or number.
const GTroopModelProperties* TownTroopModel(int32_t modelNum);
