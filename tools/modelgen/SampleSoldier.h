#pragma once
// The sample game's soldier: a SAM skeletal model of nine nodes (pelvis, spine, head, both
// arms, the sword hand, both legs and the "lp_hand" link point at the sword's tip) with a
// skinned body, a rigid head, shield and sword, a locator, and the animations STAND1, MOVE1,
// ATTACK1 and DEATH1; its texture atlas and the ".mrk" marker mask whose dark parts (tunic
// and shield) take the team colour; its AnimatedModels list with the action sounds and a
// spark at the sword's tip while attacking; and the short sounds it uses, generated
// waveforms written as WAV files. Everything is computed, so two runs write the same bytes.
//
// The soldier stands on z = 0, about 1.85 units tall, facing -y.

#include <string>
#include <vector>

#include "tools/modelgen/SampleModels.h"
#include "tools/modelgen/SamWriter.h"

namespace samples {

sam::Model SoldierModel();
Texture SoldierTexture();
// The mask: low byte 0 where the team colour shows in full, 255 where the texture stays.
Texture SoldierMask();
// The AnimatedModels list, naming the model under modelFolder (Windows form).
std::string SoldierListXml(const std::string& modelFolder);

struct SampleSound {
  std::string id;
  std::string file;  // relative to the data folder, '/' separated
  std::string wav;   // the whole file
};
std::vector<SampleSound> SoldierSounds();

// Writes data/models/units (soldier.sam, soldier.bmp, soldier.mrk, animatedmodels.xml) and
// the sounds under data/sounds; false, with a line on standard error, on a failed write.
bool WriteSoldierSamples(const std::string& dataFolder);

}  // namespace samples
