#include "script/ScriptContext.h"

#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "Server/param/GAIParam.h"
#include "core/Kernel.h"
#include "script/ScriptExport.h"
#include "support/EngineTest.h"

using script_test::ScriptTest;
using testing_support::AssertCapture;
using testing_support::LogCapture;

namespace {

int IntOf(ScriptContext& context) { return context.PushInt(context.GetInt(1)); }
int FloatOf(ScriptContext& context) { return context.PushFloat(context.GetFloat(1)); }
int StringOf(ScriptContext& context) { return context.PushString(context.GetString(1)); }
int BoolOf(ScriptContext& context) { return context.PushInt(context.GetBool(1) ? 1 : 0); }
int Count(ScriptContext& context) { return context.PushInt(context.GetArgCount()); }
int NegativeInt(ScriptContext& context) { return context.PushInt(context.GetInt(-1)); }

int NotNil(ScriptContext& context) {
  context.PushBool(context.IsArgNotNil(1));
  return context.PushBool(context.IsArgNotNil(9));
}

int IsNullObject(ScriptContext& context) { return context.PushBool(context.GetObject(1, "Object") == nullptr); }

int Nudge(ScriptContext& context) {
  context.GetVector(1)->x += 1.0f;
  return 0;
}

// The kind of the parameter the native was given, and the parameter itself.
int ParamOf(ScriptContext& context) {
  GAIParam* param = context.GetParam(1);
  context.PushInt(static_cast<int32_t>(param->GetKind()));
  return context.PushParam(*param);
}

int PushThenParam(ScriptContext& context) {
  context.PushInt(5);
  context.GetParam(1);
  return 1;
}

int SetParamToVector(ScriptContext& context) {
  context.GetParam(1)->SetVector(CVector(4, 5, 6));
  return 0;
}

const ExportRow kProbeExports[] = {
    ExportMethod("Int", IntOf, "int", "value", ""),
    ExportMethod("Float", FloatOf, "float", "value", ""),
    ExportMethod("String", StringOf, "const char*", "value", ""),
    ExportMethod("Bool", BoolOf, "int", "value", ""),
    ExportMethod("Count", Count, "int", "...", ""),
    ExportMethod("Negative", NegativeInt, "int", "", ""),
    ExportMethod("NotNil", NotNil, "bool, bool", "value", ""),
    ExportMethod("IsNull", IsNullObject, "bool", "object", ""),
    ExportMethod("Nudge", Nudge, "void", "CVector", ""),
    ExportMethod("Param", ParamOf, "int, GAIParam", "value", ""),
    ExportMethod("PushThenParam", PushThenParam, "int", "value", ""),
    ExportMethod("SetParamToVector", SetParamToVector, "void", "GAIParam", ""),
    ExportEnd(),
};

class Probe : public Object {
  RT_DECLARE_CLASS(Probe)
};
RT_IMPLEMENT_CLASS(Probe, Object, kProbeExports)

// Stands in for the game's object class.
class GObj : public Object {
  RT_DECLARE_CLASS(GObj)
 public:
  int32_t m_id = 42;
};
RT_IMPLEMENT_CLASS(GObj, Object, nullptr)

int32_t IdOf(Object* obj) { return static_cast<GObj*>(obj)->m_id; }

class ScriptContextTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    for (rtClass* record : {Probe::GetClassRecord(), GObj::GetClassRecord()}) {
      if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
    }
    m_probe = g_Kernel->New("Probe");
    m_gameObject = g_Kernel->New("GObj");
    for (Object* obj : {m_probe, m_gameObject}) obj->AddRef();
    g_Kernel->RegisterObject(m_probe, "probe");
    g_Kernel->RegisterObject(m_gameObject, "unit");
    SetScriptObjectIdReader(IdOf);
    ASSERT_EQ(Run("probe = GET_GLOBAL_OBJECT('probe')\nunit = GET_GLOBAL_OBJECT('unit')"), SCRIPT_SUCCESS);
  }

  void TearDown() override {
    SetScriptObjectIdReader(nullptr);
    g_Kernel->UnregisterObject("probe");
    g_Kernel->UnregisterObject("unit");
    m_probe->Release();
    m_gameObject->Release();
    ScriptTest::TearDown();
  }

  Object* m_probe = nullptr;
  Object* m_gameObject = nullptr;
};

TEST_F(ScriptContextTest, NumbersAreReadFromNumbersAndStrings) {
  const struct {
    const char* argument;
    float asInt;
    float asFloat;
  } cases[] = {
      {"'12abc'", 12, 12}, {"3.9", 3, 3.9f}, {"-3.9", -3, -3.9f}, {"'  7.5'", 7, 7.5f}, {"'x'", 0, 0}, {"1e12", 2147483647.0f, 1e12f},
  };
  for (const auto& c : cases) {
    auto values = Eval(std::string("probe:Int(") + c.argument + "), probe:Float(" + c.argument + ")");
    ASSERT_EQ(values.size(), 2u) << c.argument;
    EXPECT_FLOAT_EQ(values[0].GetFloat(), c.asInt) << c.argument;
    EXPECT_FLOAT_EQ(values[1].GetFloat(), c.asFloat) << c.argument;
  }
}

// Scripts written for Lua 4.0 pass flags as numbers: 0 is false there.
TEST_F(ScriptContextTest, BoolsFollowTheScriptsTruth) {
  const struct {
    const char* argument;
    float value;
  } cases[] = {
      {"true", 1}, {"false", 0}, {"nil", 0}, {"", 0}, {"0", 0}, {"2", 1}, {"-0.5", 1}, {"''", 1}, {"{}", 1},
  };
  for (const auto& c : cases) {
    auto values = Eval(std::string("probe:Bool(") + c.argument + ")");
    ASSERT_EQ(values.size(), 1u) << c.argument;
    EXPECT_FLOAT_EQ(values[0].GetFloat(), c.value) << c.argument;
  }
}

TEST_F(ScriptContextTest, WrongTypesAreLuaArgumentErrors) {
  AssertCapture asserts;
  LogCapture log;
  const char* calls[] = {
      "probe:Int({})", "probe:Float(nil)", "probe:Int()", "probe:String(5)", "probe:Nudge(5)", "probe:Negative()",
  };
  for (const char* call : calls) EXPECT_EQ(Run(call), SCRIPT_RUNTIME_ERROR) << call;
  EXPECT_NE(Report(SCRIPT_RUNTIME_ERROR).find("not enough arguments"), std::string::npos);
  EXPECT_EQ(Run("probe:Nudge({})"), SCRIPT_RUNTIME_ERROR);
  EXPECT_NE(Report(SCRIPT_RUNTIME_ERROR).find("CVector expected, got table"), std::string::npos);
  EXPECT_TRUE(log.Contains("Script check failed: lua_tag( L, pos ) == tag_luaVector"));
  EXPECT_TRUE(asserts.Expressions().empty());
}

TEST_F(ScriptContextTest, ArgumentsAreCountedAndTestedForNil) {
  auto values = Eval("probe:Count(1, 2), probe:NotNil(nil)");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_FLOAT_EQ(values[0].GetFloat(), 3.0f);
  EXPECT_EQ(values[1].GetType(), ARGTYPE_BOOL);
  EXPECT_FLOAT_EQ(values[2].GetFloat(), 1.0f);
}

// A true bool reaches the script as the number 1.
TEST_F(ScriptContextTest, ANilObjectIsNullAndRaisesNothing) {
  EXPECT_FLOAT_EQ(Eval("probe:IsNull(nil)")[0].GetFloat(), 1.0f);
}

TEST_F(ScriptContextTest, VectorsAreTheScriptsOwn) {
  ASSERT_EQ(Run("v = CVector(1, 0, 0)\nprobe:Nudge(v)"), SCRIPT_SUCCESS);
  EXPECT_FLOAT_EQ(Eval("v.x")[0].GetFloat(), 2.0f);
}

TEST_F(ScriptContextTest, ParametersAreMadeFromEveryValueKind) {
  const struct {
    const char* argument;
    GAIParamKind kind;
    const char* text;
  } cases[] = {
      {"CVector(1, 2, 3)", GAIPARAM_VECTOR, nullptr},
      {"2.5", GAIPARAM_FLOAT, nullptr},
      {"'name'", GAIPARAM_STRING, "name"},
      {"unit", GAIPARAM_ID, "42"},
      {"GAIParam({[0] = 'a', 'b'})", GAIPARAM_NAME_LIST, nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(std::string("kind, copy = probe:Param(") + c.argument + ")"), SCRIPT_SUCCESS) << c.argument;
    auto values = Eval("kind, copy.AsString");
    EXPECT_FLOAT_EQ(values[0].GetFloat(), static_cast<float>(c.kind)) << c.argument;
    if (c.text) {
      EXPECT_STREQ(values[1].GetString(), c.text) << c.argument;
    }
  }
}

TEST_F(ScriptContextTest, ParametersCannotBeMadeFromOtherValues) {
  AssertCapture asserts;
  LogCapture log;
  for (const char* argument : {"nil", "{}", "print", "probe"}) {
    EXPECT_EQ(Run(std::string("probe:Param(") + argument + ")"), SCRIPT_RUNTIME_ERROR) << argument;
  }
  EXPECT_TRUE(log.Contains("Invalid argument type."));
  EXPECT_TRUE(log.Contains("Invalid argument, GObj expected"));
}

TEST_F(ScriptContextTest, AScriptsParameterIsChangedInPlace) {
  ASSERT_EQ(Run("p = GAIParam('x')\nprobe:SetParamToVector(p)"), SCRIPT_SUCCESS);
  EXPECT_FLOAT_EQ(Eval("p.AsVector.z")[0].GetFloat(), 6.0f);
}

TEST_F(ScriptContextTest, AResultPushedBeforeANewParameterStaysTheResult) {
  EXPECT_FLOAT_EQ(Eval("probe:PushThenParam(3)")[0].GetFloat(), 5.0f);
}

}  // namespace
