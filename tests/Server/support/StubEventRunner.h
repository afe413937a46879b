#pragma once
// A game-event queue for a headless server: it keeps the posted events, delivers the due ones
// to the container's objects (every object for GE_RECIPIENT_ALL) and saves its pending events
// as "Event" elements (without their parameters). Installed as the server's queue and runner for the life of the object.

#include <vector>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServerParts.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"

class StubEventRunner final : public GameEventQueue, public GameEventRunner {
 public:
  StubEventRunner() {
    SetGameEventQueue(this);
    SetGameEventRunner(this);
  }
  ~StubEventRunner() override {
    SetGameEventQueue(nullptr);
    SetGameEventRunner(nullptr);
  }
  StubEventRunner(const StubEventRunner&) = delete;
  StubEventRunner& operator=(const StubEventRunner&) = delete;

  void Post(const GAIEvent& event) override {
    if (event.RecipientID != GE_RECIPIENT_NONE) Pending.push_back(event);
  }

  void RegisterEventName(const char* name, int32_t id) override { Names.emplace_back(name, id); }

  void Update(float dt, int32_t) override {
    std::vector<GAIEvent> due;
    std::vector<GAIEvent> waiting;
    for (GAIEvent& event : Pending) {
      event.TimeOut -= dt;
      (event.TimeOut <= 0.0f ? due : waiting).push_back(event);
    }
    Pending.swap(waiting);
    GObjContainer* container = GObjContainer::Instance();
    if (!container) return;
    for (const GAIEvent& event : due) {
      for (GObj* object : container->GetObjects()) {
        if (event.RecipientID != GE_RECIPIENT_ALL && object->m_ObjID != event.RecipientID) continue;
        object->OnEvent(event);
        Delivered.push_back({event.EventID, object->m_ObjID});
      }
    }
  }

  void Save(XmlDocument* document, XmlNode* element) override {
    for (const GAIEvent& event : Pending) {
      ref_ptr<XmlNode> saved = document->CreateNode(XML_ELEMENT, "Event");
      saved->SetAttribute("Id", CStr::format_("%d", event.EventID).c_str());
      saved->SetAttribute("Recipient", CStr::format_("%d", event.RecipientID).c_str());
      saved->SetAttribute("Sender", CStr::format_("%d", event.SenderID).c_str());
      saved->SetAttribute("TimeOut", CStr::format_("%.3f", static_cast<double>(event.TimeOut)).c_str());
      element->LinkEndChild(saved.get());
    }
  }

  void Load(XmlDocument* document, XmlNode* element) override {
    Pending.clear();
    ref_ptr<XmlNode> saved = document->CreateNode(XML_NONE, nullptr);
    for (bool more = element->FirstChild(saved.get(), "Event"); more; more = saved->NextSibling(saved.get(), "Event")) {
      GAIEvent event;
      event.EventID = ReadXmlIntAttr(saved.get(), "Id");
      event.RecipientID = ReadXmlIntAttr(saved.get(), "Recipient");
      event.SenderID = ReadXmlIntAttr(saved.get(), "Sender");
      ReadXmlFloats(&event.TimeOut, 1, saved.get(), "TimeOut");
      // Its parameters are not kept, and (un)subscribing needs the subscriber's id in them.
      if (event.EventID == GE_SUBSCRIBE || event.EventID == GE_UNSUBSCRIBE) continue;
      Pending.push_back(event);
    }
  }

  struct Delivery {
    int32_t EventID;
    int32_t ObjID;
  };
  std::vector<GAIEvent> Pending;
  std::vector<Delivery> Delivered;
  std::vector<std::pair<CStr, int32_t>> Names;
};
