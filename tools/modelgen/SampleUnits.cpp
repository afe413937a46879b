/*
 * Computes the sample units' files and writes them below the data folder. The table kUnitModels
 * drives it: WriteUnitSamples writes each row's texture, model and mask, then the XML list built
 * from the same rows, then the sounds. Rows name their sounds by id alone, so those strings must
 * match the ids in UnitSounds.
 */
#include "tools/modelgen/SampleUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "tools/common/BmpWriter.h"
#include "tools/common/FileReplace.h"
#include "tools/modelgen/SamBuilder.h"
#include "tools/modelgen/Noise.h"
#include "tools/modelgen/SampleBox.h"
#include "tools/modelgen/SamWriter.h"
#include "tools/modelgen/SampleSoldier.h"
#include "tools/modelgen/SampleWolf.h"
#include "tools/modelgen/WavWriter.h"

namespace samples {

namespace {

using sam_build::kPi;
// Samples per second, used both to compute the waves and to write them; the two must agree, or
// pitch and length would change.
constexpr int kRate = 22050;
constexpr const char* kUnitsFolder = "models/units/";

// A unit model: its files <stem>.sam, <stem>.bmp and <stem>.mrk, and its entry in the
// AnimatedModels list: its sounds for walking and running (looped), striking, dying and
// answering a selection, its strike frames and the effect at its link point. The placeholder
// has no sounds (null) and no strike (end frame 0).
struct UnitModel {
  const char* id;
  // The model names its texture itself, as Person does with soldier.bmp, so the stem has to fit
  // that name.
  const char* stem;
  sam::Model (*model)();
  Texture (*texture)();
  Texture (*mask)();
  const char* step;
  const char* strike;
  const char* death;
  const char* select;
  // At 0 Entry writes no action element at all, and a tipEffect is then ignored.
  int endAttackFrame;
  const char* tipEffect;  // null: none
};

// The placeholder comes first: the client takes the first animated model for it.
const UnitModel kUnitModels[] = {
    {"Box", "box", BoxModel, BoxTexture, BoxMask, nullptr, nullptr, nullptr, nullptr, 0, nullptr},
    {"Soldier", "soldier", SoldierModel, SoldierTexture, SoldierMask, "soldier_step", "soldier_swing", "soldier_death",
     "soldier_select", 5, "spark"},
    {"Peasant", "peasant", PeasantModel, PeasantTexture, PeasantMask, "soldier_step", "soldier_swing", "soldier_death",
     "peasant_select", 5, nullptr},
    {"Wolf", "wolf", WolfModel, WolfTexture, WolfMask, "wolf_step", "wolf_bite", "wolf_death", "wolf_growl", 4, nullptr},
};

// A silent buffer to fill; a fraction of a sample is cut off. At 22050 a second, 0.8 seconds give
// 17640 samples.
std::vector<float> Samples(float seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kRate)); }

// A thump on earth: a low tone and smoothed noise dying away; a boot's is long and deep, a
// paw's short and soft.
struct Thump {
  float seconds;
  uint32_t seed;
  float smoothing;
  // Per second, and high enough to be near silence at the end: a boot's 38 * 0.14 = 5.32 leaves
  // e^-5.32, about 0.005.
  float decay;
  float pitch;
  float tone;
  float rumble;
};
constexpr Thump kBoot = {0.14f, 7, 0.08f, 38.0f, 85.0f, 0.6f, 2.5f};
constexpr Thump kPaw = {0.08f, 31, 0.15f, 60.0f, 160.0f, 0.3f, 1.2f};

std::vector<float> Step(const Thump& thump) {
  std::vector<float> out = Samples(thump.seconds);
  Noise noise{thump.seed};
  float low = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // A one-pole low-pass filter: low moves 8 % of the way to the new noise for a boot and 15 %
    // for a paw, so the paw's noise is brighter.
    low += thump.smoothing * (noise.Next() - low);
    out[i] = std::exp(-t * thump.decay) * (thump.tone * std::sin(2 * kPi * thump.pitch * t) + thump.rumble * low);
  }
  return out;
}

// A blade cutting the air: noise whose pitch rises and falls.
std::vector<float> Swing() {
  std::vector<float> out = Samples(0.32f);
  Noise noise{11};
  float band = 0.0f;
  float previous = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Rises from 0 to 1 at 0.16 s and falls back, driving loudness and filter together: the
    // filter's share goes from 0.05 to 0.45 and back. The 0.32 must stay equal to the buffer's
    // length.
    const float sweep = std::sin(kPi * t / 0.32f);
    const float n = noise.Next();
    band += (0.05f + 0.4f * sweep) * (n - band);
    out[i] = 0.9f * sweep * sweep * (band - previous) * 4.0f;
    previous = band;
  }
  return out;
}

// A falling groan with a tremble.
std::vector<float> Groan() {
  std::vector<float> out = Samples(0.8f);
  float phase = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float pitch = 260.0f - 170.0f * t / 0.8f + 6.0f * std::sin(2 * kPi * 7.0f * t);
    // The phase is summed sample by sample because the pitch changes: pitch * t would apply each
    // new pitch to all the time already passed. The overtones use multiples of this phase and so
    // stay in step.
    phase += 2 * kPi * pitch / kRate;
    const float envelope = std::min(1.0f, t * 20.0f) * std::exp(-t * 2.5f);
    out[i] = 0.5f * envelope * (std::sin(phase) + 0.35f * std::sin(2 * phase) + 0.15f * std::sin(3 * phase));
  }
  return out;
}

// Two notes answering a selection: bright for the soldier, lower and slower for the peasant.
std::vector<float> Select(float first, float second) {
  std::vector<float> out = Samples(0.26f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float note = t < 0.11f ? first : second;
    // The decay restarts with the second note at 0.11 s, when the first has fallen to e^-1.54,
    // about 0.21.
    const float start = t < 0.11f ? 0.0f : 0.11f;
    out[i] = 0.45f * std::exp(-(t - start) * 14.0f) * std::sin(2 * kPi * note * t);
  }
  return out;
}

// Crackling sparks of steel on steel.
std::vector<float> Spark() {
  std::vector<float> out = Samples(0.22f);
  Noise noise{23};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // One draw picks a loud or a quiet sample and a second one below makes the hiss, so the two
    // vary separately. Adding or dropping a draw changes the whole sound.
    const float crackle = noise.Next() > 0.93f ? 1.0f : 0.15f;
    out[i] = 0.7f * std::exp(-t * 16.0f) * crackle * (noise.Next() * 0.5f + std::sin(2 * kPi * 2400.0f * t) * 0.5f);
  }
  return out;
}

// A rough, rumbling tone: the pitch wobbles and noise rasps through it.
std::vector<float> Growl(float seconds, float pitch, uint32_t seed) {
  std::vector<float> out = Samples(seconds);
  Noise noise{seed};
  float phase = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    phase += 2 * kPi * (pitch + 12.0f * std::sin(2 * kPi * 23.0f * t)) / kRate;
    // Full level is reached after 1 / 12 s and left 0.1 s before the end, so a growl shorter than
    // about 0.18 s would never get there.
    const float envelope = std::min(1.0f, t * 12.0f) * std::min(1.0f, (seconds - t) * 10.0f);
    const float rasp = 0.6f + 0.4f * noise.Next();
    out[i] = 0.5f * envelope * rasp * (std::sin(phase) + 0.5f * std::sin(2 * phase) + 0.3f * std::sin(3 * phase));
  }
  return out;
}

// A snarl ending in the snap of the jaws.
std::vector<float> Bite() {
  std::vector<float> out = Growl(0.3f, 140.0f, 41);
  Noise noise{43};
  // The snap takes the last 0.3 - 0.22 = 0.08 s: the growl drops to 0.4 of its level under a burst
  // that dies away within that time.
  const auto snap = static_cast<std::size_t>(0.22f * kRate);
  for (std::size_t i = snap; i < out.size(); ++i) {
    const float t = static_cast<float>(i - snap) / kRate;
    out[i] = out[i] * 0.4f + 0.9f * std::exp(-t * 90.0f) * noise.Next();
  }
  return out;
}

// A yelp that falls into a whine.
std::vector<float> Yelp() {
  std::vector<float> out = Samples(0.7f);
  float phase = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The two lines meet, as 900 - 2000 * 0.12 = 660, so the pitch doesn't jump. It ends near 660
    // - 380 * 0.58 = 440 Hz.
    const float pitch = t < 0.12f ? 900.0f - 2000.0f * t : 660.0f - 380.0f * (t - 0.12f);
    phase += 2 * kPi * pitch / kRate;
    const float envelope = std::min(1.0f, t * 60.0f) * std::exp(-t * 3.5f);
    out[i] = 0.45f * envelope * (std::sin(phase) + 0.2f * std::sin(2 * phase));
  }
  return out;
}

std::string Sound(const char* action, const char* id, bool looped) {
  // No sound gives no element. The test must come first, as a null pointer can't be added to a
  // std::string.
  if (!id) return std::string();
  return std::string("    <sound action=\"") + action + "\" id=\"" + id + (looped ? "\" looped=\"1\" />\n" : "\" />\n");
}

// Text goes in unescaped, so ids and names must not hold XML's special characters. folder comes
// without a closing separator, as the backslash is added here.
std::string Entry(const std::string& folder, const UnitModel& entry) {
  const std::string text = std::string("  <model id=\"") + entry.id + "\" file=\"" + folder + "\\" + entry.stem +
                           ".sam\" shadow=\"1\" windwavy=\"0\" tessellate=\"0\" trackland=\"1\">\n" +
                           Sound("MOVE1", entry.step, true) + Sound("MOVE2", entry.step, true) +
                           Sound("ATTACK1", entry.strike, false) + Sound("DEATH1", entry.death, false) +
                           Sound("SEL1RUS", entry.select, false);
  if (entry.endAttackFrame == 0) return text + "  </model>\n";
  const std::string action = text + "    <action name=\"ATTACK1\" startAttackFrame=\"3\" endAttackFrame=\"" +
                             std::to_string(entry.endAttackFrame) + "\"";
  if (!entry.tipEffect) return action + " />\n  </model>\n";
  // The link point is fixed as lp_hand, so a tipEffect suits only a model with that node; the wolf
  // has lp_mouth instead and no effect.
  return action + ">\n      <lp id=\"lp_hand\" effect_id=\"" + entry.tipEffect +
         "\" restartOnAnimationChange=\"1\" />\n    </action>\n  </model>\n";
}

bool WriteModel(const std::string& dataFolder, const UnitModel& unit) {
  const char* tool = "modelgen";
  const std::string stem = std::string(kUnitsFolder) + unit.stem;
  const Texture texture = unit.texture();
  const Texture mask = unit.mask();
  if (!toolfiles::WriteFileBelow(tool, dataFolder, stem + ".bmp",
                                 toolfiles::BmpFile(texture.width, texture.height, texture.pixels))) {
    return false;
  }
  const std::string model = dataFolder + "/" + stem + ".sam";
  if (!sam::Write(model, sam::Chunks(unit.model()))) {
    std::fprintf(stderr, "modelgen: cannot write %s\n", model.c_str());
    return false;
  }
  return toolfiles::WriteFileBelow(tool, dataFolder, stem + ".mrk", toolfiles::BmpFile(mask.width, mask.height, mask.pixels));
}

}  // namespace

std::string UnitListXml(const std::string& modelFolder) {
  std::string text =
      "<?xml version=\"1.0\" ?>\n"
      "<!-- The sample game's animated models, written by tools/modelgen. -->\n"
      "<AnimatedModels>\n";
  for (const UnitModel& entry : kUnitModels) text += Entry(modelFolder, entry);
  return text + "</AnimatedModels>\n";
}

std::vector<SampleSound> UnitSounds() {
  return {
      {"soldier_step", "sounds/units/soldier_step.wav", wav::File(Step(kBoot), kRate)},
      {"soldier_swing", "sounds/units/soldier_swing.wav", wav::File(Swing(), kRate)},
      {"soldier_death", "sounds/units/soldier_death.wav", wav::File(Groan(), kRate)},
      {"soldier_select", "sounds/units/soldier_select.wav", wav::File(Select(660.0f, 880.0f), kRate)},
      {"spark", "sounds/effects/spark.wav", wav::File(Spark(), kRate)},
      {"peasant_select", "sounds/units/peasant_select.wav", wav::File(Select(392.0f, 330.0f), kRate)},
      {"wolf_step", "sounds/units/wolf_step.wav", wav::File(Step(kPaw), kRate)},
      {"wolf_bite", "sounds/units/wolf_bite.wav", wav::File(Bite(), kRate)},
      {"wolf_death", "sounds/units/wolf_death.wav", wav::File(Yelp(), kRate)},
      {"wolf_growl", "sounds/units/wolf_growl.wav", wav::File(Growl(0.6f, 95.0f, 37), kRate)},
  };
}

// Repeats the names that WriteModel and WriteUnitSamples build, so a change there is needed here
// too. Four rows give 4 * 3 + 1 = 13 files; the sounds are not listed.
std::vector<std::string> UnitModelFiles() {
  std::vector<std::string> files;
  for (const UnitModel& unit : kUnitModels) {
    for (const char* extension : {".sam", ".bmp", ".mrk"}) files.push_back(std::string(kUnitsFolder) + unit.stem + extension);
  }
  files.push_back(std::string(kUnitsFolder) + "animatedmodels.xml");
  return files;
}

bool WriteUnitSamples(const std::string& dataFolder) {
  for (const UnitModel& unit : kUnitModels) {
    if (!WriteModel(dataFolder, unit)) return false;
  }
  // Written only after all the models, so a failed model leaves no new list naming it. The folder
  // inside the list starts at data, while the file's own path is relative to dataFolder.
  bool written = toolfiles::WriteFileBelow("modelgen", dataFolder, std::string(kUnitsFolder) + "animatedmodels.xml",
                                           UnitListXml("data\\models\\units"));
  for (const SampleSound& sound : UnitSounds()) {
    // After a failure the && skips every remaining write, so a later success can't hide it.
    written = written && toolfiles::WriteFileBelow("modelgen", dataFolder, sound.file, sound.wav);
  }
  return written;
}

}  // namespace samples
