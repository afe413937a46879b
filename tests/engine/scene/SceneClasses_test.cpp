// The scene hands its classes to the application's table: data can then make them by name.

#include "engine/scene/SceneClasses.h"

#include <gtest/gtest.h>

#include "core/Kernel.h"
#include "core/Object.h"
#include "support/NullApplication.h"

namespace {

TEST(SceneClassesTest, TheLevelObjectIsMadeByName) {
  SupplySceneClasses();
  testing_support::NullApplication app;
  Object* level = g_Kernel->New("vokLevel");
  ASSERT_NE(level, nullptr);
  EXPECT_STREQ(level->GetClassName(), "vokLevel");
  EXPECT_EQ(level->GetClass()->m_fnGetParent(), Object::GetClassRecord());
  delete level;
}

}  // namespace
