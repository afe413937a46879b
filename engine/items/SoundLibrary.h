#pragma once
// SoundLibrary: the calls the sounds server makes of the sound manager, behind a small
// interface so tests can stand a fake in its place. The default one passes each call to the
// process's vokSoundManager, and does nothing (a sound id of -1, no channel) without one.

#include <cstdint>

#include "core/CVector.h"
#include "core/stringvok.h"

class SoundLibrary {
 public:
  virtual ~SoundLibrary() = default;
  // A sound id; -1 on failure.
  virtual int32_t AddSound(const CStr& path, bool effect) = 0;
  virtual void DeleteIdTableSound(int32_t soundId) = 0;
  // A channel id; 0 when nothing plays.
  virtual int32_t PlaySound1(int32_t soundId, bool looped, bool interfaceSound, bool mayReplace) = 0;
  virtual int32_t PlaySound3D(int32_t soundId, const CVector& position, bool looped, bool interfaceSound) = 0;
  virtual void SetPosition(int32_t channel, const CVector& position) = 0;
  virtual void StopIDSound(int32_t channel) = 0;
  virtual void SetListenerPosition(const CVector& position, const CVector& velocity, const CVector& front,
                                   const CVector& top) = 0;
};

// The library the sounds server calls: the one set, else the default over vokSoundManager.
SoundLibrary& GetSoundLibrary();
// Null restores the default. The caller keeps the object alive while it is set.
void SetSoundLibrary(SoundLibrary* library);
