// The scene of the sample level: the village of Greenvale on both sides of the old road north
// of the lake, with its trees, the stones on the slopes and a chest by the inn; the boulders at
// the mine's mouth and the ring of stones of the raiders' camp beyond the ridge. Every prop
// follows the ground ("orgRel"), so only its place on the map, its turn and its size are set.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/levelgen/LevelGen.h"
#include "tools/levelgen/Terrain.h"

namespace levelgen {
namespace {

struct Prop {
  const char* item;
  float x, y;
  float turn;   // degrees about the vertical
  float scale;  // the sample props are modelled a few units tall, the chest life size
};

// Houses along the road, the inn with its chest, and the mill by the watch hill.
constexpr Prop kVillage[] = {
    {"House", 1090.0f, 1020.0f, 90.0f, 22.0f},  {"House", 1080.0f, 1150.0f, 80.0f, 24.0f},
    {"House", 1250.0f, 1010.0f, 260.0f, 22.0f}, {"House", 1270.0f, 1140.0f, 275.0f, 26.0f},
    {"House", 1220.0f, 1270.0f, 180.0f, 24.0f}, {"House", 1380.0f, 1080.0f, 300.0f, 20.0f},
    {"Chest", 1225.0f, 1120.0f, 35.0f, 1.0f},   {"Chest", 1120.0f, 1080.0f, 120.0f, 0.9f},
};

// Stones on the slopes of the hills and along the shore.
constexpr Prop kStones[] = {
    {"Rock", 650.0f, 1200.0f, 10.0f, 16.0f},  {"Rock", 520.0f, 1380.0f, 70.0f, 22.0f},
    {"Rock", 1430.0f, 1410.0f, 140.0f, 18.0f}, {"Rock", 1320.0f, 650.0f, 200.0f, 20.0f},
    {"Rock", 740.0f, 620.0f, 250.0f, 14.0f},  {"Rock", 1020.0f, 700.0f, 30.0f, 12.0f},
    {"Rock", 1500.0f, 840.0f, 300.0f, 15.0f},
};

// The boulders around the mine's mouth, and the raiders' camp: a ring of stones with their loot.
constexpr Prop kMine[] = {
    {"Rock", kMinePlace.x - 60.0f, kMinePlace.y + 20.0f, 40.0f, 26.0f},
    {"Rock", kMinePlace.x - 30.0f, kMinePlace.y - 50.0f, 160.0f, 20.0f},
    {"Rock", kMinePlace.x - 80.0f, kMinePlace.y - 20.0f, 280.0f, 30.0f},
};
constexpr Prop kLair[] = {
    {"Rock", kLairPlace.x + 70.0f, kLairPlace.y, 0.0f, 18.0f},
    {"Rock", kLairPlace.x, kLairPlace.y + 70.0f, 90.0f, 20.0f},
    {"Rock", kLairPlace.x - 70.0f, kLairPlace.y, 180.0f, 17.0f},
    {"Rock", kLairPlace.x + 10.0f, kLairPlace.y - 70.0f, 270.0f, 19.0f},
    {"Chest", kLairPlace.x + 15.0f, kLairPlace.y + 10.0f, 200.0f, 1.0f},
};

uint32_t Hash(uint32_t n) {
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  return n ^ (n >> 15);
}

float Unit(uint32_t n) { return static_cast<float>(Hash(n) & 0xFFFF) / 65535.0f; }

bool Near(float x, float y, const Place& place, float radius) {
  const float dx = x - place.x, dy = y - place.y;
  return dx * dx + dy * dy < radius * radius;
}

// Trees grow on the hills, in the meadows and low on the mountains: not in the lake, on the
// road, on the cliffs, in the village or on the places kept for the sites and the armies.
bool TreeGrowsAt(float x, float y) {
  if (InLake(x, y) || RoadDistance(x, y) < 45.0f) return false;
  if (RidgeRise(x, y) > 40.0f || MountainRise(x, y) > 120.0f) return false;
  const bool village = x > 1040.0f && x < 1430.0f && y > 960.0f && y < 1320.0f;
  if (village || Near(x, y, kMinePlace, 140.0f) || Near(x, y, kLairPlace, 160.0f)) return false;
  for (const Place& army : kArmyPlaces) {
    if (Near(x, y, army, 180.0f)) return false;
  }
  return x > 40.0f && y > 40.0f && x < kExtent - 40.0f && y < kExtent - 40.0f;
}

std::string Turn(float degrees) {
  const float half = degrees * 0.5f * 0.017453292f;
  char text[64];
  std::snprintf(text, sizeof(text), "0.0000 0.0000 %.4f %.4f", static_cast<double>(std::sin(half)),
                static_cast<double>(std::cos(half)));
  return text;
}

std::string PropElement(const std::string& name, const Prop& prop) {
  char text[320];
  std::snprintf(text, sizeof(text),
                "    <Node name=\"%s\" class=\"NodeStaticModel\" org=\"%.3f %.3f 0.000\" orgRel=\"1\" rot=\"%s\" "
                "scale=\"%.3f %.3f %.3f\" id=\"%s\" />\n",
                name.c_str(), static_cast<double>(prop.x), static_cast<double>(prop.y), Turn(prop.turn).c_str(),
                static_cast<double>(prop.scale), static_cast<double>(prop.scale), static_cast<double>(prop.scale),
                prop.item);
  return text;
}

}  // namespace

std::string SampleWorldFile() {
  std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n";
  text += "<World name=\"greenvale\" class=\"Node\">\n";
  int n = 0;
  for (const Prop& prop : kVillage) text += PropElement(std::string(prop.item) + std::to_string(++n), prop);
  for (const Prop& prop : kStones) text += PropElement(std::string("stone") + std::to_string(++n), prop);
  for (const Prop& prop : kMine) text += PropElement(std::string("mine") + std::to_string(++n), prop);
  for (const Prop& prop : kLair) text += PropElement(std::string("camp") + std::to_string(++n), prop);
  // A grid of 24 x 24 places, each jittered; a tree where one grows.
  for (uint32_t i = 0; i < 576; ++i) {
    const float x = (static_cast<float>(i % 24) + 0.2f + 0.6f * Unit(3 * i)) * 106.0f;
    const float y = (static_cast<float>(i / 24) + 0.2f + 0.6f * Unit(3 * i + 1)) * 106.0f;
    if (!TreeGrowsAt(x, y) || Unit(3 * i + 2) < 0.35f) continue;
    const Prop tree{"Tree", x, y, 360.0f * Unit(7 * i), 16.0f + 10.0f * Unit(11 * i)};
    text += PropElement(std::string("tree") + std::to_string(++n), tree);
  }
  return text + "</World>\n";
}

}  // namespace levelgen
