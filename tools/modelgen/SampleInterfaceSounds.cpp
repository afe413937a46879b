/*
 * Computes short interface sounds as lists of samples and wraps them as WAV files. Chime adds up
 * fading notes and Buzz makes separate pulses; Sound joins either result with its name and path.
 * InterfaceSounds computes the whole set anew at each call. WriteInterfaceSounds stops at the
 * first failed write and leaves the files written before it.
 */
#include "tools/modelgen/SampleInterfaceSounds.h"

#include <cmath>
#include <initializer_list>

#include "tools/common/FileReplace.h"
#include "tools/modelgen/WavWriter.h"

namespace samples {

namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;
constexpr float kNote = 0.09f;  // seconds per note

// Notes one after the other, each a soft bell: a sine with its octave, fading fast.
std::vector<float> Chime(std::initializer_list<float> notes, float loudness = 0.4f) {
  // Room for the notes and a tail of 0.12 s: two notes make 0.3 s, about 6615 samples.
  std::vector<float> out(static_cast<std::size_t>((kNote * static_cast<float>(notes.size()) + 0.12f) * kRate), 0.0f);
  float start = 0.0f;
  for (float pitch : notes) {
    // Each note sounds from its start to the end of the buffer, so later notes are added on top of
    // earlier ones. The last has 0.21 s, in which exp(-18t) falls to about 0.02, so the end does
    // not click.
    for (std::size_t i = static_cast<std::size_t>(start * kRate); i < out.size(); ++i) {
      const float t = static_cast<float>(i) / kRate - start;
      const float bell = std::sin(2 * kPi * pitch * t) + 0.3f * std::sin(4 * kPi * pitch * t);
      out[i] += loudness * std::exp(-t * 18.0f) * bell;
    }
    start += kNote;
  }
  return out;
}

// A low, buzzing pulse for the warnings: a square-ish tone, pulsed count times.
std::vector<float> Buzz(float pitch, int count) {
  std::vector<float> out(static_cast<std::size_t>(0.14f * static_cast<float>(count) * kRate), 0.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Each 0.14 s period sounds for 0.09 s and is silent for the rest, so a count of 2 lasts 0.28
    // s.
    const float within = std::fmod(t, 0.14f);
    // tanh flattens the sine's peaks to about 0.995, which gives a buzz without the hard corners
    // of a true square wave.
    const float tone = std::tanh(3.0f * std::sin(2 * kPi * pitch * t));
    // The pulse has fallen to about 0.41 of its start when it is cut off.
    out[i] = within < 0.09f ? 0.3f * tone * std::exp(-within * 10.0f) : 0.0f;
  }
  return out;
}

SampleSound Sound(const char* name, const std::vector<float>& samples) {
  // The name serves twice, as the sound's name and as the stem of its file.
  return {name, std::string("sounds/interface/") + name + ".wav", wav::File(samples, kRate)};
}

}  // namespace

std::vector<SampleSound> InterfaceSounds() {
  return {
      Sound("quest_start", Chime({523.3f, 659.3f})),
      Sound("quest_complete", Chime({523.3f, 659.3f, 784.0f, 1046.5f})),
      Sound("quest_fail", Chime({392.0f, 311.1f, 261.6f})),
      Sound("spell_learn", Chime({880.0f, 1318.5f, 1760.0f}, 0.3f)),
      Sound("player_upgrade", Chime({587.3f, 740.0f, 880.0f})),
      Sound("perk_buy", Chime({698.5f, 880.0f})),
      Sound("troop_upgrade", Chime({440.0f, 554.4f, 659.3f})),
      Sound("quickspell_select", Chime({1174.7f}, 0.25f)),
      Sound("map_open", Chime({349.2f, 523.3f}, 0.3f)),
      Sound("log_open", Chime({493.9f}, 0.3f)),
      Sound("questlog_open", Chime({440.0f, 587.3f}, 0.3f)),
      Sound("playerpanel_open", Chime({392.0f, 493.9f}, 0.3f)),
      Sound("spellbook_open", Chime({659.3f, 987.8f}, 0.3f)),
      Sound("warn_gold1", Buzz(220.0f, 2)),
      Sound("warn_gold2", Buzz(246.9f, 2)),
      Sound("warn_life", Buzz(164.8f, 3)),
      Sound("warn_mana", Buzz(329.6f, 2)),
      Sound("warn_attack1", Buzz(130.8f, 3)),
      Sound("warn_attack2", Buzz(146.8f, 4)),
  };
}

bool WriteInterfaceSounds(const std::string& dataFolder) {
  for (const SampleSound& sound : InterfaceSounds()) {
    if (!toolfiles::WriteFileBelow("modelgen", dataFolder, sound.file, sound.wav)) return false;
  }
  return true;
}

}  // namespace samples
