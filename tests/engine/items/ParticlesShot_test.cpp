// The sample effects drawn by the application's particles server on the real renderer, at a
// fixed time from a fixed generator seed: a camp fire, chimney smoke, a spell burst, a wisp's
// trail, and rain in front of the camera.

#include <gtest/gtest.h>

#include <vector>

#include "core/CMatrix.h"
#include "engine/app/vokApplication.h"
#include "engine/items/ParticleInstance.h"
#include "engine/items/ParticleSystem.h"
#include "engine/items/ParticlesServer.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"
#include "support/AppHarness.h"
#include "support/Perspective.h"
#include "support/ReferenceImage.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

struct Placed {
  const char* name;
  CVector at;
};

void SetUpCamera(IRenderer& renderer) {
  renderer.MatSetProj(testing_support::Perspective(0.8f, 4.0f / 3.0f, 0.5f, 100.0f));
  CMatrix view;
  view.LookAt(CVector(0.0f, 9.5f, 4.0f), CVector(0.0f, 0.0f, 1.2f), CVector(0.0f, 0.0f, 1.0f));
  renderer.MatSet(view);
}

TEST(ParticlesShotTest, TheSampleEffectsAtTwoAndAHalfSeconds) {
  AppHarnessOptions options;
  options.width = 400;
  options.height = 300;
  options.dataParts = {"if", "cursors", "models", "fx"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  ASSERT_TRUE(app.LoadServers("data\\models\\commonservers.xml", false));
  auto* server = dynamic_cast<ParticlesServer*>(app.GetServer(SERVER_PARTICLES));
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->PrecompiledLoaded());
  ASSERT_EQ(server->GetItemCount(), 5);

  IRenderer& renderer = *app.GetRenderer();
  SetUpCamera(renderer);
  const Placed effects[] = {{"PS_FIRE", CVector(-3.2f, 0.0f, 0.0f)},
                            {"PS_SMOKE", CVector(-1.2f, -1.5f, 0.0f)},
                            {"PS_SPELL_BURST", CVector(1.0f, 0.0f, 1.2f)},
                            {"PS_TRAIL", CVector(1.2f, -2.0f, 0.6f)},
                            {"PS_RAIN_MAIN", CVector()}};
  std::vector<Node> nodes(5);
  std::vector<int> items;
  ParticleRandom::Seed(2026);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    items.push_back(server->GetItemByName(effects[i].name));
    ASSERT_GE(items.back(), 0) << effects[i].name;
    nodes[i].m_worldMatrix = CMatrix::Translation(effects[i].at.x, effects[i].at.y, effects[i].at.z);
    server->AttachNode(&nodes[i]);
    server->GetInstance(&nodes[i])->m_active = 1;
  }
  // 75 frames of 33 ms: the burst went off again half a second before. The rain follows the camera: its node stands where the server puts it.
  for (int frame = 0; frame < 75; ++frame) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      DataServerUpdate update{&nodes[i], 33};
      server->UpdateItem(items[i], &update);
      if (server->GetDefinition(items[i])->m_weather) {
        nodes[i].m_worldMatrix = CMatrix::Translation(nodes[i].m_origin.x, nodes[i].m_origin.y, nodes[i].m_origin.z);
      }
    }
  }
  const testing_support::TestImage image = app.DrawScene(
      [&] {
        SetUpCamera(renderer);
        server->RenderItem(DS_BEGIN_BATCH, nullptr);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
          ParticleRenderRecord record{&nodes[i].m_worldMatrix, &nodes[i], 0.0f, 0.0f};
          server->RenderItem(items[i], &record);
        }
        server->RenderItem(DS_END_BATCH, nullptr);
      },
      0xFF101826u);
  for (Node& node : nodes) server->DetachNode(&node);
  ASSERT_EQ(image.width, 400u);
  reference_images::ExpectMatchesReference(image, "engine/items/particle_effects", 12, {}, 400);
}

}  // namespace
