#pragma once
// Tests that load the sample level into a world through the headless application: the
// scene's classes supplied, the sample data the level names copied into the game folder, and
// a fixture whose world is loaded for each test and unloaded after it.

#include <gtest/gtest.h>

#include "core/IRenderer.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/World.h"
#include "support/AppHarness.h"

namespace scene_tests {

inline constexpr const char* kSampleLevel = "data\\maps\\greenvale.ssl";

inline testing_support::AppHarnessOptions SampleLevelOptions(int width, int height) {
  SupplySceneClasses();
  testing_support::AppHarnessOptions options;
  options.width = width;
  options.height = height;
  options.dataParts = {"if", "cursors", "fx", "models", "maps", "tiles"};
  return options;
}

// The world draws through the renderer given, or through the application's.
class SampleWorldTest : public ::testing::Test {
 protected:
  SampleWorldTest(int width, int height, IRenderer* renderer = nullptr)
      : m_app(SampleLevelOptions(width, height)), m_world(renderer ? renderer : m_app.GetRenderer()) {}

  void SetUp() override {
    ASSERT_TRUE(m_app.Started());
    ASSERT_EQ(m_world.Load(CStr(kSampleLevel), m_camera, true), 1);
    m_world.Update();
  }
  void TearDown() override { m_world.Unload(); }

  testing_support::AppHarness m_app;
  World m_world;
  ViewCamera m_camera;
};

}  // namespace scene_tests
