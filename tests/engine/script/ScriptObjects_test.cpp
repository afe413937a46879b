#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "core/Kernel.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"
#include "support/EngineTest.h"

using script_test::ScriptTest;
using testing_support::AssertCapture;
using testing_support::LogCapture;

namespace {

int SpeakAsCreature(ScriptContext& context) {
  context.GetObject(0, "Creature");
  return context.PushString("creature");
}

int SpeakAsDragon(ScriptContext& context) {
  context.GetObject(0, "Dragon");
  return context.PushString("dragon");
}

int Name(ScriptContext& context) {
  Object* self = context.GetObject(0, "Creature");
  return context.PushString(self->m_name.c_str());
}

// Gives back its inputs in the order it takes them, then a vector.
int Echo(Object*, funcStack& stack) {
  while (stack.m_curInArg < stack.m_numInArgs) stack.AddOut() = stack.NextIn();
  stack.AddOut().SetVector(CVector(1, 2, 3));
  return 1;
}

const ExportRow kCreatureExports[] = {
    ExportMethod("Speak", SpeakAsCreature, "const char*", "", "the creature's word"),
    ExportMethod("Name", Name, "const char*", "", "the object's name"),
    ExportStackMethod("Echo", Echo, "...", "...", "its arguments back"),
    ExportEnd(),
};

const ExportRow kDragonExports[] = {
    ExportMethod("Speak", SpeakAsDragon, "const char*", "", "the dragon's word"),
    ExportEnd(),
};

class Creature : public Object {
  RT_DECLARE_CLASS(Creature)
};
RT_IMPLEMENT_CLASS(Creature, Object, kCreatureExports)

class Dragon : public Creature {
  RT_DECLARE_CLASS(Dragon)
};
RT_IMPLEMENT_CLASS(Dragon, Creature, kDragonExports)

class ScriptObjectTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    for (rtClass* record : {Creature::GetClassRecord(), Dragon::GetClassRecord()}) {
      if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
    }
  }

  // Published under the name for the test's length.
  template <class T>
  T* Publish(const char* name) {
    auto* obj = static_cast<T*>(g_Kernel->New(T::GetClassRecord()->m_name));
    obj->AddRef();
    g_Kernel->RegisterObject(obj, name);
    m_published.push_back(name);
    return obj;
  }

  void TearDown() override {
    for (const std::string& name : m_published) {
      Object* obj = g_Kernel->FindObject(name.c_str());
      g_Kernel->UnregisterObject(name.c_str());
      if (obj) obj->Release();
    }
    ScriptTest::TearDown();
  }

  std::vector<std::string> m_published;
};

TEST_F(ScriptObjectTest, TheSameObjectIsAlwaysTheSameTable) {
  Creature* creature = Publish<Creature>("beast");
  ASSERT_EQ(Run("first = GET_GLOBAL_OBJECT('beast')\n"
                "first.note = 'kept'\n"
                "second = GET_GLOBAL_OBJECT('beast')\n"),
            SCRIPT_SUCCESS);
  auto values = Eval("rawequal(first, second), second.note");
  EXPECT_TRUE(values[0].GetBool());
  EXPECT_STREQ(values[1].GetString(), "kept");
  EXPECT_EQ(m_server->GetObjectRef(creature), creature->m_scriptRef);
}

TEST_F(ScriptObjectTest, ObjectAndClassTablesHoldTheirHandles) {
  Publish<Creature>("beast");
  ASSERT_EQ(Run("local beast = GET_GLOBAL_OBJECT('beast')\n"
                "handleType = type(rawget(beast, 0))\n"
                "classTable = rawget(beast, 1)\n"
                "classHandleType = type(rawget(classTable, 0))\n"
                "methodType = type(rawget(classTable, 'Speak'))\n"
                "ownSpeak = rawget(beast, 'Speak')\n"),
            SCRIPT_SUCCESS);
  auto values = Eval("handleType, classHandleType, methodType, ownSpeak");
  EXPECT_STREQ(values[0].GetString(), "userdata");
  EXPECT_STREQ(values[1].GetString(), "userdata");
  EXPECT_STREQ(values[2].GetString(), "userdata");
  EXPECT_FALSE(values[3].GetBool());
}

TEST_F(ScriptObjectTest, ExportedMethodsAreCalledWithTheColonSyntax) {
  Creature* creature = Publish<Creature>("beast");
  Publish<Dragon>("wyrm");
  auto values = Eval(
      "GET_GLOBAL_OBJECT('beast'):Speak(), GET_GLOBAL_OBJECT('wyrm'):Speak(), GET_GLOBAL_OBJECT('wyrm'):Name(),"
      "GET_GLOBAL_OBJECT('beast'):GetClassName(), GET_GLOBAL_OBJECT('beast'):GetRefCount()");
  ASSERT_EQ(values.size(), 5u);
  EXPECT_STREQ(values[0].GetString(), "creature");
  EXPECT_STREQ(values[1].GetString(), "dragon");
  EXPECT_STREQ(values[2].GetString(), g_Kernel->FindObject("wyrm")->m_name.c_str());
  EXPECT_STREQ(values[3].GetString(), "Creature");
  EXPECT_FLOAT_EQ(values[4].GetFloat(), static_cast<float>(creature->GetRefCount()));
}

TEST_F(ScriptObjectTest, AScriptFieldHidesTheMethodOfItsName) {
  Publish<Creature>("beast");
  ASSERT_EQ(Run("local beast = GET_GLOBAL_OBJECT('beast')\nbeast.Speak = function() return 'own' end\n"
                "said = beast:Speak()"),
            SCRIPT_SUCCESS);
  EXPECT_STREQ(Eval("said")[0].GetString(), "own");
}

TEST_F(ScriptObjectTest, CallingWithADotIsAnInvalidArgument) {
  Publish<Creature>("beast");
  AssertCapture asserts;
  LogCapture log;
  EXPECT_EQ(Run("local beast = GET_GLOBAL_OBJECT('beast')\nbeast.Speak()"), SCRIPT_RUNTIME_ERROR);
  EXPECT_TRUE(asserts.Expressions().empty()) << "a script's mistake is no engine assertion";
  const auto messages = log.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Invalid argument, Creature expected");
  EXPECT_EQ(messages[1], "Did you use '.' instead of ':'?");
}

TEST_F(ScriptObjectTest, AnObjectOfAnotherClassIsNamedInTheLog) {
  Publish<Creature>("beast");
  Publish<Dragon>("wyrm");
  AssertCapture asserts;
  LogCapture log;
  EXPECT_EQ(Run("local wyrm = GET_GLOBAL_OBJECT('wyrm')\nwyrm.Speak(GET_GLOBAL_OBJECT('beast'))"),
            SCRIPT_RUNTIME_ERROR);
  const auto messages = log.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "Invalid argument, Dragon expected");
  EXPECT_EQ(messages[1], "Got Creature");
}

TEST_F(ScriptObjectTest, ADestroyedObjectIsAnInvalidArgumentNotAFreedOne) {
  Creature* doomed = Publish<Creature>("doomed");
  ASSERT_EQ(Run("doomed = GET_GLOBAL_OBJECT('doomed')\ndoomed.note = 'still here'"), SCRIPT_SUCCESS);
  m_published.clear();
  g_Kernel->UnregisterObject("doomed");
  doomed->Release();

  AssertCapture asserts;
  LogCapture log;
  EXPECT_EQ(Run("doomed:Speak()"), SCRIPT_RUNTIME_ERROR);
  const auto messages = log.Messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Invalid argument, Creature expected");
  EXPECT_EQ(messages[1], "Got an engine object that is gone");
  EXPECT_STREQ(Eval("doomed.note")[0].GetString(), "still here");
}

TEST_F(ScriptObjectTest, StackMethodsTakeTheirArgumentsLastFirstAndGiveVectors) {
  Publish<Creature>("beast");
  ASSERT_EQ(Run("a, b, v = GET_GLOBAL_OBJECT('beast'):Echo(1, 'x')"), SCRIPT_SUCCESS);
  auto values = Eval("a, b, v");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_STREQ(values[0].GetString(), "x");
  EXPECT_FLOAT_EQ(values[1].GetFloat(), 1.0f);
  ASSERT_EQ(values[2].GetType(), ARGTYPE_VECTOR);
  EXPECT_FLOAT_EQ(values[2].GetVector().z, 3.0f);
}

TEST_F(ScriptObjectTest, StackMethodsNeedAnObject) {
  Publish<Creature>("beast");
  AssertCapture asserts;
  EXPECT_EQ(Run("local echo = GET_GLOBAL_OBJECT('beast').Echo\necho(nil, 1)"), SCRIPT_RUNTIME_ERROR);
}

TEST_F(ScriptObjectTest, ATableStopsWorkingAfterShutdownAndANewStateBuildsNewTables) {
  Creature* creature = Publish<Creature>("beast");
  ASSERT_EQ(Run("GET_GLOBAL_OBJECT('beast').note = 1"), SCRIPT_SUCCESS);
  ASSERT_NE(creature->m_scriptRef, 0);
  m_server->Shutdown();
  EXPECT_EQ(creature->m_scriptRef, 0);
  EXPECT_EQ(Creature::GetClassRecord()->m_scriptRef, 0);
  ASSERT_EQ(m_server->init(), SCRIPT_SUCCESS);
  auto values = Eval("GET_GLOBAL_OBJECT('beast').note, GET_GLOBAL_OBJECT('beast'):Speak()");
  EXPECT_FALSE(values[0].GetBool());
  EXPECT_STREQ(values[1].GetString(), "creature");
}

}  // namespace
