#pragma once
// The sample level "Greenvale", made procedurally: a valley of four by four scene cells with
// grassy hills, a lake in a basin, rocky slopes and sandy shores. It writes the level file,
// the raw height, colour, water and camera maps, the tiles file, the tile set with its mask
// atlas and three land types, the tile textures, the sky and backdrop textures and the
// minimap. Everything is deterministic, so the same build writes the same bytes.

#include <string>
#include <utility>
#include <vector>

namespace levelgen {

struct LevelFile {
  std::string path;   // below the data folder, lower case, with slashes
  std::string bytes;  // the whole file
};

// Scene cells per side of the sample level, and the water surface height in world units.
inline constexpr int kLevelSize = 4;
inline constexpr float kWaterLevel = 24.0f;

// "maps/greenvale.ssl" and the files of the folder "maps/greenvale/".
std::vector<LevelFile> SampleLevel();
// The level's world file: the village, its trees and stones as static-model nodes.
std::string SampleWorldFile();

// The game server's files of the level, below "maps/greenvale/": the models, the game rules
// and the display names of models and objects.
std::vector<LevelFile> SampleServerFiles();
// The keys of the level file that name them, with their values.
std::vector<std::pair<std::string, std::string>> SampleServerKeys();

}  // namespace levelgen
