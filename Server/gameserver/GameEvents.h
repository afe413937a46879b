#pragma once
// Game events: the ids every game object, script and decision file shares, the event record,
// and the game-event queue as the game server sees it. The ai library's ProcessManager
// implements the queue and installs itself here; the game server never names the ai library.

#include <cstdint>

#include "Server/param/GAIParam.h"

// The ids are fixed: saved games, scripts and decision files use them.
enum GameEventId : int32_t {
  GE_GAME_START = 1,
  GE_SUBSCRIBE = 2,
  GE_UNSUBSCRIBE = 3,
  GE_OBJECT_ENTERS_LOCATION = 4,
  GE_OBJECT_LEAVES_LOCATION = 5,
  GE_OBJECT_IN_LOCATION = 6,
  GE_OBJECT_ACTIVATED = 7,
  GE_OBJECT_DEACTIVATED = 8,
  GE_OBJECT_DIE = 9,
  GE_OBJECT_DIE_SENSE = 10,
  GE_END_TTL = 11,
  GE_END_ANIMATION = 12,
  GE_TIME_PERIOD = 13,
  GE_FREE = 14,
  GE_ENEMY_LOST = 15,
  GE_ENEMY_DESTROYED = 16,
  GE_UNDER_ATTACK = 17,
  GE_NOTICE_ENEMY = 18,
  GE_TARGET_REACHED = 19,
  GE_TARGET_UNREACHED = 20,
  GE_OBJECT_ENTERS_OBJECT = 21,
  GE_OBJECT_LEAVES_OBJECT = 22,
  GE_MAKE_STRIKE = 23,
  GE_MAKE_SHOT = 24,
  GE_PICKUP_THING = 25,
  GE_QUEST_SUBSCRIBE = 26,
  GE_END_CINEMATIC = 27,
  GE_SKIP_CINEMATIC = 28,
  GE_OPEN_CHARSKILLS_SCREEN = 29,
  GE_OPEN_SPELLBOOK_SCREEN = 30,
  GE_OPEN_TOWN_SCREEN = 31,
  GE_OPEN_TROOP_INVENTORY_SCREEN = 32,
  GE_OPEN_FINAL_SCREEN = 33,
  GE_CLOSE_CHARSKILLS_SCREEN = 34,
  GE_CLOSE_SPELLBOOK_SCREEN = 35,
  GE_CLOSE_TOWN_SCREEN = 36,
  GE_CLOSE_TROOP_INVENTORY_SCREEN = 37,
};

// Recipient ids with a meaning of their own.
constexpr int32_t GE_RECIPIENT_ALL = -10;
constexpr int32_t GE_RECIPIENT_NONE = -1;

struct GAIEvent {
  int32_t EventID = 0;
  int32_t RecipientID = GE_RECIPIENT_NONE;
  int32_t SenderID = -1;
  // Seconds until delivery.
  float TimeOut = 0.0f;
  GAIParam Param1;
  GAIParam Param2;
};

class GameEventQueue {
 public:
  virtual ~GameEventQueue() = default;
  // Queues a copy of the event; GE_RECIPIENT_ALL reaches every object, GE_RECIPIENT_NONE
  // drops it.
  virtual void Post(const GAIEvent& event) = 0;
};

// The process-wide queue, null outside a game. The caller keeps it alive while it is set.
void SetGameEventQueue(GameEventQueue* queue);
GameEventQueue* GetGameEventQueue();

// Posts through the installed queue; without one the event is dropped.
void PostGameEvent(const GAIEvent& event);
