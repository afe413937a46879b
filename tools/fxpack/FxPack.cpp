/*
 * Loads each sample PS file into the engine's own ParticleSystem, turns it into a record and joins
 * the records into one effects file. The path list sets the record order, and the first file that
 * fails to load ends the build.
 */
#include "tools/fxpack/FxPack.h"

#include <filesystem>

#include "engine/items/EffectsFile.h"
#include "engine/items/ParticleSystem.h"

namespace fxpack {

std::vector<std::string> SampleEffectFiles() {
  return {"models/effects/fire.xml", "models/effects/smoke.xml", "models/effects/spellburst.xml",
          "models/effects/trail.xml", "models/effects/rain.xml"};
}

bool BuildEffectsFile(const std::string& dataFolder, std::string& bytes, std::string& error) {
  std::vector<std::string> records;
  // The engine's file system opens absolute paths directly; relative ones only when listed.
  const std::string folder = std::filesystem::absolute(dataFolder).lexically_normal().string();
  for (const std::string& file : SampleEffectFiles()) {
    const std::string path = folder + "/" + file;
    ParticleSystem definition;
    if (!definition.Load(path.c_str())) {
      error = "cannot read " + path;
      return false;
    }
    records.push_back(WriteEffectsRecord(definition.m_name, definition));
  }
  // Reached only once every file has loaded, so a failed call leaves bytes as it was.
  bytes = WriteEffectsFile(records);
  return true;
}

}  // namespace fxpack
