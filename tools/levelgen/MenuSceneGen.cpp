// The main menu's background level: a quiet hamlet north of the ridge, in the view of the
// menu's fixed camera above the ridge's southern slope. Its lord's peasants and guards stand idle
// among the houses; nobody else is on the map and the level has no triggers, so nothing fights
// and nothing ends while the menu is shown.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/levelgen/LevelGen.h"

namespace levelgen {
namespace {

constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n";

struct SceneObject {
  const char* model;
  float x, y;
  int angle;  // degrees about the vertical
};

// The hamlet's houses, trees and a stone, on the open valley floor right of the stone ring,
// clear of the ridge that hides the ground nearer the camera.
constexpr SceneObject kHamlet[] = {
    {"House", 1540.0f, 1960.0f, 20},  {"House", 1630.0f, 1930.0f, -35}, {"House", 1580.0f, 2060.0f, 160},
    {"House", 1680.0f, 2020.0f, 110}, {"Tree", 1500.0f, 2030.0f, 0},    {"Tree", 1700.0f, 1900.0f, 0},
    {"Rock", 1560.0f, 1890.0f, 40},
};

// The idle troops: where each stands and what it is made of.
struct IdleTroop {
  const char* troop;
  const char* unit;
  float x, y;
  int units;
};

constexpr IdleTroop kTroops[] = {
    {"Peasants", "Peasant", 1610.0f, 1995.0f, 3},
    {"Swordsmen", "Swordsman", 1520.0f, 1900.0f, 4},
};

constexpr float kUnitSpacing = 25.0f;

std::string Position(float x, float y) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.3f,%.3f,0.000)", x, y);
  return text;
}

std::string ObjectLine(const SceneObject& object) {
  return std::string("    <object ModelName=\"") + object.model + "\" pos=\"" + Position(object.x, object.y) +
         "\" Angle=\"" + std::to_string(object.angle) + "\" />\n";
}

// A troop of the lord's in a square, two units a row.
std::string TroopLines(const IdleTroop& troop) {
  std::string text = std::string("        <object ModelName=\"") + troop.troop + "\" pos=\"" + Position(troop.x, troop.y) +
                     "\" Belong=\"1\">\n";
  for (int i = 0; i < troop.units; ++i) {
    const float x = troop.x + kUnitSpacing * static_cast<float>(i % 2) - kUnitSpacing / 2;
    const float y = troop.y + kUnitSpacing * static_cast<float>(i / 2) - kUnitSpacing / 2;
    text += std::string("            <object ModelName=\"") + troop.unit + "\" pos=\"" + Position(x, y) +
            "\" Belong=\"1\" />\n";
  }
  return text + "        </object>\n";
}

std::string MenuScene() {
  std::string text = std::string(kHeader) +
                     "<Scene ExpEqualValue=\"500000.000\">\n"
                     "    <Version Number=\"1.0\" />\n"
                     "    <relationship />\n"
                     "    <object ModelName=\"Player1\" name=\"Player1\" pos=\"" +
                     Position(1660.0f, 1960.0f) + "\" Belong=\"1\" cur_exp=\"1000\" />\n";
  for (const SceneObject& object : kHamlet) text += ObjectLine(object);
  text += "    <object ModelName=\"Army\" name=\"Hamlet\" pos=\"" + Position(1570.0f, 1950.0f) + "\" Belong=\"1\">\n";
  for (const IdleTroop& troop : kTroops) text += TroopLines(troop);
  return text + "    </object>\n</Scene>\n";
}

// The level shows no quests; its message table is there because every level names one.
std::string MenuMessages() {
  return std::string(kHeader) +
         "<!-- The main menu's level shows no quests and no messages. -->\n"
         "<resource />\n";
}

}  // namespace

std::vector<LevelFile> MenuLevelFiles(const std::string& folderName) {
  const std::string folder = "maps/" + folderName + "/";
  return {
      {folder + "scene.xml", MenuScene()},
      {folder + "triggers.xml", std::string(kHeader) + "<triggers />\n"},
      {folder + "dlgstrings.xml", MenuMessages()},
  };
}

}  // namespace levelgen
