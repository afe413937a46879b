/*
 * Loads a sound file whole into memory and hands it to the mixer's decoder. Load creates the
 * sample, fills its bytes through ReadWholeFile and then calls Decode; a failure at either step
 * logs an error and destroys the half-built sample. Effects end up as a decoded chunk, while music
 * keeps streaming from the bytes held in the sample.
 */
#include "platform/sound/SoundSample.h"

#include <SDL2/SDL_mixer.h>

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/ref_ptr.h"

namespace snd {

namespace {

// Longer than any track of the game; a bigger file is a wrong name, not a sound.
constexpr uint32_t kMaxFileBytes = 256u << 20;

bool ReadWholeFile(FileSystem* fileSystem, const CStr& name, std::vector<uint8_t>& bytes) {
  ref_ptr<cmn::FileStream> stream(fileSystem ? fileSystem->CreateStream() : nullptr);
  if (!stream || !stream->Open(name.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::AddSound - cannot open sound file \"%s\"", name.c_str());
    return false;
  }
  uint32_t size = stream->GetSize();
  if (size == 0 || size > kMaxFileBytes) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::AddSound - sound file \"%s\" has an unusable size (%u bytes)",
             name.c_str(), size);
    return false;
  }
  bytes.resize(size);
  uint32_t read = stream->Read(bytes.data(), size);
  stream->Close();
  // A short read fails the load, so no partly filled buffer reaches the decoder.
  if (read != size) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::AddSound - sound file \"%s\" ends after %u of %u bytes",
             name.c_str(), read, size);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<SoundSample> SoundSample::Load(FileSystem* fileSystem, const CStr& name, Kind kind) {
  if (name.empty()) {
    VOK_LOG(LOG_INFO, "ERROR! CVOKSoundManager::AddSound - no sound file named");
    return nullptr;
  }
  std::unique_ptr<SoundSample> sample(new SoundSample(name, kind));
  if (!ReadWholeFile(fileSystem, name, sample->m_bytes) || !sample->Decode()) return nullptr;
  return sample;
}

bool SoundSample::Decode() {
  // The memory is not copied, so m_bytes must stay unchanged while the source is in use. The size
  // cap in ReadWholeFile keeps the cast to int in range.
  SDL_RWops* source = SDL_RWFromConstMem(m_bytes.data(), static_cast<int>(m_bytes.size()));
  if (m_kind == Kind::Effect) {
    m_chunk = Mix_LoadWAV_RW(source, 1);
    // The chunk holds its own decoded copy.
    m_bytes = {};
  } else {
    // The 1 hands the source over to the mixer, which closes it when done with it.
    m_music = Mix_LoadMUS_RW(source, 1);
  }
  if (m_chunk || m_music) return true;
  VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::AddSound - cannot decode sound file \"%s\": %s", m_name.c_str(),
           Mix_GetError());
  return false;
}

// This body runs before m_bytes is destroyed, so the music is gone before the bytes it streams
// from.
SoundSample::~SoundSample() {
  if (m_chunk) Mix_FreeChunk(m_chunk);
  if (m_music) Mix_FreeMusic(m_music);
}

}  // namespace snd
