#pragma once
// FogOfWarRenewal: the game client's fog of war during a game. On the first frame and every
// 20th after it the whole map is hidden again and every game unit of the local player or of
// his allies reveals the ground within its sight radius (client property 0x1104), so the fog
// follows the units as they move and closes behind them. Every unit node also learns whether
// it is friendly: its not-friendly flag (client property 0x1106) is 0 for those units and 1
// for every other one, which the picking relies on. Units without an owner (1000) never
// reveal. With the configuration value FogOfWar at 0 only the flags are set.

#include <cstdint>

class GameServerView;
class World;

class FogOfWarRenewal {
 public:
  static constexpr uint32_t kFramesPerRenewal = 20;

  // One frame of the game; renews on frames 0, 20, 40, ...
  void FrameMove(World& world, const GameServerView& server, int32_t localBelong);
  // Renews the fog and the flags now.
  static void Renew(World& world, const GameServerView& server, int32_t localBelong);

 private:
  uint32_t m_frame = 0;
};
