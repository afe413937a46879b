/*
 * Synthesises the music and two sound effects from chord tables, sine waves and seeded noise, and
 * writes them as WAV files. Compose turns a Track into notes and drum hits, Score adds them into
 * one float buffer, and Finish gives that buffer its echo, level and fades, so it must come after
 * the last note and run once. Within a track one Noise serves both melody and cymbals, so a draw
 * added or removed changes what follows it. Thunder and Footstep fill their own buffers without a
 * Score.
 */
#include "tools/modelgen/SampleMusic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/common/FileReplace.h"
#include "tools/modelgen/Noise.h"
#include "tools/modelgen/WavWriter.h"

namespace samples {

namespace {

constexpr float kPi = 3.14159265f;
// Music is soft and low, so half the sound rate carries it in half the bytes.
constexpr int kMusicRate = 11025;
constexpr int kSoundRate = 22050;
// Room after the last bar for releases and echoes to die away; the 1.2 second fade in Finish fits
// inside it.
constexpr float kTailSeconds = 2.0f;

// Pad and Horn hold for the note's length and then release; Bell and Pluck die away at their own
// pace and ignore it. A new voice needs a case in VoiceSample, or it is silent, and a ring time in
// Score::Note.
enum class Voice { Pad, Bell, Pluck, Horn };

struct Track {
  // Also the end of the path below music/, with nothing appended to it.
  const char* name;
  int root;  // MIDI note of the tonic
  bool minor;
  float bpm;
  std::vector<int> chords;  // the scale degree each bar's chord stands on
  float density;            // the chance of a melody note on each eighth
  Voice lead;
  bool drums;
  uint32_t seed;
};

// Semitones above the tonic for degrees 0 to 6; ScaleNote folds other degrees into this range.
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Equal temperament: note 69 is 440 Hz and twelve notes double it, so note 57 gives 220 Hz.
float Frequency(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

// The MIDI note of a scale degree counted from the tonic, any octave.
int ScaleNote(const Track& track, int degree) {
  // Integer division rounds toward zero, so negative degrees are rounded down by hand to keep step
  // within 0 to 6. Degree -1 gives octave -1, step 6; degree -7 gives octave -1, step 0.
  const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  const int step = degree - 7 * octave;
  return track.root + 12 * octave + (track.minor ? kMinor : kMajor)[step];
}

// The value of one voice t seconds into a note of the given length (the release follows it).
float VoiceSample(Voice voice, float frequency, float t, float length) {
  const float w = 2 * kPi * frequency * t;
  switch (voice) {
    case Voice::Pad: {
      // The release reaches zero 0.4 seconds after the length, just where Note stops mixing a pad;
      // a longer release here needs a longer ring there, or the note ends in a click.
      const float envelope = std::min(1.0f, t / 0.35f) * std::clamp((length + 0.4f - t) / 0.4f, 0.0f, 1.0f);
      return envelope * (std::sin(w) + 0.4f * std::sin(2.006f * w) + 0.15f * std::sin(3.0f * w));
    }
    case Voice::Bell:
      return std::min(1.0f, t * 300.0f) * std::exp(-t * 2.8f) *
             (std::sin(w) + 0.35f * std::sin(2.0f * w) + 0.12f * std::sin(3.01f * w));
    case Voice::Pluck:
      return std::min(1.0f, t * 400.0f) * (std::sin(w) * std::exp(-t * 4.0f) + 0.5f * std::sin(2.0f * w) * std::exp(-t * 8.0f) +
                                           0.25f * std::sin(3.0f * w) * std::exp(-t * 12.0f));
    case Voice::Horn: {
      const float vibrato = 1.0f + 0.004f * std::sin(2 * kPi * 5.0f * t);
      const float envelope = std::min(1.0f, t / 0.06f) * std::clamp((length + 0.15f - t) / 0.15f, 0.0f, 1.0f);
      // The limit is about 4961 Hz, so a 1000 Hz note keeps four partials and drops the fifth.
      float sum = 0.0f;
      // Partials above the rate's limit would fold back as false notes.
      for (int k = 1; k <= 5 && static_cast<float>(k) * frequency < 0.45f * kMusicRate; ++k) {
        sum += std::sin(static_cast<float>(k) * w * vibrato) / static_cast<float>(k * k);
      }
      return envelope * sum;
    }
  }
  return 0.0f;
}

// Where the notes of a track are mixed.
class Score {
 public:
  explicit Score(float seconds) : m_out(static_cast<std::size_t>(seconds * kMusicRate), 0.0f) {}

  void Note(float start, float length, float frequency, float loudness, Voice voice) {
    // By 1.8 seconds a bell has decayed to under one hundredth, so cutting it there is not heard.
    const float ring = voice == Voice::Pad || voice == Voice::Horn ? length + 0.4f : 1.8f;
    const auto first = static_cast<std::size_t>(start * kMusicRate);
    // Notes are clipped at the buffer's end, and one starting past it adds nothing. The start must
    // not be negative, since it is converted to an unsigned index.
    const auto last = std::min(m_out.size(), static_cast<std::size_t>((start + ring) * kMusicRate));
    for (std::size_t i = first; i < last; ++i) {
      m_out[i] += loudness * VoiceSample(voice, frequency, static_cast<float>(i - first) / kMusicRate, length);
    }
  }

  // A low drum whose pitch falls, or a short hiss of a cymbal.
  void Drum(float start, bool kick, Noise& noise) {
    const auto first = static_cast<std::size_t>(start * kMusicRate);
    const auto last = std::min(m_out.size(), first + static_cast<std::size_t>(0.3f * kMusicRate));
    float phase = 0.0f;
    float previous = 0.0f;
    for (std::size_t i = first; i < last; ++i) {
      const float t = static_cast<float>(i - first) / kMusicRate;
      if (kick) {
        // The pitch falls from 120 Hz towards 45 Hz, so phase is summed sample by sample;
        // multiplying the current pitch by t would bend it wrongly.
        phase += 2 * kPi * (45.0f + 75.0f * std::exp(-t * 30.0f)) / kMusicRate;
        m_out[i] += 0.9f * std::exp(-t * 11.0f) * std::sin(phase);
      } else {
        const float n = noise.Next();
        // The difference between neighbouring noise values removes the low end and leaves the
        // hiss.
        m_out[i] += 0.12f * std::exp(-t * 70.0f) * (n - previous);
        previous = n;
      }
    }
  }

  // An echo a little behind the beat gives the room its depth; then the whole is brought to
  // an even loudness and fades at both ends.
  std::vector<float> Finish(float echoSeconds) {
    const auto delay = static_cast<std::size_t>(echoSeconds * kMusicRate);
    // Running forwards in place makes the echo repeat: the sample read already holds its own echo,
    // so a sound returns at 0.28, then about 0.08, and so on.
    for (std::size_t i = delay; i < m_out.size(); ++i) m_out[i] += 0.28f * m_out[i - delay];
    float peak = 0.0f;
    for (float sample : m_out) peak = std::max(peak, std::fabs(sample));
    // The peak is measured after the echo, which can raise it; a silent buffer gets gain 0 instead
    // of a division by zero.
    const float gain = peak > 0.0f ? 0.8f / peak : 0.0f;
    const float fadeIn = 0.02f * kMusicRate;
    const float fadeOut = 1.2f * kMusicRate;
    for (std::size_t i = 0; i < m_out.size(); ++i) {
      const float fromEnd = static_cast<float>(m_out.size() - i);
      m_out[i] *= gain * std::min({1.0f, static_cast<float>(i) / fadeIn, fromEnd / fadeOut});
    }
    return m_out;
  }

 private:
  std::vector<float> m_out;
};

// The chord's nearest tone to a melody degree, so that strong beats rest on the harmony.
int NearestChordTone(int degree, int chord) {
  // Chord tones lie 0, 2 and 4 degrees above the chord's root in any octave, so the nearest is at
  // most one degree away. On a tie the lower wins: degree 10 over chord 0 gives 9, not 11.
  int best = degree;
  int distance = 99;
  for (int d = degree - 3; d <= degree + 3; ++d) {
    const int step = ((d - chord) % 7 + 7) % 7;
    if ((step == 0 || step == 2 || step == 4) && std::abs(d - degree) < distance) {
      best = d;
      distance = std::abs(d - degree);
    }
  }
  return best;
}

// Walks the bars in order, carrying the melody's degree from one to the next. At 92 beats a minute
// a bar lasts about 2.6 seconds, so eight bars and the tail make about 22.9.
std::vector<float> Compose(const Track& track) {
  const float beat = 60.0f / track.bpm;
  const float bar = 4.0f * beat;
  const auto bars = static_cast<int>(track.chords.size());
  Score score(static_cast<float>(bars) * bar + kTailSeconds);
  Noise noise{track.seed};
  auto chance = [&noise]() { return 0.5f * (noise.Next() + 1.0f); };
  int degree = 9;
  for (int b = 0; b < bars; ++b) {
    const float start = static_cast<float>(b) * bar;
    const int chord = track.chords[static_cast<std::size_t>(b)];
    for (int tone : {0, 2, 4}) score.Note(start, bar, Frequency(ScaleNote(track, chord + tone)), 0.10f, Voice::Pad);
    const int bassBeats = track.drums ? 8 : 2;
    for (int i = 0; i < bassBeats; ++i) {
      score.Note(start + static_cast<float>(i) * bar / static_cast<float>(bassBeats), bar / bassBeats,
                 Frequency(ScaleNote(track, chord - 7)), 0.22f, Voice::Pluck);
    }
    if (track.drums) {
      for (int eighth = 0; eighth < 8; ++eighth) {
        // Kicks fall on eighths 0, 4 and 7; the last bar adds 1, 3 and 5 as a closing fill.
        const bool kick = eighth == 0 || eighth == 4 || eighth == 7 || (b + 1 == bars && eighth % 2 == 1);
        score.Drum(start + static_cast<float>(eighth) * beat / 2, kick, noise);
      }
    }
    // The last bar holds the tonic an octave up in place of a melody.
    if (b + 1 == bars) {
      score.Note(start, bar, Frequency(ScaleNote(track, 7)), 0.30f, track.lead);
      continue;
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
      const bool strong = eighth % 4 == 0;
      // Strong eighths skip this test and so draw no number for it; reordering the condition would
      // change the tune.
      if (!strong && chance() > track.density) continue;
      const int steps[] = {-2, -1, -1, 0, 1, 1, 2};
      // The factor 6.99 keeps the index within 0 to 6 even when chance gives 1. Moving to a chord
      // tone may then leave the 4 to 13 range by one degree, and the next step's clamp brings it
      // back.
      degree = std::clamp(degree + steps[static_cast<int>(chance() * 6.99f)], 4, 13);
      if (strong) degree = NearestChordTone(degree, chord);
      const float length = beat / 2 * (strong ? 2.0f : 1.0f);
      score.Note(start + static_cast<float>(eighth) * beat / 2, length, Frequency(ScaleNote(track, degree)),
                 strong ? 0.30f : 0.24f, track.lead);
    }
  }
  return score.Finish(0.75f * beat);
}

const std::vector<Track>& Tracks() {
  static const std::vector<Track> tracks = {
      {kAmbientTracks[0], 60, false, 92.0f, {0, 5, 3, 4, 0, 5, 1, 4}, 0.45f, Voice::Bell, false, 101},
      {kAmbientTracks[1], 57, true, 76.0f, {0, 5, 2, 6, 0, 3, 6, 0}, 0.35f, Voice::Pluck, false, 202},
      {kCombatTracks[0], 62, true, 124.0f, {0, 0, 5, 6, 0, 0, 5, 4}, 0.6f, Voice::Horn, true, 303},
      {kEventTracks[0], 65, false, 104.0f, {0, 3, 4, 0}, 0.7f, Voice::Horn, false, 404},
      {kWeatherTracks[0], 52, true, 66.0f, {0, 3, 0, 4}, 0.25f, Voice::Pluck, false, 505},
      {kMenuTrack, 67, false, 96.0f, {0, 4, 5, 3, 0, 4, 3, 0}, 0.5f, Voice::Bell, false, 606},
  };
  return tracks;
}

// A storm's thunder: the crack of the stroke, then a low rumble rolling away.
std::vector<float> Thunder() {
  std::vector<float> out(static_cast<std::size_t>(3.2f * kSoundRate), 0.0f);
  Noise noise{71};
  float low = 0.0f;
  float lower = 0.0f;
  float peak = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSoundRate;
    const float n = noise.Next();
    // Two smoothing passes in a row leave mostly the noise below roughly 100 Hz; the factor 14
    // makes up for the loudness they take away.
    low += 0.03f * (n - low);
    lower += 0.03f * (low - lower);
    const float roll = 0.6f + 0.4f * std::sin(2 * kPi * 1.3f * t + 2.0f * std::sin(2 * kPi * 0.4f * t));
    const float rumble = std::min(1.0f, t * 5.0f) * std::exp(-t * 1.0f) * roll * lower * 14.0f;
    out[i] = 0.9f * std::exp(-t * 28.0f) * n + rumble;
    peak = std::max(peak, std::fabs(out[i]));
  }
  for (float& sample : out) sample *= 0.9f / peak;
  return out;
}

// A step on grass: a soft thud under the crunch of the blades.
std::vector<float> Footstep() {
  std::vector<float> out(static_cast<std::size_t>(0.16f * kSoundRate), 0.0f);
  Noise noise{89};
  float smooth = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSoundRate;
    const float n = noise.Next();
    // Subtracting the running average before it takes in the new value keeps the sharp, high part
    // of the noise.
    const float crunch = n - smooth;
    smooth += 0.3f * (n - smooth);
    out[i] = std::exp(-t * 30.0f) * (0.35f * crunch + 0.4f * std::sin(2 * kPi * 95.0f * t) * std::exp(-t * 25.0f));
  }
  return out;
}

}  // namespace

// Composes the tracks afresh on each call. The rate given to wav::File must be the one Score mixes
// at, or pitch and tempo shift.
std::vector<SampleSound> MusicTracks() {
  std::vector<SampleSound> music;
  for (const Track& track : Tracks()) {
    music.push_back({track.name, std::string("music/") + track.name, wav::File(Compose(track), kMusicRate)});
  }
  return music;
}

std::vector<SampleSound> ClientSounds() {
  return {
      {"fstep1", "sounds/fstep1.wav", wav::File(Footstep(), kSoundRate)},
      {"mp_lightning", "sounds/units/effects/mp_lightning.wav", wav::File(Thunder(), kSoundRate)},
  };
}

// Both sets are built in memory before the first file is written. The first failure ends the run,
// and files already written are not removed here.
bool WriteMusicAndClientSounds(const std::string& dataFolder) {
  for (const auto& sounds : {MusicTracks(), ClientSounds()}) {
    for (const SampleSound& sound : sounds) {
      if (!toolfiles::WriteFileBelow("modelgen", dataFolder, sound.file, sound.wav)) return false;
    }
  }
  return true;
}

}  // namespace samples
