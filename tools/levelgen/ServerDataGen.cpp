// The game server's data of the sample level: the models every object of Greenvale is made
// from (numbered in the order of the models file), the game rules and the display names.
// Later parts of the game give the sites their behaviour and add their properties here.

#include <iterator>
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

// The perks of the game rules: more life for every troop, and the spy's sight.
constexpr const char* kPerks[] = {"Toughness", "Spy"};

struct Model {
  const char* tag;
  const char* name;
  const char* visual;  // an item of the level's item servers
  const char* type;
  const char* cls;
  const char* scale;
  const char* display;  // the name players see
  // The model's own child elements (its Properties and upgrade levels), one per line.
  std::vector<const char*> children = {};
  // Attributes after the common ones (a unit's group and profession).
  const char* more = "";
};

struct Folder {
  const char* name;
  std::vector<Model> models;
};

// The fighters: a swordsman who rises two levels, a peasant, a wolf and an archer who shoots
// fire bolts, all driven by the units' decision file. Every level keeps
// ShotDist <= AttackRadius <= fov, so no radius is clipped.
const std::vector<Model>& Units() {
  static const std::vector<Model> units = {
      {"Unit", "Swordsman", "Soldier", "TYPE_MAN", "GUnit", "1.000", "Swordsman",
       {"<Properties ColRadius=\"0.5\" AngleSpeed=\"360\" maxhp=\"100\" hpr=\"0.33\" mpr=\"0\" WalkSpeed=\"2\""
        " RunSpeed=\"5\" fov=\"20\" AttackRadius=\"10\" Attack=\"60\" CriticalHit=\"5\" Armor=\"20\""
        " Resist=\"10 10 10\" MeleeDamage=\"8 12\" ShotDist=\"1.5\" AttackDelay=\"2\" />",
        "<Upgrade maxhp=\"120\" Attack=\"65\" Armor=\"25\" />",
        "<Upgrade maxhp=\"140\" Attack=\"70\" CriticalHit=\"10\" Armor=\"30\" MeleeDamage=\"10 14\" />"},
       " Group=\"GROUP_WALKABLE\" Profession=\"PROF_MELEE\" DecisionMatrix=\"unit.txt\""},
      {"Unit", "Peasant", "Peasant", "TYPE_MAN", "GUnit", "1.000", "Peasant",
       {"<Properties ColRadius=\"0.45\" AngleSpeed=\"300\" maxhp=\"50\" hpr=\"0.5\" mpr=\"0\" WalkSpeed=\"2\""
        " RunSpeed=\"4.5\" fov=\"15\" AttackRadius=\"8\" Attack=\"30\" CriticalHit=\"0\" Armor=\"0\""
        " Resist=\"0 0 0\" MeleeDamage=\"3 6\" ShotDist=\"1.5\" AttackDelay=\"2.5\" />"},
       " Group=\"GROUP_WALKABLE\" Profession=\"PROF_CIVILIAN\" DecisionMatrix=\"unit.txt\""},
      {"Unit", "Wolf", "Wolf", "TYPE_ANIMAL", "GUnit", "1.000", "Wolf",
       {"<Properties ColRadius=\"0.8\" AngleSpeed=\"540\" maxhp=\"60\" hpr=\"0.5\" mpr=\"0\" WalkSpeed=\"2.5\""
        " RunSpeed=\"7\" fov=\"22\" AttackRadius=\"12\" Attack=\"55\" CriticalHit=\"10\" Armor=\"5\""
        " Resist=\"0 20 0\" MeleeDamage=\"5 9\" ShotDist=\"1.5\" AttackDelay=\"1.5\" />"},
       " Group=\"GROUP_WALKABLE\" Profession=\"PROF_MELEE\" DecisionMatrix=\"unit.txt\""},
      {"Unit", "Archer", "Soldier", "TYPE_MAN", "GUnit", "1.000", "Archer",
       {"<Properties ColRadius=\"0.5\" AngleSpeed=\"360\" maxhp=\"70\" hpr=\"0.33\" mpr=\"2\" WalkSpeed=\"2\""
        " RunSpeed=\"5\" fov=\"24\" AttackRadius=\"20\" Attack=\"40\" CriticalHit=\"0\" Armor=\"5\""
        " Resist=\"5 5 5\" MeleeDamage=\"3 5\" ShotDist=\"18\" AttackDelay=\"2\" RangeMagicList=\"FireBolt\" />"},
       " Group=\"GROUP_WALKABLE\" Profession=\"PROF_RANGE\" DecisionMatrix=\"unit.txt\""},
  };
  return units;
}

// The troops of those units: nine swordsmen who rise at 100 and 300 experience (the levels of
// their unit model), three peasants, the pack of four wolves the mage summons, six archers, and
// the den's wolf packs. The troops of the players and the towns, the summoned pack with them,
// follow the troops' decision file, the den's the monsters'.
const std::vector<Model>& Troops() {
  static const std::vector<Model> troops = {
      {"Troop", "Swordsmen", "Soldier", "TYPE_MAN", "GTroop", "1.000", "Swordsmen",
       {"<Properties ChildModel=\"Swordsman\" amount=\"9\" RANK_dist=\"1.5\" FormChaos=\"0\" Wandering=\"0\""
        " lp=\"3\" Price=\"100\" DisbandAllow=\"1\" />",
        "<upgrade xp=\"100\" />", "<upgrade xp=\"300\" />"},
       " DecisionMatrix=\"troop.txt\""},
      {"Troop", "Peasants", "Peasant", "TYPE_MAN", "GTroop", "1.000", "Peasants",
       {"<Properties ChildModel=\"Peasant\" amount=\"3\" RANK_dist=\"2\" FormChaos=\"20\" Wandering=\"0\""
        " lp=\"1\" Price=\"100\" DisbandAllow=\"1\" />"},
       " DecisionMatrix=\"troop.txt\""},
      {"Troop", "WolfPack", "Wolf", "TYPE_ANIMAL", "GTroop", "1.000", "Wolf pack",
       {"<Properties ChildModel=\"Wolf\" amount=\"4\" RANK_dist=\"1.5\" FormChaos=\"50\" Wandering=\"1\""
        " lp=\"2\" Price=\"100\" DisbandAllow=\"0\" />"},
       " DecisionMatrix=\"troop.txt\""},
      {"Troop", "Archers", "Soldier", "TYPE_MAN", "GTroop", "1.000", "Archers",
       {"<Properties ChildModel=\"Archer\" amount=\"6\" RANK_dist=\"1.5\" FormChaos=\"10\" Wandering=\"0\""
        " lp=\"2\" Price=\"100\" DisbandAllow=\"1\" />"},
       " DecisionMatrix=\"troop.txt\""},
      {"Troop", "DenWolves", "Wolf", "TYPE_ANIMAL", "GTroop", "1.000", "Wolf pack",
       {"<Properties ChildModel=\"Wolf\" amount=\"4\" RANK_dist=\"1.5\" FormChaos=\"50\" Wandering=\"1\""
        " lp=\"2\" Price=\"100\" DisbandAllow=\"0\" />"},
       " DecisionMatrix=\"monster.txt\""},
  };
  return troops;
}

// The spells: a fire bolt that flies straight at one enemy (the archers shoot it too), a
// fireball on an arc that burns everything near where it lands, most at the centre, a heal for
// one's own and allied men, elves and dwarves, and a summoning that calls a wolf pack where it
// lands. Their effects are the particle prefabs of the sample world.
const std::vector<Model>& Spells() {
  static const std::vector<Model> spells = {
      {"Spell", "FireBolt", "FireBolt", "TYPE_ENERGY", "GFlyMagic", "1.000", "Fire bolt",
       {"<Properties ManaCost=\"10\" MagicSchool=\"0\" Level=\"0\" Power=\"12\" HorizontalVelocity=\"20\""
        " Gravitation=\"0\" TargetRadius=\"1\" StartEffect=\"SpellBurst 1\">",
        "    <Action type=\"Immediate\" target=\"enemy neutral\" hp_red=\"- 12.0\" Effect=\"Campfire 1\" />",
        "</Properties>"}},
      {"Spell", "Fireball", "FireBolt", "TYPE_ENERGY", "GFlyMagic", "1.000", "Fireball",
       {"<Properties ManaCost=\"40\" MagicSchool=\"0\" Level=\"1\" Power=\"40\" HorizontalVelocity=\"14\""
        " Gravitation=\"9.8\" TargetRadius=\"4\" AreaMode=\"1\" StartEffect=\"SpellBurst 1\">",
        "    <Action type=\"Explosion\" target=\"enemy neutral\" hp_red=\"- 10.0 40.0\" Effect=\"Campfire 3\" />",
        "</Properties>"}},
      {"Spell", "Heal", "Wisp", "TYPE_ENERGY", "GSelectMagic", "1.000", "Heal",
       {"<Properties ManaCost=\"25\" MagicSchool=\"1\" Level=\"0\" Power=\"30\" StartEffect=\"Wisp 1\">",
        "    <Action type=\"Immediate\" target=\"ally own\" hp=\"+ 30.0\" Effect=\"Wisp 2\" />",
        "</Properties>", "<ApplyGroup race=\"TYPE_MAN TYPE_ELF TYPE_DWARF\" />"}},
      {"Spell", "SummonWolves", "SpellBurst", "TYPE_ENERGY", "GFlyMagic", "1.000", "Summon wolves",
       {"<Properties ManaCost=\"60\" MagicSchool=\"1\" Level=\"2\" Power=\"0\" HorizontalVelocity=\"14\""
        " Gravitation=\"9.8\" TargetRadius=\"1\" AreaMode=\"1\" StartEffect=\"SpellBurst 1\">",
        "    <Action type=\"Spawn\" modelname=\"WolfPack\" Effect=\"SpellBurst 2\" />",
        "</Properties>"}},
  };
  return spells;
}

// The town of Greenvale: a village that feeds itself and grows into a town and a city when it
// has stored the wood and the gold each step needs. It makes a little gold of its own and sends
// its peasants to the gold mine for the rest; as it makes gold, a guard troop costs it half its
// price. Troops go in before it, gather further out and trade on the square between.
std::vector<const char*> Town() {
  return {"<Properties ReproductTimeOut=\"20\" ProsperityReg=\"0.55\" fov=\"30\">",
          "    <zone action=\"enter\" offset=\"12 0 0\" radius=\"4\" />",
          "    <zone action=\"square\" offset=\"18 0 0\" radius=\"8\" />",
          "    <zone action=\"deploy\" offset=\"26 0 0\" radius=\"5\" />",
          "    <Level Name=\"Village\" Population=\"12\" Peasants=\"Peasants\" Guards=\"Swordsmen\""
          " Consumption=\"Food 2\" Production=\"Food 3; Gold 2\" NeedResource=\"Wood 20; Gold 100\""
          " SellList=\"Peasants; Swordsmen\" />",
          "    <Level Name=\"Town\" Population=\"20\" Guards=\"Swordsmen 2\" Production=\"Food 4; Gold 3\""
          " NeedResource=\"Wood 60; Gold 200\" SellList=\"Peasants; Swordsmen; Archers\" />",
          "    <Level Name=\"City\" Population=\"30\" Guards=\"Swordsmen 2; Archers\" Production=\"Food 5; Gold 4\""
          " SellList=\"Peasants; Swordsmen; Archers\" />",
          "</Properties>"};
}

// The players, the props of the village, the units and their troops, the sites and the spells.
const std::vector<Folder>& Folders() {
  static const std::vector<Folder> folders = {
      {"Players",
       {// Player 1's mage leads the wardens (27 leadership points) with room for more troops, has
        // the gold for a troop, the experience for spells, statistics and perks, the school rank
        // to learn every spell of the sample and a quick bar of three slots.
        {"Player", "Player1", "Soldier", "TYPE_MAN", "GPlayer", "1.000", "Lord of Greenvale",
         {"<Properties PlayerID=\"1\" mana=\"100\" maxmana=\"150\" magic_skill=\"3\" quickspell_size=\"3\""
          " school_rank=\"3\" lp=\"40\" gold=\"500\" />"}},
        {"Player", "Player2", "Soldier", "TYPE_MAN", "GPlayer", "1.000", "Raider chief",
         {"<Properties PlayerID=\"2\" />"}},
        // The players' armies: an army shows nothing of its own, its troops are what is seen.
        {"Army", "Army", "rune", "TYPE_MAN", "GArmy", "1.000", "Army"}}},
      {"Props",
       {{"Prop", "House", "House", "TYPE_DECOR", "GObj", "22.000", "House"},
        {"Prop", "Tree", "Tree", "TYPE_DECOR", "GObj", "20.000", "Tree"},
        {"Prop", "Rock", "Rock", "TYPE_DECOR", "GObj", "16.000", "Stone"}}},
      {"Units", Units()},
      {"Troops", Troops()},
      {"Sites",
       {{"Site", "Town", "House", "TYPE_MAN", "GTown", "25.000", "Greenvale", Town()},
        // Its troops load fifty gold a visit at the enter point in front of the rock.
        {"Site", "Mine", "Rock", "TYPE_DWARF", "GMine", "22.000", "Gold mine",
         {"<Properties ResourceModel=\"Gold\" LoadingAmount=\"50\">",
          "    <zone action=\"enter\" offset=\"14 0 0\" radius=\"3\" />", "</Properties>"}},
        // A den of wolf packs north of the ridge: two packs at home, a guard at the deploy
        // point and a fighter, a new pack every minute below the caps. Its zones stand at
        // its centre, on the ground it stands on, so a saved game finds them where they were.
        {"Site", "Lair", "Rock", "TYPE_ORC", "GLair", "24.000", "Raiders' camp",
         {"<Properties Troop=\"DenWolves\" MaxPopulation=\"2\" MaxGuards=\"1\" MaxFighters=\"1\""
          " ReproductTimeOut=\"60\" PlayerID=\"1000\">",
          "    <zone action=\"defend\" offset=\"0 0 0\" radius=\"30\" />",
          "    <zone action=\"attack\" offset=\"0 0 0\" radius=\"45\" />",
          "    <zone action=\"spell\" offset=\"0 0 0\" radius=\"12\" />",
          "    <zone action=\"enter\" offset=\"0 0 0\" radius=\"3\" />",
          "    <zone action=\"deploy\" offset=\"0 0 0\" radius=\"5\" />",
          "</Properties>"}},
        // Things on the ground: a heap of gold, and an amulet that, carried by a troop, hardens
        // its men's armour until the troop lets go of it.
        {"Site", "Gold", "Chest", "TYPE_DECOR", "GChest", "1.000", "Gold",
         {"<Properties ResourceType=\"RT_GOLD\" DefaultAmount=\"100\" />"}},
        {"Site", "StoneSkin", "Chest", "TYPE_DECOR", "GChest", "1.000", "Amulet of stone skin",
         {"<Properties ResourceType=\"RT_ARTIFACT\" DefaultAmount=\"1\" TargetClasses=\"GUnit\">",
          "    <Action type=\"Immediate\" target=\"own ally\" armor=\"+ 10\" />",
          "    <Restore type=\"Immediate\" target=\"own ally\" armor=\"- 10\" />", "</Properties>"}}}},
      {"Spells", Spells()},
      // The goods the town eats and needs, after every other model so that none of theirs moves.
      {"Goods",
       {{"Chest", "Food", "Chest", "TYPE_DECOR", "GChest", "1.000", "Food", {"<Properties ResourceType=\"RT_FOOD\" />"}},
        {"Chest", "Wood", "Chest", "TYPE_DECOR", "GChest", "1.000", "Wood",
         {"<Properties ResourceType=\"RT_WOOD\" />"}}}},
      // The woods by the village, where the town's peasants fell the wood it needs to grow: a
      // mine of wood, last so that no model before it moves.
      {"Woods",
       {{"Site", "Woodlot", "Tree", "TYPE_DECOR", "GMine", "20.000", "Greenvale woods",
         {"<Properties ResourceModel=\"Wood\" LoadingAmount=\"20\">",
          "    <zone action=\"enter\" offset=\"10 0 0\" radius=\"3\" />", "</Properties>"}}}},
  };
  return folders;
}

std::string ModelsFile() {
  std::string text = std::string(kHeader) + "<Models>\n";
  for (const Folder& folder : Folders()) {
    text += std::string("    <Folder Name=\"") + folder.name + "\">\n";
    for (const Model& model : folder.models) {
      text += std::string("        <") + model.tag + " ModelName=\"" + model.name + "\" ModelFile=\"" + model.visual +
              "\" Type=\"" + model.type + "\" Class=\"" + model.cls + "\" Scale=\"" + model.scale + "\" ShowModel=\"1\"" +
              model.more;
      if (model.children.empty()) {
        text += " />\n";
        continue;
      }
      text += ">\n";
      for (const char* child : model.children) text += std::string("            ") + child + "\n";
      text += std::string("        </") + model.tag + ">\n";
    }
    text += "    </Folder>\n";
  }
  return text + "</Models>\n";
}

// The rules of the sample game: the defaults of the game, the effects its sprites can show,
// two player statistics (the mage's mana ceiling and its regeneration), the experience costs of
// the spell levels and two perks the player can buy, each under an ID of its own.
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
         "        <skill expcost=\"SkillExpCost\" maxmana=\"+ 10\" />\n"
         "        <skill expcost=\"SkillExpCost\" mpr=\"+ 0.1\" />\n"
         "    </PlayerStats>\n"
         "    <SpellCost expcost=\"100 200 400 800 1600\" />\n"
         "    <StatsUpgrade Mpr=\"0.1\" Mana=\"10\" UnitsSkill=\"0.05\" Leadership=\"1\" />\n" +
         "    <Perk Name=\"" + kPerks[0] + "\" ID=\"4\" xp=\"25\">\n" +
         "        <Action TargetClass=\"GTroop\" maxhp=\"* 0.1\" />\n"
         "    </Perk>\n"
         "    <Perk Name=\"" + kPerks[1] + "\" ClientSide=\"1\" ID=\"PERK_SPY\" xp=\"40\" />\n" +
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

}  // namespace

// The named objects of the level's scene.
std::string SampleObjectNamesFile() {
  return std::string(kHeader) + "<ObjectNames>\n" + Item("Player1", "Greenvale") + Item("Player2", "Raiders") +
         "</ObjectNames>\n";
}

std::vector<std::string> SampleModelNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const Folder& entry : Folders()) {
    if (entry.name != folder) continue;
    for (const Model& model : entry.models) names.emplace_back(model.name);
  }
  return names;
}

std::vector<std::string> SamplePerkNames() { return {std::begin(kPerks), std::end(kPerks)}; }

std::vector<LevelFile> SampleServerFiles() {
  const std::string folder = kFolder;
  return {
      {folder + kPropertiesFile, PropertiesFile()},
      {folder + kModelsFile, ModelsFile()},
      {folder + kModelNamesFile, ModelNamesFile()},
      {folder + kObjectNamesFile, SampleObjectNamesFile()},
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
