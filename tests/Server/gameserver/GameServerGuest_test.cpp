// The server inside a guest's program: the host runs the game, so the guest's own server
// neither moves objects nor lets game time pass while the guest is connected.

#include "GameServerFixture.h"
#include "Server/net/NetTestSupport.h"

namespace {

TEST_F(GameServerTest, AGuestsOwnServerNeitherUpdatesObjectsNorAdvancesTime) {
  auto server = NewServer();
  server->LoadLevel(SmartNetManager::MODE_LOCAL, "");
  server->SetStarted(true);
  CountingObj* object = AddCounting(*server, CVector(0.0f, 0.0f, 0.0f));
  PostTimerEvent(object->m_ObjID, 0.05f);

  SmartNetManager guest(net_tests::LoopbackSettings());
  ASSERT_TRUE(guest.Start(SmartNetManager::MODE_CLIENT));
  SmartNetManager* own = SmartNetManager::g_NetManager;
  SmartNetManager::g_NetManager = &guest;
  for (int frame = 0; frame < 5; ++frame) TickAfter(*server, 100);
  SmartNetManager::g_NetManager = own;
  EXPECT_EQ(object->Updates, 0);
  EXPECT_EQ(object->Elapsed, 0.0f);
  EXPECT_EQ(server->GetLastStep(), 0.0f);
  EXPECT_EQ(m_events.Pending.size(), 1u) << "a timed event ran on the guest";

  TickAfter(*server, 40);
  EXPECT_EQ(object->Updates, 1) << "the same server in local play ticks";
  server->Shutdown();
}

}  // namespace
