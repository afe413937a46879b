// The sample props drawn by the application's static-model server on the real renderer:
// rock, tree, house and chest side by side, lit by one sun, seen from above and in front.

#include <gtest/gtest.h>

#include "core/CMatrix.h"
#include "engine/app/DataServer.h"
#include "engine/app/vokApplication.h"
#include "engine/items/StaticModelsServer.h"
#include "support/AppHarness.h"
#include "support/ReferenceImage.h"
#include "support/SunLitView.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

const testing_support::SunLitView kView{0.8f, 0.5f, 100.0f, CVector(0.0f, 9.5f, 5.5f), CVector(0.0f, 0.0f, 1.0f),
                                          CVector(-0.5f, -0.6f, -0.8f), 0xFF505868u};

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
        testing_support::SetUpSunLitView(renderer, kView);
        const float places[4][3] = {{-3.6f, 0.5f, 0.0f}, {-1.6f, -1.0f, 0.0f}, {1.4f, -1.2f, 0.0f}, {3.6f, 1.2f, 0.0f}};
        const int items[4] = {server->GetItemByName("rock"), server->GetItemByName("tree"),
                              server->GetItemByName("house"), server->GetItemByName("chest")};
        server->RenderItem(DS_BEGIN_BATCH, nullptr);
        // The chest is life size, the others a few units tall: it is drawn at a tenth, beside them.
        const float scales[4] = {1.0f, 1.0f, 1.0f, 0.1f};
        for (int i = 0; i < 4; ++i) {
          const CMatrix world = CMatrix::Scaling(scales[i], scales[i], scales[i]) *
                                CMatrix::Translation(places[i][0], places[i][1], places[i][2]);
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
