#pragma once
// The parts of the game server that later libraries own, as the program installs them. For now
// the AI manager: a new one for every level, published as the process-wide manager. The
// game-event queue and the unit, site and player classes join here once their libraries exist.

#include <memory>

#include "Server/gameserver/GameServerParts.h"

class AIManager;

class AIManagerPart final : public GameServerPart {
 public:
  AIManagerPart();
  ~AIManagerPart() override;
  AIManagerPart(const AIManagerPart&) = delete;
  AIManagerPart& operator=(const AIManagerPart&) = delete;

  void CreateLevelState() override;
  void DestroyLevelState() override;

 private:
  std::unique_ptr<AIManager> m_manager;
};
