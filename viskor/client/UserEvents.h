#pragma once
// The user events that start the client's top-level flows: the game menu's commands, the end
// of a game told by the frame and the network switches of the start-up post them with all
// four data words 0; the client's event handler runs each on a later pass of the event loop.

#include <cstdint>

enum class UserMessageId : int32_t {
  UM_ENDGAME_WIN = 0x10066,
  UM_ENDGAME_LOSS = 0x10067,
  UM_NET_HOST = 0x10068,
  UM_NET_JOIN = 0x10069,
  UM_SAVE_GAME = 0x1006C,
  UM_LOAD_GAME = 0x1006D,
  UM_CREATE_PLAYER = 0x1006E,
  UM_SELECT_PLAYER = 0x1006F,
  UM_SINGLE_LEVELS = 0x10070,
  UM_CAMPAIGN = 0x10071,
  UM_EXIT_TO_MENU = 0x10072,
  UM_DELETE_PLAYER = 0x10073,
  UM_REPLAY_LEVEL = 0x10074,
  UM_ENTER_IP = 0x10075,
};
