/*
 * Stands in for the mixer with two lists: the calls made, and the sounds started, each with a flag
 * for whether it still plays. Operations that add, delete, play, stop, pause or set a volume are
 * logged through Record, while Update and the status queries leave no entry. Entries in the file
 * and started lists are marked, not removed, because sound ids and play handles are positions in
 * them counted from 1.
 */
#include "platform/sound/RecordingSoundManager.h"

#include <algorithm>

RecordingSoundManager::RecordingSoundManager(Kernel* kernel) : CVOKSoundManager(kernel) {}

// The reference points into m_calls and holds only until the next Record or ClearCalls, so callers
// finish filling it before anything else is logged.
SoundCall& RecordingSoundManager::Record(const char* operation) {
  m_calls.push_back(SoundCall{});
  m_calls.back().operation = operation;
  return m_calls.back();
}

std::vector<SoundCall> RecordingSoundManager::CallsOf(const std::string& operation) const {
  std::vector<SoundCall> calls;
  for (const SoundCall& call : m_calls) {
    if (call.operation == operation) calls.push_back(call);
  }
  return calls;
}

std::vector<int32_t> RecordingSoundManager::Playing() const {
  std::vector<int32_t> handles;
  for (const Started& started : m_started) {
    if (started.playing) handles.push_back(started.handle);
  }
  return handles;
}

std::string RecordingSoundManager::FileOf(int32_t soundId) const {
  if (soundId < 1 || soundId > static_cast<int32_t>(m_files.size())) return {};
  return m_files[static_cast<std::size_t>(soundId - 1)];
}

int32_t RecordingSoundManager::SoundOf(int32_t handle) const {
  const Started* started = Find(handle);
  return started ? started->sound : -1;
}

RecordingSoundManager::Started* RecordingSoundManager::Find(int32_t handle) {
  auto found = std::find_if(m_started.begin(), m_started.end(), [handle](const Started& s) { return s.handle == handle; });
  return found == m_started.end() ? nullptr : &*found;
}

const RecordingSoundManager::Started* RecordingSoundManager::Find(int32_t handle) const {
  return const_cast<RecordingSoundManager*>(this)->Find(handle);
}

int32_t RecordingSoundManager::EffectiveVolume(int32_t group) const {
  if (group == SOUND_GROUP_MUSIC) return m_volume[SOUND_GROUP_MUSIC];
  const int32_t effects = m_volume[SOUND_GROUP_EFFECTS];
  // Integer division drops the fraction: effects at 75 and game at 50 give 3750 / 100 = 37.
  return group == SOUND_GROUP_GAME ? effects * m_volume[SOUND_GROUP_GAME] / 100 : effects;
}

int32_t RecordingSoundManager::AddSound(const CStr& fileName, bool effect) {
  SoundCall& call = Record("AddSound");
  call.file = fileName.c_str();
  call.flag = effect;
  // A missing file is still logged, with sound left at -1, and uses up no id.
  if (m_missing.count(call.file) != 0) return -1;
  m_files.push_back(call.file);
  call.sound = static_cast<int32_t>(m_files.size());
  return call.sound;
}

bool RecordingSoundManager::DeleteIdTableSound(int32_t soundId) {
  Record("DeleteIdTableSound").sound = soundId;
  if (FileOf(soundId).empty()) return false;
  // Clearing the name keeps the slot, so other ids do not shift; the empty name is what marks this
  // id as unknown from here on.
  m_files[static_cast<std::size_t>(soundId - 1)].clear();
  for (Started& started : m_started) {
    if (started.sound == soundId) started.playing = false;
  }
  return true;
}

int32_t RecordingSoundManager::Start(const char* operation, int32_t soundId, int32_t group, bool loop) {
  SoundCall& call = Record(operation);
  call.sound = soundId;
  call.group = group;
  call.flag = loop;
  // A call with an unknown or deleted id stays in the log with handle 0 and volume -1, and nothing
  // is added to m_started.
  if (FileOf(soundId).empty()) return 0;
  call.handle = static_cast<int32_t>(m_started.size()) + 1;
  // The volume at the moment of starting; later SetGroupVolume calls do not alter it.
  call.volume = EffectiveVolume(group);
  m_started.push_back(Started{call.handle, soundId, group, true});
  return call.handle;
}

int32_t RecordingSoundManager::PlaySound1(int32_t soundId, bool loop, bool interfaceSound, bool /*mayReplace*/) {
  return Start("PlaySound1", soundId, interfaceSound ? SOUND_GROUP_EFFECTS : SOUND_GROUP_GAME, loop);
}

int32_t RecordingSoundManager::PlaySound3D(int32_t soundId, const CVector& /*position*/, bool loop,
                                           bool interfaceSound) {
  return Start("PlaySound3D", soundId, interfaceSound ? SOUND_GROUP_EFFECTS : SOUND_GROUP_GAME, loop);
}

int32_t RecordingSoundManager::PlayMusic(int32_t soundId, bool loop, int32_t /*fade*/) {
  // Fades are not imitated: earlier music ends here at once, so at most one music handle is
  // playing afterwards.
  for (Started& started : m_started) {
    if (started.group == SOUND_GROUP_MUSIC) started.playing = false;
  }
  return Start("PlayMusic", soundId, SOUND_GROUP_MUSIC, loop);
}

void RecordingSoundManager::StopIDSound(int32_t handle) {
  Record("StopIDSound").handle = handle;
  if (Started* started = Find(handle)) started->playing = false;
}

void RecordingSoundManager::StopAllSound() {
  Record("StopAllSound");
  for (Started& started : m_started) started.playing = false;
}

void RecordingSoundManager::StopSoundGroup(int32_t group) {
  Record("StopSoundGroup").group = group;
  for (Started& started : m_started) {
    // Game sounds count as effects too, so group 2 stops entries of groups 2 and 3, while group 3
    // leaves interface sounds playing.
    const bool inGroup = started.group == group || (group == SOUND_GROUP_EFFECTS && started.group == SOUND_GROUP_GAME);
    if (inGroup) started.playing = false;
  }
}

// Only logged: a paused sound still counts as playing.
void RecordingSoundManager::PauseGroup(int32_t group, bool pause) {
  SoundCall& call = Record("PauseGroup");
  call.group = group;
  call.flag = pause;
}

void RecordingSoundManager::SetGroupVolume(int32_t group, int32_t volume) {
  SoundCall& call = Record("SetGroupVolume");
  call.group = group;
  call.volume = volume;
  // The log keeps the volume as asked while the level is clamped, so 150 is logged as 150 but acts
  // as 100. An unknown group is logged without touching the array.
  if (group >= SOUND_GROUP_MUSIC && group <= SOUND_GROUP_GAME) m_volume[group] = std::clamp(volume, 0, 100);
}

bool RecordingSoundManager::GetChannelStatus(int32_t handle) const {
  const Started* started = Find(handle);
  return started && started->playing;
}

bool RecordingSoundManager::GetMusicStatus(int32_t handle) const {
  const Started* started = Find(handle);
  return started && started->playing && started->group == SOUND_GROUP_MUSIC;
}

// PlayMusic starts its track at once, so there is never a delayed start to report.
int32_t RecordingSoundManager::Update(double /*seconds*/) { return 0; }
