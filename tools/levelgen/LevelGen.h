#pragma once
// The sample level "Greenvale", made procedurally: a valley of eight by eight scene cells ringed
// by mountains, with grassy hills, a lake in a basin, sandy shores and a road that crosses the
// rocky ridge splitting the valley at its one pass. It writes the level file, the raw height,
// colour, water, camera and passability maps, the tiles file, the tile set with its mask atlas
// and three land types, the tile textures, the sky and backdrop textures and the minimap.
// Everything is deterministic, so the same build writes the same bytes.

#include <string>
#include <utility>
#include <vector>

namespace levelgen {

struct LevelFile {
  std::string path;   // below the data folder, lower case, with slashes
  std::string bytes;  // the whole file
};

// Scene cells per side of the sample level, and the water surface height in world units.
inline constexpr int kLevelSize = 8;
inline constexpr float kWaterLevel = 24.0f;

// The passability file: its name in the level folder and its cell size in the game server's
// units (a tenth of the scene's): one cell per height sample.
inline constexpr const char* kPassMapFile = "passmap.raw";
inline constexpr int kPassCell = 2;
inline constexpr int kPassCells = kLevelSize * 32 / kPassCell;

// The places the game's sites and armies stand on, in the scene's world units (x east, y north).
struct Place {
  float x, y;
};
inline constexpr Place kTownPlace{1240.0f, 1140.0f};  // the village on the road, east of the lake
inline constexpr Place kMinePlace{520.0f, 760.0f};    // at the foot of the western mountains
inline constexpr Place kLairPlace{1900.0f, 1960.0f};  // north of the ridge
inline constexpr Place kArmyPlaces[2] = {{1750.0f, 1000.0f}, {860.0f, 1930.0f}};
// Where the road crosses the ridge.
inline constexpr Place kPassPlace{1042.0f, 1540.0f};

// The picture of a level the network lobby shows, in the level's folder.
inline constexpr const char* kLobbyMinimapFile = "minimap.dds";

// The level's files written by hand in Greenvale's folder (its scene, triggers and quest texts):
// every further sample level plays them too, from a copy in its own folder.
inline constexpr const char* kHandWrittenLevelFiles[] = {"scene.xml", "triggers.xml", "dlgstrings.xml"};

// "maps/greenvale.ssl" and the files of the folder "maps/greenvale/", among them the land's
// tile set, sky and backdrop, which every sample level shares.
std::vector<LevelFile> SampleLevel();
// The level file "maps/FOLDER.ssl", whose folder is data\maps\FOLDER, under the level's own
// name, with the generated files the level reads from its folder: Greenvale's land, world and
// pictures. A level is saved through its folder, so each level has its own.
std::vector<LevelFile> LevelFolder(const std::string& folderName, const std::string& levelName);
// The level file alone.
std::string SampleLevelFile(const std::string& folderName, const std::string& levelName);
// The level's world file: the village, its trees and stones as static-model nodes.
std::string SampleWorldFile();

// The game server's files of the level, below "maps/greenvale/": the models, the game rules
// and the display names of models and objects.
std::vector<LevelFile> SampleServerFiles();
// The keys of the level file that name them, with their values.
std::vector<std::pair<std::string, std::string>> SampleServerKeys();
// The names of the level's objects, which a level reads from its own folder.
std::string SampleObjectNamesFile();
// The names of the sample models of one folder of the models file ("Units", "Troops",
// "Spells"), in its order, and the perks of the game rules.
std::vector<std::string> SampleModelNames(const std::string& folder);
std::vector<std::string> SamplePerkNames();

// The description files of the windows below if/diz: the help texts, one text per unit, troop,
// spell and perk model of the sample data and one per mage a new player chooses from.
std::vector<LevelFile> SampleDescriptionFiles();

// The levels the menus offer: data/levels.xml, data/campaigns.xml (the campaign "c1"), an
// extra level description (maps/lakeside.map) and the level folders of the extra levels and of
// the main menu's background (maps/MainMenu.ssl), each on a copy of Greenvale's land.
std::vector<LevelFile> SampleLevelLists();
// The folder names of the extra levels, which take copies of the hand-written level files.
std::vector<std::string> SampleExtraLevels();
// The extra level's copy of one of Greenvale's hand-written files (bytes): a level for more
// than one player gets a player slot "Player2" to "PlayerN" in its scene after "Player1", one
// for each network player beyond the host, which the host hands to its guests.
std::string HandWrittenCopy(const std::string& level, const std::string& name, const std::string& bytes);
// The main menu's own scene, empty triggers and message table, in "maps/FOLDER/": a quiet
// hamlet in the menu camera's view with a few idle troops and nobody to fight.
std::vector<LevelFile> MenuLevelFiles(const std::string& folderName);

}  // namespace levelgen
