// The sample level: what is committed under data/ is what the tool makes, its maps have the
// sizes the level's size asks for, the level file names the game server's files, and its
// passability keeps the sites reachable, walls in the map and splits the valley at the pass.
// Every further level reads and saves through a folder of its own name.

#include "tools/levelgen/LevelGen.h"

#include "platform/d3dx/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string LevelFile(const std::string& path) {
  for (const levelgen::LevelFile& file : levelgen::SampleLevel()) {
    if (file.path == path) return file.bytes;
  }
  return {};
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ExpectCommitted(const std::vector<levelgen::LevelFile>& files) {
  for (const levelgen::LevelFile& file : files) {
    EXPECT_TRUE(ReadWhole(std::string(VISKORD_SOURCE_DIR) + "/data/" + file.path) == file.bytes)
        << file.path << ": run make samples";
  }
}

TEST(LevelGenTest, TheCommittedFilesAreWhatTheToolMakes) {
  const std::vector<levelgen::LevelFile> files = levelgen::SampleLevel();
  ASSERT_EQ(files.size(), 19u);
  ExpectCommitted(files);
}

TEST(LevelListGen, TheCommittedListsLevelsAndDescriptionsAreWhatTheToolMakes) {
  ExpectCommitted(levelgen::SampleLevelLists());
  ExpectCommitted(levelgen::SampleDescriptionFiles());
}

// The network lobby shows a level by the DDS picture of its folder: the minimap's pixels.
TEST(LevelGenTest, TheLobbyPictureDecodesToTheMinimap) {
  const std::string dds = LevelFile(std::string("maps/greenvale/") + levelgen::kLobbyMinimapFile);
  const std::string tga = LevelFile("maps/greenvale/minimap.tga");
  d3dx::LevelImage fromDds, fromTga;
  d3dx::ImageInfo ddsInfo, tgaInfo;
  ASSERT_EQ(d3dx::DecodeImageFile(dds.data(), dds.size(), fromDds, ddsInfo), d3d::OK) << d3dx::LastImageError();
  ASSERT_EQ(d3dx::DecodeImageFile(tga.data(), tga.size(), fromTga, tgaInfo), d3d::OK) << d3dx::LastImageError();
  EXPECT_EQ(ddsInfo.fileFormat, d3dx::IFF_DDS);
  EXPECT_EQ(ddsInfo.format, d3d::FMT_A8R8G8B8);
  EXPECT_EQ(ddsInfo.Width, tgaInfo.Width);
  EXPECT_EQ(ddsInfo.Height, tgaInfo.Height);
  ASSERT_EQ(fromDds.levels.size(), 1u);
  EXPECT_TRUE(fromDds.levels == fromTga.levels);
}

// The save code and the level table take a level's file as its folder and ".ssl": a level on
// another level's folder would save over it.
TEST(LevelListGen, EveryLevelHasAFolderOfItsOwnWithTheHandWrittenFiles) {
  const std::vector<levelgen::LevelFile> files = levelgen::SampleLevelLists();
  const std::string data = std::string(VISKORD_SOURCE_DIR) + "/data/";
  for (const std::string& level : levelgen::SampleExtraLevels()) {
    std::string levelFile;
    for (const levelgen::LevelFile& file : files) {
      if (file.path == "maps/" + level + ".ssl") levelFile = file.bytes;
    }
    EXPECT_NE(levelFile.find("<Key name=\"PATH\">data\\maps\\" + level + "</Key>"), std::string::npos) << level;
    for (const char* name : levelgen::kHandWrittenLevelFiles) {
      const std::string copy = ReadWhole(data + "maps/" + level + "/" + name);
      EXPECT_FALSE(copy.empty()) << level << "/" << name;
      EXPECT_TRUE(copy == levelgen::HandWrittenCopy(level, name, ReadWhole(data + "maps/greenvale/" + name)))
          << level << "/" << name << ": run make samples";
    }
  }
}

// A level for two has the slot the host gives its guest, a level for one has none.
TEST(LevelListGen, ALevelForTwoHasASecondPlayerSlot) {
  const std::string scene = ReadWhole(std::string(VISKORD_SOURCE_DIR) + "/data/maps/greenvale/scene.xml");
  ASSERT_NE(scene.find("name=\"Player1\""), std::string::npos);
  const std::string two = levelgen::HandWrittenCopy("highpass", "scene.xml", scene);
  const std::size_t host = two.find("name=\"Player1\"");
  const std::size_t guest = two.find("name=\"Player2\" pos=\"(1800.000,1800.000,0.000)\" Belong=\"2\"");
  ASSERT_NE(guest, std::string::npos);
  EXPECT_LT(host, guest);
  EXPECT_EQ(two.find("name=\"Player3\""), std::string::npos);
  // Besides its one line the scene is Greenvale's.
  std::string without = two;
  const std::size_t line = two.rfind('\n', guest) + 1;
  without.erase(line, two.find('\n', guest) + 1 - line);
  EXPECT_EQ(without, scene);
  EXPECT_EQ(levelgen::HandWrittenCopy("ford", "scene.xml", scene), scene);
  EXPECT_EQ(levelgen::HandWrittenCopy("highpass", "triggers.xml", scene), scene);
}

// The main menu's level plays behind the menu at every start: no enemy, no trigger, and the
// shipped files are the tool's.
TEST(LevelListGen, TheMenuLevelIsAQuietSceneOfItsOwn) {
  const std::vector<levelgen::LevelFile> lists = levelgen::SampleLevelLists();
  const auto levelFile = std::find_if(lists.begin(), lists.end(),
                                      [](const levelgen::LevelFile& file) { return file.path == "maps/MainMenu.ssl"; });
  ASSERT_NE(levelFile, lists.end());
  EXPECT_NE(levelFile->bytes.find("<Key name=\"PATH\">data\\maps\\MainMenu</Key>"), std::string::npos);
  const std::string data = std::string(VISKORD_SOURCE_DIR) + "/data/";
  for (const levelgen::LevelFile& file : levelgen::MenuLevelFiles("MainMenu")) {
    EXPECT_TRUE(ReadWhole(data + file.path) == file.bytes) << file.path << ": run make samples";
    EXPECT_FALSE(ReadWhole(data + file.path) == ReadWhole(data + "maps/greenvale/" + file.path.substr(14))) << file.path;
    if (file.path.ends_with("scene.xml")) {
      EXPECT_EQ(file.bytes.find("Belong=\"2\""), std::string::npos);
      EXPECT_NE(file.bytes.find("ModelName=\"Peasant\""), std::string::npos);
      EXPECT_NE(file.bytes.find("ModelName=\"House\""), std::string::npos);
    }
    if (file.path.ends_with("triggers.xml")) {
      EXPECT_EQ(file.bytes.find("<trigger "), std::string::npos);
    }
  }
}

TEST(LevelGenTest, MapsHaveTheSizesOfTheLevel) {
  constexpr size_t kSamples = levelgen::kLevelSize * 16;
  constexpr size_t kTiles = levelgen::kLevelSize * 4;
  constexpr size_t kPassSide = levelgen::kLevelSize * 32 / levelgen::kPassCell;
  EXPECT_GE(levelgen::kLevelSize, 8);
  for (const levelgen::LevelFile& file : levelgen::SampleLevel()) {
    if (file.path.ends_with("height.raw")) {
      EXPECT_EQ(file.bytes.size(), kSamples * kSamples * 2);
    }
    if (file.path.ends_with("colormap.raw")) {
      EXPECT_EQ(file.bytes.size(), kSamples * kSamples * 4);
    }
    if (file.path.ends_with("water.raw") || file.path.ends_with("camera.raw")) {
      EXPECT_EQ(file.bytes.size(), kTiles * kTiles * 2) << file.path;
    }
    // The game server's grid covers 32 of its units per scene cell.
    if (file.path.ends_with(levelgen::kPassMapFile)) {
      EXPECT_EQ(file.bytes.size(), kPassSide * kPassSide);
    }
  }
}

TEST(ServerDataGen, TheCommittedServerFilesAreWhatTheToolMakes) {
  const std::vector<levelgen::LevelFile> files = levelgen::SampleServerFiles();
  ASSERT_EQ(files.size(), 4u);
  ExpectCommitted(files);
}

TEST(ServerDataGen, TheLevelFileNamesEveryServerFile) {
  const std::string level = LevelFile("maps/greenvale.ssl");
  for (const auto& [key, value] : levelgen::SampleServerKeys()) {
    EXPECT_NE(level.find("<Key name=\"" + key + "\">" + value + "</Key>"), std::string::npos) << key;
  }
}

// The passability grid as the game server reads it: byte (column, row), row 0 at y = 0, a cell
// of kPassCell server units standing for ten times as many scene units.
class Passability : public ::testing::Test {
 protected:
  static constexpr int kSide = levelgen::kPassCells;
  static constexpr float kCell = levelgen::kPassCell * 10.0f;

  void SetUp() override {
    const std::string bytes = LevelFile(std::string("maps/greenvale/") + levelgen::kPassMapFile);
    m_cells.assign(bytes.begin(), bytes.end());
    ASSERT_EQ(m_cells.size(), static_cast<size_t>(kSide * kSide));
  }

  uint8_t& At(int column, int row) { return m_cells[static_cast<size_t>(column + row * kSide)]; }
  uint8_t& At(const levelgen::Place& place) {
    return At(static_cast<int>(place.x / kCell), static_cast<int>(place.y / kCell));
  }
  // Every cell whose centre lies within the radius of the place.
  template <class Visit>
  void ForAround(const levelgen::Place& place, float radius, Visit visit) {
    for (int row = 0; row < kSide; ++row) {
      for (int column = 0; column < kSide; ++column) {
        const float dx = (static_cast<float>(column) + 0.5f) * kCell - place.x;
        const float dy = (static_cast<float>(row) + 0.5f) * kCell - place.y;
        if (dx * dx + dy * dy <= radius * radius) visit(At(column, row));
      }
    }
  }
  // A walk through the cells below 255, one step across a side at a time.
  bool Reachable(const levelgen::Place& from, const levelgen::Place& to) {
    std::vector<uint8_t> seen(m_cells.size(), 0);
    std::vector<int> open{static_cast<int>(from.x / kCell) + static_cast<int>(from.y / kCell) * kSide};
    const int goal = static_cast<int>(to.x / kCell) + static_cast<int>(to.y / kCell) * kSide;
    while (!open.empty()) {
      const int cell = open.back();
      open.pop_back();
      if (cell == goal) return true;
      const int column = cell % kSide, row = cell / kSide;
      const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& step : steps) {
        const int c = column + step[0], r = row + step[1];
        if (c < 0 || r < 0 || c >= kSide || r >= kSide) continue;
        const int next = c + r * kSide;
        if (seen[static_cast<size_t>(next)] || m_cells[static_cast<size_t>(next)] == 255) continue;
        seen[static_cast<size_t>(next)] = 1;
        open.push_back(next);
      }
    }
    return false;
  }

  std::vector<uint8_t> m_cells;
};

TEST_F(Passability, TheLevelFileNamesTheGridAndItsCellSize) {
  const std::string level = LevelFile("maps/greenvale.ssl");
  EXPECT_NE(level.find(std::string("<Key name=\"PASSMAP\">") + levelgen::kPassMapFile + "</Key>"), std::string::npos);
  EXPECT_NE(level.find("<Key name=\"PASSMAPSIZE\">" + std::to_string(levelgen::kPassCell) + "</Key>"),
            std::string::npos);
  EXPECT_NE(level.find("<Key name=\"LEVELSIZE\">" + std::to_string(levelgen::kLevelSize) + "</Key>"),
            std::string::npos);
}

TEST_F(Passability, MountainsWallInTheMapAndTheLakeIsNoRoad) {
  for (int i = 0; i < kSide; ++i) {
    EXPECT_EQ(At(i, 0), 255) << i;
    EXPECT_EQ(At(i, kSide - 1), 255) << i;
    EXPECT_EQ(At(0, i), 255) << i;
    EXPECT_EQ(At(kSide - 1, i), 255) << i;
  }
  EXPECT_EQ(At(levelgen::Place{880.0f, 820.0f}), 255);
}

// Room for each site and army: ground every unit can walk within its radius.
TEST_F(Passability, TheSitesAndArmiesHaveRoomToStand) {
  const struct {
    const char* name;
    levelgen::Place place;
    float radius;
  } cases[] = {{"town", levelgen::kTownPlace, 120.0f},
               {"mine", levelgen::kMinePlace, 60.0f},
               {"lair", levelgen::kLairPlace, 100.0f},
               {"army 1", levelgen::kArmyPlaces[0], 120.0f},
               {"army 2", levelgen::kArmyPlaces[1], 120.0f}};
  for (const auto& c : cases) {
    int cells = 0, blocked = 0;
    ForAround(c.place, c.radius, [&](uint8_t value) {
      ++cells;
      blocked += value == 255;
    });
    EXPECT_GT(cells, 20) << c.name;
    EXPECT_EQ(blocked, 0) << c.name;
  }
  for (const auto& c : cases) EXPECT_TRUE(Reachable(levelgen::kTownPlace, c.place)) << c.name;
}

// The ridge splits the valley: every way from the town north to the lair and the second army
// goes over the pass, and walling the pass up cuts them off.
TEST_F(Passability, TheRidgeIsCrossedOnlyAtThePass) {
  EXPECT_LT(At(levelgen::kPassPlace), 255);
  EXPECT_TRUE(Reachable(levelgen::kTownPlace, levelgen::kLairPlace));
  ForAround(levelgen::kPassPlace, 160.0f, [](uint8_t& value) { value = 255; });
  EXPECT_FALSE(Reachable(levelgen::kTownPlace, levelgen::kLairPlace));
  EXPECT_FALSE(Reachable(levelgen::kTownPlace, levelgen::kArmyPlaces[1]));
  EXPECT_TRUE(Reachable(levelgen::kTownPlace, levelgen::kArmyPlaces[0]));
  EXPECT_TRUE(Reachable(levelgen::kTownPlace, levelgen::kMinePlace));
}

}  // namespace
