/*
 * Queues game events and hands them to objects once their delay has run out. Post stamps an event
 * and appends it; Update counts the delays down and passes due events through Deliver to OnEvent,
 * whose handlers may post into the same list. Saves store events by name, so the names have to be
 * registered before Load, or LoadEvent finds no id and drops the events.
 */
#include "Server/ai/ProcessManager.h"

#include "Server/ai/AIXml.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/XmlAttributes.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

ProcessManager* g_ProcessManager = nullptr;

namespace {

// The names of the game events 1, 2, 3 ..., in id order.
const char* const kGameEventNames[] = {
    "GE_GAME_START",
    "GE_SUBSCRIBE",
    "GE_UNSUBSCRIBE",
    "GE_OBJECT_ENTERS_LOCATION",
    "GE_OBJECT_LEAVES_LOCATION",
    "GE_OBJECT_IN_LOCATION",
    "GE_OBJECT_ACTIVATED",
    "GE_OBJECT_DEACTIVATED",
    "GE_OBJECT_DIE",
    "GE_OBJECT_DIE_SENSE",
    "GE_END_TTL",
    "GE_END_ANIMATION",
    "GE_TIME_PERIOD",
    "GE_FREE",
    "GE_ENEMY_LOST",
    "GE_ENEMY_DESTROYED",
    "GE_UNDER_ATTACK",
    "GE_NOTICE_ENEMY",
    "GE_TARGET_REACHED",
    "GE_TARGET_UNREACHED",
    "GE_OBJECT_ENTERS_OBJECT",
    "GE_OBJECT_LEAVES_OBJECT",
    "GE_MAKE_STRIKE",
    "GE_MAKE_SHOT",
    "GE_PICKUP_THING",
    "GE_QUEST_SUBSCRIBE",
    "GE_END_CINEMATIC",
    "GE_SKIP_CINEMATIC",
    "GE_OPEN_CHARSKILLS_SCREEN",
    "GE_OPEN_SPELLBOOK_SCREEN",
    "GE_OPEN_TOWN_SCREEN",
    "GE_OPEN_TROOP_INVENTORY_SCREEN",
    "GE_OPEN_FINAL_SCREEN",
    "GE_CLOSE_CHARSKILLS_SCREEN",
    "GE_CLOSE_SPELLBOOK_SCREEN",
    "GE_CLOSE_TOWN_SCREEN",
    "GE_CLOSE_TROOP_INVENTORY_SCREEN",
};

// The timer's count is scaled by a thousandth, so 2500 gives 2.5. Without a kernel or timer the
// stamp is 0, which does not disturb delivery, as the delays run on the dt given to Update.
float GameClockSeconds() {
  Kernel* kernel = Kernel::Instance();
  const Timer* timer = kernel ? kernel->GetTimer() : nullptr;
  return timer ? static_cast<float>(timer->PeekTime()) * 0.001f : 0.0f;
}

}  // namespace

ProcessManager::~ProcessManager() {
  // Destroying a queue that is not the instance leaves the active one in place.
  if (g_ProcessManager == this) SetInstance(nullptr);
}

void ProcessManager::SetInstance(ProcessManager* queue) {
  g_ProcessManager = queue;
  SetGameEventQueue(queue);
}

void ProcessManager::RegisterEventName(const CStr& name, int32_t id) {
  // 0 is also GetEventId's answer for an unknown name, so an event registered under id 0 would
  // still count as unknown.
  if (GetEventId(name) != 0) return;
  m_Names.push_back({id, name});
}

void ProcessManager::RegisterGameEventNames() {
  // A name's place in the table decides its id: the first gets 1, GE_UNSUBSCRIBE as the third gets
  // 3. Inserting a name in the middle would shift the ids of those after it.
  int32_t id = GE_GAME_START;
  for (const char* name : kGameEventNames) RegisterEventName(name, id++);
}

int32_t ProcessManager::GetEventId(const CStr& name) const {
  for (const EventName& entry : m_Names) {
    if (CStr::my_strcmp(entry.name.c_str(), name.c_str()) == 0) return entry.id;
  }
  return 0;
}

CStr ProcessManager::GetEventName(int32_t id) const {
  for (const EventName& entry : m_Names) {
    if (entry.id == id) return entry.name;
  }
  return "Unknown";
}

void ProcessManager::Post(int32_t eventId, int32_t recipient, int32_t sender, float timeOut, const GAIParam& param1,
                          const GAIParam& param2) {
  if (recipient == GE_RECIPIENT_NONE) return;
  // The parameters may refer into an event of this same list when a handler passes on what it
  // received. Growing a list moves no element, so they can still be copied below.
  GAIEvent& event = m_Events.emplace_back();
  event.EventID = eventId;
  event.RecipientID = recipient;
  event.SenderID = sender;
  event.TimeOut = timeOut;
  event.Param1 = param1;
  event.Param2 = param2;
  event.TimeStamp = GameClockSeconds();
  // A debug number only: past the largest one the events share it.
  if (m_EventDebugNum < INT32_MAX) ++m_EventDebugNum;
  event.DebugNum = m_EventDebugNum;
}

void ProcessManager::Post(const GAIEvent& event) {
  // The argument's TimeStamp and DebugNum are not taken over; the queued copy gets fresh ones.
  Post(event.EventID, event.RecipientID, event.SenderID, event.TimeOut, event.Param1, event.Param2);
}

void ProcessManager::Deliver(const GAIEvent& event) const {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  if (event.RecipientID != GE_RECIPIENT_ALL) {
    // The recipient is looked up at delivery, not at posting. If no object is found the event is
    // lost, because Update erases it after this call either way.
    if (GObj* recipient = container->GetEntityByObjID(static_cast<uint32_t>(event.RecipientID))) {
      recipient->OnEvent(event);
    }
    return;
  }
  // Objects that handlers register meanwhile hear the event too.
  const std::vector<GObj*>& objects = container->GetObjects();
  // Indexing with a fresh size each round is needed because a handler may grow the vector, which
  // can invalidate iterators.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]) objects[i]->OnEvent(event);
  }
}

void ProcessManager::Update(float dt) {
  // A nested call from a handler would start a second walk, which could erase the very event the
  // outer walk is delivering and leave its iterator dangling.
  if (m_Delivering) return;
  m_Delivering = true;
  // Posting appends to the list and leaves every position valid; only this walk removes.
  for (auto it = m_Events.begin(); it != m_Events.end();) {
    // With a dt of 0.1 a delay of 0.25 falls to 0.15, then 0.05, and is delivered in the third
    // pass at -0.05.
    it->TimeOut -= dt;
    if (it->TimeOut > 0.0f) {
      ++it;
      continue;
    }
    Deliver(*it);
    // Erased only after delivery, since the handlers work on a reference to the element in the
    // list.
    it = m_Events.erase(it);
  }
  m_Delivering = false;
}

void ProcessManager::Save(XmlDocument* document, XmlNode* element) const {
  ai_xml::WriteInt(element, "ProcessedEventAmount", m_ProcessedEventAmount);
  ai_xml::WriteInt(element, "EventDebugNum", m_EventDebugNum);
  for (const GAIEvent& event : m_Events) {
    SaveEvent(event, document, ai_xml::AddChild(document, element, "Event").get());
  }
}

void ProcessManager::Load(XmlDocument* document, XmlNode* element) {
  ReadIntAttr(element, "ProcessedEventAmount", m_ProcessedEventAmount);
  ReadCounterAttr(element, "EventDebugNum", m_EventDebugNum);
  ref_ptr<XmlNode> child = ai_xml::FindChild(document, element, "Event");
  // One node object serves as the cursor: NextSibling moves it on to the following "Event", and a
  // null node ends the loop.
  for (; !child->IsNull(); child->NextSibling(child.get(), "Event")) {
    GAIEvent event;
    event.EventID = -1;
    // Appended directly, because Post would replace the saved time stamp and debug number.
    if (LoadEvent(event, document, child.get())) m_Events.push_back(event);
  }
}

void ProcessManager::SaveEvent(const GAIEvent& event, XmlDocument* document, XmlNode* element) const {
  // An id without a registered name is written as "Unknown", and LoadEvent drops it unless that
  // name has been registered.
  element->SetAttribute("EventID", GetEventName(event.EventID).c_str());
  ai_xml::WriteInt(element, "RecipientObjID", event.RecipientID);
  ai_xml::WriteInt(element, "SenderObjID", event.SenderID);
  ai_xml::WriteFloat(element, "TimeOut", event.TimeOut);
  ai_xml::WriteFloat(element, "TimeStamp", event.TimeStamp);
  ai_xml::WriteInt(element, "DebugNum", event.DebugNum);
  ai_xml::SaveOptionalParam(document, element, "Param1", event.Param1);
  ai_xml::SaveOptionalParam(document, element, "Param2", event.Param2);
}

bool ProcessManager::LoadEvent(GAIEvent& event, XmlDocument* document, XmlNode* element) const {
  const char* name = element->GetAttribute("EventID");
  event.EventID = name ? GetEventId(name) : 0;
  ReadIntAttr(element, "RecipientObjID", event.RecipientID);
  ReadIntAttr(element, "SenderObjID", event.SenderID);
  ReadFloatAttr(element, "TimeOut", event.TimeOut);
  ReadFloatAttr(element, "TimeStamp", event.TimeStamp);
  ReadIntAttr(element, "DebugNum", event.DebugNum);
  ai_xml::LoadOptionalParam(document, element, "Param1", event.Param1);
  ai_xml::LoadOptionalParam(document, element, "Param2", event.Param2);
  if (event.EventID == 0) {
    VOK_LOGF(LOG_INFO, "Error: saved event %s is not a game event, dropped", name ? name : "without EventID");
    return false;
  }
  // An id of 0 or more passes even if no such object exists; that shows only at delivery.
  if (event.RecipientID < 0 && event.RecipientID != GE_RECIPIENT_ALL) {
    VOK_LOGF(LOG_INFO, "Error: saved event %s goes to no object (%d), dropped", name, event.RecipientID);
    return false;
  }
  // Both subscription events carry the id of the event they concern in Param1, so another kind of
  // parameter there makes them meaningless.
  const bool subscription = event.EventID == GE_SUBSCRIBE || event.EventID == GE_UNSUBSCRIBE;
  if (subscription && event.Param1.GetKind() != GAIPARAM_ID) {
    VOK_LOGF(LOG_INFO, "Error: saved event %s names no event to subscribe to, dropped", name);
    return false;
  }
  return true;
}
