// The run-time classes the application registers: their order, which is their class index,
// the parents the reserved records of later subsystems name, and that data cannot make them.

#include "engine/app/ApplicationClasses.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Kernel.h"
#include "core/rtClass.h"
#include "support/EngineTest.h"
#include "support/NullApplication.h"

namespace {

using testing_support::AssertCapture;
using testing_support::LogCapture;
using testing_support::NullApplication;

struct Expected {
  const char* name;
  const char* parent;
};

// In registration order, after Object (0), the console (1) and the script server (2).
constexpr Expected kOrder[kApplicationClassCount] = {
    {"Node", "Object"},          {"NodeStaticModel", "Node"},   {"NodeAnimatedModel", "Node"},
    {"NodeGameUnit", "Node"},    {"NodeSprite", "Node"},        {"NodeLines", "Node"},
    {"NodeParticles", "Node"},   {"NodeSoundSource", "Node"},   {"NodeLoadpoint", "Node"},
    {"NodePointLightSource", "Node"}, {"Wnd", "Object"},        {"ImageWnd", "Wnd"},
    {"EditWnd", "Wnd"},          {"SliderWnd", "Wnd"},          {"ScrollWnd", "Wnd"},
    {"ButtonWnd", "Wnd"},        {"CheckWnd", "ButtonWnd"},     {"ModalWnd", "Wnd"},
    {"MenuWnd", "ModalWnd"},     {"StringsListBoxWnd", "Wnd"},  {"TextBoxWnd", "StringsListBoxWnd"},
    {"LineWnd", "Wnd"},          {"Landscape", "Node"},         {"vokLevel", "Object"},
    {"CCinematic", "Object"},
};

int IndexOf(const char* name) {
  const rtClass* cls = g_Kernel->FindClass(name);
  return cls ? cls->m_index : -1;
}

// Nothing in this test program registers a class before the first application does.
TEST(ApplicationClassesTest, TheApplicationRegistersItsClassesInTheirOrderAfterTheScriptServer) {
  NullApplication app;
  EXPECT_EQ(IndexOf("Object"), 0);
  EXPECT_EQ(IndexOf("vokConsole"), 1);
  EXPECT_EQ(IndexOf("vokScriptServer"), 2);
  for (int i = 0; i < kApplicationClassCount; ++i) {
    SCOPED_TRACE(kOrder[i].name);
    const rtClass* cls = g_Kernel->FindClass(kOrder[i].name);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, ApplicationClass(i));
    EXPECT_EQ(cls->m_index, 3 + i);
    ASSERT_NE(cls->m_fnGetParent, nullptr);
    EXPECT_STREQ(cls->m_fnGetParent()->m_name, kOrder[i].parent);
  }
  EXPECT_EQ(g_Kernel->FindClass("WndStation"), nullptr) << "the station's record is not registered";
  rtClass** classes = nullptr;
  int count = 0;
  g_Kernel->EnumClasses(&classes, &count);
  g_Kernel->m_fnFree(classes);
  EXPECT_EQ(count, 3 + kApplicationClassCount);
}

// Classes of subsystems not built in keep their place, and a file that names one gets a log
// line instead of an object (or a failed assertion).
TEST(ApplicationClassesTest, AReservedClassCannotBeMadeFromData) {
  NullApplication app;
  AssertCapture asserts;
  LogCapture log;
  for (const char* name : {"Node", "NodeGameUnit", "Landscape", "vokLevel", "CCinematic"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(g_Kernel->New(name), nullptr);
    EXPECT_TRUE(log.Contains(std::string("Kernel::New -- class ") + name + " cannot be created"));
  }
  EXPECT_TRUE(asserts.Expressions().empty());
  Object* window = g_Kernel->New("ButtonWnd");
  ASSERT_NE(window, nullptr);
  delete window;
}

TEST(ApplicationClassesTest, OnlyAReservedClassNotRegisteredYetCanBeSupplied) {
  NullApplication app;
  static rtClass stranger = {"NotAnApplicationClass", 8, nullptr, &Object::GetClassRecord, -1, nullptr, 0};
  static rtClass node = {"Node", 8, nullptr, &Object::GetClassRecord, -1, nullptr, 0};
  static rtClass wnd = {"Wnd", 8, nullptr, &Object::GetClassRecord, -1, nullptr, 0};
  EXPECT_FALSE(SupplyApplicationClass(nullptr));
  EXPECT_FALSE(SupplyApplicationClass(&stranger));
  EXPECT_FALSE(SupplyApplicationClass(&wnd)) << "the toolkit's own classes are not replaced";
  EXPECT_FALSE(SupplyApplicationClass(&node)) << "registered already";
  EXPECT_EQ(ApplicationClass(-1), nullptr);
  EXPECT_EQ(ApplicationClass(kApplicationClassCount), nullptr);
}

}  // namespace
