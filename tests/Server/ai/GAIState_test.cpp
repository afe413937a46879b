/*
 * Drives GAIState step by step through small matrices and checks its command list, message queues
 * and two state stacks. A command raises a signal in the outer matrix; the signal's function runs,
 * and the decision table moves the outer state in m_Stack2. If that state has a sub-matrix, the
 * inner stack m_Stack1 runs until its exit state, which finishes the command; without one the
 * command lasts a single step. Tests script the answers of handler functions through
 * Handlers().Results and read back which functions ran from a shared record that is emptied when
 * taken.
 */
#include "Server/ai/GAIState.h"

#include <gtest/gtest.h>

#include "AIRuntimeSupport.h"
#include "support/EngineTest.h"

namespace {

using ai_testing::AIObject;
using ai_testing::AIRuntimeTest;
using ai_testing::Handlers;
using testing_support::LogCapture;
using Names = std::vector<std::string>;

// Commands 1, 2, 3 and 4 send the object to Work, whose inner matrix runs Busy until InBusy
// answers 1 and then reaches its exit state Done.
const char* const kCommandMatrix =
    "SIGNAL GoA = SigA, S1; GoB = SigB, S2; GoX = SigX, S3; GoC = SigC, S4;\n"
    "STATE Idle = OnIdle; Work = OnWork; default = Idle();\n"
    "DECISION\n"
    "Idle, GoA, Work; Idle, GoB, Work; Idle, GoX, Work; Idle, GoC, Work;\n"
    "Work, GoA, Work; Work, GoB, Work; Work, GoX, Work; Work, GoC, Work;\n"
    "SUBMATRIX Work = busy.txt;\n";
// An answer of 1 from InBusy raises Finish, which leads from Busy to the exit state Done; an
// answer of 0 keeps Busy running. Tests use this to decide how long a command lasts.
const char* const kBusyMatrix =
    "SIGNAL Finish; Next;\n"
    "STATE Busy = InBusy, S1 = Finish; Step = InStep, S1 = Next; Done = InDone; default = Busy(); exit = Done;\n"
    "DECISION Busy, Finish, Done; Busy, Next, Step;\n";

// Without sub-matrices every command lasts one step. Messages 3 and 5 have signal functions.
const char* const kFlatMatrix =
    "VAR P = Count;\n"
    "SIGNAL GoA = SigA, S1; GoB = SigB, S2; Three = Msg3, S3; Five = Msg5, S5; Rep = S6; Psh = S7;\n"
    "STATE Idle(P) = OnIdle, S4 = STACK_POP; X = OnIdle; A = OnIdle; B = OnIdle; C = OnIdle;\n"
    "  AfterThree = OnIdle; AfterFive = OnIdle; default = Idle(P);\n"
    "DECISION Idle, GoA, A; Idle, GoB, B; Idle, Three, AfterThree; Idle, Five, AfterFive;\n"
    "  A, Rep, B -> C; A, Psh, STACK_PUSH -> B -> C; A, GoA, A; A, GoB, B; B, GoA, A; B, GoB, B;\n";

class GAIStateTest : public AIRuntimeTest {
 protected:
  // Both texts are supplied because cmd.txt names busy.txt as the sub-matrix of Work; the last
  // argument picks the outer one.
  uint32_t CommandMatrix() {
    return LoadMatrices({{"cmd.txt", kCommandMatrix}, {"busy.txt", kBusyMatrix}}, "cmd.txt");
  }
  uint32_t FlatMatrix() { return LoadMatrices({{"flat.txt", kFlatMatrix}}, "flat.txt"); }

  // The signal functions that ran since the last look.
  static Names TakeSignals() {
    // Taking the calls empties the whole record, including those filtered out here. A test that
    // also needs other calls, such as Count, has to use TakeCalls directly.
    Names signals;
    for (const std::string& call : TakeCalls()) {
      if (call.rfind("Sig", 0) == 0 || call.rfind("Msg", 0) == 0) signals.push_back(call);
    }
    return signals;
  }

  static std::vector<int32_t> CommandIds(const GAIState& ai) {
    std::vector<int32_t> ids;
    for (const AICommand& command : ai.m_Commands) ids.push_back(command.ID);
    return ids;
  }

  static void PushOpen(GAIState& ai, const std::vector<int32_t>& ids) {
    // The list is opened first, since on a closed list each push would replace the one before and
    // only the last ID would remain.
    ai.m_OpenQueue = true;
    for (int32_t id : ids) ai.PushCommand(id, GAIParam(), GAIParam(), GAIParam());
  }
};

TEST_F(GAIStateTest, AFreshObjectTakesTheDefaultStateWithItsParametersEvaluatedOnce) {
  AIObject* object = AddObject(FlatMatrix());
  Handlers().Results["Count"] = 42;
  Step(object);
  EXPECT_EQ(StackNames(object->AI, true), Names{"Idle"});
  ASSERT_EQ(object->AI.m_Stack2.back().Params.size(), 1u);
  // The default state is Idle(P), and P comes from Count, so the answer 42 is stored with the
  // state when it is pushed.
  EXPECT_EQ(object->AI.m_Stack2.back().Params[0].GetInt(), 42);
  Step(object, 3);
  int counted = 0;
  // The record covers all four steps, so a count of one shows that the stored parameter is not
  // evaluated again while Idle stays on the stack.
  for (const std::string& call : TakeCalls()) counted += call == "Count";
  EXPECT_EQ(counted, 1);
}

TEST_F(GAIStateTest, WithoutAMatrixTheStepDoesNothing) {
  AIObject* object = AddObject();
  object->AI.PushCommand(1, GAIParam(), GAIParam(), GAIParam());
  Step(object);
  EXPECT_TRUE(object->AI.m_Stack2.empty());
  // The command is kept, not consumed.
  EXPECT_EQ(object->AI.m_Commands.size(), 1u);
}

TEST_F(GAIStateTest, AnInsertedCommandRunsBeforeTheInterruptedOneWhichThenStartsAgain) {
  AIObject* object = AddObject(CommandMatrix());
  GAIState& ai = object->AI;
  PushOpen(ai, {1, 2, 4});
  // With InBusy answering 1, a command on this matrix takes two steps: the first raises it and
  // brings the inner stack to Done, the second handles the exit. Four steps therefore complete A
  // and B and leave C current at index 2.
  Handlers().Results["InBusy"] = 1;
  Step(object, 4);
  EXPECT_EQ(TakeSignals(), (Names{"SigA", "SigB"}));
  Handlers().Results["InBusy"] = 0;
  // InBusy now answers 0, so C is raised once and stays unfinished in its Busy state.
  Step(object, 2);
  EXPECT_EQ(TakeSignals(), Names{"SigC"});
  EXPECT_TRUE(ai.m_CommandProcessed) << "C is in progress";

  // X goes in at the current index 2 and pushes C to index 3. The index stays, so X becomes
  // current, and the flag for a command in progress is cleared. The debug text shows this as NCP,
  // with the current command in brackets; the Work and Busy states of C are still on the stacks.
  ai.InsertCommand(3, GAIParam(7), GAIParam(), GAIParam());
  EXPECT_EQ(CommandIds(ai), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(ai.m_CurCommand, 2);
  EXPECT_EQ(ai.GetDebugText().c_str(), std::string("NCP Command=GoA | GoB | [GoX(7)] | GoC | State2=Work() |  State1=Busy() | "));
  Handlers().Results["InBusy"] = 1;
  Step(object, 2);
  EXPECT_EQ(TakeSignals(), Names{"SigX"});
  EXPECT_EQ(CommandIds(ai), (std::vector<int32_t>{1, 2, 4})) << "the finished insertion leaves the list";
  // Removing X shifts C back to index 2, so the unchanged index points at the interrupted command
  // again.
  EXPECT_EQ(ai.m_CurCommand, 2);
  Step(object);
  EXPECT_EQ(TakeSignals(), Names{"SigC"}) << "the interrupted command is raised anew";
}

TEST_F(GAIStateTest, InsertingTheCurrentCommandAgainOnlyRestartsIt) {
  AIObject* object = AddObject(CommandMatrix());
  GAIState& ai = object->AI;
  ai.PushCommand(1, GAIParam(5), GAIParam(), GAIParam());
  Step(object);
  EXPECT_EQ(TakeSignals(), Names{"SigA"});
  // The ID and parameter equal those of the current command, so no second entry appears. Remove
  // stays 0, since this is still the original command and must not leave the list when it ends.
  ai.InsertCommand(1, GAIParam(5), GAIParam(), GAIParam());
  EXPECT_EQ(CommandIds(ai), std::vector<int32_t>{1});
  EXPECT_EQ(ai.m_Commands[0].Remove, 0);
  Step(object);
  EXPECT_EQ(TakeSignals(), Names{"SigA"});
}

TEST_F(GAIStateTest, InsertingPastTheEndAppendsAndANegativeIndexInsertsAtTheFront) {
  GAIState ai;
  // Index 0 is already the end of the empty list, so the insertion appends.
  ai.InsertCommand(2, GAIParam(), GAIParam(), GAIParam());
  EXPECT_EQ(CommandIds(ai), std::vector<int32_t>{2});
  EXPECT_EQ(ai.m_CurCommand, 0);
  // An index of -3 is treated as the front: 4 lands before 2 and the index becomes 0.
  ai.m_CurCommand = -3;
  ai.InsertCommand(4, GAIParam(), GAIParam(), GAIParam());
  EXPECT_EQ(CommandIds(ai), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(ai.m_CurCommand, 0);
}

TEST_F(GAIStateTest, TheInnerExitFinishesTheCommandAndEmptiesTheInnerStackNextStep) {
  AIObject* object = AddObject(CommandMatrix());
  GAIState& ai = object->AI;
  PushOpen(ai, {1, 2});
  Step(object, 3);
  EXPECT_EQ(TakeSignals(), Names{"SigA"}) << "A lasts while Busy runs";
  EXPECT_EQ(StackNames(ai, false), Names{"Busy"});
  object->SetTimeOut(5.0f);
  Handlers().Results["InBusy"] = 1;
  // The inner stack reaches Done in this step, but the exit is acted on only in the next one, so
  // the command still counts as in progress until then.
  Step(object);
  EXPECT_EQ(StackNames(ai, false), Names{"Done"});
  EXPECT_FLOAT_EQ(object->m_TimeOut, -1.0f) << "an inner transition cancels the running time-out";
  EXPECT_FALSE(object->IsTimeOutSet());
  EXPECT_TRUE(ai.m_CommandProcessed);
  Step(object);
  EXPECT_FALSE(ai.m_CommandProcessed);
  EXPECT_TRUE(ai.m_Stack2.empty()) << "the exit pops the outer state";
  EXPECT_EQ(ai.m_CurCommand, 1);
  Handlers().Results["InBusy"] = 0;
  // The outer stack was emptied by the exit, so this step starts from the default Idle again, and
  // GoB leads from there to Work.
  Step(object);
  EXPECT_EQ(TakeSignals(), Names{"SigB"});
  EXPECT_EQ(StackNames(ai, true), Names{"Work"});
  EXPECT_EQ(StackNames(ai, false), Names{"Busy"});
}

TEST_F(GAIStateTest, ALoopCommandRepeatsTheListAndALeadingLoopEmptiesIt) {
  AIObject* object = AddObject(FlatMatrix());
  GAIState& ai = object->AI;
  PushOpen(ai, {1, 2, AI_COMMAND_LOOP});
  // The loop entry takes no step of its own: five steps give A, B, A, B, A. The list keeps its
  // three entries, as repeating only moves the index back.
  Step(object, 5);
  EXPECT_EQ(TakeSignals(), (Names{"SigA", "SigB", "SigA", "SigB", "SigA"}));
  EXPECT_EQ(ai.m_Commands.size(), 3u);

  // On the closed list the push leaves the loop entry alone. With no command before it there is
  // nothing to repeat, so the list is emptied instead of circling forever.
  ai.m_OpenQueue = false;
  ai.PushCommand(AI_COMMAND_LOOP, GAIParam(), GAIParam(), GAIParam());
  Step(object);
  EXPECT_TRUE(ai.m_Commands.empty());
  EXPECT_TRUE(TakeSignals().empty());
}

TEST_F(GAIStateTest, MessagesDrainNewestFirstAndTheOldestBoundOneMoves) {
  AIObject* object = AddObject(FlatMatrix());
  GAIState& ai = object->AI;
  // The first step puts Idle on the stack, from which the message signals have decisions. The
  // calls it made are then discarded.
  Step(object);
  TakeCalls();
  // Message 20 has no signal bound. The queue is drained from the back, so Msg5 runs before Msg3;
  // both functions run, but the transition is that of message 3, the oldest bound one, and leads
  // to AfterThree.
  for (int32_t id : {3, 5, 20}) ai.m_Messages2.push_back({id, 0, {}});
  Step(object);
  EXPECT_EQ(TakeSignals(), (Names{"Msg5", "Msg3"}));
  EXPECT_TRUE(ai.m_Messages2.empty());
  EXPECT_EQ(StackNames(ai, true), Names{"AfterThree"});
}

TEST_F(GAIStateTest, ReplaceAndPushCellsLeaveTheFirstTargetOnTop) {
  struct Case {
    int32_t command;
    Names expected;
  };
  // The stack starts as X below A. Command 6 uses the cell "B -> C", which replaces the whole
  // stack, X included. Command 7 uses STACK_PUSH, which keeps X and A underneath. In both, C lies
  // below B, so B runs first and C follows once B is popped.
  for (const Case& c : {Case{6, {"C", "B"}}, Case{7, {"X", "A", "C", "B"}}}) {
    AIObject* object = AddObject(FlatMatrix());
    GAIState& ai = object->AI;
    const AIMatrix* matrix = ai.GetMatrix();
    ai.m_Stack2 = {{static_cast<int32_t>(matrix->FindState("X")), {}}, {static_cast<int32_t>(matrix->FindState("A")), {}}};
    ai.PushCommand(c.command, GAIParam(), GAIParam(), GAIParam());
    Step(object);
    EXPECT_EQ(StackNames(ai, true), c.expected) << "command " << c.command;
    EXPECT_EQ(ai.GetState2Name().c_str(), std::string("B"));
  }
}

// A cell that pushes the state it starts from would grow the stack with every step.
TEST_F(GAIStateTest, AStateThatPushesItselfStopsAtTheBoundWithOneLogLine) {
  const char* const matrix =
      "SIGNAL Grow;\n"
      "STATE A = OnIdle, S1 = Grow; default = A();\n"
      "DECISION A, Grow, STACK_PUSH -> A;\n";
  AIObject* object = AddObject(LoadMatrices({{"grow.txt", matrix}}, "grow.txt"));
  // The answer 1 raises Grow in every step, and each time the cell pushes A onto A.
  Handlers().Results["OnIdle"] = 1;
  LogCapture log;
  // The number of steps has to exceed kMaxStackDepth, or the bound would not be reached.
  for (int step = 0; step < 2000; ++step) Step(object);
  EXPECT_EQ(object->AI.m_Stack2.size(), GAIState::kMaxStackDepth);
  int lines = 0;
  for (const std::string& line : log.Messages()) lines += line.find("STACK_PUSH is refused") != std::string::npos;
  // The push is refused again in the steps after the bound is reached, yet it is logged once.
  EXPECT_EQ(lines, 1);
}

TEST_F(GAIStateTest, AStateResultBoundToStackPopPopsTheState) {
  AIObject* object = AddObject(FlatMatrix());
  GAIState& ai = object->AI;
  const AIMatrix* matrix = ai.GetMatrix();
  // Idle is on top of A. Only Idle binds the answer 4 to STACK_POP, so although A shares the
  // OnIdle handler, it would not be popped by the same answer.
  ai.m_Stack2 = {{static_cast<int32_t>(matrix->FindState("A")), {}}, {static_cast<int32_t>(matrix->FindState("Idle")), {}}};
  Handlers().Results["OnIdle"] = 4;
  Step(object);
  EXPECT_EQ(StackNames(ai, true), Names{"A"});
}

TEST_F(GAIStateTest, AnUnboundCommandIsReportedAndSkipped) {
  AIObject* object = AddObject(FlatMatrix());
  // The object and model names are set because the warning includes both.
  object->m_Name = "scout";
  GModelEntry model;
  model.ModelName = "Scout";
  object->m_ModelNum = m_container.m_Models.AddModel(model);
  PushOpen(object->AI, {9, 1});
  LogCapture log;
  // No signal is bound to S9 in this matrix. Reporting it uses up the step, and command 1 is
  // raised in the next.
  Step(object);
  EXPECT_TRUE(log.Contains("warning: unsupported command S9 in AIAction for scout Scout"));
  EXPECT_TRUE(TakeSignals().empty());
  Step(object);
  EXPECT_EQ(TakeSignals(), Names{"SigA"});
}

TEST_F(GAIStateTest, ASignalFunctionAnsweringNonZeroFinishesTheCommandAtOnce) {
  AIObject* object = AddObject(CommandMatrix());
  PushOpen(object->AI, {1, 2});
  // The non-zero answer ends the command in the step that raised it, without waiting for the inner
  // matrix to exit, so the index is already at the second command.
  Handlers().Results["SigA"] = 1;
  Step(object);
  EXPECT_FALSE(object->AI.m_CommandProcessed);
  EXPECT_EQ(object->AI.m_CurCommand, 1);
}

TEST_F(GAIStateTest, PushCommandKeepsOnlyDefinedParametersAndReplacesAClosedList) {
  GAIState ai;
  // The undefined parameters are left out rather than kept as gaps, so the 8 given as second
  // parameter is stored at position 0.
  ai.PushCommand(1, GAIParam(), GAIParam(8), GAIParam());
  ASSERT_EQ(ai.m_Commands.size(), 1u);
  ASSERT_EQ(ai.m_Commands[0].Params.size(), 1u);
  EXPECT_EQ(ai.m_Commands[0].Params[0].GetInt(), 8);
  ai.PushCommand(2, GAIParam(), GAIParam(), GAIParam());
  EXPECT_EQ(CommandIds(ai), std::vector<int32_t>{2});
  ai.m_OpenQueue = true;
  // Index 1 is past the single command, as after a finished list. The open pushes append 3 and 4
  // behind it, and the list is set to start over from 0 with no command in progress.
  ai.m_CurCommand = 1;
  ai.m_CommandProcessed = true;
  ai.PushCommand(3, GAIParam(), GAIParam(), GAIParam());
  ai.PushCommand(4, GAIParam(), GAIParam(), GAIParam());
  EXPECT_EQ(CommandIds(ai), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(ai.m_CurCommand, 0);
  EXPECT_FALSE(ai.m_CommandProcessed);
}

TEST_F(GAIStateTest, StateParametersGrowAndNamesFallBackToUndefined) {
  AIObject* object = AddObject(CommandMatrix());
  GAIState& ai = object->AI;
  EXPECT_EQ(ai.GetState2Name().c_str(), std::string("Undefined"));
  EXPECT_EQ(ai.GetState1Name().c_str(), std::string("Undefined"));
  // With no state on the stack there is nowhere to store the parameter, so the call is ignored.
  ai.SetState2Param(2, GAIParam(5));
  EXPECT_TRUE(ai.m_Stack2.empty());
  ai.PushCommand(1, GAIParam(), GAIParam(), GAIParam());
  Step(object);
  // Writing index 2 grows the list to three; the two skipped places stay undefined and appear as
  // empty in the debug text "Work(,,5)".
  ai.SetState2Param(2, GAIParam(5));
  ai.SetState1Param(0, GAIParam(6));
  EXPECT_EQ(ai.m_Stack2.back().Params.size(), 3u);
  EXPECT_EQ(ai.m_Stack2.back().Params[2].GetInt(), 5);
  EXPECT_EQ(ai.GetState2Name().c_str(), std::string("Work"));
  EXPECT_EQ(ai.GetState1Name().c_str(), std::string("Busy"));
  EXPECT_EQ(ai.GetDebugText().c_str(), std::string("Command=[GoA] | State2=Work(,,5) |  State1=Busy(6) | "));
}

TEST_F(GAIStateTest, TheDebugTextNamesUnboundAndUnknownCommands) {
  AIObject* object = AddObject(FlatMatrix());
  PushOpen(object->AI, {9, 20, AI_COMMAND_LOOP});
  // No step has run, so the text has no state parts and NCP marks the first command as not yet
  // raised. The loop entry is listed like a command.
  EXPECT_EQ(object->AI.GetDebugText().c_str(), std::string("NCP Command=[S9 range out] | UNKNOWN S20 | loop | "));
}

}  // namespace
