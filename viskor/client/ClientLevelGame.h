#pragma once
// ClientLevelGame: the game server a single-player or hosted game runs inside the program,
// joined to the client's scene. It answers the server's questions about the engine from the
// client scene and the level, stamps the static models' footprints into the server's
// passability grids, loads the level's game objects and runs the server's frame. The client
// makes it when a game is set up, starts it at every level load, shuts its level state down
// at every clean-up and destroys it with the game. While it lives it is the game server the
// application's frame starts once the level is loaded and every peer is there.

#include <memory>

#include "Server/gameserver/ServerEngineServices.h"
#include "core/stringvok.h"
#include "engine/app/GameServices.h"
#include "engine/scene/GameServerView.h"

class Client;
class AIServerPart;
class SitesServerPart;
class UnitsServerPart;
class PlayerServerPart;
class GameServer;
class vokLevel;

class ClientLevelGame : public ServerEngineServices, public GameServerView, public GameStartQuit {
 public:
  explicit ClientLevelGame(Client& client);
  ~ClientLevelGame() override;
  ClientLevelGame(const ClientLevelGame&) = delete;
  ClientLevelGame& operator=(const ClientLevelGame&) = delete;

  // The level load's server steps: the server's level state, the static footprints in its
  // grids, the merged grids and the level's game objects (from sceneFile when not empty).
  // Logs "Server inited in" with the time they took.
  virtual void Start(const vokLevel& level, int32_t netMode, const CStr& sceneFile);
  // The players' commands, the tick and the replication of one frame.
  virtual void RunFrame();
  // The level state goes; the server stays for the next level.
  virtual void Shutdown();
  // The running game's scene with its run-time state; false (logged) when not written.
  bool SaveScene(const CStr& file);

  GameServer* GetServer() const { return m_server.get(); }

  // ServerEngineServices.
  int32_t GetModelNumberByName(const char* name) override;
  float GetGroundHeight(float x, float y) override;
  float GetAnimationLength(int32_t engineModel, int32_t action) override;
  float GetAnimationHitTime(int32_t engineModel, int32_t action) override;
  bool GetNodeFootprint(int32_t objectId, NodeFootprint& footprint) override;
  const ServerLevelDescription& GetLevel() const override { return m_level; }

  // GameServerView.
  CStr GetObjModelName(int32_t objectId) const override;
  int32_t GetPassValueAt(float x, float y) const override;
  int32_t GetModelCount() const override;
  CStr GetModelClass(int32_t modelNum) const override;
  float GetModelColRadius(int32_t modelNum) const override;
  int32_t GetRelation(int32_t a, int32_t b) const override;

  // GameStartQuit.
  void StartGame() override;
  void SendQuitGame() override;

 private:
  void CopyLevel(const vokLevel& level);
  void StampStaticFootprints();

  Client& m_client;
  ServerLevelDescription m_level;
  std::unique_ptr<AIServerPart> m_ai;
  std::unique_ptr<UnitsServerPart> m_units;
  std::unique_ptr<SitesServerPart> m_sites;
  std::unique_ptr<PlayerServerPart> m_player;
  std::unique_ptr<GameServer> m_server;
};
