// The scene of the sample level: the village of Greenvale on both sides of the old road north
// of the lake, with its trees, the stones on the slopes and a chest by the inn. Every prop
// follows the ground ("orgRel"), so only its place on the map, its turn and its size are set.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/levelgen/LevelGen.h"

namespace levelgen {
namespace {

struct Prop {
  const char* item;
  float x, y;
  float turn;   // degrees about the vertical
  float scale;  // the sample props are modelled a few units tall
};

// Houses along the road, the inn with its chest, and the mill by the watch hill.
constexpr Prop kVillage[] = {
    {"House", 770.0f, 700.0f, 90.0f, 22.0f},  {"House", 760.0f, 830.0f, 80.0f, 24.0f},
    {"House", 930.0f, 690.0f, 260.0f, 22.0f}, {"House", 950.0f, 820.0f, 275.0f, 26.0f},
    {"House", 900.0f, 950.0f, 180.0f, 24.0f}, {"House", 1060.0f, 760.0f, 300.0f, 20.0f},
    {"Chest", 905.0f, 800.0f, 35.0f, 10.0f},  {"Chest", 800.0f, 760.0f, 120.0f, 9.0f},
};

// Stones on the slopes of the hills and along the shore.
constexpr Prop kStones[] = {
    {"Rock", 330.0f, 880.0f, 10.0f, 16.0f},  {"Rock", 200.0f, 1060.0f, 70.0f, 22.0f},
    {"Rock", 1110.0f, 1090.0f, 140.0f, 18.0f}, {"Rock", 1000.0f, 330.0f, 200.0f, 20.0f},
    {"Rock", 420.0f, 300.0f, 250.0f, 14.0f},  {"Rock", 700.0f, 380.0f, 30.0f, 12.0f},
    {"Rock", 1180.0f, 520.0f, 300.0f, 15.0f},
};

uint32_t Hash(uint32_t n) {
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  return n ^ (n >> 15);
}

float Unit(uint32_t n) { return static_cast<float>(Hash(n) & 0xFFFF) / 65535.0f; }

// Trees grow on the hills and in the meadows, not in the lake, on the road or in the village.
bool TreeGrowsAt(float x, float y) {
  const float lakeX = (x - 560.0f) / 230.0f;
  const float lakeY = (y - 500.0f) / 200.0f;
  if (lakeX * lakeX + lakeY * lakeY < 1.0f) return false;
  if (std::abs(x - (830.0f + 110.0f * std::sin(y / 260.0f))) < 45.0f) return false;
  const bool village = x > 720.0f && x < 1110.0f && y > 640.0f && y < 1000.0f;
  return !village && x > 40.0f && y > 40.0f && x < 1240.0f && y < 1240.0f;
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
  // A grid of 12 x 12 places, each jittered; a tree where one grows.
  for (uint32_t i = 0; i < 144; ++i) {
    const float x = (static_cast<float>(i % 12) + 0.2f + 0.6f * Unit(3 * i)) * 106.0f;
    const float y = (static_cast<float>(i / 12) + 0.2f + 0.6f * Unit(3 * i + 1)) * 106.0f;
    if (!TreeGrowsAt(x, y) || Unit(3 * i + 2) < 0.35f) continue;
    const Prop tree{"Tree", x, y, 360.0f * Unit(7 * i), 16.0f + 10.0f * Unit(11 * i)};
    text += PropElement(std::string("tree") + std::to_string(++n), tree);
  }
  return text + "</World>\n";
}

}  // namespace levelgen
