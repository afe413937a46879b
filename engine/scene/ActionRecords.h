#pragma once
// The records a game unit asks the animated-model server with: one layout on both sides.

#include <cstdint>

// Item property 0x3001 of the animated-model server: the name of the sound of an action of
// the item's model and whether it loops; left unchanged when the action has no sound.
struct ActionSoundQuery {
  int32_t action = 0;
  const char* sound = nullptr;
  int32_t looped = 0;
};

// Item properties 0x3008 (duration) and 0x3009 (key-frame time) of the animated-model
// server: seconds for the action, and the same in milliseconds; the key time is -1 when the
// action has no key frame.
struct ActionTimeQuery {
  int32_t action = 0;
  float seconds = 0.0f;
  int32_t milliseconds = 0;
};
