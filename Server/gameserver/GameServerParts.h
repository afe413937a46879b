#pragma once
// What the later libraries add to the game server. The server lives in the first game library
// and never names the AI manager, the game-event queue or the unit, site and player classes;
// each later library fills a GameServerPart and the program (or a test) installs it before the
// server starts. Parts are called in the order they were installed.

#include <cstdint>
#include <vector>

class GObj;
class PassMap;
class XmlDocument;
class XmlNode;

class GameServerPart {
 public:
  virtual ~GameServerPart() = default;
  // Once before any level: the part's run-time classes go to the Kernel's registry.
  virtual void RegisterClasses() {}
  // Server init: creates and publishes what the part owns for a level (the AI manager with
  // its generic functions, the game-event queue).
  virtual void CreateLevelState() {}
  // Server init, after the level state exists: AI functions and property names.
  virtual void RegisterNames() {}
  // Server init: the coarse and the fine passability grid (null at shutdown).
  virtual void SetPassMaps(PassMap* /*coarse*/, PassMap* /*fine*/) {}
  // Every advancing tick, before the objects update: the step length and the update kind.
  virtual void BeginTick(float /*dt*/, int32_t /*kind*/) {}
  // Level load: the player object is controlled by the peer (0 the host, -2 a free network
  // slot); a peer taking a slot also has the player send its full information next.
  virtual void AssignPlayerPeer(GObj* /*player*/, int32_t /*peerId*/, bool /*taken*/) {}
  // Server shutdown: frees what CreateLevelState made.
  virtual void DestroyLevelState() {}
};

// Installs a part; the caller keeps it alive while installed. Installing twice adds nothing.
void AddGameServerPart(GameServerPart* part);
void RemoveGameServerPart(GameServerPart* part);

// The installed parts, in order.
std::vector<GameServerPart*>& InstalledGameServerParts();

// Calls the operation on every installed part, in order.
template <class Call>
void ForEachGameServerPart(Call call) {
  // A copy: a part may install or remove parts while it is called.
  const std::vector<GameServerPart*> parts = InstalledGameServerParts();
  for (GameServerPart* part : parts) call(*part);
}

// The game-event queue as the server itself runs it: names, delivery and the save-game form.
// The queue's library installs it beside its GameEventQueue.
class GameEventRunner {
 public:
  virtual ~GameEventRunner() = default;
  // A known name is ignored.
  virtual void RegisterEventName(const char* name, int32_t id) = 0;
  // Counts the pending events down by dt and delivers the due ones.
  virtual void Update(float dt, int32_t kind) = 0;
  // The scene file's "ProcessManager" element.
  virtual void Load(XmlDocument* document, XmlNode* element) = 0;
  virtual void Save(XmlDocument* document, XmlNode* element) = 0;
};

// The process-wide runner, null outside a game. The caller keeps it alive while it is set.
void SetGameEventRunner(GameEventRunner* runner);
GameEventRunner* GetGameEventRunner();
