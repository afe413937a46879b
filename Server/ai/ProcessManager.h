#pragma once
// ProcessManager: the game's one event queue. It stamps and queues every posted event, counts
// each event's delay down in the server tick and hands the event to its recipient's OnEvent
// (every object for GE_RECIPIENT_ALL) once the delay has run out. It also maps the game-event
// names to their ids, for triggers and save games. Events are kept in posting order, which is
// the delivery order; handlers may post while the queue delivers.

#include <cstdint>
#include <list>
#include <vector>

#include "Server/gameserver/GameEvents.h"
#include "Server/param/GAIParam.h"
#include "core/stringvok.h"

class XmlDocument;
class XmlNode;

class ProcessManager : public GameEventQueue {
 public:
  ProcessManager() = default;
  ~ProcessManager() override;
  ProcessManager(const ProcessManager&) = delete;
  ProcessManager& operator=(const ProcessManager&) = delete;

  // Makes the queue the process-wide one (g_ProcessManager and the objects' event queue);
  // null clears both. A queue that dies while it is the instance clears them itself.
  static void SetInstance(ProcessManager* queue);

  // A name already registered keeps its first id.
  void RegisterEventName(const CStr& name, int32_t id);
  // The 37 game events, in id order.
  void RegisterGameEventNames();
  // 0 for an unknown name.
  int32_t GetEventId(const CStr& name) const;
  // "Unknown" for an unknown id.
  CStr GetEventName(int32_t id) const;

  // Recipient GE_RECIPIENT_NONE queues nothing.
  void Post(int32_t eventId, int32_t recipient, int32_t sender, float timeOut, const GAIParam& param1,
            const GAIParam& param2);
  void Post(const GAIEvent& event) override;
  // Counts every event down by dt and delivers those due, in queue order; events that
  // handlers post meanwhile are counted and delivered in the same pass. A call from a handler
  // while the queue delivers does nothing.
  void Update(float dt);

  // The queue in the element "ProcessManager" of a save; Load appends to what is pending.
  void Save(XmlDocument* document, XmlNode* element) const;
  void Load(XmlDocument* document, XmlNode* element);
  // One event in an "Event" element. LoadEvent answers false, with a log line, for an event
  // that could never be delivered: an unknown event name, a recipient that no object can
  // have, a subscription that names no event id.
  void SaveEvent(const GAIEvent& event, XmlDocument* document, XmlNode* element) const;
  bool LoadEvent(GAIEvent& event, XmlDocument* document, XmlNode* element) const;

  const std::list<GAIEvent>& GetEvents() const { return m_Events; }

  int32_t m_ProcessedEventAmount = 0;
  int32_t m_EventDebugNum = 0;

 private:
  struct EventName {
    int32_t id;
    CStr name;
  };

  void Deliver(const GAIEvent& event) const;

  std::vector<EventName> m_Names;
  std::list<GAIEvent> m_Events;
  bool m_Delivering = false;
};

extern ProcessManager* g_ProcessManager;
