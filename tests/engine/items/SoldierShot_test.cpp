// The sample soldier drawn by the application's animated-model server on the real renderer:
// mid-walk, in his owner's team colour, lit by one sun, seen from the front and the side.

#include <gtest/gtest.h>

#include "core/CMatrix.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/vokApplication.h"
#include "engine/items/AnimatedModelsServer.h"
#include "engine/items/GameClientHooks.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeAnimatedModel.h"
#include "support/AppHarness.h"
#include "support/ReferenceImage.h"
#include "support/SunLitView.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

// Owner 3 plays in colour 12, red by default.
class RedTeam final : public GameClientHooks {
 public:
  RedTeam() { SetGameClientHooks(this); }
  ~RedTeam() override { SetGameClientHooks(nullptr); }
  Node* CreateNodeByModelNumber(int32_t) override { return nullptr; }
  bool GetPlayerColour(int32_t owner, int32_t& colour) override {
    colour = 12;
    return owner == 3;
  }
  int32_t GetModelNumberByName(const char*) override { return -1; }
};

const testing_support::SunLitView kView{0.6f, 0.3f, 50.0f, CVector(2.2f, -3.4f, 1.9f), CVector(0.0f, 0.0f, 0.9f),
                                          CVector(-0.4f, 0.7f, -0.6f), 0xFF606870u};

TEST(SoldierShotTest, MidWalkInTeamColour) {
  AppHarnessOptions options;
  options.width = 320;
  options.height = 240;
  options.dataParts = {"if", "cursors", "models"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  ASSERT_TRUE(app.LoadServers("data\\models\\servers.xml", false));
  auto* server = static_cast<AnimatedModelsServer*>(app.GetServer(SERVER_ANIMATED_MODELS));
  ASSERT_EQ(server->GetItemCount(), 1);
  RedTeam team;
  // The scene node attaches itself to the application's server and hands its action on.
  NodeAnimatedModel soldier;
  const int32_t item = server->GetItemByName("Soldier");
  const int32_t owner = 3;
  const int32_t walk = 2;
  ASSERT_EQ(soldier.SetProperty(NODE_PROP_ITEM, &item), 1);
  ASSERT_EQ(soldier.SetProperty(NODE_PROP_CLIENT_OWNER, &owner), 1);
  ASSERT_EQ(soldier.SetProperty(NODE_PROP_ACTION, &walk), 1);
  DataServerUpdate update{&soldier, 250};
  ++g_Kernel->GetTimer()->m_frameCount;
  server->UpdateItem(soldier.m_item, &update);
  ASSERT_EQ(server->GetState(&soldier)->m_frame, 2);

  IRenderer& renderer = *app.GetRenderer();
  const testing_support::TestImage image = app.DrawScene(
      [&] {
        testing_support::SetUpSunLitView(renderer, kView);
        server->RenderItem(DS_BEGIN_BATCH, nullptr);
        soldier.Render(NODE_RENDER_NO_LIGHTS, nullptr, nullptr, nullptr);
        server->RenderItem(DS_END_BATCH, nullptr);
        renderer.PopFog();
      },
      0xFF8AB4D8u);
  ASSERT_EQ(image.width, 320u);
  reference_images::ExpectMatchesReference(image, "engine/items/soldier_walk", 12, {}, 320);
}

}  // namespace
