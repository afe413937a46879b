// The AI state in a save game, and the generic AI functions.

#include <gtest/gtest.h>

#include "AIRuntimeSupport.h"
#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/GAIState.h"
#include "support/EngineTest.h"

namespace {

using ai_testing::AIObject;
using ai_testing::AIRuntimeTest;
using ai_testing::SaveDocument;
using ai_testing::XmlText;
using testing_support::LogCapture;

// State indexes follow the order of declaration: Idle is 0, Walk 1 and Hidden 2, and the saved
// StateNum values below rely on that. Command 1 raises Go through S1 and command 2 raises Hide
// through S2. T is AIGetCmdParam1, so Walk receives the first parameter of the command that is
// current when the transition happens.
const char* const kOuter =
    "VAR T = AIGetCmdParam1;\n"
    "SIGNAL Go = S1; Hide = S2;\n"
    "STATE Idle = OnIdle; Walk(T) = OnWork; Hidden = OnIdle; default = Idle();\n"
    "DECISION Idle, Go, Walk(T); Idle, Hide, Hidden;\n"
    "SUBMATRIX Walk = inner.txt;\n";
// Busy is index 0 and Done index 1. Walk is the only outer state with this matrix, so inner states
// are valid only on top of Walk.
const char* const kInner = "SIGNAL Next; STATE Busy = InBusy; Done = InDone; default = Busy(); exit = Done;\n";

class GAIStateXmlTest : public AIRuntimeTest {
 protected:
  uint32_t Matrix() { return LoadMatrices({{"outer.txt", kOuter}, {"inner.txt", kInner}}, "outer.txt"); }

  // Turns a state into text, so that two states can be compared whole instead of field by field.
  static std::string Saved(const GAIState& ai) {
    SaveDocument save("AI");
    ai.Save(save.Document(), save.Root());
    return XmlText(save.Document(), save.Root());
  }

  // The state loaded from the text of an "AI" element into a fresh state with the matrix.
  GAIState Loaded(const std::string& text, uint32_t matrix) {
    // The matrix is set before loading because Load checks every saved state index against it;
    // with the order reversed the states would be dropped.
    const ai_testing::ParsedXml xml(text, "AI");
    GAIState ai;
    ai.SetMatrix(matrix);
    ai.Load(xml.Document(), xml.Root());
    return ai;
  }
};

TEST_F(GAIStateXmlTest, ASavedStateLoadsBackEqualAndGoesOnWithoutTheDefaultState) {
  const uint32_t matrix = Matrix();
  AIObject* object = AddObject(matrix);
  GAIState& ai = object->AI;
  // With a closed list the second PushCommand would replace the first. The open list ends up with
  // three entries: the inserted "far" command at the front, then commands 1 and 2.
  ai.m_OpenQueue = true;
  GAIParam where;
  where.SetVector(CVector(1.0f, 2.0f, 3.0f));
  ai.PushCommand(1, where, GAIParam(4), GAIParam());
  ai.PushCommand(2, GAIParam(), GAIParam(), GAIParam());
  ai.InsertCommand(1, GAIParam(CStr("far")), GAIParam(), GAIParam());
  Step(object);
  ai.PushMessage({3, 0, {GAIParam(9)}});
  ASSERT_EQ(ai.m_Stack2.size(), 1u);
  ASSERT_EQ(ai.m_Stack1.size(), 1u);
  // Doubles the outer state so that the saved stack is deeper than one and its elements have to be
  // numbered and restored in order.
  ai.m_Stack2.insert(ai.m_Stack2.begin(), ai.m_Stack2.back());

  SaveDocument save("AI");
  ai.Save(save.Document(), save.Root());
  GAIState loaded;
  loaded.SetMatrix(matrix);
  loaded.Load(save.Document(), save.Root());
  EXPECT_EQ(Saved(loaded), Saved(ai));
  EXPECT_EQ(loaded.m_Commands.size(), 3u);
  // Remove marks an inserted command that leaves the list when it finishes. It has to survive the
  // save, or the command would stay in the list after loading.
  EXPECT_EQ(loaded.m_Commands[0].Remove, 1);
  EXPECT_TRUE(loaded.m_Commands[0].Params[0] == GAIParam(CStr("far")));
  EXPECT_TRUE(loaded.m_Commands[1].Params[0] == where);
  EXPECT_EQ(loaded.m_Stack2.size(), 2u);
  EXPECT_EQ(loaded.GetState1Name().c_str(), std::string("Busy"));
  EXPECT_TRUE(loaded.m_CommandProcessed);
  EXPECT_TRUE(loaded.IsCommandStackOpen());

  object->AI = loaded;
  Step(object);
  EXPECT_EQ(object->AI.m_Stack2.size(), 2u) << "no default state is pushed onto a restored stack";
}

TEST_F(GAIStateXmlTest, AnEmptyStateSavesItsFlagsAndIndexOnly) {
  GAIState ai;
  EXPECT_EQ(Saved(ai), "<AI StateStack2Changed=\"0\" CommandProcessed=\"0\" CommandStackOpen=\"0\" CurCommand=\"0\"></>");
  ai.m_CurCommand = -1;
  // An index of -1 is not written at all, while 0 is.
  EXPECT_EQ(Saved(ai), "<AI StateStack2Changed=\"0\" CommandProcessed=\"0\" CommandStackOpen=\"0\"></>");
}

TEST_F(GAIStateXmlTest, MissingAttributesTakeTheirDefaultsAndNumberingStopsAtAGap) {
  const GAIState ai = Loaded(
      "<AI CommandProcessed=\"3\"><Command_0><Param_0 GAIParam_Type=\"GAIPARAM_ID\" GAIParam_Value=\"5\"/>"
      "<Param_2 GAIParam_Type=\"GAIPARAM_ID\" GAIParam_Value=\"6\"/></Command_0><Command_2 Num=\"1\"/></AI>",
      Matrix());
  // Any non-zero number reads as true, here 3.
  EXPECT_TRUE(ai.m_CommandProcessed);
  EXPECT_FALSE(ai.IsCommandStackOpen());
  // Children are read by number until one is absent. Command_1 is absent, so Command_2 is not
  // reached; in the same way Param_2 is lost behind the absent Param_1, which leaves one command
  // with one parameter.
  ASSERT_EQ(ai.m_Commands.size(), 1u);
  // A command without a Num attribute gets 0xFFFF as its ID.
  EXPECT_EQ(ai.m_Commands[0].ID, 0xFFFF);
  EXPECT_EQ(ai.m_Commands[0].Remove, 0);
  EXPECT_EQ(ai.m_Commands[0].Params.size(), 1u);
}

// Each case gives a saved text, the stack sizes and command index expected after loading, and
// whether a log line is due. An index is clamped to the range from 0 to the number of commands: 7
// with one command becomes 1, and -4 with none becomes 0. The outer matrix has states 0 to 2, so
// StateNum 3 is dropped, as is an element without a StateNum.
TEST_F(GAIStateXmlTest, StatesOutsideTheirMatrixAreDroppedAndTheIndexIsClamped) {
  const uint32_t matrix = Matrix();
  struct Case {
    std::string text;
    size_t stack2, stack1;
    int32_t current;
    bool logged;
  };
  const Case cases[] = {
      // Walk (1) has the inner matrix with Busy (0) and Done (1).
      {"<AI CurCommand=\"1\"><Command_0 Num=\"1\"/><Stack2Element_0 StateNum=\"1\"/><Stack1Element_0 StateNum=\"1\"/></AI>", 1, 1, 1, false},
      {"<AI CurCommand=\"7\"><Command_0 Num=\"1\"/></AI>", 0, 0, 1, true},
      {"<AI CurCommand=\"-4\"/>", 0, 0, 0, true},
      // One past the end is where a step leaves an empty list; a negative index means the same.
      {"<AI CurCommand=\"1\"/>", 0, 0, 1, false},
      {"<AI CurCommand=\"-1\"><Command_0 Num=\"1\"/></AI>", 0, 0, 1, true},
      // After the outer stack changed, the inner one is left over and the next step empties it.
      {"<AI StateStack2Changed=\"1\"><Stack2Element_0 StateNum=\"0\"/><Stack1Element_0 StateNum=\"1\"/></AI>", 1, 1, 0, false},
      {"<AI><Stack2Element_0 StateNum=\"1\"/><Stack2Element_1 StateNum=\"3\"/><Stack2Element_2/></AI>", 1, 0, 0, true},
      {"<AI><Stack2Element_0 StateNum=\"1\"/><Stack1Element_0 StateNum=\"2\"/><Stack1Element_1 StateNum=\"-1\"/></AI>", 1, 0, 0, true},
      // Idle (0) has no inner matrix: no inner state can be right.
      {"<AI><Stack2Element_0 StateNum=\"0\"/><Stack1Element_0 StateNum=\"0\"/></AI>", 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const GAIState ai = Loaded(c.text, matrix);
    EXPECT_EQ(ai.m_Stack2.size(), c.stack2) << c.text;
    EXPECT_EQ(ai.m_Stack1.size(), c.stack1) << c.text;
    EXPECT_EQ(ai.m_CurCommand, c.current) << c.text;
    // Accepted data must stay silent and every correction must be logged, so both directions are
    // checked.
    EXPECT_EQ(!log.Messages().empty(), c.logged) << c.text;
  }
  LogCapture log;
  // Index 0 was valid under the matrix above; with AI_NONE there is nothing to check it against,
  // so it is dropped.
  const GAIState without = Loaded("<AI><Stack2Element_0 StateNum=\"0\"/></AI>", AI_NONE);
  EXPECT_TRUE(without.m_Stack2.empty()) << "without a matrix no state is known";
}

// Message1Element entries go to m_Messages1 and Message2Element entries to m_Messages2, each with
// its own numbering from 0.
TEST_F(GAIStateXmlTest, LoadedMessagesReachTheirQueues) {
  const GAIState ai = Loaded("<AI><Message1Element_0 Num=\"2\"/><Message2Element_0 Num=\"3\" Remove=\"1\"/></AI>", Matrix());
  ASSERT_EQ(ai.m_Messages1.size(), 1u);
  EXPECT_EQ(ai.m_Messages1[0].ID, 2);
  ASSERT_EQ(ai.m_Messages2.size(), 1u);
  EXPECT_EQ(ai.m_Messages2[0].Remove, 1);
}

TEST_F(GAIStateXmlTest, TheGenericFunctionsHoldIndexesZeroToEleven) {
  AIManager manager;
  RegisterGenericAIFunctions(manager);
  const char* names[] = {"AIGetCurPos",       "AIGetCmdParam1",    "AIGetCmdParam2",    "AIGetCmdParam3",
                         "AIGetState2Param1", "AIGetState2Param2", "AIGetState2Param3", "AIGetState1Param1",
                         "AIGetState1Param2", "AIGetState1Param3", "AIGetParentID",     "AIGetOwnerID"};
  // The position in the array is the expected registry index, so a function registered ahead of
  // these, or a changed order, fails here.
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(manager.FindFunction(names[i]), i) << names[i];
}

TEST_F(GAIStateXmlTest, ParameterFunctionsReadTheCurrentCommandAndTheStackTops) {
  AIObject* object = AddObject(Matrix());
  GAIState& ai = object->AI;
  // With no command and an empty stack the functions answer an undefined parameter instead of
  // reading past the end.
  EXPECT_EQ(AIGetCmdParam1(object).GetKind(), GAIPARAM_UNDEFINE);
  EXPECT_EQ(AIGetState2Param1(object).GetKind(), GAIPARAM_UNDEFINE);
  ai.PushCommand(1, GAIParam(12), GAIParam(), GAIParam());
  EXPECT_EQ(AIGetCmdParam1(object).GetInt(), 12);
  // PushCommand stored only the defined parameter, so the command has one and asking for the
  // second gives undefined.
  EXPECT_EQ(AIGetCmdParam2(object).GetKind(), GAIPARAM_UNDEFINE);
  // The step raises Go, and Idle moves to Walk(T) with T evaluated to 12. The value now belongs to
  // the state, apart from the command. The inner matrix starts in Busy, which has no parameters.
  Step(object);
  EXPECT_EQ(AIGetState2Param1(object).GetInt(), 12) << "Walk took its target from the command";
  EXPECT_EQ(AIGetState2Param2(object).GetKind(), GAIPARAM_UNDEFINE);
  EXPECT_EQ(AIGetState1Param1(object).GetKind(), GAIPARAM_UNDEFINE);
  // Parameter indexes count from 0, so index 2 is what AIGetState1Param3 reads. Setting it grows
  // the list.
  ai.SetState1Param(2, GAIParam(3));
  EXPECT_EQ(AIGetState1Param3(object).GetInt(), 3);
  // Index 4 lies past the single command, which counts as having no current command.
  ai.m_CurCommand = 4;
  EXPECT_EQ(AIGetCmdParam1(object).GetKind(), GAIPARAM_UNDEFINE);

  // A GObj that is not an AIObject gets undefined from these functions too.
  GObj plain;
  EXPECT_EQ(AIGetCmdParam3(&plain).GetKind(), GAIPARAM_UNDEFINE);
  EXPECT_EQ(AIGetState1Param2(&plain).GetKind(), GAIPARAM_UNDEFINE);
  EXPECT_EQ(AIGetState2Param3(&plain).GetKind(), GAIPARAM_UNDEFINE);
}

// The parent chain runs from bottom through middle to top. AIGetParentID takes one step along it,
// while AIGetOwnerID follows it to the last object; an object without a parent is its own owner
// but reports -1 as its parent.
TEST_F(GAIStateXmlTest, PositionAndIdsOfTheObjectAndItsOwner) {
  AIObject* top = AddObject();
  AIObject* middle = AddObject(AI_NONE, top->m_ObjID);
  AIObject* bottom = AddObject(AI_NONE, middle->m_ObjID);
  bottom->m_Pos = CVector(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(AIGetCurPos(bottom).GetKind(), GAIPARAM_VECTOR);
  EXPECT_FLOAT_EQ(AIGetCurPos(bottom).GetVector().y, 2.0f);
  EXPECT_EQ(AIGetParentID(bottom).GetInt(), middle->m_ObjID);
  EXPECT_EQ(AIGetParentID(top).GetInt(), -1);
  EXPECT_EQ(AIGetOwnerID(bottom).GetInt(), top->m_ObjID);
  EXPECT_EQ(AIGetOwnerID(top).GetInt(), top->m_ObjID);
  // A parent that is gone ends the chain; a chain that loops back ends too.
  AIObject* orphan = AddObject(AI_NONE, 999);
  EXPECT_EQ(AIGetOwnerID(orphan).GetInt(), orphan->m_ObjID);
  // This closes the ring bottom, middle, top, bottom. The test asks only that the walk returns
  // with some object's ID, not which one.
  top->m_ParentID = bottom->m_ObjID;
  EXPECT_NE(AIGetOwnerID(bottom).GetInt(), -1);
}

}  // namespace
