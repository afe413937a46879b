#pragma once
// The sample game's static props, built procedurally: a rock, a tree, a house and a chest,
// each a GSM mesh with its texture (a 24-bit BMP), its footprint mask and the form of GSM
// file it is written in. Everything is computed from fixed seeds, so two runs write the same
// bytes. The rock, the tree and the house are a few units tall and stand in the level at
// scales about 20; the chest is life size at the world's ten units to the metre (a metre
// wide) and stands at scale 1, as the game's chests do.
//
// Triangles face outward when (b - a) x (c - a) points out of the model: the front faces of
// the engine's left-handed view with counter-clockwise culling.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/modelgen/GsmWriter.h"

namespace samples {

enum class GsmForm {
  Tagged1,
  Tagged2,
  Tagged3,
  Plain2,  // normals stored pointing inwards, as the old exporter wrote them
  Plain3,
};

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
};

struct SampleModel {
  std::string id;           // the model id in the StaticModels list
  std::string fileStem;     // lower case: <stem>.gsm, <stem>.bmp, <stem>.raw
  GsmForm form = GsmForm::Tagged3;
  gsm::Mesh mesh;           // its texture field names <stem>.bmp
  Texture texture;
  int footprintSide = 0;    // the .raw file holds side * side bytes
  std::vector<uint8_t> footprint;
  int32_t shadow = 1;
  int32_t windwavy = 0;
};

std::vector<SampleModel> SampleModels();
// The chest as an old exporter wrote it: a plain version-2 file with its normals pointing
// inwards, a tenth of the sample chest's size. Not sample data (the sample's files load without a complaint): the tests keep it as
// their fixture "tests/data/engine/items/legacy_chest.gsm".
SampleModel LegacyChest();

// A whole BMP file: 24 bits, rows bottom first, each padded to four bytes.
std::string BmpFile(const Texture& texture);
// Writes the model's GSM file in its form, replacing the file whole; false when it cannot.
bool WriteGsm(const SampleModel& model, const std::string& path);
// The StaticModels list of the models, with paths below modelFolder (backslashes).
std::string StaticModelsXml(const std::vector<SampleModel>& models, const std::string& modelFolder);

}  // namespace samples
