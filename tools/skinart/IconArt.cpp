/*
 * Draws the icon badges and writes the index that maps icon names to their picture files.
 * Entries() fixes the names, their kinds and their order, and the pictures, the index and the name
 * list are all made by walking it. Badge derives a picture from kind, name and size alone, while
 * the path helpers serve both the pictures and the index, so the two stay in step. SampleIconArt
 * adds further pictures outside that table, of which only the town-talk pair also gets an index
 * item.
 */
#include "tools/skinart/IconArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/common/TgaWriter.h"

namespace skinart {
namespace {

enum class Symbol { Circle, Diamond, Shield, Triangle, Star, Square };

// What a kind of icon looks like and where its files go.
struct IconKind {
  const char* folder;  // below if/ico/
  Rgba colour;
  Symbol symbol;
  bool large;  // with a second, large picture (portraits, town pictures)
};

constexpr IconKind kInterface = {"interface", {70, 96, 150, 255}, Symbol::Circle, false};
constexpr IconKind kMark = {"marks", {150, 60, 60, 255}, Symbol::Diamond, false};
// Troops and units share one folder, as do kInterface and kEnd. Names of kinds that share a folder
// must still differ once they are in lower case, or two pictures would get the same path.
constexpr IconKind kTroop = {"troop", {60, 120, 70, 255}, Symbol::Shield, true};
constexpr IconKind kUnit = {"troop", {90, 140, 80, 255}, Symbol::Shield, true};
constexpr IconKind kSpell = {"magic", {120, 70, 160, 255}, Symbol::Star, false};
constexpr IconKind kItem = {"items", {170, 130, 50, 255}, Symbol::Square, false};
constexpr IconKind kPerk = {"perks", {50, 130, 150, 255}, Symbol::Triangle, false};
constexpr IconKind kTown = {"towns", {130, 100, 70, 255}, Symbol::Square, true};
constexpr IconKind kMage = {"players", {160, 150, 90, 255}, Symbol::Circle, true};
constexpr IconKind kEnd = {"interface", {110, 90, 40, 255}, Symbol::Star, false};
// The spell book's picture of a place without a spell, which the book loads by its path.
constexpr IconKind kSpellOff = {"SpellBook", {70, 70, 80, 255}, Symbol::Square, false};

// The kind points at one of the constants above, which live as long as the program, so entries can
// be copied freely.
struct IconEntry {
  const char* name;
  const IconKind* kind;
};

// The fixed names the windows ask for, then one entry per model of the sample level and the
// four mages a new player chooses from.
const std::vector<IconEntry>& Entries() {
  // The list is built once, on the first call. Its order is the order of the items in ico.xml and
  // of SampleIconNames.
  static const std::vector<IconEntry> entries = [] {
    std::vector<IconEntry> list;
    for (const char* name :
         {"OwnTower",   "WeaponFar",    "WeaponNear", "Poisoned",    "Frozen",      "Slowed",        "TroopBg",
          "TroopHarmBg", "TroopSelectBg", "TroopFocusBg", "TroopUnselectBg", "TroopInTownBg", "LowLife", "MediumLife",
          "HighLife",   "Dead",         "NoMana",     "SelSpell",    "ReadySpell",  "Charge",        "LP",
          "Amount",     "Attack",       "Damage",     "Armor",       "ShotDist",    "MagicAttack",   "Time",
          "Enemy",      "Ally",         "Neutral",    "Own",         "ResGold",     "ResWood",       "ResStone",
          "ResFood",    "Caravan",      "Manapool",   "Chest",       "Fighters",    "Defenders",     "RaceMan",
          "RaceOrc",    "RaceElf",      "RaceGoblin", "Recruit",     "Regular",     "Veteran",       "Elite",
          "DoMove",     "DoAttackMove", "DoStop",     "DoHold"}) {
      list.push_back({name, &kInterface});
    }
    for (const char* name : {"EnemyMark", "NeutralMark", "AllyMark", "OwnMark", "MinimapFov", "MinimapMark", "TownMark"}) {
      list.push_back({name, &kMark});
    }
    for (const char* name : {"Win", "Loss", "GameOver"}) list.push_back({name, &kEnd});
    for (const char* name : {"Swordsmen", "Peasants", "WolfPack", "Archers", "DenWolves"}) list.push_back({name, &kTroop});
    for (const char* name : {"Swordsman", "Peasant", "Wolf", "Archer"}) list.push_back({name, &kUnit});
    for (const char* name : {"FireBolt", "Fireball", "Heal", "SummonWolves"}) list.push_back({name, &kSpell});
    for (const char* name : {"StoneSkin", "Gold", "Food", "Wood"}) list.push_back({name, &kItem});
    for (const char* name : {"Toughness", "Spy"}) list.push_back({name, &kPerk});
    for (const char* name : {"Town", "Lair", "Mine"}) list.push_back({name, &kTown});
    for (const char* name : {"RedWizard", "GreenWizard", "BlueWizard", "Leader", "Player1", "Player2"}) {
      list.push_back({name, &kMage});
    }
    return list;
  }();
  return entries;
}

constexpr int kSmall = 32;
constexpr int kLarge = 64;
constexpr int kStateSize = 16;

// This is the 32-bit FNV-1a hash; the multiplication wraps by design. The cast to unsigned char
// makes the result the same whether char is signed or not. A change here would alter the tints and
// dots of the badges.
uint32_t NameHash(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// Only A to Z change, independent of the locale, so file names come out the same on every machine.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The symbol is centred and scales with the picture: at size 32 the middle is 16 and r is 9.6, so
// the diamond spans 6.4 to 25.6. The corners go round in order, as FillPolygon expects a closed
// outline.
std::vector<Point> Outline(Symbol symbol, float size) {
  const float c = size / 2.0f;
  const float r = size * 0.3f;
  switch (symbol) {
    case Symbol::Diamond:
      return {{c, c - r}, {c + r, c}, {c, c + r}, {c - r, c}};
    case Symbol::Shield:
      return {{c - r, c - r}, {c + r, c - r}, {c + r, c + 0.2f * r}, {c, c + r}, {c - r, c + 0.2f * r}};
    case Symbol::Triangle:
      return {{c, c - r}, {c + r, c + 0.8f * r}, {c - r, c + 0.8f * r}};
    case Symbol::Square:
      return {{c - 0.8f * r, c - 0.8f * r}, {c + 0.8f * r, c - 0.8f * r}, {c + 0.8f * r, c + 0.8f * r},
              {c - 0.8f * r, c + 0.8f * r}};
    // Star and circle leave the switch and share the loop below, which places points round the
    // middle.
    case Symbol::Star:
    case Symbol::Circle:
      break;
  }
  const bool star = symbol == Symbol::Star;
  // The star needs five tips and five notches; the circle is a polygon of 24 sides, enough to look
  // round at these sizes.
  const int points = star ? 10 : 24;
  std::vector<Point> outline;
  for (int i = 0; i < points; ++i) {
    // The first point sits at the top, a quarter turn back from the x axis, so the star stands on
    // two tips.
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(points) - 1.5707963f;
    const float radius = star && (i % 2) ? r * 0.45f : r;
    outline.push_back({c + radius * std::cos(angle), c + radius * std::sin(angle)});
  }
  return outline;
}

// A badge of the colour, tinted by the name, with its kind's symbol and the name's dots.
Image Badge(const IconKind& kind, const std::string& name, int size) {
  const uint32_t hash = NameHash(name);
  // The low six bits give 0 to 63, so the blend towards white lies between 0 and about 0.39. At
  // least three fifths of the kind's colour remains, which keeps icons of one kind recognisable.
  const float tint = static_cast<float>(hash % 64) / 160.0f;
  const Rgba base = Mix(kind.colour, {255, 255, 255, 255}, tint);
  // From the edge inwards the rim goes from dark through light to the base colour, which makes the
  // badge look raised.
  const RimPalette rim = {Mix(base, {0, 0, 0, 255}, 0.6f), Mix(base, {255, 255, 255, 255}, 0.35f), base};
  Image image = Gradient(size, size, Mix(base, {255, 255, 255, 255}, 0.25f), Mix(base, {0, 0, 0, 255}, 0.35f));
  // The rim is 1 pixel wide at size 16, 2 at 32 and 4 at 64.
  const int border = std::max(1, size / 16);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The depth is the distance to the nearest edge, 0 on the outermost pixels. With a 2-pixel
      // border the rim colour is taken at 0 and 0.5; with a 1-pixel border only the dark outer
      // colour appears.
      const int depth = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
      if (depth < border) image.Set(x, y, RimColour(rim, static_cast<float>(depth) / static_cast<float>(border)));
    }
  }
  image.FillPolygon(Outline(kind.symbol, static_cast<float>(size)), {240, 236, 220, 255});
  // Up to four dots along the bottom from the name's hash bits.
  const int dot = std::max(2, size / 10);
  for (int i = 0; i < 4; ++i) {
    // Bits 8 to 11 decide which dots appear. They do not overlap the six bits of the tint, so the
    // two marks vary separately, and a name whose four bits are all clear gets no dots.
    if (!((hash >> (8 + i)) & 1)) continue;
    // At size 32 the dots start at x = 8, 12, 16 and 20, leaving one pixel between them; at size
    // 16 the step equals the width, so neighbours touch.
    const int x0 = size / 4 + i * (size / 8);
    // This leaves one dot's height free above the rim: at size 32 it gives 32 - 2 - 6 = 24, so the
    // dots fill rows 24 to 26.
    const int y0 = size - border - 2 * dot;
    for (int y = y0; y < y0 + dot; ++y) {
      for (int x = x0; x < x0 + dot; ++x) image.Set(x, y, {250, 240, 200, 255});
    }
  }
  return image;
}

std::string Packed(const Image& image) { return image.ToTga(toolfiles::TgaPacking::RunLength); }

// SampleIconArt stores pictures under these paths and SampleIconFile writes them into the index,
// so a change reaches both. "Swordsmen" gives if/ico/troop/swordsmen.tga, and LargePath adds
// "_large" before the ending.
std::string SmallPath(const IconEntry& entry) {
  return std::string("if/ico/") + entry.kind->folder + "/" + Lower(entry.name) + ".tga";
}
std::string LargePath(const IconEntry& entry) {
  return std::string("if/ico/") + entry.kind->folder + "/" + Lower(entry.name) + "_large.tga";
}
// The near-town and the last-town picture of the town-talk label.
constexpr IconEntry kTalkWithTown = {"TalkWithTown", &kInterface};
// Picture 0 is the near town, 1 the last town.
std::string TalkPath(int picture) {
  return std::string("if/ico/interface/talkwithtown") + (picture ? "_last" : "_near") + ".tga";
}

// Turns a path of the artwork list into the form used in the index: if/ico/troop/wolf.tga becomes
// data\if\ico\troop\wolf.tga.
std::string DataPath(const std::string& path) {
  std::string text = "data\\" + path;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

struct TroopState {
  const char* name;
  Rgba colour;
  Symbol symbol;
};
// The names here are already file names: SampleIconArt uses them unchanged, and these pictures get
// no item in the index.
constexpr TroopState kTroopStates[] = {
    {"recruit", {120, 120, 120, 255}, Symbol::Triangle}, {"veteran", {90, 120, 190, 255}, Symbol::Diamond},
    {"elite", {210, 170, 60, 255}, Symbol::Star},        {"live", {70, 180, 80, 255}, Symbol::Circle},
    {"dead", {150, 40, 40, 255}, Symbol::Square},
};

constexpr IconKind kTownLevel = {"town", {120, 110, 80, 255}, Symbol::Triangle, false};
struct TownBand {
  const char* name;
  Rgba colour;
};
// The bands are translucent, with an alpha of 200.
constexpr TownBand kTownBands[] = {
    {"Bg_Red", {150, 50, 40, 200}}, {"Bg_Neutral", {110, 110, 100, 200}}, {"Bg_Green", {50, 130, 60, 200}}};
constexpr int kBandWidth = 128;
constexpr int kBandHeight = 16;

}  // namespace

std::vector<PackedArtwork> SampleIconArt() {
  std::vector<PackedArtwork> art;
  for (const IconEntry& entry : Entries()) {
    art.push_back({SmallPath(entry), Packed(Badge(*entry.kind, entry.name, kSmall))});
    // The large picture is drawn afresh at 64 pixels rather than scaled up. It carries the same
    // tint and dots, since those come from the name.
    if (entry.kind->large) art.push_back({LargePath(entry), Packed(Badge(*entry.kind, entry.name, kLarge))});
  }
  for (int picture = 0; picture < 2; ++picture) {
    // The path, not the icon's name, feeds the hash, so the two pictures can differ in tint and
    // dots.
    art.push_back({TalkPath(picture), Packed(Badge(*kTalkWithTown.kind, TalkPath(picture), kSmall))});
  }
  // This path and those of the town and troop-state pictures are spelled out, so they keep their
  // capitals, unlike the ones that go through SmallPath.
  art.push_back({"if/ico/SpellBook/MagicOff.tga", Packed(Badge(kSpellOff, "MagicOff", kSmall))});
  // The town window's level icons of the four town kinds and its bands of the three relations.
  for (const char* name : {"ManLevel", "OrcLevel", "ElfLevel", "GoblinLevel"}) {
    art.push_back({std::string("if/ico/town/") + name + ".tga", Packed(Badge(kTownLevel, name, kSmall))});
  }
  for (const TownBand& band : kTownBands) {
    // Mix blends alpha as well, and white and black are opaque here, so both ends become a little
    // less translucent: the top goes from 200 to 211.
    const Image image = Gradient(kBandWidth, kBandHeight, Mix(band.colour, {255, 255, 255, 255}, 0.2f),
                                 Mix(band.colour, {0, 0, 0, 255}, 0.3f));
    art.push_back({std::string("if/ico/town/") + band.name + ".tga", Packed(image)});
  }
  for (const TroopState& state : kTroopStates) {
    // Badge takes colour and symbol from an IconKind, so each state gets a temporary one.
    const IconKind kind = {"troop/troop_states", state.colour, state.symbol, false};
    art.push_back({std::string("if/ico/troop/troop_states/") + state.name + ".tga",
                   Packed(Badge(kind, state.name, kStateSize))});
  }
  return art;
}

std::string SampleIconFile() {
  std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n<troops_ico>\n";
  // The id keeps its capitals while the file name is lowered. An empty file1 leaves the attribute
  // out.
  auto item = [&text](const std::string& id, const std::string& file, const std::string& file1) {
    text += "    <Item id=\"" + id + "\" file=\"" + DataPath(file) + "\"";
    if (!file1.empty()) text += " file1=\"" + DataPath(file1) + "\"";
    text += " />\n";
  };
  for (const IconEntry& entry : Entries()) item(entry.name, SmallPath(entry), entry.kind->large ? LargePath(entry) : "");
  // For this one item file1 is not a larger picture but the last-town one, so it is added apart
  // from the loop.
  item(kTalkWithTown.name, TalkPath(0), TalkPath(1));
  return text + "</troops_ico>\n";
}

// This must add the same names in the same order as SampleIconFile: the entries first, then the
// town-talk icon.
std::vector<std::string> SampleIconNames() {
  std::vector<std::string> names;
  for (const IconEntry& entry : Entries()) names.push_back(entry.name);
  names.push_back(kTalkWithTown.name);
  return names;
}

}  // namespace skinart
