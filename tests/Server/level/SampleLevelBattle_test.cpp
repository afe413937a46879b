// The sample level's battle on a headless server with every part of the game, its data read
// from the source tree, with the program's seed and a tenth of a second a tick: the level's
// triggers send the raiders for the gold by the wayside and then both armies at the village
// square, one army dies and a trigger tells which player lost; a game saved when the battle has
// begun loads with every fighter as it was and ends the same way.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Server/ai/GAIState.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/support/SampleDataFolder.h"
#include "Server/support/SampleLevelServer.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

constexpr uint32_t kSeed = 7;
constexpr float kStep = SampleLevelServer::kTickMs * 0.001f;
constexpr float kBattleDeadline = 120.0f;
// The save of the battle in its middle comes when this many men have fallen.
constexpr int32_t kFallenBeforeTheSave = 3;
constexpr const char* kWardensLost = "trigger WardensFell: the wardens' army is gone, player 1 lost the battle";
constexpr const char* kRaidersLost = "trigger RaidersFell: the raiders' army is gone, player 2 lost the battle";

// The named army while it stands.
const GArmy* Army(const GObjContainer& container, const char* name) {
  const auto* army = RT_DYNCAST(container.GetEntityByObjName(name), GArmy);
  return army && army->IsAlive() ? army : nullptr;
}

int32_t Units(const GArmy* army) {
  int32_t units = 0;
  if (!army) return units;
  for (const GTroop* troop : army->GetTroops()) units += troop->GetAmount();
  return units;
}

// Which army fell: "Wardens", "Raiders", or empty while both stand.
std::string Fallen(const GObjContainer& container) {
  if (!Army(container, "Wardens")) return "Wardens";
  if (!Army(container, "Raiders")) return "Raiders";
  return std::string();
}

// What a save must keep of each unit, troop and army that is not gone: where it stands, its hit
// points (units), whether it is hidden and the states its decision machine is in.
struct FighterState {
  std::string className;
  int32_t model = -1;
  int32_t belong = 0;
  CVector pos;
  float hp = -1.0f;
  bool hidden = false;
  std::string outer;
  std::string inner;
};

std::map<int32_t, FighterState> Fighters(const GObjContainer& container) {
  std::map<int32_t, FighterState> fighters;
  for (GObj* object : container.GetObjects()) {
    if (!object || (object->m_Flags & (GOBJ_DELETED | GOBJ_DESTROYED)) != 0) continue;
    const std::string className = object->GetClassName();
    if (className != "GUnit" && className != "GTroop" && className != "GArmy") continue;
    FighterState& state = fighters[object->m_ObjID];
    state.className = className;
    state.model = object->m_ModelNum;
    state.belong = object->m_Belong;
    state.pos = object->m_Pos;
    state.hidden = (object->m_Flags & GOBJ_HIDDEN) != 0;
    if (const auto* unit = RT_DYNCAST(object, GUnit)) state.hp = unit->hp;
    if (const GAIState* ai = GAIState::Of(object)) {
      state.outer = ai->GetState2Name().c_str();
      state.inner = ai->GetState1Name().c_str();
    }
  }
  return fighters;
}

// The save keeps three decimals.
void ExpectSameFighters(const std::map<int32_t, FighterState>& loaded, const std::map<int32_t, FighterState>& saved) {
  for (const auto& [id, is] : loaded) {
    EXPECT_TRUE(saved.count(id)) << "object " << id << " (" << is.className << ") came from nowhere";
  }
  for (const auto& [id, was] : saved) {
    const auto found = loaded.find(id);
    ASSERT_NE(found, loaded.end()) << "object " << id << " (" << was.className << ") is gone";
    const FighterState& is = found->second;
    EXPECT_EQ(is.className, was.className) << id;
    EXPECT_EQ(is.model, was.model) << id;
    EXPECT_EQ(is.belong, was.belong) << id;
    EXPECT_NEAR(is.pos.x, was.pos.x, 0.0015f) << id;
    EXPECT_NEAR(is.pos.y, was.pos.y, 0.0015f) << id;
    EXPECT_NEAR(is.pos.z, was.pos.z, 0.0015f) << id;
    EXPECT_NEAR(is.hp, was.hp, 0.0015f) << id;
    EXPECT_EQ(is.hidden, was.hidden) << id << " (" << was.className << ", " << was.outer << ")";
    EXPECT_EQ(is.outer, was.outer) << id;
    EXPECT_EQ(is.inner, was.inner) << id;
  }
}

class SampleLevelBattle : public testing::Test {
 protected:
  // Ticks until one army is gone or the game time reaches the seconds; the army that fell.
  std::string RunBattle(SampleLevelServer& server, float& time, float seconds) {
    while (Fallen(server.Container()).empty() && time < seconds) {
      server.Tick();
      time += kStep;
    }
    return Fallen(server.Container());
  }

  SampleDataFolder m_data;
  testing_support::TempDir m_dir;
};

TEST_F(SampleLevelBattle, TheTriggersStartTheBattleAndATriggerTellsWhichPlayerLostWithinTwoMinutes) {
  LogCapture log;
  SampleLevelServer server(SampleLevelServer::Level::Sample, kSeed);
  const GObjContainer& objects = server.Container();
  ASSERT_NE(Army(objects, "Wardens"), nullptr);
  ASSERT_NE(Army(objects, "Raiders"), nullptr);
  EXPECT_EQ(Army(objects, "Wardens")->m_Belong, 1);
  EXPECT_EQ(Army(objects, "Raiders")->m_Belong, 2);
  EXPECT_EQ(Army(objects, "Wardens")->GetTroops().size(), 10u);
  EXPECT_EQ(Army(objects, "Raiders")->GetTroops().size(), 4u);
  ASSERT_NE(objects.GetEntityByObjName("WaysideGold"), nullptr);

  float time = 0.0f;
  const std::string fallen = RunBattle(server, time, kBattleDeadline);
  ASSERT_FALSE(fallen.empty()) << "both armies still stand after " << time << " s";
  // The army's death reaches the triggers with the events of the next tick.
  server.Tick();
  EXPECT_TRUE(log.Contains("trigger RaidersSetOut:"));
  EXPECT_TRUE(log.Contains("trigger WardensMarch:"));
  // The raiders took the gold by the wayside, and then marched on the village.
  EXPECT_TRUE(log.Contains("trigger GoldTaken:"));
  const GObj* chest = objects.GetEntityByObjName("WaysideGold");
  EXPECT_TRUE(!chest || !chest->IsAlive());
  // The trigger on the fallen army speaks; the other one never.
  EXPECT_EQ(log.Contains(kWardensLost), fallen == "Wardens");
  EXPECT_EQ(log.Contains(kRaidersLost), fallen == "Raiders");
  EXPECT_GT(Units(Army(objects, fallen == "Wardens" ? "Raiders" : "Wardens")), 0);
  // The wardens hold the village: the raiders are four troops against ten.
  EXPECT_EQ(fallen, "Raiders");
}

TEST_F(SampleLevelBattle, AGameSavedInTheMiddleOfTheBattleEndsTheSameWayAfterLoading) {
  const CStr file = m_dir.File("battle.xml").c_str();
  std::map<int32_t, FighterState> saved;
  std::string fallen;
  {
    SampleLevelServer server(SampleLevelServer::Level::Sample, kSeed);
    const int32_t wardens = Units(Army(server.Container(), "Wardens"));
    const int32_t raiders = Units(Army(server.Container(), "Raiders"));
    float time = 0.0f;
    // The battle has begun, and nothing is decided yet: the first men have fallen.
    while (Units(Army(server.Container(), "Wardens")) + Units(Army(server.Container(), "Raiders")) >
               wardens + raiders - kFallenBeforeTheSave &&
           time < kBattleDeadline) {
      server.Tick();
      time += kStep;
    }
    ASSERT_GT(Units(Army(server.Container(), "Wardens")), wardens * 3 / 4) << "the save came too late";
    ASSERT_GT(Units(Army(server.Container(), "Raiders")), raiders * 3 / 4) << "the save came too late";
    ASSERT_TRUE(server.Save(file));
    saved = Fighters(server.Container());
    fallen = RunBattle(server, time, kBattleDeadline + 60.0f);
    ASSERT_FALSE(fallen.empty());
  }
  LogCapture log;
  SampleLevelServer loaded(SampleLevelServer::Level::Sample, kSeed, file);
  // The triggers that have done their work stay off: none looks for the gold that was taken.
  EXPECT_FALSE(log.Contains("can't subscribe")) << testing::PrintToString(log.Messages());
  // Every fighter stands where it stood, with the hit points and the orders it had.
  ExpectSameFighters(Fighters(loaded.Container()), saved);
  ASSERT_NE(Army(loaded.Container(), "Wardens"), nullptr);
  ASSERT_NE(Army(loaded.Container(), "Raiders"), nullptr);
  float time = 0.0f;
  EXPECT_EQ(RunBattle(loaded, time, kBattleDeadline + 60.0f), fallen);
}

}  // namespace
