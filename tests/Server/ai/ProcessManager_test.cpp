/*
 * Checks the queue that carries game events between objects. Post stores an event with a delay and
 * a running number; Update takes the step off the delays and hands each event that is due to its
 * recipient in the object container, where an AIObject records it. The fixture installs its queue
 * as the global instance, because objects post their own events through that. Saved games store
 * events by registered name, so the names must be registered before a queue is saved or loaded.
 */
#include "Server/ai/ProcessManager.h"

#include <gtest/gtest.h>

#include "AIRuntimeSupport.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "support/EngineTest.h"

namespace {

using ai_testing::AIObject;
using ai_testing::AIRuntimeTest;
using ai_testing::SaveDocument;
using ai_testing::XmlText;
using testing_support::LogCapture;

class ProcessManagerTest : public AIRuntimeTest {
 protected:
  void SetUp() override {
    AIRuntimeTest::SetUp();
    // Registered before any test body runs, as saving and loading translate between event IDs and
    // names.
    m_queue.RegisterGameEventNames();
    ProcessManager::SetInstance(&m_queue);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the queue is uninstalled before the base fixture is torn down.
    ProcessManager::SetInstance(nullptr);
    AIRuntimeTest::TearDown();
  }

  void Post(int32_t id, int32_t recipient, float timeOut, const GAIParam& param1 = GAIParam()) {
    m_queue.Post(id, recipient, -1, timeOut, param1, GAIParam());
  }

  // DebugNum counts accepted posts from 1, so the list shows which posts arrived and in what
  // order.
  static std::vector<int32_t> DebugNums(const AIObject* object) {
    std::vector<int32_t> nums;
    for (const GAIEvent& event : object->Heard) nums.push_back(event.DebugNum);
    return nums;
  }

  std::string Saved() const {
    SaveDocument save("ProcessManager");
    m_queue.Save(save.Document(), save.Root());
    return XmlText(save.Document(), save.Root());
  }

  ProcessManager m_queue;
};

TEST_F(ProcessManagerTest, EventsAreDeliveredInPostingOrderOnceTheirDelayHasRunOut) {
  AIObject* object = AddObject();
  Post(GE_TIME_PERIOD, object->m_ObjID, 0.5f);
  Post(GE_FREE, object->m_ObjID, 0.0f);
  Post(GE_FREE, object->m_ObjID, 0.0f);
  // Event 1 still has 0.25 of its 0.5 left, so 2 and 3 overtake it. The next update brings it to
  // zero.
  m_queue.Update(0.25f);
  EXPECT_EQ(DebugNums(object), (std::vector<int32_t>{2, 3}));
  m_queue.Update(0.25f);
  EXPECT_EQ(DebugNums(object), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_TRUE(m_queue.GetEvents().empty());
}

TEST_F(ProcessManagerTest, AStepOfZeroDeliversOnlyWhatIsDueAndLeavesTheRest) {
  AIObject* object = AddObject();
  Post(GE_FREE, object->m_ObjID, 0.3f);
  // A negative delay counts as due, like zero, even when no time passes.
  Post(GE_FREE, object->m_ObjID, -1.0f);
  Post(GE_FREE, object->m_ObjID, 0.0f);
  m_queue.Update(0.0f);
  EXPECT_EQ(DebugNums(object), (std::vector<int32_t>{2, 3}));
  ASSERT_EQ(m_queue.GetEvents().size(), 1u);
  EXPECT_FLOAT_EQ(m_queue.GetEvents().front().TimeOut, 0.3f);
}

TEST_F(ProcessManagerTest, RecipientMinusOneIsRefusedAndAMissingRecipientLosesTheEvent) {
  AIObject* object = AddObject();
  Post(GE_FREE, GE_RECIPIENT_NONE, 0.0f);
  EXPECT_TRUE(m_queue.GetEvents().empty());
  // The refused post does not use up a number. The event for the absent object 4711 therefore gets
  // 1, and the one that arrives gets 2.
  EXPECT_EQ(m_queue.m_EventDebugNum, 0);
  Post(GE_FREE, 4711, 0.0f);
  Post(GE_FREE, object->m_ObjID, 0.0f);
  LogCapture log;
  m_queue.Update(0.1f);
  EXPECT_TRUE(m_queue.GetEvents().empty());
  EXPECT_EQ(DebugNums(object), std::vector<int32_t>{2});
  // An object may be gone before its event is due, so losing the event is normal and is not
  // logged.
  EXPECT_TRUE(log.Messages().empty());
}

TEST_F(ProcessManagerTest, ABroadcastReachesObjectsAddedWhileItIsDelivered) {
  AIObject* first = AddObject();
  AIObject* added = nullptr;
  // The recipient adds an object in the middle of the broadcast, so the container grows while it
  // is being walked. The guard limits this to one addition.
  first->OnHeard = [&](const GAIEvent&) {
    if (!added) added = AddObject();
  };
  Post(GE_GAME_START, GE_RECIPIENT_ALL, 0.0f);
  m_queue.Update(0.0f);
  ASSERT_NE(added, nullptr);
  // The first object hears the event once, so the walk goes on to the new object without starting
  // again.
  EXPECT_EQ(first->Heard.size(), 1u);
  EXPECT_EQ(added->Heard.size(), 1u);
}

TEST_F(ProcessManagerTest, EventsPostedWhileDeliveringComeInTheSamePassWhenDue) {
  AIObject* sender = AddObject();
  AIObject* receiver = AddObject();
  sender->OnHeard = [&](const GAIEvent& event) {
    if (event.EventID != GE_FREE) return;
    // These three are appended during the pass and still lose its step of 0.1. The delays 0 and
    // 0.1 are thus due at once, after the GE_TIME_PERIOD event that was queued earlier, while 0.5
    // remains with 0.4.
    Post(GE_UNDER_ATTACK, receiver->m_ObjID, 0.0f);
    Post(GE_ENEMY_LOST, receiver->m_ObjID, 0.1f);
    Post(GE_NOTICE_ENEMY, receiver->m_ObjID, 0.5f);
    // A pass inside a pass would walk the list under the outer one: it does nothing.
    m_queue.Update(1.0f);
  };
  Post(GE_FREE, sender->m_ObjID, 0.0f);
  Post(GE_TIME_PERIOD, receiver->m_ObjID, 0.0f);
  m_queue.Update(0.1f);
  std::vector<int32_t> heard;
  for (const GAIEvent& event : receiver->Heard) heard.push_back(event.EventID);
  EXPECT_EQ(heard, (std::vector<int32_t>{GE_TIME_PERIOD, GE_UNDER_ATTACK, GE_ENEMY_LOST}));
  ASSERT_EQ(m_queue.GetEvents().size(), 1u);
  // Exactly one step was taken off. Had the nested update of 1.0 run, this event would have been
  // due as well.
  EXPECT_FLOAT_EQ(m_queue.GetEvents().front().TimeOut, 0.4f);
}

TEST_F(ProcessManagerTest, ObjectsPostThroughTheInstalledQueue) {
  AIObject* parent = AddObject();
  AIObject* child = AddObject(AI_NONE, parent->m_ObjID);
  AIObject* watcher = AddObject();
  // A subscription is itself an event: the recipient is the object to watch, the sender is the
  // subscriber, and the first parameter is the event ID wanted, passed as an integer.
  m_queue.Post(GE_SUBSCRIBE, child->m_ObjID, watcher->m_ObjID, 0.0f, GAIParam(static_cast<int32_t>(GE_OBJECT_DIE)),
               GAIParam());
  // The subscription has to be delivered before the child dies, or the child would not know its
  // watcher.
  m_queue.Update(0.0f);
  // The child itself posts the notices of its death through the installed queue. The watcher hears
  // it by subscription, the parent without having subscribed.
  child->SetDeletedStatus(-1);
  m_queue.Update(0.0f);
  ASSERT_EQ(watcher->Heard.size(), 1u);
  EXPECT_EQ(watcher->Heard[0].EventID, GE_OBJECT_DIE);
  EXPECT_EQ(watcher->Heard[0].SenderID, child->m_ObjID);
  ASSERT_EQ(parent->Heard.size(), 1u);
}

TEST_F(ProcessManagerTest, TheNameRegistryKeepsTheFirstEntryOfANameAndOfAnId) {
  EXPECT_EQ(m_queue.GetEventId("GE_GAME_START"), 1);
  EXPECT_EQ(m_queue.GetEventId("GE_CLOSE_TROOP_INVENTORY_SCREEN"), 37);
  // Names are case-sensitive, and an unknown name gives 0.
  EXPECT_EQ(m_queue.GetEventId("ge_game_start"), 0);
  // The second registration is ignored: the name keeps ID 1 instead of taking 99. Likewise a
  // second name for ID 1 does not change what GetEventName returns.
  m_queue.RegisterEventName("GE_GAME_START", 99);
  EXPECT_EQ(m_queue.GetEventId("GE_GAME_START"), 1);
  m_queue.RegisterEventName("GE_SECOND_START", 1);
  EXPECT_EQ(m_queue.GetEventName(1).c_str(), std::string("GE_GAME_START"));
  EXPECT_EQ(m_queue.GetEventName(38).c_str(), std::string("Unknown"));
}

TEST_F(ProcessManagerTest, TheQueueIsSavedInOrderAndLoadsBackEqual) {
  // The timer counts in milliseconds and the time stamp is saved in seconds, so 2500 becomes
  // "2.500".
  Kernel::Instance()->GetTimer()->m_time = 2500;
  GAIParam where;
  where.SetVector(CVector(1.0f, 2.0f, 3.0f));
  m_queue.Post(GE_TARGET_REACHED, 3, 4, 0.75f, where, GAIParam(CStr("gate")));
  m_queue.Post(GE_FREE, GE_RECIPIENT_ALL, -1, 0.0f, GAIParam(), GAIParam());
  m_queue.m_ProcessedEventAmount = 6;
  const std::string saved = Saved();
  // A result of 0 from this search means that the text begins with the given prefix, so the
  // counters and the first event are checked in their exact order.
  EXPECT_EQ(saved.rfind(
                "<ProcessManager ProcessedEventAmount=\"6\" EventDebugNum=\"2\"><Event EventID=\"GE_TARGET_REACHED\" "
            "RecipientObjID=\"3\" SenderObjID=\"4\" TimeOut=\"0.750\" TimeStamp=\"2.500\" DebugNum=\"1\"><Param1 ",
                0),
            0u)
      << saved;
  // Undefined parameters are not written, so this event has no child elements.
  EXPECT_NE(saved.find("<Event EventID=\"GE_FREE\" RecipientObjID=\"-10\" SenderObjID=\"-1\" TimeOut=\"0.000\" "
                       "TimeStamp=\"2.500\" DebugNum=\"2\"></>"),
            std::string::npos)
      << saved;

  SaveDocument save("ProcessManager");
  m_queue.Save(save.Document(), save.Root());
  ProcessManager loaded;
  loaded.RegisterGameEventNames();
  loaded.Load(save.Document(), save.Root());
  SaveDocument again("ProcessManager");
  loaded.Save(again.Document(), again.Root());
  // Saving the loaded queue again must give the same text, which covers the counters, order, time
  // stamps and numbers together.
  EXPECT_EQ(XmlText(again.Document(), again.Root()), saved);
  EXPECT_TRUE(loaded.GetEvents().front().Param1 == where);
  // The Kernel's timer is shared by the tests, so it is put back to zero.
  Kernel::Instance()->GetTimer()->m_time = 0;
}

TEST_F(ProcessManagerTest, LoadingAppendsAfterThePendingEvents) {
  m_queue.Post(GE_FREE, 1, -1, 0.0f, GAIParam(), GAIParam());
  SaveDocument save("ProcessManager");
  m_queue.Save(save.Document(), save.Root());
  // Posted after the save, so it is pending only in the live queue. Loading adds the saved GE_FREE
  // behind both events and does not clear the queue first.
  m_queue.Post(GE_TIME_PERIOD, 2, -1, 0.0f, GAIParam(), GAIParam());
  m_queue.Load(save.Document(), save.Root());
  std::vector<int32_t> ids;
  for (const GAIEvent& event : m_queue.GetEvents()) ids.push_back(event.EventID);
  EXPECT_EQ(ids, (std::vector<int32_t>{GE_FREE, GE_TIME_PERIOD, GE_FREE}));
  // Two posts had raised the counter to 2; loading sets it back to the saved 1.
  EXPECT_EQ(m_queue.m_EventDebugNum, 1) << "the saved counter";
}

TEST_F(ProcessManagerTest, SavedEventsThatCouldNeverArriveAreDroppedWithALogLine) {
  // The ID 4000 has no registered name and is saved as "Unknown", a name that cannot be turned
  // back into an ID on loading.
  m_queue.Post(4000, 1, -1, 0.0f, GAIParam(), GAIParam());
  EXPECT_NE(Saved().find("EventID=\"Unknown\""), std::string::npos);

  // The cases in turn: an unknown name, no name, no recipient, a negative recipient that is not
  // the broadcast value, and two subscription events whose first parameter is absent or a string
  // and so names no event ID.
  const char* const events[] = {
      "<Event EventID=\"Unknown\" RecipientObjID=\"1\"/>",
      "<Event RecipientObjID=\"1\"/>",
      "<Event EventID=\"GE_FREE\"/>",
      "<Event EventID=\"GE_FREE\" RecipientObjID=\"-5\"/>",
      "<Event EventID=\"GE_SUBSCRIBE\" RecipientObjID=\"1\"/>",
      "<Event EventID=\"GE_UNSUBSCRIBE\" RecipientObjID=\"1\"><Param1 GAIParam_Type=\"GAIPARAM_STRING\" "
      "GAIParam_Value=\"x\"/></Event>",
  };
  for (const char* text : events) {
    const ai_testing::ParsedXml xml(std::string("<ProcessManager>") + text + "</ProcessManager>", "ProcessManager");
    // A new queue for each case, so the empty list and the single log line belong to that event
    // alone.
    ProcessManager loaded;
    loaded.RegisterGameEventNames();
    LogCapture log;
    loaded.Load(xml.Document(), xml.Root());
    EXPECT_TRUE(loaded.GetEvents().empty()) << text;
    EXPECT_EQ(log.Messages().size(), 1u) << text;
  }
}

TEST_F(ProcessManagerTest, TheInstanceIsTheObjectsEventQueueUntilItDies) {
  {
    ProcessManager other;
    // Replaces the fixture's queue as the instance. When this one is destroyed the pointer becomes
    // null; it does not return to the fixture's queue.
    ProcessManager::SetInstance(&other);
    EXPECT_EQ(GetGameEventQueue(), &other);
  }
  EXPECT_EQ(g_ProcessManager, nullptr);
  EXPECT_EQ(GetGameEventQueue(), nullptr);
}

}  // namespace
