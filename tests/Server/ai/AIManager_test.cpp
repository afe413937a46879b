/*
 * Tests the AIManager's registries of functions and matrices, and the AIMatrix tables beneath
 * them. Much of it is about stable indexes: a name keeps the index it first got, even when its
 * function is replaced or its file fails to load, because other data refers to it by that number.
 * Refused additions are checked both by the logged error and by the table they leave unchanged.
 * The matrix tests follow the order the tables need: states and signals first, then BuildCells,
 * then transitions.
 */
#include "Server/ai/AIManager.h"

#include <gtest/gtest.h>

#include "DecisionFiles.h"
#include "Server/gameserver/AIServices.h"
#include "support/EngineTest.h"

namespace {

using ai_testing::DecisionFileTest;
using ai_testing::ErrorLines;
using ai_testing::Placeholder;
using ai_testing::ServeDecisionFiles;
using testing_support::LogCapture;

TEST(AIManagerFunctions, ASecondRegistrationKeepsTheIndexAndCallsTheNewFunction) {
  AIManager manager;
  EXPECT_EQ(manager.RegisterFunction("First", Placeholder<10>), 0);
  EXPECT_EQ(manager.RegisterFunction("Second", Placeholder<11>), 1);
  // Loaded matrices refer to functions by index, so replacing one must not move it. The 12
  // answered below, instead of 10, shows that index 0 now calls the later registration.
  EXPECT_EQ(manager.RegisterFunction("First", Placeholder<12>), 0);
  EXPECT_EQ(manager.GetFunctionCount(), 2u);
  EXPECT_EQ(manager.FindFunction("Second"), 1u);
  EXPECT_EQ(manager.FindFunction("first"), AI_NONE) << "names are case-sensitive";

  GAIParam result;
  ASSERT_TRUE(manager.CallFunction(result, 0, nullptr));
  EXPECT_EQ(result.GetInt(), 12);
}

TEST(AIManagerFunctions, AnIndexOutsideTheRegistryOrAMissingFunctionAnswersUndefined) {
  AIManager manager;
  manager.RegisterFunction("Empty", nullptr);
  // Starts as 7, so the checks show that a failed call overwrites the old value and does not leave
  // it standing.
  GAIParam result(7);
  EXPECT_FALSE(manager.CallFunction(result, 1, nullptr));
  EXPECT_EQ(result.GetKind(), GAIPARAM_UNDEFINE);
  result = GAIParam(7);
  EXPECT_FALSE(manager.CallFunction(result, -1, nullptr));
  EXPECT_EQ(result.GetKind(), GAIPARAM_UNDEFINE);
  result = GAIParam(7);
  // True says only that the index is registered; with a null function behind it the result is
  // still undefined.
  EXPECT_TRUE(manager.CallFunction(result, 0, nullptr));
  EXPECT_EQ(result.GetKind(), GAIPARAM_UNDEFINE);
}

TEST(AIManagerFunctions, DumpListsEveryFunctionWithItsIndex) {
  AIManager manager;
  manager.RegisterFunction("AIGetCurPos", Placeholder<0>);
  manager.RegisterFunction("UnitAIOnHide", Placeholder<1>);
  LogCapture log;
  manager.Dump();
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"AIManager dump:", "Registered functions:",
                                                       " Action[0] AIGetCurPos", " Action[1] UnitAIOnHide"}));
}

TEST(AIManagerInstance, TheInstanceIsTheGameServersAIServicesUntilItDies) {
  {
    // Lives in a block of its own so that the last two checks run after its destructor, which has
    // to clear the global pointer or it would dangle.
    AIManager manager;
    AIManager::SetInstance(&manager);
    EXPECT_EQ(g_AIManager, &manager);
    EXPECT_EQ(GetAIServices(), &manager);
    manager.AddMatrix("void", nullptr);
    EXPECT_EQ(GetAIServices()->FindMatrix("void"), 0);
  }
  EXPECT_EQ(g_AIManager, nullptr);
  EXPECT_EQ(GetAIServices(), nullptr);
}

using AIManagerMatrices = DecisionFileTest;

TEST_F(AIManagerMatrices, VoidIsIndexZeroWithNoMatrix) {
  m_manager.AddMatrix("void", nullptr);
  EXPECT_EQ(m_manager.FindMatrix("void"), 0);
  EXPECT_EQ(m_manager.GetMatrix(0), nullptr);
  // A null from GetMatrix does not tell a known name from an index out of range; FindMatrix does,
  // with 0 against kNoMatrix.
  EXPECT_EQ(m_manager.FindMatrix("unit.txt"), AIServices::kNoMatrix);
  EXPECT_EQ(m_manager.GetMatrix(5), nullptr);
}

TEST_F(AIManagerMatrices, ALoadedNameIsNotLoadedAgainSoNoPointerIsLeftDangling) {
  Register({"Fn"});
  ServeDecisionFiles({{"a.txt", "SIGNAL Go; STATE Idle = Fn; default = Idle(); DECISION Idle, Go, Idle;"}});
  m_manager.AddMatrix("void", nullptr);
  m_manager.LoadMatrix("a.txt");
  ASSERT_EQ(m_manager.FindMatrix("a.txt"), 1);
  // Stands for a pointer held elsewhere, such as a state's subMatrix. A reload that replaced the
  // matrix would leave it pointing at freed memory.
  AIMatrix* first = m_manager.GetMatrix(1);
  ASSERT_NE(first, nullptr);

  LogCapture log;
  m_manager.LoadMatrix("a.txt");
  // Ownership goes in with the unique_ptr, but the new empty matrix is dropped; finding Idle
  // afterwards shows that the first one is still there.
  m_manager.AddMatrix("a.txt", std::make_unique<AIMatrix>());
  EXPECT_EQ(m_manager.GetMatrixCount(), 2u);
  EXPECT_EQ(m_manager.GetMatrix(1), first);
  EXPECT_EQ(first->FindState("Idle"), 0u);
  EXPECT_EQ(ErrorLines(log),
            (std::vector<std::string>{"AI Error: Matrix a.txt is already loaded and in use; it is not loaded again",
                                      "AI Error: Matrix a.txt is already loaded and in use; the new one is dropped"}));
}

TEST_F(AIManagerMatrices, AFailedNameKeepsItsIndexAndLoadsIntoItOnceTheFileIsThere) {
  Register({"Fn"});
  ServeDecisionFiles({});
  LogCapture log;
  m_manager.LoadMatrix("late.txt");
  ASSERT_EQ(m_manager.FindMatrix("late.txt"), 0);
  EXPECT_EQ(m_manager.GetMatrix(0), nullptr);
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"Error: File data\\gamedata\\late.txt not found"}));

  ServeDecisionFiles({{"late.txt", "SIGNAL Go; STATE Idle = Fn;"}});
  // The entry exists but holds no matrix, so this load is let through, unlike the reload of a.txt
  // above, and fills index 0 without adding an entry.
  m_manager.LoadMatrix("late.txt");
  EXPECT_EQ(m_manager.GetMatrixCount(), 1u);
  ASSERT_NE(m_manager.GetMatrix(0), nullptr);
  EXPECT_EQ(m_manager.GetMatrix(0)->GetStateCount(), 1u);
}

TEST(AIMatrixTables, DuplicatesAndMissingIndexesAreLoggedAndSkipped) {
  AIMatrix matrix;
  AIStateRecord idle;
  idle.name = "Idle";
  matrix.AddState(idle);
  matrix.AddSignal({CStr("Go"), AI_NONE});
  LogCapture log;
  matrix.AddState(idle);
  // Differs from the first Go only in its function, 3. The AI_NONE checked below shows that the
  // first record wins.
  matrix.AddSignal({CStr("Go"), 3});
  matrix.AddTransition(0, 0, 0, {});  // before the cells are built
  ASSERT_TRUE(matrix.BuildCells());
  // Each of these three calls has one bad index: no signal, then target 1, then state 1, where
  // only index 0 exists. With the call made before BuildCells they give the four "absent" lines.
  matrix.AddTransition(0, AI_NONE, 0, {});
  matrix.AddTransition(0, 0, 1, {});
  matrix.AddTransition(1, 0, 0, {});
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"AI Error: State already present", "AI Error: Signal already present",
                                                       "AI Error: State or Signal absent", "AI Error: State or Signal absent",
                                                       "AI Error: State or Signal absent", "AI Error: State or Signal absent"}));
  EXPECT_EQ(matrix.GetStateCount(), 1u);
  EXPECT_EQ(matrix.GetSignal(0).function, AI_NONE);
  EXPECT_EQ(matrix.GetTransitionCount(), 0u);
  EXPECT_EQ(matrix.GetFirstTarget(0, 0), AI_NONE);
  EXPECT_EQ(matrix.SetCellPush(3, 0), 0) << "no cell there";
}

TEST(AIMatrixTables, CellsLieInOneRowPerSignalAndCollectTransitionsInOrder) {
  AIMatrix matrix;
  for (const char* name : {"A", "B", "C"}) {
    AIStateRecord state;
    state.name = name;
    matrix.AddState(state);
  }
  matrix.AddSignal({CStr("Go"), AI_NONE});
  matrix.AddSignal({CStr("Stop"), AI_NONE});
  ASSERT_TRUE(matrix.BuildCells());
  EXPECT_EQ(matrix.m_stateCount, 3);
  EXPECT_EQ(matrix.m_signalCount, 2);
  matrix.AddTransition(1, 1, 2, {4, 5});
  matrix.AddTransition(1, 1, 0, {});
  const AICell* cell = matrix.GetCell(1, 1);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->transitions.size(), 2u);
  EXPECT_EQ(cell->transitions[0].target, 2u);
  EXPECT_EQ(cell->transitions[0].params, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(cell->transitions[1].target, 0u);
  EXPECT_EQ(cell->flags & AI_CELL_REPLACE, AI_CELL_REPLACE);
  // A cell starts with the replace flag set; SetCellPush clears it and answers the flags that
  // remain.
  EXPECT_EQ(matrix.SetCellPush(1, 1) & AI_CELL_REPLACE, 0);
  // Of the two transitions in this cell the first one added counts, so the answer is 2 and not 0.
  EXPECT_EQ(matrix.GetFirstTarget(1, 1), 2u);
  EXPECT_EQ(matrix.GetFirstTarget(1, 0), AI_NONE);
  EXPECT_EQ(matrix.GetCell(3, 0), nullptr);
}

TEST(AIMatrixTables, NoStateOrSignalIndexReachesTheSentinels) {
  AIMatrix matrix;
  for (uint32_t i = 0; i < AI_MAX_INDEX; ++i) {
    AIStateRecord state;
    // The running number makes each name different; a repeated name would be skipped as a
    // duplicate and the table would not fill up.
    state.name = CStr(static_cast<int>(i));
    matrix.AddState(state);
  }
  LogCapture log;
  AIStateRecord extra;
  extra.name = "Extra";
  matrix.AddState(extra);
  // The last index given out is AI_MAX_INDEX - 1, which keeps real indexes apart from the AI_NONE
  // that the failed lookup answers.
  EXPECT_EQ(matrix.GetStateCount(), AI_MAX_INDEX);
  EXPECT_EQ(matrix.FindState("Extra"), AI_NONE);
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"AI Error: State table full, Extra is skipped"}));
}

TEST(AIMatrixTables, CellsBeyondTheSentinelsAreRefused) {
  AIMatrix matrix;
  for (int i = 0; i < 300; ++i) {
    AIStateRecord state;
    state.name = CStr::format_("S%d", i);
    matrix.AddState(state);
    matrix.AddSignal({CStr::format_("G%d", i), AI_NONE});
  }
  LogCapture log;
  // 300 times 300 is 90000 cells, more than can be indexed. The refusal leaves the matrix with no
  // cells at all, not with some of them.
  EXPECT_FALSE(matrix.BuildCells());
  EXPECT_FALSE(matrix.HasCells());
  EXPECT_EQ(ErrorLines(log),
            (std::vector<std::string>{"AI Error: 300 states and 300 signals make more than 65534 cells"}));
}

}  // namespace
