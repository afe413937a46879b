#pragma once
// The sample game's unit models as the animated-model server reads them: the soldier, the
// peasant and the wolf (SAM models with their textures and ".mrk" marker masks), their
// AnimatedModels list with the action sounds and a spark at the weapon's tip while striking,
// and the short sounds they use, generated waveforms written as WAV files.

#include <string>
#include <vector>

namespace samples {

// The AnimatedModels list, naming the models under modelFolder (Windows form).
std::string UnitListXml(const std::string& modelFolder);

struct SampleSound {
  std::string id;
  std::string file;  // relative to the data folder, '/' separated
  std::string wav;   // the whole file
};
std::vector<SampleSound> UnitSounds();

// The files WriteUnitSamples writes under data/models/units, relative to the data folder.
std::vector<std::string> UnitModelFiles();

// Writes data/models/units (each model's ".sam", ".bmp" and ".mrk", and animatedmodels.xml)
// and the sounds under data/sounds; false, with a line on standard error, on a failed write.
bool WriteUnitSamples(const std::string& dataFolder);

}  // namespace samples
