// What the application's frame reads for the start of a network game: the client publishes the
// running game's net manager and, while a game is set up, its game server, so that the frame
// synchronises the start with the peers and starts the server's game. Without a manager the
// published view stands for local play.
#include "viskor/client/NetStartLink.h"

#include <gtest/gtest.h>

#include "MenuGameTest.h"
#include "Server/net/SmartNetManager.h"
#include "viskor/client/ClientLevelGame.h"

namespace client_tests {
namespace {

class NetStartLinkTest : public ::testing::Test {
 protected:
  NetStartLinkTest() : m_previous(SmartNetManager::g_NetManager) {}
  ~NetStartLinkTest() override { SmartNetManager::g_NetManager = m_previous; }

  SmartNetManager* m_previous;
  NetStartLink m_link;
};

TEST_F(NetStartLinkTest, StandsForLocalPlayWithoutAManagerAndFollowsTheManagerWithOne) {
  SmartNetManager::g_NetManager = nullptr;
  EXPECT_EQ(m_link.GetMode(), NetStartSync::MODE_LOCAL);
  EXPECT_FALSE(m_link.IsStartRequested());
  EXPECT_FALSE(m_link.IsWaitingForPeers());
  EXPECT_TRUE(m_link.CheckAllStarted());
  EXPECT_EQ(m_link.FindBrokenPeer(), -1);

  SmartNetManager net{NetSettings()};
  SmartNetManager::g_NetManager = &net;
  EXPECT_EQ(m_link.GetMode(), NetStartSync::MODE_NONE);
  ASSERT_TRUE(net.Start(SmartNetManager::MODE_LOCAL));
  EXPECT_EQ(m_link.GetMode(), NetStartSync::MODE_LOCAL);
  EXPECT_FALSE(m_link.IsStartRequested());
  net.SendStartRequest();
  EXPECT_TRUE(m_link.IsStartRequested());
  ASSERT_TRUE(net.Start(SmartNetManager::MODE_LOCAL));
  EXPECT_FALSE(m_link.IsStartRequested());
}

class PublishedGameServices : public MenuGameTest {};

TEST_F(PublishedGameServices, TheFrameSeesTheNetManagerAndTheSetUpGamesServer) {
  NetStartSync* net = GetNetManager();
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->GetMode(), NetStartSync::MODE_LOCAL);
  EXPECT_EQ(GetGameServer(), nullptr);
  m_game.GameInit();
  ClientLevelGame* game = m_game.GetLevelGame();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(GetGameServer(), static_cast<GameStartQuit*>(game));
  m_game.GameDone();
  EXPECT_EQ(GetGameServer(), nullptr);
}

}  // namespace
}  // namespace client_tests
