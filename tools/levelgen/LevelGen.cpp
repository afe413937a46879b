#include "tools/levelgen/LevelGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>

#include "tools/common/DdsWriter.h"
#include "tools/common/TgaWriter.h"
#include "tools/levelgen/Terrain.h"
#include "tools/modelgen/SampleMusic.h"

namespace levelgen {
namespace {

constexpr int kTileTexture = 64;
// The folder of the land every sample level shares: its tile set, sky and backdrop.
constexpr const char* kFolder = "maps/greenvale/";
constexpr const char* kDataFolder = "data\\maps\\greenvale";

// ---- Colours ----

struct Rgb {
  float r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(const Rgb& c, float f) { return {c.r * f, c.g * f, c.b * f}; }

uint32_t Argb(const Rgb& c, float alpha = 1.0f) {
  auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return channel(alpha) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

std::string Tga(int width, int height, const std::vector<uint32_t>& pixels) {
  return toolfiles::TgaFile(width, height, pixels, toolfiles::TgaPacking::RunLength);
}

void PutLe16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// ---- Textures ----

const char* const kTileNames[3] = {"grass.tga", "rock.tga", "sand.tga"};

Rgb GrassTexel(float u, float v) {
  const float base = Fbm(u, v, 4, 5, 101u);
  const float blades = Fbm(u, v, 32, 2, 103u);
  const float clover = Fbm(u, v, 8, 3, 107u);
  const float tufts = Fbm(u, v, 16, 2, 109u);
  Rgb c = Mix(Rgb{0.18f, 0.33f, 0.10f}, Rgb{0.40f, 0.56f, 0.18f}, base);
  c = Mix(c, Rgb{0.58f, 0.62f, 0.26f}, std::max(0.0f, clover - 0.60f) * 2.5f);
  c = Scale(c, 0.72f + 0.50f * blades);
  return tufts < 0.32f ? Scale(c, 0.78f) : c;
}

Rgb RockTexel(float u, float v) {
  const float base = Fbm(u, v, 4, 5, 201u);
  const float grain = Fbm(u, v, 32, 2, 203u);
  const float cracks = std::abs(Fbm(u, v, 6, 3, 207u) - 0.5f);
  Rgb c = Mix(Rgb{0.36f, 0.34f, 0.32f}, Rgb{0.62f, 0.59f, 0.54f}, base);
  c = Scale(c, 0.85f + 0.30f * grain);
  if (cracks < 0.025f) c = Scale(c, 0.55f);
  const float moss = std::max(0.0f, Fbm(u, v, 5, 3, 211u) - 0.6f) * 2.0f;
  return Mix(c, Rgb{0.30f, 0.38f, 0.18f}, moss);
}

Rgb SandTexel(float u, float v) {
  const float base = Fbm(u, v, 4, 4, 301u);
  const float ripples = 0.5f + 0.5f * std::sin((v * 6.0f + Fbm(u, v, 4, 2, 303u) * 1.5f) * 6.2831853f);
  const float grain = Fbm(u, v, 32, 2, 307u);
  const float pebbles = std::max(0.0f, Fbm(u, v, 16, 2, 311u) - 0.68f) * 3.0f;
  Rgb c = Mix(Rgb{0.68f, 0.58f, 0.40f}, Rgb{0.88f, 0.80f, 0.60f}, base);
  c = Scale(c, 0.82f + 0.14f * ripples + 0.12f * grain);
  return Mix(c, Rgb{0.45f, 0.42f, 0.38f}, pebbles);
}

std::string TileTexture(int land) {
  std::vector<uint32_t> pixels(kTileTexture * kTileTexture);
  for (int y = 0; y < kTileTexture; ++y) {
    for (int x = 0; x < kTileTexture; ++x) {
      const float u = static_cast<float>(x) / kTileTexture;
      const float v = static_cast<float>(y) / kTileTexture;
      const Rgb c = land == GRASS ? GrassTexel(u, v) : land == ROCK ? RockTexel(u, v) : SandTexel(u, v);
      pixels[static_cast<size_t>(x + y * kTileTexture)] = Argb(c);
    }
  }
  return Tga(kTileTexture, kTileTexture, pixels);
}

// The corner weight of a mask shape at (u, v) of the tile, rotation 0: shape 1 the two corners
// at u = 0, 2 all corners but (1, 1), 3 the corner (0, 0), 4 the corners (0, 0) and (1, 1).
float ShapeWeight(int shape, float u, float v) {
  const float c00 = (1 - u) * (1 - v), c11 = u * v;
  switch (shape) {
    case 1: return 1 - u;
    case 2: return 1 - c11;
    case 3: return c00;
    case 4: return c00 + c11;
    default: return 1;
  }
}

// 8 x 4 cells of 32 texels; set s keeps its shape k in cell 4 s + k, cell 0 is full. Set 0 has
// soft edges, set 1 ragged ones. Each tile covers the middle 95% of its cell.
std::string MaskAtlas() {
  constexpr int kCell = 32, kWidth = 8 * kCell, kHeight = 4 * kCell;
  std::vector<uint32_t> pixels(kWidth * kHeight, 0x00FFFFFFu);
  for (int cell = 0; cell < 9; ++cell) {
    const int set = cell == 0 ? 0 : (cell - 1) / 4;
    const int shape = cell == 0 ? 0 : (cell - 1) % 4 + 1;
    const float sharpness = set == 0 ? 3.0f : 7.0f;
    const float rag = set == 0 ? 0.25f : 0.6f;
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        const float u = std::clamp((static_cast<float>(x) + 0.5f) / kCell * (1 / 0.95f) - 0.025f / 0.95f, 0.0f, 1.0f);
        const float v = std::clamp((static_cast<float>(y) + 0.5f) / kCell * (1 / 0.95f) - 0.025f / 0.95f, 0.0f, 1.0f);
        const float noise = Fbm(u, v, 4, 3, 401u + static_cast<uint32_t>(set)) - 0.5f;
        const float w = ShapeWeight(shape, u, v);
        const float alpha = shape == 0 ? 1.0f : std::clamp((w - 0.5f + noise * rag) * sharpness + 0.5f, 0.0f, 1.0f);
        const int px = (cell % 8) * kCell + x;
        const int py = (cell / 8) * kCell + y;
        pixels[static_cast<size_t>(px + py * kWidth)] = Argb(Rgb{1, 1, 1}, alpha);
      }
    }
  }
  return Tga(kWidth, kHeight, pixels);
}

const Rgb kHorizon{0.70f, 0.80f, 0.90f};
const Rgb kZenith{0.30f, 0.52f, 0.82f};

// A sky side: from the horizon at the bottom row to the zenith at the top, with thin clouds.
std::string SkySide() {
  constexpr int kSide = 64;
  std::vector<uint32_t> pixels(kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float up = 1.0f - static_cast<float>(y) / (kSide - 1);
      const float cloud = std::max(0.0f, Fbm(static_cast<float>(x) / kSide, up * 0.5f, 4, 4, 501u) - 0.55f) * 2.0f;
      const Rgb c = Mix(Mix(kHorizon, kZenith, std::pow(up, 0.7f)), Rgb{0.96f, 0.96f, 0.97f}, cloud * (1 - up));
      pixels[static_cast<size_t>(x + y * kSide)] = Argb(c);
    }
  }
  return Tga(kSide, kSide, pixels);
}

std::string SkyFlat(bool top) {
  constexpr int kSide = 64;
  std::vector<uint32_t> pixels(kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float cloud = std::max(0.0f, Fbm(static_cast<float>(x) / kSide, static_cast<float>(y) / kSide, 3, 4, 503u) - 0.5f);
      const Rgb c = top ? Mix(kZenith, Rgb{0.95f, 0.95f, 0.97f}, cloud * 1.6f) : kHorizon;
      pixels[static_cast<size_t>(x + y * kSide)] = Argb(c);
    }
  }
  return Tga(kSide, kSide, pixels);
}

// Distant mountains in the haze against a clear sky: two ranges, the farther one paler, low
// over the horizon (the middle row) so that the valley's own mountains hide most of them and
// the sky stays open above. Their tops fade out over a few texels, so that a coarse copy of the
// texture still shows soft skylines.
std::string Backdrop() {
  constexpr int kWidth = 256, kHeight = 128;
  constexpr float kSoft = 3.0f / kHeight;
  std::vector<uint32_t> pixels(kWidth * kHeight, 0x00000000u);
  for (int x = 0; x < kWidth; ++x) {
    const float u = static_cast<float>(x) / kWidth;
    const float farRidge = 0.50f + 0.05f * Fbm(u, 0.3f, 3, 4, 601u);
    const float nearRidge = 0.48f + 0.04f * Fbm(u, 0.7f, 5, 4, 607u);
    for (int y = 0; y < kHeight; ++y) {
      const float up = 1.0f - static_cast<float>(y) / (kHeight - 1);
      const float nearAlpha = std::clamp((nearRidge - up) / kSoft, 0.0f, 1.0f);
      const float farAlpha = std::clamp((farRidge - up) / kSoft, 0.0f, 1.0f);
      const Rgb nearColour = Mix(Rgb{0.40f, 0.50f, 0.52f}, Rgb{0.55f, 0.64f, 0.68f}, std::clamp((up - 0.40f) / 0.12f, 0.0f, 1.0f));
      const Rgb farColour = Mix(Rgb{0.60f, 0.69f, 0.76f}, kHorizon, 0.35f);
      const Rgb c = Mix(farColour, nearColour, nearAlpha);
      pixels[static_cast<size_t>(x + y * kWidth)] = Argb(c, std::max(nearAlpha, farAlpha));
    }
  }
  return Tga(kWidth, kHeight, pixels);
}

// ---- Maps ----

// Light from the level's sun (azimuth 130, elevation 48 degrees) on the ground at a sample,
// 0.55 in full shade to 1.0 facing the sun.
float Shading(const Terrain& t, int x, int y) {
  const float dx = (SampleHeight(t, x + 1, y) - SampleHeight(t, x - 1, y)) / (2 * kStep);
  const float dy = (SampleHeight(t, x, y + 1) - SampleHeight(t, x, y - 1)) / (2 * kStep);
  const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
  const float azimuth = 130.0f * 3.14159265f / 180.0f, elevation = 48.0f * 3.14159265f / 180.0f;
  const float sx = std::cos(elevation) * std::cos(azimuth), sy = std::cos(elevation) * std::sin(azimuth);
  const float sz = std::sin(elevation);
  const float lit = (-dx * sx - dy * sy + sz) / length;
  return std::clamp(0.55f + 0.45f * lit / sz, 0.55f, 1.0f);
}

// Half bright, as the terrain pass doubles the tile texture over the lit colour map: with the
// level's dim ground ambient ("LS_COLOR") the tiles show their own colours in the sun. Shade from
// the sun, a little darker and cooler in the hollows, warmer on the heights.
constexpr float kColorMapLevel = 0.5f;

std::string ColorMap(const Terrain& t) {
  std::string out;
  out.reserve(kSamples * kSamples * 4);
  for (int y = 0; y < kSamples; ++y) {
    for (int x = 0; x < kSamples; ++x) {
      const float h = SampleHeight(t, x, y);
      const float warm = std::clamp((h - 40.0f) / 160.0f, 0.0f, 1.0f);
      Rgb tint = Mix(Rgb{0.90f, 0.93f, 0.96f}, Rgb{1.0f, 0.97f, 0.90f}, warm);
      // The lake's bed darkens to deep blue-green with the depth of the water over it.
      const float depth = std::clamp((kWaterLevel - h) / 10.0f, 0.0f, 1.0f);
      tint = Mix(tint, Rgb{0.10f, 0.30f, 0.50f}, depth * 0.9f);
      PutLe32(out, Argb(Scale(tint, kColorMapLevel * Shading(t, x, y))));
    }
  }
  return out;
}

Rgb LandColor(int land) {
  switch (land) {
    case ROCK: return Rgb{0.50f, 0.48f, 0.44f};
    case SAND: return Rgb{0.80f, 0.72f, 0.52f};
    default: return Rgb{0.32f, 0.48f, 0.18f};
  }
}

// One texel per sample: the land's colour, shaded; water blue over the lake.
std::vector<uint32_t> Minimap(const Terrain& t) {
  std::vector<uint32_t> pixels(kSamples * kSamples);
  for (int y = 0; y < kSamples; ++y) {
    for (int x = 0; x < kSamples; ++x) {
      const size_t tile = static_cast<size_t>(x / 4 + (y / 4) * kTiles);
      Rgb c = Scale(LandColor(t.land[tile]), Shading(t, x, y));
      if (SampleHeight(t, x, y) < kWaterLevel) c = Mix(Rgb{0.16f, 0.34f, 0.52f}, c, 0.25f);
      // The picture's first row is the top of the map: y grows downward on screen.
      pixels[static_cast<size_t>(x + (kSamples - 1 - y) * kSamples)] = Argb(c);
    }
  }
  return pixels;
}

std::string Int16Map(const std::vector<int16_t>& values) {
  std::string out;
  for (int16_t v : values) PutLe16(out, static_cast<uint16_t>(v));
  return out;
}

std::string TilesFile(const Terrain& t) {
  std::string out = std::string(kDataFolder) + "\\tiles\n" + "greenvale\n";
  for (int ty = 0; ty < kTiles; ++ty) {
    for (int tx = 0; tx < kTiles; ++tx) {
      const size_t k = static_cast<size_t>(tx + ty * kTiles);
      out += std::string(kTileNames[t.land[k]]) + " " + std::to_string(t.rotation[k]) + (tx + 1 < kTiles ? " " : "\n");
    }
  }
  return out;
}

std::string TileSetFile() {
  return "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n"
         "<TileSetName>\n"
         "    <AlphaSets>\n"
         "        <Set name=\"soft\">\n"
         "            <mask1 name=\"masks.tga\" />\n"
         "        </Set>\n"
         "        <Set name=\"ragged\">\n"
         "            <mask1 name=\"masks.tga\" />\n"
         "        </Set>\n"
         "    </AlphaSets>\n"
         "    <LandTypes>\n"
         "        <type name=\"grass\" priority=\"0\" passmask=\"1\" alphaset=\"soft\">\n"
         "            <tile file=\"grass.tga\" />\n"
         "        </type>\n"
         "        <type name=\"sand\" priority=\"1\" passmask=\"1\" alphaset=\"soft\">\n"
         "            <tile file=\"sand.tga\" />\n"
         "        </type>\n"
         "        <type name=\"rock\" priority=\"2\" passmask=\"2\" alphaset=\"ragged\">\n"
         "            <tile file=\"rock.tga\" />\n"
         "        </type>\n"
         "    </LandTypes>\n"
         "</TileSetName>\n";
}

std::string Key(const std::string& name, const std::string& value) {
  return "        <Key name=\"" + name + "\">" + value + "</Key>\n";
}

std::string Texture(const char* name) { return std::string(kDataFolder) + "\\" + name; }

}  // namespace

std::string SampleLevelFile(const std::string& folderName, const std::string& levelName) {
  char water[32];
  std::snprintf(water, sizeof(water), "%.3f", static_cast<double>(kWaterLevel));
  std::string level = Key("PATH", "data\\maps\\" + folderName) + Key("LEVELNAME", levelName) + Key("HIGHMAP", "height.raw") +
                      Key("DETMAP", "water.raw") + Key("CAMERAMAP", "camera.raw") + Key("COLORMAP", "colormap.raw") +
                      Key("LEVELSIZE", std::to_string(kLevelSize)) + Key("MAXHEIGHT", "1400.000") +
                      Key("WATERLEVEL", water) + Key("MINSAFEX", "320.000") + Key("MINSAFEY", "320.000") +
                      Key("MAXSAFEX", "2240.000") + Key("MAXSAFEY", "2240.000") + Key("MINIMAP", "minimap.tga") +
                      Key("TILES", "tiles.txt") + Key("PASSMAP", kPassMapFile) +
                      Key("PASSMAPSIZE", std::to_string(kPassCell)) + Key("SKYTYPE", "0") +
                      Key("DLGSTRINGS", "dlgstrings.xml");
  for (const auto& [key, value] : SampleServerKeys()) level += Key(key, value);
  // The level's names are y-up: y+ is the top of the sky, y- the floor under the backdrop, and
  // x and z name the four sides. The sky has no floor and the backdrop no top.
  const char* const sides[4] = {"X_POS", "X_NEG", "Z_POS", "Z_NEG"};
  for (const char* side : sides) level += Key(std::string("ENV_SKY_") + side, Texture("sky_side.tga"));
  level += Key("ENV_SKY_Y_POS", Texture("sky_top.tga")) + Key("ENV_SKY_Y_NEG", Texture("sky_bottom.tga"));
  for (const char* side : sides) level += Key(std::string("ENV_BDROP_") + side, Texture("backdrop.tga"));
  level += Key("ENV_BDROP_Y_NEG", Texture("sky_bottom.tga"));
  level += Key("ENV_SKY_SCALE_S", "4.000") + Key("ENV_SKY_SCALE_T", "4.000") + Key("ENV_SKY_SCROLL_SPEED", "0.020") +
           Key("ENV_SKY_ROTATE_SPEED", "1.000") + Key("ENV_SKY_CLOUDS_ENABLE", "1") + Key("SUN_AZIMUTH", "130.000") +
           Key("SUN_ASCENTION", "48.000") + Key("WEATHERTYPE", "none");
  // On the foot of the southern mountains, looking north over the lake and the village to the
  // ridge, with the northern range and the sky above it.
  const std::string camera = Key("X", "900.000") + Key("Y", "420.000") + Key("Z", "240.000") + Key("A", "2.951") +
                             Key("B", "0.200") + Key("G", "0.000");
  const std::string light = Key("FOG_COLOR", "176 196 212") + Key("SKY_COLOR", "128 128 128 110") +
                            Key("MODEL_AMBIENT", "150 150 160") + Key("MODEL_DIFFUSE", "255 248 235") +
                            Key("LS_COLOR", "64 66 70") + Key("LS_DIFFUSE", "255 250 238") +
                            Key("LS_TFACTOR", "0.000");
  auto section = [](const char* name, const std::string& keys) {
    return std::string("    <Section name=\"") + name + "\">\n" + keys + "    </Section>\n";
  };
  // The play lists, from data\music: calm tracks while nothing happens, battle, the level
  // script's events and a storm.
  auto playList = [](std::span<const char* const> tracks) {
    std::string keys;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      char name[16];
      std::snprintf(name, sizeof(name), "TRACK%02d", static_cast<int>(i));
      keys += Key(name, tracks[i]);
    }
    return keys;
  };
  return "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n<Ini>\n" +
         section("LEVEL", level) + section("CAMERA", camera) + section("ILLUMINATION", light) +
         section("MUSICAMBIENT", playList(samples::kAmbientTracks)) +
         section("MUSICCOMBAT", playList(samples::kCombatTracks)) +
         section("MUSICEVENTS", playList(samples::kEventTracks)) +
         section("MUSICWEATHER", playList(samples::kWeatherTracks)) + "</Ini>\n";
}

std::vector<LevelFile> LevelFolder(const std::string& folderName, const std::string& levelName) {
  const Terrain terrain = MakeTerrain();
  std::string heights;
  for (uint16_t sample : terrain.samples) PutLe16(heights, sample);
  const std::string folder = "maps/" + folderName + "/";
  const std::vector<uint32_t> minimap = Minimap(terrain);
  return {
      {"maps/" + folderName + ".ssl", SampleLevelFile(folderName, levelName)},
      {folder + "height.raw", heights},
      {folder + "colormap.raw", ColorMap(terrain)},
      {folder + "water.raw", Int16Map(terrain.water)},
      {folder + "camera.raw", Int16Map(terrain.camera)},
      {folder + "tiles.txt", TilesFile(terrain)},
      {folder + kPassMapFile, PassabilityFile()},
      {folder + "minimap.tga", Tga(kSamples, kSamples, minimap)},
      {folder + kLobbyMinimapFile, toolfiles::DdsFile(kSamples, kSamples, minimap)},
      {folder + "world.xml", SampleWorldFile()},
  };
}

std::vector<LevelFile> SampleLevel() {
  const std::string folder = kFolder;
  std::vector<LevelFile> files = LevelFolder("greenvale", "Greenvale");
  const std::vector<LevelFile> shared = {
      {folder + "sky_side.tga", SkySide()},
      {folder + "sky_top.tga", SkyFlat(true)},
      {folder + "sky_bottom.tga", SkyFlat(false)},
      {folder + "backdrop.tga", Backdrop()},
      {folder + "tiles/tileinfo.xml", TileSetFile()},
      {folder + "tiles/masks.tga", MaskAtlas()},
  };
  files.insert(files.end(), shared.begin(), shared.end());
  for (int land = 0; land < 3; ++land) files.push_back({folder + "tiles/" + kTileNames[land], TileTexture(land)});
  return files;
}

}  // namespace levelgen
