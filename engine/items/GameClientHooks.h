#pragma once
// GameClientHooks: what the animated-model server asks of the game client, which owns the
// players' colours, knows the engine model numbers of every visual and creates the scene
// nodes that show them. The client installs its hooks while it lives; without them no
// effect name resolves, no effect node is created and every owner takes its default colour.

#include <cstdint>

class Node;

class GameClientHooks {
 public:
  virtual ~GameClientHooks() = default;
  // A new node showing the item of the engine model number, or null.
  virtual Node* CreateNodeByModelNumber(int32_t modelNumber) = 0;
  // The colour number of the owner from the player-colour table; false when it has none.
  virtual bool GetPlayerColour(int32_t owner, int32_t& colour) = 0;
  // The engine model number of a visual's name (animated models 0x2000 + index, static
  // models 0x1000 + index, ...); -1 when nothing of that name exists.
  virtual int32_t GetModelNumberByName(const char* name) = 0;
};

// Null removes the hooks. The caller keeps the object alive while it is set.
void SetGameClientHooks(GameClientHooks* hooks);
GameClientHooks* GetGameClientHooks();
