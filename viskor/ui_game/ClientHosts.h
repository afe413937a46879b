#pragma once
// The client as the log panel and the map views reach it.
//
// ClientMapWorld: the map views' world as the running client knows it. The units are the
// troops of the client's troop records (the client keeps no record of single units), the
// own troops those with a troop label; both are gathered once a frame by Refresh. Without a
// game server's map (a network client) every point counts as free: the host's server checks
// the order anyway.

#include <vector>

#include "viskor/ui_game/LogMenu.h"
#include "viskor/ui_game/MapWorld.h"

class CVokaris;

class ClientMapWorld final : public MapWorld {
 public:
  explicit ClientMapWorld(CVokaris& game) : m_game(game) {}

  // The units and own troops from the client's troop records.
  void Refresh();

  rend::TexHandle MapTexture() const override;
  float LevelCells() const override;
  uint8_t PassValue(float x, float y) const override;
  const std::vector<MapUnit>& Units() const override { return m_units; }
  const std::vector<MapSight>& OwnTroops() const override { return m_ownTroops; }
  int32_t OwnPlayer() const override;
  int32_t Relation(int32_t own, int32_t other) const override;
  CStr ModelName(int32_t modelNum) const override;
  CVector CameraPosition() const override;
  CVector CameraDirection() const override;
  bool HasSelection() const override;
  int32_t FollowedTroop() const override;
  CVector OrderDirection() const override;
  void PostCommand(const CClientPacket& packet) override;
  void PressImpulse(int32_t impulse) override;

 private:
  CVokaris& m_game;
  std::vector<MapUnit> m_units;
  std::vector<MapSight> m_ownTroops;
};

// ClientLogHost: the log panel's buttons press the client's impulses and run its game menu;
// names and dialog texts come from the client's game data and dialog strings.
class ClientLogHost final : public LogMenuHost {
 public:
  explicit ClientLogHost(CVokaris& game) : m_game(game) {}

  void PressImpulse(int32_t impulse) override;
  void RunGameMenu() override;
  CStrW ModelDisplayName(const CStrW& model) const override;
  CStrW DialogText(int32_t id) const override;

 private:
  CVokaris& m_game;
};
