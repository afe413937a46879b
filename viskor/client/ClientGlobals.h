#pragma once
// The game client's process-wide state: the game mode that picks the key bindings and the
// frame's work, the view camera that the update, the drawing and the camera code share, and
// the few values the game view keeps outside the application object. They are made before
// the program's entry runs and live until its end.

#include <cstdint>
#include <vector>

#include "engine/scene/ViewCamera.h"

enum GameModeKind : int32_t {
  GS_GAME = 0,
  GS_FOLLOW = 1,
  GS_CINEMATIC = 2,
  GS_MENU = 3,
  GS_NET_WAIT = 4,
  GS_SUSPENDED = 5,
  GS_COUNT = 6,
};

// What the game view is aiming at (picking and orders).
enum CommandStateKind : int32_t {
  CS_NONE = 0,
  CS_MOVE = 2,
  CS_ATTACK = 3,
  CS_ATTACKMOVE = 4,
  CS_SHIFT = 5,
  CS_SPELL = 6,
  CS_SPELL_CAST = 7,
  CS_CHARGE = 8,
  CS_CHARGE_CAST = 9,
};

// Starts at GS_SUSPENDED, so frames before the media are ready do no game work.
extern int32_t GameMode;
// Zero position and angles, fields of view of a 4 by 3 view with base 90 degrees.
extern ViewCamera g_viewCamera;
// The owner number of the local player's objects; 1000 until the server names the player.
extern int16_t m_LocalBelong;
extern std::vector<int32_t> SelectedTroops;
extern int32_t CommandState;
// Index 0-13 into the cursor table.
extern int32_t m_CursorKind;
// The armed spell's model number, and 0 when it came from the quick spells, 1 from the charges.
extern int32_t m_SpellId;
extern int32_t m_SpellType;
// The troop the follow camera follows and move orders carry; -1 for none.
extern int32_t m_FollowedTroop;
// The value the camera packet carries, whether troops may merge, whether the troop panel shows.
extern uint8_t m_CameraPacketFlag;
extern uint8_t m_MergeAllowed;
extern uint8_t m_TroopPanelShown;
// Set while a player who lost a network game watches on: the player's windows stay shut.
extern uint8_t m_DeadPlayerLock;
// The footstep sound the media start-up loads; -1 without it.
extern int32_t g_footstepSound;
// The client's profilers on the application's stack: the whole FrameMove and its three
// stages.
extern uint32_t g_profilerFrameMove;
extern uint32_t g_profilerGetPackets;
extern uint32_t g_profilerServerUpdate;
extern uint32_t g_profilerClientUpdate;
