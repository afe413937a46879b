#pragma once
// A game server's surroundings for the tests of game objects: the registered classes, an
// installed container with a small model table, a queue that records the posted events, a
// local net manager whose packets the test reads, and the stub engine.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/net/SmartNetManager.h"
#include "Server/support/SentPackets.h"
#include "Server/support/StubServerEngine.h"
#include "Server/support/TestClasses.h"
#include "core/Hooks.h"
#include "core/Kernel.h"

// Stand-ins for the player class and a class derived from it, which later libraries own.
class GPlayer : public GObj {
  RT_DECLARE_CLASS(GPlayer)

 public:
  void HandleClientCommand(const CClientPacket& packet) override { Commands.push_back(packet); }
  // Takes the child out of the armies or the spells; false for any other child.
  bool RemoveChild(GObj* child) override {
    for (std::vector<GObj*>* list : {&Armies, &Spells}) {
      for (auto it = list->begin(); it != list->end(); ++it) {
        if (*it != child) continue;
        list->erase(it);
        return true;
      }
    }
    return false;
  }

  // The command records its peer sent, in order.
  std::vector<CClientPacket> Commands;
  std::vector<GObj*> Armies;
  std::vector<GObj*> Spells;
};
class GPlayerDerived : public GPlayer {
  RT_DECLARE_CLASS(GPlayerDerived)
};

class RecordingEventQueue final : public GameEventQueue {
 public:
  RecordingEventQueue() { SetGameEventQueue(this); }
  ~RecordingEventQueue() override { SetGameEventQueue(nullptr); }
  RecordingEventQueue(const RecordingEventQueue&) = delete;
  RecordingEventQueue& operator=(const RecordingEventQueue&) = delete;

  void Post(const GAIEvent& event) override { Events.push_back(event); }

  // The events of an id, in the order posted.
  std::vector<GAIEvent> Of(int32_t eventId) const {
    std::vector<GAIEvent> found;
    for (const GAIEvent& event : Events) {
      if (event.EventID == eventId) found.push_back(event);
    }
    return found;
  }

  std::vector<GAIEvent> Events;
};

// One sent packet's header fields.
class GObjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameServerClasses();
    UseTestClasses({GPlayer::GetClassRecord(), GPlayerDerived::GetClassRecord()});
    GObjContainer::SetInstance(&m_container);
    ASSERT_TRUE(m_net.Start(SmartNetManager::MODE_LOCAL));
    SmartNetManager::g_NetManager = &m_net;
    m_engine.Level.LevelSize = 4;
    m_engine.AnimatedModels = {"tree", "banner"};
  }

  void TearDown() override {
    SmartNetManager::g_NetManager = nullptr;
    GObjContainer::SetInstance(nullptr);
  }

  // Appends a model of the class and returns its number.
  int32_t AddModel(const char* name, const char* cls = "GObj", float scale = 1.0f, int32_t typeBits = 0) {
    GModelEntry entry;
    entry.ModelName = name;
    entry.Class = cls;
    entry.Scale = scale;
    entry.TypeBits = typeBits;
    entry.EngineModelID = 0x2000;
    return m_container.m_Models.AddModel(entry);
  }

  // A registered object of the class; the container holds its one reference.
  template <class T = GObj>
  T* AddObject(int32_t id = -1, const char* name = "") {
    T* object = new T();
    object->AddRef();
    object->m_Name = name;
    m_container.Add(object, id);
    return object;
  }

  GObj* Find(int32_t id) const { return m_container.GetEntityByObjID(static_cast<uint32_t>(id)); }

  // Takes every packet the server sent to the local view.
  std::vector<SentPacket> TakePackets() { return TakeSentPackets(m_net); }

  GObjContainer m_container;
  RecordingEventQueue m_events;
  SmartNetManager m_net;
  StubServerEngine m_engine;
};
