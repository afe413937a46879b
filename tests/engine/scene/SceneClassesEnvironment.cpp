// The scene's classes are supplied before any test of this program runs. The first
// application a process builds fixes the class table for the whole process: were it built by
// a test that needs no scene (a landscape on a null application), every later world would
// find no node classes, and the tests' outcome would hang on their order.
#include <gtest/gtest.h>

#include "engine/scene/SceneClasses.h"

namespace {

class SceneClassesEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { SupplySceneClasses(); }
};

[[maybe_unused]] ::testing::Environment* const kSceneClasses =
    ::testing::AddGlobalTestEnvironment(new SceneClassesEnvironment);

}  // namespace
