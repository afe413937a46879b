#pragma once
// EventSound: one sound for each of 13 game and interface events (a quest started, a spell
// learned, the map opened, ...), read from the XML file the client configuration names. Each
// event has its own playing instance: playing an event again cuts its own sound, never
// another event's.
//
// File: a root "EventSound" holding "Item" elements with "id" (an event name) and "file" (a
// sound file for the sound manager). A later item of the same id takes the id over; the
// earlier sound is released.

#include <cstdint>

#include "core/stringvok.h"

enum EventSoundId : int32_t {
  ES_START_QUEST = 0,
  ES_COMPLETE_QUEST = 1,
  ES_FAIL_QUEST = 2,
  ES_LEARN_SPELL = 3,
  ES_UPGRADE_PLAYER = 4,
  ES_BUY_PERK = 5,
  ES_UPGRADE_TROOP = 6,
  ES_SELECT_QUICKSPELL = 7,
  ES_OPEN_MAP = 8,
  ES_OPEN_LOG = 9,
  ES_OPEN_QUESTLOG = 10,
  ES_OPEN_PLAYERPANEL = 11,
  ES_OPEN_SPELLBOOK = 12,
  ES_COUNT = 13,
};

class EventSound {
 public:
  // The names of the ids, in id order, as the file spells them.
  static const char* const kNames[ES_COUNT];

  // Loads the file at once.
  explicit EventSound(const CStr& path);
  ~EventSound();
  EventSound(const EventSound&) = delete;
  EventSound& operator=(const EventSound&) = delete;

  // False without a sound manager or when the file cannot be read (logged).
  bool Load();
  // False, doing nothing, without a sound manager, with sndEnable 0, for an id outside 0-12
  // or an id without a sound. Otherwise the id's sound starts again from its beginning.
  bool Play(int32_t id);
  // Stops every event's playing instance.
  void StopAll();

  int32_t GetSound(int32_t id) const { return IsId(id) ? m_sounds[id] : -1; }
  int32_t GetPlaying(int32_t id) const { return IsId(id) ? m_playing[id] : 0; }

 private:
  static bool IsId(int32_t id) { return id >= 0 && id < ES_COUNT; }

  CStr m_path;
  int32_t m_sounds[ES_COUNT];   // sound ids; -1 none
  int32_t m_playing[ES_COUNT];  // play handles; 0 none
};
