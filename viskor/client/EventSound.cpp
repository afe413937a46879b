/*
 * Keeps one sound id and one play handle per event, both indexed by event id. The constructor
 * blanks both arrays before Load, because Load releases whatever an entry already holds. Play
 * turns a stored sound into a handle, which a later Play or StopAll uses to stop it.
 */
#include "viskor/client/EventSound.h"

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/ClientXml.h"
#include "viskor/client/SoundTableFile.h"

const char* const EventSound::kNames[ES_COUNT] = {
    "START_QUEST",       "COMPLETE_QUEST", "FAIL_QUEST", "LEARN_SPELL",   "UPGRADE_PLAYER",
    "BUY_PERK",          "UPGRADE_TROOP",  "SELECT_QUICKSPELL", "OPEN_MAP", "OPEN_LOG",
    "OPEN_QUESTLOG",     "OPEN_PLAYERPANEL", "OPEN_SPELLBOOK",
};

EventSound::EventSound(const CStr& path) : m_path(path) {
  for (int32_t id = 0; id < ES_COUNT; ++id) {
    m_sounds[id] = -1;
    m_playing[id] = 0;
  }
  Load();
}

EventSound::~EventSound() {
  if (!vokSoundManager) return;
  for (int32_t sound : m_sounds) {
    if (sound != -1) vokSoundManager->DeleteIdTableSound(sound);
  }
}

// A sound the manager could not load stays -1 for its id: that event is silent.
bool EventSound::Load() {
  if (!vokSoundManager) return false;
  return sound_table::Read(m_path, "EventSound", kNames, ES_COUNT, [this](XmlNode& item, int32_t id) {
    const CStr file = client_xml::Attribute(item, "file");
    // An item without a file leaves the id with the sound it already has.
    if (file.empty()) return;
    if (m_sounds[id] != -1) vokSoundManager->DeleteIdTableSound(m_sounds[id]);
    m_sounds[id] = vokSoundManager->AddSound(file, true);
  });
}

bool EventSound::Play(int32_t id) {
  if (!vokSoundManager || g_Kernel->GetEngineCfg().m_sndEnable.GetInt() == 0 || !IsId(id) || m_sounds[id] == -1) {
    return false;
  }
  // A handle stays stored after its sound has ended by itself, so a nonzero value does not prove
  // that the event can still be heard.
  if (m_playing[id] != 0) vokSoundManager->StopIDSound(m_playing[id]);
  m_playing[id] = vokSoundManager->PlaySound1(m_sounds[id], false, true, true);
  return true;
}

void EventSound::StopAll() {
  for (int32_t& playing : m_playing) {
    if (playing != 0 && vokSoundManager) vokSoundManager->StopIDSound(playing);
    playing = 0;
  }
}
