// The description files of the sample game's windows: what the help buttons show, the texts
// of the troop screen and the town's hiring list, the spell book's, the perk list's and the
// new player's choice of mage. Every model of the sample data that a window describes has a
// text here; a model without one is left out, and the data test names it.
#include <map>
#include <string>
#include <vector>

#include "tools/levelgen/LevelGen.h"

namespace levelgen {
namespace {

constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n";

using Texts = std::map<std::string, std::string>;

// The help buttons of the troop screen, the player window, the town window and the spell book.
const std::vector<std::pair<const char*, const char*>> kHelp = {
    {"Inventory",
     "This is one of your troops. Its picture, rank and strength stand on the left; drag an item onto a "
     "slot to equip it, or back to the bag to take it off."},
    {"PlayerPanel",
     "Your mage. Spend experience to raise a skill or to learn a perk; a perk, once learned, stays for the "
     "rest of the campaign."},
    {"TownPanel",
     "A town of the valley. Hire troops from its list, take the quests its people offer, and watch how "
     "well its stores are filled."},
    {"SpellBook",
     "The spells you know. Pick a spell to read about it, then put it on one of the quick slots below to "
     "cast it in battle."},
};

const Texts& UnitTexts() {
  static const Texts texts = {
      {"Swordsman", "A soldier of the valley's guard with sword and shield. He learns from every fight."},
      {"Peasant", "A farmer with a pitchfork: cheap to feed, quick to flee, and no match for a soldier."},
      {"Wolf", "A grey hunter of the hills. Fast, hungry and never alone."},
      {"Archer", "A bowman whose arrows burn. Keep him behind the swords and he will thin any charge."},
      {"Swordsmen", "Nine swordsmen who hold a line. Veterans of many raids fight harder still."},
      {"Peasants", "Three farmers who carry gold from the mine and fight only when they must."},
      {"WolfPack", "Four wolves that hunt together and keep no order."},
      {"Archers", "Six archers who shoot fire from afar and fall quickly when the enemy reaches them."},
      {"DenWolves", "The wolves of the raiders' camp, set loose on anyone who comes near it."},
  };
  return texts;
}

const Texts& SpellTexts() {
  static const Texts texts = {
      {"FireBolt", "A dart of flame flies straight at one enemy."},
      {"Fireball", "A ball of fire arcs through the air and bursts, burning most where it lands."},
      {"Heal", "Closes the wounds of a troop of your own or of an ally."},
      {"SummonWolves", "Calls a pack of wolves to fight for you where the spell lands."},
  };
  return texts;
}

const Texts& PerkTexts() {
  static const Texts texts = {
      {"Toughness", "Every troop you lead gains a tenth more life."},
      {"Spy", "Your spies tell you what every town holds in its stores."},
  };
  return texts;
}

// The four mages a new player chooses from, in the order of their buttons.
const std::vector<std::pair<const char*, const char*>> kMages = {
    {"RedWizard", "A mage of fire, quick to anger and quicker to strike."},
    {"GreenWizard", "A keeper of the woods who calls beasts to her side."},
    {"BlueWizard", "A scholar of water and wind who wins by patience."},
    {"Leader", "No mage at all, but a captain whose men follow him anywhere."},
};

std::string Item(const std::string& id, const std::string& text) {
  return "    <Item id=\"" + id + "\" diz=\"" + text + "\" />\n";
}

// One Item per name that has a text, in the order of the names.
std::string File(const char* root, const std::vector<std::string>& names, const Texts& texts) {
  std::string out = std::string(kHeader) + "<" + root + ">\n";
  for (const std::string& name : names) {
    const auto found = texts.find(name);
    if (found != texts.end()) out += Item(name, found->second);
  }
  return out + "</" + root + ">\n";
}

std::string ListFile(const char* root, const std::vector<std::pair<const char*, const char*>>& items) {
  std::string out = std::string(kHeader) + "<" + root + ">\n";
  for (const auto& [id, text] : items) out += Item(id, text);
  return out + "</" + root + ">\n";
}

std::vector<std::string> UnitAndTroopNames() {
  std::vector<std::string> names = SampleModelNames("Units");
  const std::vector<std::string> troops = SampleModelNames("Troops");
  names.insert(names.end(), troops.begin(), troops.end());
  return names;
}

}  // namespace

std::vector<LevelFile> SampleDescriptionFiles() {
  return {
      {"if/diz/help_diz.xml", ListFile("Help", kHelp)},
      {"if/diz/unit_diz.xml", File("unit_description", UnitAndTroopNames(), UnitTexts())},
      {"if/diz/spell_diz.xml", File("magic_description", SampleModelNames("Spells"), SpellTexts())},
      {"if/diz/perk_diz.xml", File("perk_description", SamplePerkNames(), PerkTexts())},
      {"if/diz/player_diz.xml", ListFile("player_description", kMages)},
  };
}

}  // namespace levelgen
