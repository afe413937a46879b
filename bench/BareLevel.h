#pragma once
// A level without files for the game server's benchmarks: its size and passability cell, flat
// ground and no engine models. Installed as the server's engine services while it lives.

#include <cstdint>

#include "Server/gameserver/ServerEngineServices.h"

namespace bench_support {

class BareLevel final : public ServerEngineServices {
 public:
  explicit BareLevel(int32_t levelSize) {
    m_level.LevelSize = levelSize;
    m_level.PassMapSize = 2;
    SetServerEngineServices(this);
  }
  ~BareLevel() override { SetServerEngineServices(nullptr); }
  BareLevel(const BareLevel&) = delete;
  BareLevel& operator=(const BareLevel&) = delete;

  int32_t GetModelNumberByName(const char*) override { return -1; }
  float GetGroundHeight(float, float) override { return 0.0f; }
  bool GetNodeFootprint(int32_t, NodeFootprint&) override { return false; }
  const ServerLevelDescription& GetLevel() const override { return m_level; }

 private:
  ServerLevelDescription m_level;
};

}  // namespace bench_support
