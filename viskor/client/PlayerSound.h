#pragma once
// PlayerSound: the warnings about the player's state (low gold, low life, low mana, under
// attack), each with a list of alternative sounds of which one is picked at random through
// the game's 15-bit generator. All four share one playing instance, so a new warning always
// cuts off the one before.
//
// File: a root "PlayerSound" holding "Item" elements with "id" (a warning name) and the
// attributes "file0", "file1", ... read up to the first one missing or empty. A second item of
// the same id adds to its list.

#include <cstdint>
#include <vector>

#include "core/stringvok.h"

enum PlayerSoundId : int32_t {
  PS_LOW_GOLD = 0,
  PS_LOW_LP = 1,
  PS_LOW_MANA = 2,
  PS_UNDER_ATTACK = 3,
  PS_COUNT = 4,
};

class PlayerSound {
 public:
  static const char* const kNames[PS_COUNT];

  // Loads the file at once.
  explicit PlayerSound(const CStr& path);
  ~PlayerSound();
  PlayerSound(const PlayerSound&) = delete;
  PlayerSound& operator=(const PlayerSound&) = delete;

  // False without a sound manager or when the file cannot be read (logged).
  bool Load();
  // False, doing nothing, without a sound manager, with sndEnable 0, for an id outside 0-3
  // or an id without sounds. Otherwise stops the warning playing and starts one of the id's.
  bool Play(int32_t id);
  void StopAll();
  // Releases every sound (a warning playing is not stopped); false without a sound manager.
  bool Unload();

  const std::vector<int32_t>& GetSounds(int32_t id) const { return m_sounds[IsId(id) ? id : 0]; }
  int32_t GetPlaying() const { return m_playing; }

 private:
  static bool IsId(int32_t id) { return id >= 0 && id < PS_COUNT; }

  CStr m_path;
  std::vector<int32_t> m_sounds[PS_COUNT];
  int32_t m_playing = 0;
};
