// The sample props drawn by the application's static-model server on the real renderer:
// rock, tree, house and chest side by side, lit by one sun, seen from above and in front.

#include <gtest/gtest.h>

#include "core/CMatrix.h"
#include "engine/app/vokApplication.h"
#include "engine/items/DataServer.h"
#include "engine/items/StaticModelsServer.h"
#include "support/AppHarness.h"
#include "support/Perspective.h"
#include "support/ReferenceImage.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

void SetUpCameraAndSun(IRenderer& renderer) {
  renderer.MatSetProj(testing_support::Perspective(0.8f, 4.0f / 3.0f, 0.5f, 100.0f));
  CMatrix view;
  view.LookAt(CVector(0.0f, 9.5f, 5.5f), CVector(0.0f, 0.0f, 1.0f), CVector(0.0f, 0.0f, 1.0f));
  renderer.MatSet(view);
  rend::LightSource sun;
  sun.type = rend::LIGHT_DIRECTIONAL;
  sun.diffuse = rend::ColorValue{1.0f, 0.95f, 0.85f, 1.0f};
  sun.direction = CVector(-0.5f, -0.6f, -0.8f);
  renderer.LightSet(0, sun);
  renderer.LightEnable(0, 1);
  renderer.SetAmbient(0xFF505868u, false);
  renderer.SetZbState(rend::ZB_ON, false);
  renderer.PushFog(false);
}

TEST(StaticModelsShotTest, SamplePropsDrawTexturedAndLit) {
  AppHarnessOptions options;
  options.width = 400;
  options.height = 300;
  options.dataParts = {"if", "cursors", "models"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  ASSERT_TRUE(app.LoadServers("data\\models\\servers.xml", false));
  ASSERT_TRUE(app.LoadServers("data\\models\\commonservers.xml", false));
  DataServer* server = app.GetServer(SERVER_STATIC_MODELS);
  ASSERT_EQ(server->GetItemCount(), 4);

  IRenderer& renderer = *app.GetRenderer();
  const testing_support::TestImage image = app.DrawScene(
      [&] {
        SetUpCameraAndSun(renderer);
        const float places[4][3] = {{-3.6f, 0.5f, 0.0f}, {-1.6f, -1.0f, 0.0f}, {1.4f, -1.2f, 0.0f}, {3.6f, 1.2f, 0.0f}};
        const int items[4] = {server->GetItemByName("rock"), server->GetItemByName("tree"),
                              server->GetItemByName("house"), server->GetItemByName("chest")};
        server->RenderItem(DS_BEGIN_BATCH, nullptr);
        for (int i = 0; i < 4; ++i) {
          const CMatrix world = CMatrix::Translation(places[i][0], places[i][1], places[i][2]);
          StaticDrawRecord record{&world, 1.0f, rend::CULL_CCW};
          server->RenderItem(items[i], &record);
        }
        server->RenderItem(DS_END_BATCH, nullptr);
        renderer.PopFog();
      },
      0xFF8AB4D8u);
  ASSERT_EQ(image.width, 400u);
  // The server times itself into the application's profiler section "static".
  ProfilerStack& profilers = app.GetProfilers();
  int sections = 0;
  for (uint32_t i = 0; i < profilers.m_numProfilers; ++i) sections += profilers.m_profilers[i]->m_name == "static";
  EXPECT_EQ(sections, 1);
  reference_images::ExpectMatchesReference(image, "engine/items/static_props", 12, {}, 400);
}

}  // namespace
