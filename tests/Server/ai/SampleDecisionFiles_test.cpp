// The sample game's decision files, read from data/gamedata with the function names the game
// server registers at start-up (generic, unit and troop functions, in that order).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DecisionFiles.h"
#include "Server/ai/AIManager.h"
#include "support/EngineTest.h"

namespace {

using ai_testing::ErrorLines;
using testing_support::LogCapture;

const std::vector<std::string> kGenericFunctions = {
    "AIGetCurPos",       "AIGetCmdParam1",    "AIGetCmdParam2",    "AIGetCmdParam3",
    "AIGetState2Param1", "AIGetState2Param2", "AIGetState2Param3", "AIGetState1Param1",
    "AIGetState1Param2", "AIGetState1Param3", "AIGetParentID",     "AIGetOwnerID"};

const std::vector<std::string> kUnitFunctions = {
    "UnitAIOnHide",         "UnitAIOnDefend",       "UnitAIOnWalk",          "UnitAIOnHandAttack",
    "UnitAIOnShotAttack",   "UnitAIOnTakeIt",       "UnitAIOnDropTo",        "UnitAIOnDead",
    "UnitAIOnPathFind",     "UnitAIOnStepForward",  "UnitAIOnTurnToDir",     "UnitAIOnRest",
    "UnitAIOnPain",         "UnitAIOnMenace",       "UnitAIOnLookingAround", "UnitAIGetAvailablePos",
    "UnitAIOnTurnToObj",    "UnitAIOnDamageChoose", "UnitAIOnDeathSense",    "UnitAIOnDeathFall",
    "UnitAIOnDeathLie",     "UnitAIOnDeathDisapear", "UnitAIOnLookEnemy",    "UnitAIOnReachEnemy",
    "UnitAIOnReachNearestPos", "UnitAIOnConfirmEnemy", "UnitAIOnChooseEnemy", "UnitAIOnStrike",
    "UnitAIOnBlock",        "UnitAIOnAbsentEnemy",  "UnitAIOnLookShotPos",   "UnitAIOnReachShotPos",
    "UnitAIOnShot"};

const std::vector<std::string> kTroopFunctions = {
    "TroopAIGetCurPos",        "TroopAIGetCurDir",           "TroopAIOnHide",           "TroopAIOnDead",
    "TroopAIOnDefend",         "TroopAIOnAttack",            "TroopAIOnWalk",           "TroopAIOnHarvest",
    "TroopAIOnStartDefend",    "TroopAIOnIdle",              "TroopAIOnMagicAttacked",  "TroopAIOnLookingForThing",
    "TroopAIOnDistEstimation", "TroopAIOnStartSearch",       "TroopAIOnPathFind",       "TroopAIOnMoveAlongPath",
    "TroopAIOnReturnAlongPath", "TroopAIOnTargetReached",    "TroopAIOnResourceLoading", "TroopAIOnResourceUnloading",
    "TroopAIOnAttackOrder",    "TroopAIOnCheckEnemy",        "TroopAIOnEnemyDestroyed", "TroopAIOnMenace",
    "TroopAIOnStopUnits"};

// The files the models name; they bring in the rest through SUBMATRIX.
const char* const kModelFiles[] = {"unit.txt", "troop.txt", "monster.txt"};

// Each test gets a fresh manager with the function names registered and a "void" entry added
// before any decision file is loaded. The tests then read the loaded tables and run none of the
// functions, so a placeholder can stand behind every name.
class SampleDecisionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so the old one is kept in m_previous and
    // put back in TearDown. Without the change the relative "data" below would depend on where the
    // test was started.
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    FileSystem* fileSystem = Kernel::Instance()->GetFileSystem();
    // The file system is shared through the Kernel singleton. Clearing it before adding the
    // directory keeps entries left by an earlier test from mixing with the sample files.
    fileSystem->Clear();
    fileSystem->AddDirectory("data", "*.*");
    for (const auto* names : {&kGenericFunctions, &kUnitFunctions, &kTroopFunctions}) {
      // The names have to be registered before a LoadMatrix call, because the files use them as
      // transition parameters, which are stored as function numbers.
      for (const std::string& name : *names) m_manager.RegisterFunction(name.c_str(), ai_testing::Placeholder<0>);
    }
    // This entry takes index 0 and has no matrix behind it, so files loaded later are numbered
    // from 1.
    m_manager.AddMatrix("void", nullptr);
  }
  void TearDown() override {
    Kernel::Instance()->GetFileSystem()->Clear();
    std::filesystem::current_path(m_previous);
  }

  const AIMatrix* Matrix(const char* name) { return m_manager.GetMatrix(m_manager.FindMatrix(name)); }

  std::filesystem::path m_previous;
  AIManager m_manager;
};

TEST_F(SampleDecisionFiles, EveryFileLoadsWithoutAnErrorLine) {
  // 12 generic, 33 unit and 25 troop names make 70. A name added to or dropped from one of the
  // lists needs this number changed too.
  ASSERT_EQ(m_manager.GetFunctionCount(), 70u);
  // The capture has to exist before the files are loaded, or their error lines would be missed.
  LogCapture log;
  for (const char* name : kModelFiles) m_manager.LoadMatrix(name);
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{});
  // "void", five unit sub-matrices, the unit file, four troop sub-matrices, troop and monster.
  EXPECT_EQ(m_manager.GetMatrixCount(), 13u);
  // Starts at 1 because index 0 is "void", which was added with a null matrix. A null at a later
  // index means a file was named but not loaded, and its name is printed.
  for (uint32_t i = 1; i < m_manager.GetMatrixCount(); ++i) {
    EXPECT_NE(m_manager.GetMatrix(i), nullptr) << m_manager.GetMatrixName(i).c_str();
  }
}

// The expected shape of one decision file. boundSlots must be listed in ascending order, since the
// test collects the bound slots by counting upwards and compares the two vectors whole.
struct FileCounts {
  const char* file;
  uint32_t states;
  uint32_t signals;
  uint32_t transitions;
  std::vector<int> boundSlots;
  const char* defaultState;
  const char* exitState;  // empty when none
};

class SampleDecisionFileCounts : public SampleDecisionFiles, public ::testing::WithParamInterface<FileCounts> {};

TEST_P(SampleDecisionFileCounts, HoldTheirStatesSignalsSlotsAndTransitions) {
  // Sub-matrix files are not loaded by name here. They are in the manager only because one of the
  // three model files refers to them, so the models are loaded first even when the parameter is a
  // sub-file.
  for (const char* name : kModelFiles) m_manager.LoadMatrix(name);
  const FileCounts& c = GetParam();
  const AIMatrix* matrix = Matrix(c.file);
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->GetStateCount(), c.states);
  EXPECT_EQ(matrix->GetSignalCount(), c.signals);
  EXPECT_EQ(matrix->GetTransitionCount(), c.transitions);
  std::vector<int> bound;
  for (int slot = 0; slot < AI_SCHEME_SLOTS; ++slot) {
    // A slot holds the number of the signal bound to it, or AI_NONE. For unit.txt the loop gathers
    // 2, 3, 4, 5 and 7.
    if (matrix->m_slots[slot] != AI_NONE) bound.push_back(slot);
  }
  EXPECT_EQ(bound, c.boundSlots);
  EXPECT_EQ(matrix->m_defaultState, matrix->FindState(c.defaultState));
  // An empty string is told by its first character being zero, and then the matrix must have
  // AI_NONE as its exit state instead of a state number.
  EXPECT_EQ(matrix->m_exitState, *c.exitState ? matrix->FindState(c.exitState) : AI_NONE);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SampleDecisionFileCounts,
    ::testing::Values(FileCounts{"unit.txt", 6, 5, 24, {2, 3, 4, 5, 7}, "Defend", ""},
                      FileCounts{"unit_defend.txt", 4, 4, 7, {2}, "Rest", ""},
                      FileCounts{"unit_walk.txt", 4, 4, 6, {}, "PathFind", "Done"},
                      FileCounts{"unit_melee.txt", 8, 7, 15, {}, "LookEnemy", "Over"},
                      FileCounts{"unit_shot.txt", 9, 8, 19, {}, "LookShotPos", "Over"},
                      FileCounts{"unit_death.txt", 4, 3, 3, {}, "DeathSense", ""},
                      FileCounts{"troop.txt", 9, 9, 79, {1, 2, 3, 4, 5, 6, 7, 9, 10}, "Defend", ""},
                      FileCounts{"troop_guard.txt", 1, 1, 0, {}, "Idle", ""},
                      FileCounts{"troop_walk.txt", 5, 6, 7, {}, "StartSearch", "Done"},
                      FileCounts{"troop_attack.txt", 9, 12, 15, {5}, "Estimate", "Done"},
                      FileCounts{"troop_harvest.txt", 7, 9, 9, {}, "StartSearch", "Done"},
                      FileCounts{"monster.txt", 5, 5, 22, {1, 2, 3, 5, 6}, "Defend", ""}),
    [](const ::testing::TestParamInfo<FileCounts>& info) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so the
      // extension is cut off: "unit_defend.txt" becomes "unit_defend". The part before the dot
      // must stay unique among the rows.
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

TEST_F(SampleDecisionFiles, TroopFilesShareTheirSubMatricesAndKeepTheStateNamesTheCodeAsksFor) {
  for (const char* name : kModelFiles) m_manager.LoadMatrix(name);
  const AIMatrix* troop = Matrix("troop.txt");
  const AIMatrix* monster = Matrix("monster.txt");
  ASSERT_NE(troop, nullptr);
  ASSERT_NE(monster, nullptr);
  // Armies, towns and events look troops up by these outer state names.
  for (const char* state : {"Attack", "AttackWalk", "Grab", "Walk", "Defend"}) {
    EXPECT_NE(troop->FindState(state), AI_NONE) << state;
  }
  const AIMatrix* walk = Matrix("troop_walk.txt");
  // Compares pointers, not contents: a file named by several states or by both outer files is
  // loaded once, and its users share that one matrix. A change to troop_walk.txt therefore affects
  // troops and monsters alike.
  EXPECT_EQ(troop->GetState(troop->FindState("Walk")).subMatrix, walk);
  EXPECT_EQ(troop->GetState(troop->FindState("AttackWalk")).subMatrix, walk);
  EXPECT_EQ(monster->GetState(monster->FindState("Walk")).subMatrix, walk);
  EXPECT_EQ(monster->GetState(monster->FindState("Grab")).subMatrix, Matrix("troop_attack.txt"));
  EXPECT_NE(walk->FindState("MoveAlongPath"), AI_NONE);
  EXPECT_NE(Matrix("troop_harvest.txt")->FindState("ReturnAlongPath"), AI_NONE);

  // A halt runs the stop state once and falls back to what lies under it.
  const AICell* halt = troop->GetCell(troop->FindState("Walk"), troop->FindSignal("Halt"));
  ASSERT_NE(halt, nullptr);
  // The order of the two transitions matters: the first leads to Halting, and the second carries
  // the current position as its parameter.
  ASSERT_EQ(halt->transitions.size(), 2u);
  EXPECT_EQ(halt->transitions[0].target, troop->FindState("Halting"));
  // Slot 1 of Halting holds the pop marker in place of an ordinary signal number, which is how the
  // state gives way to the one beneath it.
  EXPECT_EQ(troop->GetState(troop->FindState("Halting")).slots[1], AI_STACK_POP);
  // A function used as a parameter is stored as its registered number in an int32_t, so the
  // expected value is looked up by name and cast to match.
  EXPECT_EQ(halt->transitions[1].params, (std::vector<int32_t>{static_cast<int32_t>(
                                             m_manager.FindFunction("TroopAIGetCurPos"))}));
}

// A town's task and harvest orders reach its troops whatever they are doing: a peasant attacked
// on its way keeps its trip, and a guard chasing an intruder takes the next task.
TEST_F(SampleDecisionFiles, TroopsTakeTaskAndHarvestOrdersInEveryStateOfTheirWork) {
  for (const char* name : kModelFiles) m_manager.LoadMatrix(name);
  struct Order {
    const char* file;
    const char* signal;
    const char* target;
    std::vector<const char*> states;
  };
  // Each row is checked against its own list of states, so the three rows give 4 + 4 + 2 = 10
  // checks. The monster row is shorter: it covers DoTask in Attack and Grab only.
  const Order orders[] = {{"troop.txt", "DoTask", "Grab", {"Attack", "Grab", "Harvesting", "Holding"}},
                          {"troop.txt", "Harvest", "Harvesting", {"Attack", "Grab", "Harvesting", "Holding"}},
                          {"monster.txt", "DoTask", "Grab", {"Attack", "Grab"}}};
  for (const Order& order : orders) {
    const AIMatrix* matrix = Matrix(order.file);
    ASSERT_NE(matrix, nullptr) << order.file;
    for (const char* state : order.states) {
      // Only the first transition of the cell is compared, so further transitions under the same
      // signal may be added without breaking this test.
      EXPECT_EQ(matrix->GetFirstTarget(matrix->FindState(state), matrix->FindSignal(order.signal)),
                matrix->FindState(order.target))
          << order.file << ": " << state << ", " << order.signal;
    }
  }
}

TEST_F(SampleDecisionFiles, UnitCommandsReachTheirStatesWithTheCommandsParameters) {
  m_manager.LoadMatrix("unit.txt");
  const AIMatrix* unit = Matrix("unit.txt");
  ASSERT_NE(unit, nullptr);
  const auto cmd1 = static_cast<int32_t>(m_manager.FindFunction("AIGetCmdParam1"));
  const auto cmd2 = static_cast<int32_t>(m_manager.FindFunction("AIGetCmdParam2"));
  // One unit command: id is the number of the slot it arrives through, state is where it must lead
  // from Defend, and params are the function numbers that fetch its arguments.
  struct Command {
    int id;
    const char* state;
    std::vector<int32_t> params;
  };
  const Command commands[] = {{2, "Walk", {cmd1, cmd2}},
                              {3, "HandAttack", {cmd1}},
                              {4, "ShotAttack", {cmd1}},
                              {5, "Hidden", {}},
                              {7, "Dead", {cmd1}}};
  for (const Command& c : commands) {
    // The command number is turned into a signal number through m_slots before the cell is looked
    // up. Command 2, for example, reads m_slots[2] and must find a single transition to Walk with
    // the first two command parameters.
    const AICell* cell = unit->GetCell(unit->FindState("Defend"), unit->m_slots[c.id]);
    ASSERT_NE(cell, nullptr) << c.id;
    ASSERT_EQ(cell->transitions.size(), 1u) << c.id;
    EXPECT_EQ(cell->transitions[0].target, unit->FindState(c.state)) << c.id;
    EXPECT_EQ(cell->transitions[0].params, c.params) << c.id;
  }
  // The menace message a troop sends reaches the resting unit's inner level through S2.
  const AIMatrix* defend = unit->GetState(unit->FindState("Defend")).subMatrix;
  ASSERT_NE(defend, nullptr);
  // The slot is read from the inner matrix, not from unit. Signal numbers are looked up per
  // matrix, so the outer number for slot 2, which means Walk there, would not do here.
  EXPECT_EQ(defend->GetFirstTarget(defend->FindState("Rest"), defend->m_slots[2]), defend->FindState("Menacing"));
}

}  // namespace
