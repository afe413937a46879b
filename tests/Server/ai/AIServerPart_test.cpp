// The AI the program installs in the game server: a manager and an event queue per level.

#include <gtest/gtest.h>

#include "AIRuntimeSupport.h"
#include "Server/ai/AIManager.h"
#include "Server/ai/AIServerPart.h"
#include "Server/ai/ProcessManager.h"
#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"

namespace {

using ai_testing::AIObject;

// The object container has to be installed first, because posted events find their recipient
// through it, and the recipient here is an AIObject that records what it hears.
TEST(AIServerPart, ALevelGetsTheGenericFunctionsTheVoidMachineAndAnEventQueueThatDelivers) {
  GObjContainer container;
  GObjContainer::SetInstance(&container);
  auto* object = new AIObject();
  object->AddRef();
  container.Add(object, -1);
  {
    AIServerPart part;
    EXPECT_EQ(GetGameEventRunner(), nullptr);
    part.CreateLevelState();
    ASSERT_NE(g_AIManager, nullptr);
    EXPECT_EQ(GetAIServices(), g_AIManager);
    EXPECT_EQ(g_AIManager->FindFunction("AIGetCurPos"), 0u);
    EXPECT_EQ(g_AIManager->FindMatrix("void"), 0u);
    ASSERT_EQ(GetGameEventRunner(), &part);
    GameEventRunner* runner = GetGameEventRunner();
    runner->RegisterEventName("GE_GAME_START", GE_GAME_START);
    EXPECT_EQ(g_ProcessManager->GetEventId("GE_GAME_START"), GE_GAME_START);
    // The delay of 0.5 spans two updates of 0.25: after the first, 0.25 is left and nothing is
    // heard, and the second brings it to zero and delivers.
    g_ProcessManager->Post(GE_GAME_START, object->m_ObjID, -1, 0.5f, GAIParam(), GAIParam());
    runner->Update(0.25f, 2);
    EXPECT_TRUE(object->Heard.empty());
    runner->Update(0.25f, 2);
    ASSERT_EQ(object->Heard.size(), 1u);
    EXPECT_EQ(object->Heard[0].EventID, GE_GAME_START);

    part.BeginTick(0.125f, 2);
    EXPECT_EQ(GetAIServices()->GetTimeStep(), 0.125f);
    EXPECT_EQ(g_AIManager->m_UpdateMode, 2);

    // A new level starts from a fresh manager and queue.
    g_ProcessManager->Post(GE_GAME_START, object->m_ObjID, -1, 9.0f, GAIParam(), GAIParam());
    // The event posted with a delay of 9 is still pending here, so an empty list shows that the
    // queue was replaced and not merely drained.
    part.CreateLevelState();
    EXPECT_TRUE(g_ProcessManager->GetEvents().empty());
    part.DestroyLevelState();
    EXPECT_EQ(g_AIManager, nullptr);
    EXPECT_EQ(g_ProcessManager, nullptr);
    EXPECT_EQ(GetGameEventRunner(), nullptr);
  }
  // The container is a local, so the global pointer to it is cleared before it goes out of scope.
  // The inner block has already destroyed the server part while the container was still installed.
  GObjContainer::SetInstance(nullptr);
}

}  // namespace
