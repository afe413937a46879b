/*
 * Loads variants of each player sound from a table file and plays a random one, stopping the one
 * before. The sound manager holds the sounds; this class keeps their ids and deletes them in
 * Unload.
 */
#include "viskor/client/PlayerSound.h"

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Random.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/ClientXml.h"
#include "viskor/client/SoundTableFile.h"

// The index of a name is its sound id, so the order must follow the PS_ values.
const char* const PlayerSound::kNames[PS_COUNT] = {"LOW_GOLD", "LOW_LP", "LOW_MANA", "UNDER_ATTACK"};

PlayerSound::PlayerSound(const CStr& path) : m_path(path) {
  Load();
  m_playing = 0;
}

PlayerSound::~PlayerSound() { Unload(); }

bool PlayerSound::Load() {
  if (!vokSoundManager) return false;
  return sound_table::Read(m_path, "PlayerSound", kNames, PS_COUNT, [this](XmlNode& item, int32_t id) {
    for (int32_t j = 0;; ++j) {
      const CStr file = client_xml::Attribute(item, CStr::format_("file%d", j).c_str());
      // Reads file0, file1 and so on up to the first gap; with file0 and file2 only file0 is
      // loaded.
      if (file.empty()) return;
      const int32_t sound = vokSoundManager->AddSound(file, true);
      if (sound != -1) m_sounds[id].push_back(sound);
    }
  });
}

bool PlayerSound::Play(int32_t id) {
  if (!vokSoundManager || g_Kernel->GetEngineCfg().m_sndEnable.GetInt() == 0 || !IsId(id) || m_sounds[id].empty()) {
    return false;
  }
  const std::vector<int32_t>& sounds = m_sounds[id];
  // With three variants a draw of 7 picks index 1.
  const int32_t picked = sounds[static_cast<std::size_t>(Random::Process().Next()) % sounds.size()];
  if (m_playing != 0) vokSoundManager->StopIDSound(m_playing);
  m_playing = vokSoundManager->PlaySound1(picked, false, true, true);
  return true;
}

void PlayerSound::StopAll() {
  if (m_playing != 0 && vokSoundManager) vokSoundManager->StopIDSound(m_playing);
  m_playing = 0;
}

bool PlayerSound::Unload() {
  // Ids can be deleted only while the sound manager exists, so it has to outlive this object.
  if (!vokSoundManager) return false;
  for (std::vector<int32_t>& sounds : m_sounds) {
    for (int32_t sound : sounds) vokSoundManager->DeleteIdTableSound(sound);
    sounds.clear();
  }
  m_playing = 0;
  return true;
}
