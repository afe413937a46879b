/*
 * Exercises the global kernel: its class registry, creation by name, casts along the parent chain,
 * published objects and basic services. The registry is shared by the whole test program, so the
 * class tests first call RegisterTestClasses, which does its work once and fixes the order that
 * the index checks rely on. Expected failures are observed through AssertCapture and LogCapture,
 * which have to exist before the call under test.
 */
#include "core/Kernel.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Object.h"
#include "core/ref_ptr.h"
#include "engine/core/MemoryManager.h"
#include "support/EngineTest.h"

using testing_support::AssertCapture;
using testing_support::LogCapture;

namespace {

// Bird derives from Animal while Stone hangs directly under Object, which gives the cast tests a
// parent chain and an unrelated branch.
class Animal : public Object {
  RT_DECLARE_CLASS(Animal)
};
RT_IMPLEMENT_CLASS(Animal, Object, nullptr)

class Bird : public Animal {
  RT_DECLARE_CLASS(Bird)
};
RT_IMPLEMENT_CLASS(Bird, Animal, nullptr)

class Stone : public Object {
  RT_DECLARE_CLASS(Stone)
};
RT_IMPLEMENT_CLASS(Stone, Object, nullptr)

// Registers once per test program; indexes follow registration order.
void RegisterTestClasses() {
  // Several tests call this in one process, and registering a name a second time fails an
  // assertion.
  static bool done = false;
  if (done) return;
  done = true;
  // The order is neither alphabetical nor parent first, so a test can tell registration order from
  // name order.
  g_Kernel->RegisterClass(Stone::GetClassRecord());
  g_Kernel->RegisterClass(Bird::GetClassRecord());
  g_Kernel->RegisterClass(Animal::GetClassRecord());
}

TEST(KernelClasses, ObjectIsClassZeroAndIndexesFollowRegistrationOrder) {
  RegisterTestClasses();
  EXPECT_EQ(g_Kernel->FindClass("Object")->m_index, 0);
  // Only the distance between indexes is checked, because the engine's own classes take some
  // numbers first.
  const int stone = Stone::GetClassRecord()->m_index;
  EXPECT_GT(stone, 0);
  EXPECT_EQ(Bird::GetClassRecord()->m_index, stone + 1);
  EXPECT_EQ(Animal::GetClassRecord()->m_index, stone + 2);
}

TEST(KernelClasses, EnumClassesListsByteOrderOfNamesNotIndexOrder) {
  RegisterTestClasses();
  rtClass** classes = nullptr;
  int count = 0;
  g_Kernel->EnumClasses(&classes, &count);
  ASSERT_GE(count, 4);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.emplace_back(classes[i]->m_name);
  // The array belongs to the caller and goes back through the kernel's own free function; the
  // names were copied out before that.
  g_Kernel->m_fnFree(classes);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  auto pos = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(pos("Animal"), pos("Bird"));
  EXPECT_LT(pos("Bird"), pos("Object"));
  EXPECT_LT(pos("Object"), pos("Stone"));
}

TEST(KernelClasses, RegisteringANameTwiceFailsTheAssertionAndKeepsTheFirst) {
  RegisterTestClasses();
  AssertCapture asserts;
  // A local record will do here because the refused registration leaves the first Stone record in
  // the map.
  rtClass impostor = {"Stone", 1, nullptr, nullptr, -1, nullptr, 0};
  g_Kernel->RegisterClass(&impostor);
  EXPECT_TRUE(asserts.Saw("NULL == cl"));
  EXPECT_EQ(g_Kernel->FindClass("Stone"), Stone::GetClassRecord());
}

TEST(KernelClasses, UnregisteringAnUnknownClassFailsTheAssertion) {
  AssertCapture asserts;
  rtClass ghost = {"NoSuchClassAnywhere", 1, nullptr, nullptr, -1, nullptr, 0};
  g_Kernel->UnregisterClass(&ghost);
  EXPECT_TRUE(asserts.Saw("cmi != m_classes->end()"));
}

// A new object has no references, so the test deletes it directly. An unknown name is a matter for
// the log, with the information prefix "I ", and yields null.
TEST(KernelClasses, NewCreatesByNameAndLogsUnknownNames) {
  RegisterTestClasses();
  Object* bird = g_Kernel->New("Bird");
  ASSERT_NE(bird, nullptr);
  EXPECT_STREQ(bird->GetClassName(), "Bird");
  EXPECT_EQ(bird->GetRefCount(), 0);
  EXPECT_EQ(bird->m_scriptRef, 0);
  delete bird;

  LogCapture log;
  EXPECT_EQ(g_Kernel->New("Dragon"), nullptr);
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_EQ(log.Messages()[0], "Kernel::New -- class Dragon is not registered ");
  EXPECT_EQ(log.Lines()[0].substr(0, 2), "I ");
}

// Called with a record directly, a missing create function is an assertion failure; the next test
// takes the route by name, where it is only logged.
TEST(KernelClasses, CreateWithoutCreateFunctionReportsAndYieldsNull) {
  AssertCapture asserts;
  rtClass abstract = {"Abstract", 1, nullptr, nullptr, -1, nullptr, 0};
  EXPECT_EQ(g_Kernel->CreateObject(&abstract), nullptr);
  ASSERT_TRUE(asserts.Saw("m_fnCreateObject"));
  EXPECT_NE(asserts.Locations()[0].find("rtClass.cpp:"), std::string::npos);
}

// Data names classes: one that cannot be made is refused with a log line, not an assertion.
TEST(KernelClasses, NewOfAClassWithoutCreateFunctionLogsAndYieldsNull) {
  // Static because the kernel keeps the pointer after the test ends. The lookup before registering
  // lets the test run again in the same process.
  static rtClass abstract = {"AbstractByName", 1, nullptr, &Object::GetClassRecord, -1, nullptr, 0};
  if (!g_Kernel->FindClass("AbstractByName")) g_Kernel->RegisterClass(&abstract);
  AssertCapture asserts;
  LogCapture log;
  EXPECT_EQ(g_Kernel->New("AbstractByName"), nullptr);
  EXPECT_TRUE(asserts.Expressions().empty());
  EXPECT_TRUE(log.Contains("Kernel::New -- class AbstractByName cannot be created"));
}

// The check walks from the object's class up to Object, so Bird is an Animal but never a Stone.
// Casting null yields null without touching the object.
TEST(KernelClasses, IsKindOfFollowsParentsOnly) {
  Bird bird;
  EXPECT_TRUE(bird.IsKindOf(Bird::GetClassRecord()));
  EXPECT_TRUE(bird.IsKindOf(Animal::GetClassRecord()));
  EXPECT_TRUE(bird.IsKindOf(Object::GetClassRecord()));
  EXPECT_FALSE(bird.IsKindOf(Stone::GetClassRecord()));
  Object* asObject = &bird;
  EXPECT_EQ(RT_DYNCAST(asObject, Animal), &bird);
  EXPECT_EQ(RT_DYNCAST(asObject, Stone), nullptr);
  Object* none = nullptr;
  EXPECT_EQ(RT_DYNCAST(none, Animal), nullptr);
}

// A cast of a call that makes an object must make one object, not one per use of the argument.
TEST(KernelClasses, TheCastEvaluatesItsArgumentOnce) {
  Bird bird;
  int calls = 0;
  // The counter exposes a cast macro that pastes its argument into both the type check and the
  // conversion: the count would then rise by two for one cast.
  auto fetch = [&]() -> Object* {
    ++calls;
    return &bird;
  };
  EXPECT_EQ(RT_DYNCAST(fetch(), Animal), &bird);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(RT_DYNCAST(fetch(), Stone), nullptr);
  EXPECT_EQ(calls, 2);
  const Object* constant = &bird;
  const Animal* seen = RT_DYNCAST(constant, Animal);
  EXPECT_EQ(seen, &bird);
}

// The first object published under a name stays, and the return value tells the caller which one
// holds it. As the map takes no reference, an object must be unregistered before it dies; here
// both live on the stack.
TEST(KernelObjects, PublishingNeverReplacesAndUnknownNamesAreIgnored) {
  Object first;
  Object second;
  EXPECT_EQ(g_Kernel->RegisterObject(&first, "console-test"), &first);
  EXPECT_EQ(g_Kernel->RegisterObject(&second, "console-test"), &first);
  EXPECT_EQ(g_Kernel->FindObject("console-test"), &first);
  EXPECT_EQ(first.GetRefCount(), 0) << "the map holds no reference";
  g_Kernel->UnregisterObject("never-published");
  EXPECT_EQ(g_Kernel->FindObject("console-test"), &first);
  g_Kernel->UnregisterObject("console-test");
  EXPECT_EQ(g_Kernel->FindObject("console-test"), nullptr);
}

TEST(KernelServices, TimerAndMemoryExistFromTheStart) {
  EXPECT_NE(g_Kernel->GetTimer(), nullptr);
  EXPECT_NE(g_Kernel->m_memory, nullptr);
  EXPECT_EQ(Kernel::Instance(), g_Kernel);
}

// The program's log is already open, so the call trips the assertion but still reports success.
TEST(KernelServices, OpeningTheLogTwiceFailsTheAssertion) {
  AssertCapture asserts;
  EXPECT_TRUE(g_Kernel->OpenLog("another.log"));
  EXPECT_TRUE(asserts.Saw("m_Log == 0"));
}

}  // namespace
