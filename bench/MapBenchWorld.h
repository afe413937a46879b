#pragma once
// The map views' world of the benchmarks: the tests' fake world with units and own troops at
// fixed random places over its 16 cells, a quarter of the units the player's, the others of
// an enemy, a neutral and an ally.

#include "core/Random.h"
#include "viskor/ui_game/WindowFakes.h"

namespace bench_support {

inline constexpr float kMapBenchLevelSide = 16.0f * 320.0f;

inline ui_game_tests::FakeMapWorld MakeMapBenchWorld(int units, int ownTroops) {
  ui_game_tests::FakeMapWorld world;
  Random random(7);
  auto share = [&random] { return static_cast<float>(random.Next()) / static_cast<float>(Random::MAX); };
  auto place = [&share] { return CVector(share() * kMapBenchLevelSide, share() * kMapBenchLevelSide, 0.0f); };
  for (int i = 0; i < ownTroops; ++i) world.ownTroops.push_back(MapSight{place(), 10.0f});
  for (int i = 0; i < units; ++i) world.units.push_back(MapUnit{0, place(), i % 4 == 0 ? 1 : 2 + i % 3});
  world.relations = {{2, MAP_ENEMY}, {3, MAP_NEUTRAL}, {4, MAP_ALLY}};
  world.modelNames = {{0, "Swordsmen"}};
  world.selected = false;
  return world;
}

}  // namespace bench_support
