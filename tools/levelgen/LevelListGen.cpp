// The sample game's level lists: every level but Greenvale itself plays on Greenvale's land
// and server data, from a folder of its own name; the main menu's background has a scene of
// its own.
#include <string>
#include <vector>

#include "tools/levelgen/LevelGen.h"

namespace levelgen {
namespace {

constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n";

struct SampleLevelRow {
  const char* name;  // also the level file's name under data\maps
  const char* diz0;
  const char* diz1;
  const char* diz2;
  int camp;
  int players;
};

// The rows of levels.xml, in their order.
constexpr SampleLevelRow kLevels[] = {
    {"greenvale", "Valley tales", "Greenvale", "Hold the village and drive the raiders from the hills.", 0, 1},
    {"highpass", "Skirmish", "High pass", "Two lords meet where the road crosses the ridge.", 0, 2},
    {"ford", "The valley campaign", "1. The ford", "Gather the farmers by the lake before the wolves come.", 1,
     1},
    {"ridge", "The valley campaign", "2. The ridge", "Take the pass and end the raids for good.", 1, 1},
};

// The level of the extra description: offered as a single level beside those of levels.xml.
constexpr SampleLevelRow kExtraLevel = {
    "lakeside", "Valley tales", "Lakeside", "A quiet shore, a mine and a camp of raiders beyond it.", 0, 1};

std::string LevelPath(const char* name) { return std::string("data\\maps\\") + name + ".ssl"; }
std::string Picture(const char* name) { return std::string("data\\maps\\") + name + "\\minimap.tga"; }

std::string Attributes(const SampleLevelRow& row) {
  return std::string("name=\"") + row.name + "\" file=\"" + LevelPath(row.name) + "\" diz0=\"" + row.diz0 +
         "\" diz1=\"" + row.diz1 + "\" diz2=\"" + row.diz2 + "\" image=\"" + Picture(row.name) + "\" camp=\"" +
         std::to_string(row.camp) + "\" PlayersNumber=\"" + std::to_string(row.players) + "\"";
}

std::string LevelsFile() {
  std::string text = std::string(kHeader) + "<Levels>\n";
  for (const SampleLevelRow& row : kLevels) text += "    <Item " + Attributes(row) + " />\n";
  return text + "</Levels>\n";
}

std::string CampaignsFile() {
  return std::string(kHeader) +
         "<Campaigns>\n"
         "    <Campaign name=\"c1\">\n"
         "        <Level name=\"ford\" />\n"
         "        <Level name=\"ridge\" />\n"
         "    </Campaign>\n"
         "</Campaigns>\n";
}

// The folder of the main menu's background level.
constexpr const char* kMainMenuLevel = "MainMenu";

// A further level: its folder of generated files and its object names.
void AddLevelFolder(std::vector<LevelFile>& files, const std::string& folder, const std::string& title) {
  const std::vector<LevelFile> level = LevelFolder(folder, title);
  files.insert(files.end(), level.begin(), level.end());
  files.push_back({"maps/" + folder + "/object_names.xml", SampleObjectNamesFile()});
}

}  // namespace

std::vector<std::string> SampleExtraLevels() {
  std::vector<std::string> names;
  for (const SampleLevelRow& row : kLevels) {
    // Greenvale's own folder is the sample level's.
    if (std::string(row.name) != "greenvale") names.emplace_back(row.name);
  }
  names.emplace_back(kExtraLevel.name);
  return names;
}

std::string HandWrittenCopy(const std::string& level, const std::string& name, const std::string& bytes) {
  int players = 1;
  for (const SampleLevelRow& row : kLevels) {
    if (level == row.name) players = row.players;
  }
  const std::size_t host = bytes.find("name=\"Player1\"");
  const std::size_t end = host == std::string::npos ? host : bytes.find('\n', host);
  if (name != "scene.xml" || players < 2 || end == std::string::npos) return bytes;
  std::string slots;
  for (int n = 2; n <= players; ++n) {
    // The guests come in at the far end of the pass, away from the host's keep.
    const std::string at = std::to_string(1600 + 100 * n) + ".000";
    slots += "    <object ModelName=\"Player1\" name=\"Player" + std::to_string(n) + "\" pos=\"(" + at + "," + at +
             ",0.000)\" Belong=\"" + std::to_string(n) + "\" cur_exp=\"1000\" />\n";
  }
  return bytes.substr(0, end + 1) + slots + bytes.substr(end + 1);
}

std::vector<LevelFile> SampleLevelLists() {
  std::vector<LevelFile> files = {
      {"levels.xml", LevelsFile()},
      {"campaigns.xml", CampaignsFile()},
      {"maps/lakeside.map", std::string(kHeader) + "<AdditionalMap " + Attributes(kExtraLevel) + " />\n"},
  };
  // A level's own name is its name in the tables: the profile keeps the levels played and the
  // videos belong to them under it.
  for (const std::string& name : SampleExtraLevels()) AddLevelFolder(files, name, name);
  AddLevelFolder(files, kMainMenuLevel, "Main menu");
  const std::vector<LevelFile> menu = MenuLevelFiles(kMainMenuLevel);
  files.insert(files.end(), menu.begin(), menu.end());
  return files;
}

}  // namespace levelgen
