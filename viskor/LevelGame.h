#pragma once
// LevelGame: the game of a level that names a server scene, run inside the program as a
// single-player game runs it. It joins the game server to the world: it answers the server's
// questions about the engine from the client and the level, stamps the static models'
// footprints into the server's passability grids, ticks the server every frame and hands the
// server's packets to the scene's packet application, or to the game view's dispatch when one
// takes them. The player information the server sends names the local player, around whose
// units and his allies' the fog of war lifts.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "Server/gameserver/ServerEngineServices.h"
#include "core/stringvok.h"
#include "engine/scene/FogOfWarRenewal.h"
#include "engine/scene/GameServerView.h"
#include "engine/scene/Node.h"

class Client;
class AIServerPart;
class SitesServerPart;
class UnitsServerPart;
class PlayerServerPart;
class GameServer;
class vokLevel;
struct SimpleNetPacket;

class LevelGame final : public ServerEngineServices, public GameServerView {
 public:
  // Server packets applied per frame at most; the rest wait for the next frame.
  static constexpr int kPacketsPerFrame = 20000;

  explicit LevelGame(Client& client);
  ~LevelGame() override;
  LevelGame(const LevelGame&) = delete;
  LevelGame& operator=(const LevelGame&) = delete;

  // Whether the level names a server scene of its own.
  static bool HasServerScene(const vokLevel& level);

  // Takes each of the server's packets in place of the scene's packet application: the game
  // view's dispatch, which hands the scene its share itself. The packet stays the caller's.
  using PacketHandler = std::function<void(const SimpleNetPacket*, std::size_t)>;
  void SetPacketHandler(PacketHandler handler) { m_packetHandler = std::move(handler); }

  // Starts the level's game, from a saved scene when sceneFile is not empty.
  void Start(const vokLevel& level, const CStr& sceneFile);
  // One frame: the players' commands, the server's tick and replication, then its packets into
  // the scene, and the fog of war around the local player's units.
  void FrameMove();
  // The running game's scene with its run-time state; false (logged) when not written.
  bool SaveScene(const CStr& file);

  GameServer& GetServer() const { return *m_server; }
  // The owner number of the local player's objects; 1000 until the server names the player.
  int32_t GetLocalBelong() const { return m_localBelong; }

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

 private:
  void CopyLevel(const vokLevel& level);
  void StampStaticFootprints();
  void ApplyServerPackets();
  void TakePlayerInfo(const SimpleNetPacket* packet);

  Client& m_client;
  ServerLevelDescription m_level;
  std::unique_ptr<AIServerPart> m_ai;
  std::unique_ptr<UnitsServerPart> m_units;
  std::unique_ptr<SitesServerPart> m_sites;
  std::unique_ptr<PlayerServerPart> m_player;
  std::unique_ptr<GameServer> m_server;
  int32_t m_localBelong = NODE_NO_OWNER;
  FogOfWarRenewal m_fog;
  PacketHandler m_packetHandler;
};
