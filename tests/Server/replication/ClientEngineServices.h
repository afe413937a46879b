#pragma once
// The engine as the program shows it to the server: the client's own lookups of engine
// models and ground height on a level of 4 x 4 cells (H = 64), and an event queue that drops
// what is posted.

#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "engine/scene/Client.h"

class ClientEngineServices final : public ServerEngineServices {
 public:
  explicit ClientEngineServices(Client& client) : m_client(client) {
    Level.LevelSize = 4;
    Level.PassMapSize = 2;
    SetServerEngineServices(this);
  }
  ~ClientEngineServices() override { SetServerEngineServices(nullptr); }
  ClientEngineServices(const ClientEngineServices&) = delete;
  ClientEngineServices& operator=(const ClientEngineServices&) = delete;

  int32_t GetModelNumberByName(const char* name) override { return m_client.GetEngineModel(CStr(name ? name : "")); }
  float GetGroundHeight(float x, float y) override { return m_client.GetLandHeight(x, y); }
  bool GetNodeFootprint(int32_t, NodeFootprint&) override { return false; }
  const ServerLevelDescription& GetLevel() const override { return Level; }

  ServerLevelDescription Level;

 private:
  Client& m_client;
};

class DroppedEvents final : public GameEventQueue {
 public:
  DroppedEvents() { SetGameEventQueue(this); }
  ~DroppedEvents() override { SetGameEventQueue(nullptr); }
  DroppedEvents(const DroppedEvents&) = delete;
  DroppedEvents& operator=(const DroppedEvents&) = delete;
  void Post(const GAIEvent&) override {}
};
