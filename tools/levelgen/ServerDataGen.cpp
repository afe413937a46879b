// The game server's data of the sample level: the models every object of Greenvale is made
// from (numbered in the order of the models file), the game rules and the display names.
// Later parts of the game give the units, troops and sites their behaviour and add their
// properties here.

#include <string>
#include <vector>

#include "tools/levelgen/LevelGen.h"

namespace levelgen {
namespace {

constexpr const char* kFolder = "maps/greenvale/";
constexpr const char* kLevelFolder = "data\\maps\\greenvale\\";
constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n";

constexpr const char* kPropertiesFile = "properties.xml";
constexpr const char* kModelsFile = "models.xml";
constexpr const char* kModelNamesFile = "model_names.xml";
constexpr const char* kObjectNamesFile = "object_names.xml";

struct Model {
  const char* tag;
  const char* name;
  const char* visual;  // an item of the level's item servers
  const char* type;
  const char* cls;
  const char* scale;
  const char* properties;  // the model's own Properties element, or null
  const char* display;     // the name players see
};

struct Folder {
  const char* name;
  std::vector<Model> models;
};

// The players, the props of the village, the soldiers and their troop, and the sites.
const std::vector<Folder>& Folders() {
  static const std::vector<Folder> folders = {
      {"Players",
       {{"Player", "Player1", "Soldier", "TYPE_MAN", "GPlayer", "1.000", "<Properties PlayerID=\"1\" />",
         "Lord of Greenvale"},
        {"Player", "Player2", "Soldier", "TYPE_MAN", "GPlayer", "1.000", "<Properties PlayerID=\"2\" />",
         "Raider chief"}}},
      {"Props",
       {{"Prop", "House", "House", "TYPE_DECOR", "GObj", "22.000", nullptr, "House"},
        {"Prop", "Tree", "Tree", "TYPE_DECOR", "GObj", "20.000", nullptr, "Tree"},
        {"Prop", "Rock", "Rock", "TYPE_DECOR", "GObj", "16.000", nullptr, "Stone"}}},
      {"Units", {{"Unit", "Swordsman", "Soldier", "TYPE_MAN", "GUnit", "1.000", nullptr, "Swordsman"}}},
      {"Troops", {{"Troop", "Swordsmen", "Soldier", "TYPE_MAN", "GTroop", "1.000", nullptr, "Swordsmen"}}},
      {"Sites",
       {{"Site", "Town", "House", "TYPE_MAN", "GTown", "26.000", nullptr, "Greenvale"},
        {"Site", "Mine", "Rock", "TYPE_DWARF", "GMine", "22.000", nullptr, "Gold mine"},
        {"Site", "Lair", "Rock", "TYPE_ORC", "GLair", "24.000", nullptr, "Raiders' camp"},
        {"Site", "Chest", "Chest", "TYPE_DECOR", "GChest", "10.000", nullptr, "Chest"}}},
  };
  return folders;
}

std::string ModelsFile() {
  std::string text = std::string(kHeader) + "<Models>\n";
  for (const Folder& folder : Folders()) {
    text += std::string("    <Folder Name=\"") + folder.name + "\">\n";
    for (const Model& model : folder.models) {
      text += std::string("        <") + model.tag + " ModelName=\"" + model.name + "\" ModelFile=\"" + model.visual +
              "\" Type=\"" + model.type + "\" Class=\"" + model.cls + "\" Scale=\"" + model.scale + "\" ShowModel=\"1\"";
      if (!model.properties) {
        text += " />\n";
        continue;
      }
      text += std::string(">\n            ") + model.properties + "\n        </" + model.tag + ">\n";
    }
    text += "    </Folder>\n";
  }
  return text + "</Models>\n";
}

// The rules of the sample game: the defaults of the game, the effects its sprites can show,
// two player skills, the experience costs of the spell levels and two perks the player can buy.
std::string PropertiesFile() {
  return std::string(kHeader) +
         "<Properties>\n"
         "    <PassMapNorm PassValueToUnit=\"96\" />\n"
         "    <TTLs Corpse=\"20\" DeletedUnit=\"1\" ResourceHarvest=\"8\" HPDeltaToGibbed=\"20\" />\n"
         "    <Mult PoisonedMult=\"1\" SlowedMult=\"0.5\" VampireMult=\"0.33\" ManaTricklingMult=\"0.1\""
         " UpgradeMult=\"0.25\" EnemyMult=\"1\" NeutralMult=\"1\" AllyMult=\"1\" OwnMult=\"1\" RecruitMult=\"1\""
         " VeteranMult=\"1.25\" EliteMult=\"1.5\" TroopPriceMult=\"0.1667\" HardGameComplexityMult=\"0.75\""
         " ExpEqaulValue=\"500000\" MultiplayerExpMult=\"2\" />\n"
         "    <Effects LevelUp=\"rune 2\" TownLevelUp=\"rune 3\" PickUp=\"rune 1\" Blood=\"scorch 2\""
         " BloodStain=\"scorch 20\" />\n"
         "    <PlayerStats>\n"
         "        <skill expcost=\"SkillExpCost\" maxhp=\"+ 10\" />\n"
         "        <skill expcost=\"SkillExpCost\" mpr=\"+ 0.1\" />\n"
         "    </PlayerStats>\n"
         "    <SpellCost expcost=\"100 200 400 800 1600\" />\n"
         "    <StatsUpgrade Mpr=\"0.1\" Mana=\"10\" UnitsSkill=\"0.05\" Leadership=\"1\" />\n"
         "    <Perk Name=\"Toughness\" ID=\"1\" xp=\"25\">\n"
         "        <Action TargetClass=\"GTroop\" maxhp=\"* 0.1\" />\n"
         "    </Perk>\n"
         "    <Perk Name=\"Spy\" ClientSide=\"1\" ID=\"PERK_SPY\" xp=\"40\" />\n"
         "</Properties>\n";
}

std::string Item(const std::string& id, const std::string& value) {
  return "    <Item id=\"" + id + "\" value=\"" + value + "\" />\n";
}

std::string ModelNamesFile() {
  std::string text = std::string(kHeader) + "<ModelNames>\n";
  for (const Folder& folder : Folders()) {
    for (const Model& model : folder.models) text += Item(model.name, model.display);
  }
  return text + "</ModelNames>\n";
}

// The named objects of the level's scene.
std::string ObjectNamesFile() {
  return std::string(kHeader) + "<ObjectNames>\n" + Item("Player1", "Greenvale") + Item("Player2", "Raiders") +
         "</ObjectNames>\n";
}

}  // namespace

std::vector<LevelFile> SampleServerFiles() {
  const std::string folder = kFolder;
  return {
      {folder + kPropertiesFile, PropertiesFile()},
      {folder + kModelsFile, ModelsFile()},
      {folder + kModelNamesFile, ModelNamesFile()},
      {folder + kObjectNamesFile, ObjectNamesFile()},
  };
}

std::vector<std::pair<std::string, std::string>> SampleServerKeys() {
  const std::string folder = kLevelFolder;
  // The object names, the scene and the trigger document live in the level folder and are
  // named without it.
  return {
      {"SERVERGLOBPROP", folder + kPropertiesFile},
      {"SERVERGAMEOBJ", folder + kModelsFile},
      {"MODELNAMES", folder + kModelNamesFile},
      {"OBJECTNAMES", kObjectNamesFile},
      {"SERVERDYN", "scene.xml"},
      {"TRIGGERSNAME", "triggers.xml"},
  };
}

}  // namespace levelgen
