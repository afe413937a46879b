// The sample units drawn by the application's animated-model server on the real renderer, lit
// by one sun, life size (a man about 18 units tall): the soldier mid-walk in his owner's team colour, seen from the front and the
// side; and the soldier, the peasant and the wolf standing side by side.

#include <gtest/gtest.h>

#include <memory>
#include <span>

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

// The application on the real renderer with the sample's server lists, and the units it draws.
class UnitsShot : public ::testing::Test {
 protected:
  void Start(uint32_t width, uint32_t height) {
    AppHarnessOptions options;
    options.width = width;
    options.height = height;
    options.dataParts = {"if", "cursors", "models"};
    m_app = std::make_unique<AppHarness>(options);
    ASSERT_TRUE(m_app->Started());
    ASSERT_TRUE(m_app->LoadServers("data\\models\\servers.xml", false));
    m_server = static_cast<AnimatedModelsServer*>(m_app->GetServer(SERVER_ANIMATED_MODELS));
    // The placeholder crate and the three units.
    ASSERT_EQ(m_server->GetItemCount(), 4);
  }

  // The node shows the item playing the action, at the time into it, for owner 3; the scene
  // node attaches itself to the application's server and hands its action on.
  void Show(NodeAnimatedModel& node, const char* item, int32_t action, int32_t milliseconds) {
    const int32_t number = m_server->GetItemByName(item);
    const int32_t owner = 3;
    ASSERT_GE(number, 0) << item;
    ASSERT_EQ(node.SetProperty(NODE_PROP_ITEM, &number), 1);
    ASSERT_EQ(node.SetProperty(NODE_PROP_CLIENT_OWNER, &owner), 1);
    ASSERT_EQ(node.SetProperty(NODE_PROP_ACTION, &action), 1);
    DataServerUpdate update{&node, milliseconds};
    ++g_Kernel->GetTimer()->m_frameCount;
    m_server->UpdateItem(node.m_item, &update);
  }

  testing_support::TestImage Draw(const testing_support::SunLitView& view, std::span<NodeAnimatedModel> nodes) {
    IRenderer& renderer = *m_app->GetRenderer();
    return m_app->DrawScene(
        [&] {
          testing_support::SetUpSunLitView(renderer, view);
          m_server->RenderItem(DS_BEGIN_BATCH, nullptr);
          for (NodeAnimatedModel& node : nodes) node.Render(NODE_RENDER_NO_LIGHTS, nullptr, nullptr, nullptr);
          m_server->RenderItem(DS_END_BATCH, nullptr);
          renderer.PopFog();
        },
        0xFF8AB4D8u);
  }

  RedTeam m_team;
  std::unique_ptr<AppHarness> m_app;
  AnimatedModelsServer* m_server = nullptr;
};

TEST_F(UnitsShot, SoldierMidWalkInTeamColour) {
  ASSERT_NO_FATAL_FAILURE(Start(320, 240));
  NodeAnimatedModel soldier[1];
  const int32_t walk = 2;
  ASSERT_NO_FATAL_FAILURE(Show(soldier[0], "Soldier", walk, 250));
  ASSERT_EQ(m_server->GetState(&soldier[0])->m_frame, 2);
  const testing_support::SunLitView view{0.6f, 3.0f, 500.0f, CVector(22.0f, -34.0f, 19.0f), CVector(0.0f, 0.0f, 9.0f),
                                         CVector(-0.4f, 0.7f, -0.6f), 0xFF606870u};
  const testing_support::TestImage image = Draw(view, soldier);
  ASSERT_EQ(image.width, 320u);
  reference_images::ExpectMatchesReference(image, "engine/items/soldier_walk", 12, {}, 320);
}

// A unit standing at (x, y) on the ground, turned by angle about the vertical.
struct Standing {
  const char* item;
  float x;
  float y;
  float angle;
};

TEST_F(UnitsShot, SoldierPeasantAndWolfStandSideBySide) {
  ASSERT_NO_FATAL_FAILURE(Start(400, 300));
  // The wolf turns its flank to the camera.
  const Standing places[3] = {{"Soldier", 15.0f, 0.0f, 0.0f}, {"Peasant", 2.0f, 3.0f, 0.0f}, {"Wolf", -15.0f, 0.0f, -1.9f}};
  NodeAnimatedModel units[3];
  for (int i = 0; i < 3; ++i) {
    CMatrix turn;
    turn.SetRotationZ(places[i].angle);
    units[i].m_worldMatrix = turn * CMatrix::Translation(places[i].x, places[i].y, 0.0f);
    ASSERT_NO_FATAL_FAILURE(Show(units[i], places[i].item, 0, 0));
  }
  const testing_support::SunLitView view{0.6f, 3.0f, 500.0f, CVector(-2.0f, -64.0f, 26.0f), CVector(0.0f, 0.0f, 8.0f),
                                         CVector(-0.4f, 0.7f, -0.6f), 0xFF606870u};
  const testing_support::TestImage image = Draw(view, units);
  ASSERT_EQ(image.width, 400u);
  reference_images::ExpectMatchesReference(image, "engine/items/units_standing", 12, {}, 400);
}

}  // namespace
