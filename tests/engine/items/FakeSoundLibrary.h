#pragma once
// A sound library for the sounds-server tests: it records every call as a line of text and
// installs itself while it lives.

#include <string>
#include <vector>

#include "engine/items/SoundLibrary.h"

// A sound library that records every call; samples whose path holds "broken" fail to add.
class FakeSoundLibrary final : public SoundLibrary {
 public:
  FakeSoundLibrary() { SetSoundLibrary(this); }
  ~FakeSoundLibrary() override { SetSoundLibrary(nullptr); }

  int32_t AddSound(const CStr& path, bool effect) override {
    m_calls.push_back(std::string("AddSound ") + path.c_str() + (effect ? " effect" : ""));
    return std::string(path.c_str()).find("broken") != std::string::npos ? -1 : m_nextId++;
  }
  void DeleteIdTableSound(int32_t soundId) override { m_calls.push_back("Delete " + std::to_string(soundId)); }
  int32_t PlaySound1(int32_t soundId, bool looped, bool interfaceSound, bool mayReplace) override {
    m_calls.push_back("Play1 " + std::to_string(soundId) + " " + std::to_string(looped) + std::to_string(interfaceSound) +
                      std::to_string(mayReplace));
    return m_nextChannel++;
  }
  int32_t PlaySound3D(int32_t soundId, const CVector& position, bool looped, bool interfaceSound) override {
    m_calls.push_back("Play3D " + std::to_string(soundId) + " " + std::to_string(static_cast<int>(position.x)) + " " +
                      std::to_string(looped) + std::to_string(interfaceSound));
    return m_nextChannel++;
  }
  void SetPosition(int32_t channel, const CVector& position) override {
    m_calls.push_back("Move " + std::to_string(channel) + " " + std::to_string(static_cast<int>(position.x)));
  }
  void StopIDSound(int32_t channel) override { m_calls.push_back("Stop " + std::to_string(channel)); }
  void SetListenerPosition(const CVector&, const CVector&, const CVector&, const CVector&) override {
    m_calls.push_back("Listener");
  }

  std::vector<std::string> m_calls;
  int32_t m_nextId = 10;
  int32_t m_nextChannel = 100;
};
