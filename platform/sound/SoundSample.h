#pragma once
// One registered sound file: a short effect decoded into memory once, or a music track that
// is decoded while it plays and therefore keeps the file's bytes for as long as it lives.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/stringvok.h"

class FileSystem;
struct Mix_Chunk;
struct _Mix_Music;

namespace snd {

class SoundSample {
 public:
  enum class Kind { Effect, Music };

  // Reads the file through the file system and decodes it; null, after an error line in the
  // log, when the name is empty, the file is missing, empty or too large, or its data is not
  // a sound the mixer can decode.
  static std::unique_ptr<SoundSample> Load(FileSystem* fileSystem, const CStr& name, Kind kind);

  ~SoundSample();
  SoundSample(const SoundSample&) = delete;
  SoundSample& operator=(const SoundSample&) = delete;

  Kind GetKind() const { return m_kind; }
  const CStr& Name() const { return m_name; }
  // Null for music.
  Mix_Chunk* Chunk() const { return m_chunk; }
  // Null for effects.
  _Mix_Music* Music() const { return m_music; }

 private:
  SoundSample(const CStr& name, Kind kind) : m_name(name), m_kind(kind) {}
  bool Decode();

  CStr m_name;
  Kind m_kind;
  std::vector<uint8_t> m_bytes;
  Mix_Chunk* m_chunk = nullptr;
  _Mix_Music* m_music = nullptr;
};

}  // namespace snd
