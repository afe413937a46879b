#pragma once
// The game server's AI: for every level a new AI manager with the generic AI functions and the
// empty "void" machine, and a new game-event queue, each published as the process-wide one
// while the level runs. The part is also the server's event runner, handing the tick's events,
// names and saves to the queue. It registers itself with the game server while it lives.

#include <memory>

#include "Server/gameserver/GameServerParts.h"

class AIManager;
class ProcessManager;

class AIServerPart final : public GameServerPart, public GameEventRunner {
 public:
  AIServerPart();
  ~AIServerPart() override;
  AIServerPart(const AIServerPart&) = delete;
  AIServerPart& operator=(const AIServerPart&) = delete;

  void CreateLevelState() override;
  void DestroyLevelState() override;
  // The tick's step and kind, which the objects' time-outs and the AI step read.
  void BeginTick(float dt, int32_t kind) override;

  void RegisterEventName(const char* name, int32_t id) override;
  void Update(float dt, int32_t kind) override;
  void Load(XmlDocument* document, XmlNode* element) override;
  void Save(XmlDocument* document, XmlNode* element) override;

 private:
  std::unique_ptr<AIManager> m_manager;
  std::unique_ptr<ProcessManager> m_events;
};
