#include "tools/skinart/SplashArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/common/DdsWriter.h"

namespace skinart {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kLights = 10;

const Rgba kBrassLight = kBrassRim.outer;
const Rgba kBrassDark = kBrassRim.inner;

// The coverage of a pixel by an edge at signed distance d (negative inside).
float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

float Distance(float x, float y, float cx, float cy) { return std::hypot(x + 0.5f - cx, y + 0.5f - cy); }

// A disc of colour with a soft edge.
void Disc(Image& image, float cx, float cy, float radius, const Rgba& colour) {
  for (int y = std::max(0, static_cast<int>(cy - radius - 1)); y < std::min(image.Height(), static_cast<int>(cy + radius + 2)); ++y) {
    for (int x = std::max(0, static_cast<int>(cx - radius - 1)); x < std::min(image.Width(), static_cast<int>(cx + radius + 2)); ++x) {
      image.Blend(x, y, colour, Coverage(Distance(static_cast<float>(x), static_cast<float>(y), cx, cy) - radius));
    }
  }
}

// A ring from inner to outer radius shaded like a bevelled rim: light at its outer edge.
void Ring(Image& image, float cx, float cy, float inner, float outer, const RimPalette& palette) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const float d = Distance(static_cast<float>(x), static_cast<float>(y), cx, cy);
      const float cover = std::min(Coverage(d - outer), Coverage(inner - d));
      if (cover <= 0.0f) continue;
      image.Blend(x, y, RimColour(palette, (outer - d) / (outer - inner)), cover);
    }
  }
}

// A glow of colour falling off from full at radius 0 to nothing at radius.
void Glow(Image& image, float cx, float cy, float radius, const Rgba& colour) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const float t = 1.0f - Distance(static_cast<float>(x), static_cast<float>(y), cx, cy) / radius;
      if (t > 0.0f) image.Blend(x, y, colour, t * t);
    }
  }
}

// A star of points with its tips at outer and its notches at inner, one tip straight up.
std::vector<Point> Star(float cx, float cy, float outer, float inner, int points) {
  std::vector<Point> star;
  for (int i = 0; i < 2 * points; ++i) {
    const float angle = kPi * static_cast<float>(i) / static_cast<float>(points);
    const float radius = i % 2 == 0 ? outer : inner;
    star.push_back({cx + radius * std::sin(angle), cy - radius * std::cos(angle)});
  }
  return star;
}

// An axis-aligned box of colour, clipped to the image.
void Box(Image& image, int x0, int y0, int x1, int y1, const Rgba& colour) {
  for (int y = std::max(0, y0); y < std::min(image.Height(), y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(image.Width(), x1); ++x) image.Blend(x, y, colour, 1.0f);
  }
}

// A rectangular rim of thickness around (x0, y0)-(x1, y1), light outside and dark inside.
void RimBox(Image& image, int x0, int y0, int x1, int y1, int thickness, const RimPalette& palette) {
  for (int depth = 0; depth < thickness; ++depth) {
    const Rgba colour = RimColour(palette, (depth + 0.5f) / static_cast<float>(thickness));
    Box(image, x0 + depth, y0 + depth, x1 - depth, y0 + depth + 1, colour);
    Box(image, x0 + depth, y1 - depth - 1, x1 - depth, y1 - depth, colour);
    Box(image, x0 + depth, y0 + depth, x0 + depth + 1, y1 - depth, colour);
    Box(image, x1 - depth - 1, y0 + depth, x1 - depth, y1 - depth, colour);
  }
}

const RimPalette kSocket = {{12, 14, 22, 255}, {30, 36, 54, 255}, {70, 82, 112, 255}};

// The loading screen's back: deep blue steel, a brass frame round the level picture and a
// trough under the progress bar (the screen is 1024 by 768, drawn at half size here).
Image LoadingBackground() {
  Image image = Gradient(512, 512, {30, 38, 62, 255}, {8, 10, 18, 255});
  for (int y = 12; y < 512; y += 24) Box(image, 0, y, 512, y + 1, {40, 50, 80, 255});
  RimBox(image, 49, 37, 463, 318, 6, kBrassRim);
  RimBox(image, 140, 339, 386, 363, 4, kSteelRim);
  Box(image, 144, 343, 382, 359, {10, 12, 20, 255});
  for (const Point& stud : {Point{24, 24}, Point{488, 24}, Point{24, 488}, Point{488, 488}}) {
    Disc(image, stud.x, stud.y, 9, kBrassDark);
    Disc(image, stud.x - 1, stud.y - 1, 7, kBrassLight);
    Disc(image, stud.x, stud.y, 5, kBrassRim.middle);
  }
  return image;
}

// The height of a mountain range's ridge above the picture's bottom at x.
float Ridge(float x, float base, float height, float phase) {
  return base + height * (0.55f * std::sin(x * 0.013f + phase) + 0.3f * std::sin(x * 0.031f + 2.1f * phase) +
                          0.15f * std::sin(x * 0.077f + 3.7f * phase));
}

// A mountain lake at dusk: the level picture the loading screen shows when a level has none.
Image LakeAtDusk() {
  constexpr int kWidth = 512;
  constexpr int kHeight = 256;
  constexpr int kShore = 184;
  Image image = Gradient(kWidth, kShore, {34, 44, 92, 255}, {240, 170, 112, 255});
  Image lake(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) lake.Set(x, y, y < kShore ? image.At(x, y) : Rgba{});
  }
  image = std::move(lake);
  uint32_t seed = 0x2545f491u;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>((seed >> 8) % range);
  };
  for (int i = 0; i < 48; ++i) {
    const float x = next(kWidth);
    const float y = next(80);
    Disc(image, x, y, i % 4 == 0 ? 1.1f : 0.6f, {255, 250, 235, static_cast<uint8_t>(230 - 2 * y)});
  }
  Glow(image, 352, 118, 110, {255, 214, 150, 120});
  Disc(image, 352, 118, 18, {255, 232, 176, 255});
  const struct {
    float base, height, phase;
    Rgba colour;
  } ranges[] = {{62, 20, 0.4f, {150, 116, 150, 255}}, {42, 16, 1.7f, {88, 74, 112, 255}}, {22, 12, 2.9f, {40, 46, 72, 255}}};
  for (const auto& range : ranges) {
    for (int x = 0; x < kWidth; ++x) {
      const float top = static_cast<float>(kShore) - Ridge(static_cast<float>(x), range.base, range.height, range.phase);
      for (int y = std::max(0, static_cast<int>(top)); y < kShore; ++y) {
        image.Blend(x, y, range.colour, std::clamp(static_cast<float>(y) + 1.0f - top, 0.0f, 1.0f));
      }
    }
  }
  // The water mirrors the sky, darker, with light ripples under the sun.
  for (int y = kShore; y < kHeight; ++y) {
    const int mirrored = std::max(0, 2 * kShore - y - 1);
    const float depth = static_cast<float>(y - kShore) / (kHeight - kShore);
    for (int x = 0; x < kWidth; ++x) {
      const Rgba sky = image.At(x, std::min(mirrored, kShore - 1));
      image.Set(x, y, Mix(Mix(sky, {20, 26, 48, 255}, 0.3f), {10, 14, 28, 255}, 0.7f * depth));
    }
    if ((y - kShore) % 6 == 3) {
      const int half = static_cast<int>(26.0f * (1.0f - depth) + 6.0f * std::sin(static_cast<float>(y))) + 8;
      Box(image, 352 - half, y, 352 + half, y + 1, {255, 214, 150, 70});
    }
  }
  Box(image, 0, kShore, kWidth, kShore + 1, {24, 28, 44, 255});
  return image;
}

// The game's emblem: a brass star on a steel medallion in a studded brass ring.
Image Emblem() {
  constexpr float kCentre = 128.0f;
  Image image(256, 256);
  Ring(image, kCentre, kCentre, 100, 122, kBrassRim);
  Image medallion = Gradient(256, 256, {78, 100, 156, 255}, {18, 22, 38, 255});
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float cover = Coverage(Distance(static_cast<float>(x), static_cast<float>(y), kCentre, kCentre) - 100.5f);
      image.Blend(x, y, medallion.At(x, y), cover);
    }
  }
  for (int i = 0; i < 12; ++i) {
    const float angle = kPi * static_cast<float>(i) / 6.0f;
    Disc(image, kCentre + 111 * std::sin(angle), kCentre - 111 * std::cos(angle), 4.5f, kBrassDark);
    Disc(image, kCentre + 111 * std::sin(angle) - 0.8f, kCentre - 111 * std::cos(angle) - 0.8f, 3.2f, kBrassLight);
  }
  image.FillPolygon(Star(kCentre + 3, kCentre + 4, 86, 30, 8), {0, 0, 0, 110});
  image.FillPolygon(Star(kCentre, kCentre, 86, 30, 8), kBrassRim.middle);
  image.FillPolygon(Star(kCentre, kCentre, 80, 26, 8), kBrassLight);
  image.FillPolygon(Star(kCentre, kCentre, 46, 18, 4), {196, 164, 92, 255});
  Ring(image, kCentre, kCentre, 14, 22, kSteelRim);
  Disc(image, kCentre, kCentre, 14, {90, 150, 230, 255});
  Disc(image, kCentre - 4, kCentre - 4, 5, {220, 236, 255, 230});
  return image;
}

// The progress bar: a glowing amber channel with a notch every 32 pixels; the screen shows
// as much of it as the loading has done.
Image ProgressBar() {
  constexpr int kWidth = 512;
  constexpr int kHeight = 32;
  Image image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    const float across = std::fabs((y + 0.5f) / kHeight * 2.0f - 1.0f);
    const Rgba colour = Mix({255, 222, 128, 255}, {132, 66, 14, 255}, across * across);
    for (int x = 0; x < kWidth; ++x) image.Set(x, y, x % 32 == 31 ? Mix(colour, {70, 34, 8, 255}, 0.5f) : colour);
  }
  for (int x = 0; x < kWidth; ++x) {
    image.Set(x, 0, kBrassDark);
    image.Set(x, kHeight - 1, kBrassDark);
  }
  return image;
}

// Where the start screen draws its ten lights (top left corners, 63 units square) and its
// ring (the square from (286, 76), 511 units wide), in the 1024 by 768 layout.
constexpr float kLightPositions[kLights][2] = {{498, 239}, {554, 263}, {592, 310}, {588, 370}, {555, 413},
                                               {505, 432}, {451, 416}, {408, 370}, {403, 308}, {441, 255}};
constexpr float kRingLeft = 286.0f;
constexpr float kRingTop = 76.0f;
constexpr float kRingSize = 511.0f;
constexpr float kLightSize = 63.0f;
constexpr int kRingPicture = 256;
constexpr int kLightPicture = 64;

Point LightCentre(int light, float scale) {
  return {(kLightPositions[light][0] + kLightSize / 2 - kRingLeft) * scale,
          (kLightPositions[light][1] + kLightSize / 2 - kRingTop) * scale};
}

// The start screen's ring: a steel band with a dark socket under each light, a brass rim, a
// faint halo and the emblem's star in the middle.
Image StartRing() {
  const float scale = kRingPicture / kRingSize;
  Point centre{0, 0};
  for (int light = 0; light < kLights; ++light) {
    centre.x += LightCentre(light, scale).x / kLights;
    centre.y += LightCentre(light, scale).y / kLights;
  }
  const float radius = std::hypot(LightCentre(0, scale).x - centre.x, LightCentre(0, scale).y - centre.y);
  Image image(kRingPicture, kRingPicture);
  Glow(image, centre.x, centre.y, radius + 60, {90, 130, 220, 90});
  Ring(image, centre.x, centre.y, radius + 20, radius + 25, kBrassRim);
  Ring(image, centre.x, centre.y, radius - 20, radius + 20, kSteelRim);
  Ring(image, centre.x, centre.y, radius - 25, radius - 20, kBrassRim);
  for (int light = 0; light < kLights; ++light) {
    const Point at = LightCentre(light, scale);
    Ring(image, at.x, at.y, 9, 14, kSocket);
    Disc(image, at.x, at.y, 9, {8, 10, 16, 255});
  }
  image.FillPolygon(Star(centre.x, centre.y, radius - 30, radius * 0.22f, 8), kBrassLight);
  Disc(image, centre.x, centre.y, 6, {90, 150, 230, 255});
  return image;
}

// The light of the n-th tenth: a glowing orb that warms from blue to gold as loading goes on.
Image Light(int n) {
  const Rgba hue = Mix({90, 160, 255, 255}, {255, 196, 70, 255}, static_cast<float>(n - 1) / (kLights - 1));
  Image image(kLightPicture, kLightPicture);
  const float centre = kLightPicture / 2.0f;
  Glow(image, centre, centre, 31, hue);
  Disc(image, centre, centre, 13, hue);
  Glow(image, centre - 3, centre - 3, 11, {255, 255, 255, 230});
  return image;
}

}  // namespace

const std::vector<SplashFile>& SplashFiles() {
  static const std::vector<SplashFile> files = [] {
    std::vector<SplashFile> list = {{"label.tga", 256, 256},
                                    {"loadingBg.tga", 512, 512},
                                    {"loadingSymbol.tga", 512, 256},
                                    {"loadSlider.tga", 512, 32},
                                    {"l_start_bg.dds", kRingPicture, kRingPicture}};
    for (int n = 1; n <= kLights; ++n) list.push_back({"l_start_" + std::to_string(n) + ".dds", kLightPicture, kLightPicture});
    return list;
  }();
  return files;
}

std::vector<PackedArtwork> SampleSplashArt() {
  const std::string folder = "splashes/";
  const auto packed = toolfiles::TgaPacking::RunLength;
  std::vector<PackedArtwork> art = {
      {folder + "label.tga", Emblem().ToTga(packed)},
      {folder + "loadingBg.tga", LoadingBackground().ToTga(packed)},
      {folder + "loadingSymbol.tga", LakeAtDusk().ToTga(packed)},
      {folder + "loadSlider.tga", ProgressBar().ToTga(packed)},
      {folder + "l_start_bg.dds", toolfiles::DdsFile(kRingPicture, kRingPicture, StartRing().ToArgb())},
  };
  for (int n = 1; n <= kLights; ++n) {
    art.push_back({folder + "l_start_" + std::to_string(n) + ".dds",
                   toolfiles::DdsFile(kLightPicture, kLightPicture, Light(n).ToArgb())});
  }
  return art;
}

}  // namespace skinart
