#include "tools/fxart/FxArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "tools/common/BmpWriter.h"
#include "tools/common/TgaWriter.h"

namespace fxart {

namespace {

constexpr int kSize = 64;
constexpr float kPi = 3.14159265358979f;

struct Colour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

// A texel by its position: u and v from -1 to 1 across the texture, r = |(u, v)|.
using Shader = std::function<Colour(float u, float v, float r)>;

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

float SmoothStep(float edge0, float edge1, float x) {
  const float t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

// 1 inside, fading to 0 before the edge, so that clamped textures end in black.
float EdgeFade(float r) { return 1.0f - SmoothStep(0.85f, 0.98f, r); }

float Band(float r, float centre, float width) {
  const float x = (r - centre) / width;
  return std::exp(-x * x);
}

// Closeness to the segment from (ax, ay) to (bx, by): 1 on it, 0 from width away.
float Stroke(float u, float v, float ax, float ay, float bx, float by, float width) {
  const float dx = bx - ax;
  const float dy = by - ay;
  const float t = Clamp01(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy));
  const float distance = std::hypot(u - (ax + t * dx), v - (ay + t * dy));
  return Clamp01(1.0f - distance / width);
}

uint8_t Byte(float value) { return static_cast<uint8_t>(std::lround(Clamp01(value) * 255.0f)); }

std::vector<uint32_t> Paint(const Shader& shader) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(kSize * kSize));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
      const Colour c = shader(u, v, std::hypot(u, v));
      pixels[static_cast<std::size_t>(y * kSize + x)] = static_cast<uint32_t>(Byte(c.a)) << 24 |
                                                         static_cast<uint32_t>(Byte(c.r)) << 16 |
                                                         static_cast<uint32_t>(Byte(c.g)) << 8 | Byte(c.b);
    }
  }
  return pixels;
}

Colour Tinted(float intensity, float r, float g, float b) {
  return Colour{intensity * r, intensity * g, intensity * b, Clamp01(intensity)};
}

// Flare 0: the glow around the sun, and the first flare.
Colour Glow(float, float, float r) {
  return Tinted((std::exp(-r * r * 5.0f) + 0.15f * (1.0f - r)) * EdgeFade(r), 1.0f, 0.94f, 0.82f);
}

// Flare 1: a thin bright ring with a faint fill.
Colour Ring(float, float, float r) {
  return Tinted((Band(r, 0.72f, 0.07f) + 0.12f * (1.0f - r)) * EdgeFade(r), 0.8f, 0.87f, 1.0f);
}

// Flare 2: the camera's hexagonal aperture, brighter at its rim.
Colour Hexagon(float u, float v, float) {
  const float au = std::fabs(u);
  const float av = std::fabs(v);
  const float h = std::max(au * 0.8660254f + av * 0.5f, av);
  const float inside = 1.0f - SmoothStep(0.72f, 0.78f, h);
  return Tinted(inside * (0.35f + 0.5f * SmoothStep(0.4f, 0.75f, h)), 1.0f, 0.8f, 0.55f);
}

// Flare 3: a wide halo whose colour runs from red outside to blue inside.
Colour Halo(float, float, float r) {
  const float intensity = Band(r, 0.62f, 0.16f) * EdgeFade(r);
  const float t = Clamp01((r - 0.45f) / 0.35f);
  return Colour{intensity * (0.3f + 0.7f * t), intensity * (1.0f - std::fabs(t - 0.5f)),
                intensity * (1.0f - 0.7f * t), Clamp01(intensity)};
}

// Flare 4: a small hot dot in a dim glow.
Colour Dot(float, float, float r) {
  return Tinted((std::exp(-r * r * 40.0f) + 0.3f * std::exp(-r * r * 4.0f)) * EdgeFade(r), 0.7f, 1.0f, 0.78f);
}

// Flare 5: the sun disc with eight rays.
Colour Sun(float u, float v, float r) {
  const float disc = 1.0f - SmoothStep(0.2f, 0.3f, r);
  const float rays = std::pow(std::fabs(std::cos(4.0f * std::atan2(v, u))), 30.0f) * Clamp01(1.0f - r);
  const float corona = 0.5f * std::exp(-r * r * 8.0f);
  return Tinted((disc + rays + corona) * EdgeFade(r), 1.0f, 0.98f, 0.9f);
}

// A burnt patch with a ragged edge: darkens the ground it is multiplied onto (white leaves it).
Colour Scorch(float u, float v, float r) {
  const float angle = std::atan2(v, u);
  const float edge = 0.62f + 0.08f * std::sin(5.0f * angle) + 0.05f * std::sin(11.0f * angle + 1.0f);
  const float burn = 1.0f - SmoothStep(edge - 0.35f, edge + 0.15f, r);
  const float soot = burn * (0.88f + 0.12f * std::sin(9.0f * angle + 7.0f * r));
  return Colour{1.0f - soot * 0.84f, 1.0f - soot * 0.88f, 1.0f - soot * 0.9f, Clamp01(soot)};
}

// Two rings with eight runes between them and a star inside, glowing on black (added).
Colour Rune(float u, float v, float r) {
  constexpr float kWidth = 0.035f;
  float glow = std::max(Band(r, 0.88f, 0.025f), Band(r, 0.7f, 0.02f));
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * kPi / 4.0f + kPi / 8.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // A rune: a stroke along the radius with a crossbar leaning one way or the other.
    const float lean = (k % 2 == 0) ? 0.04f : -0.04f;
    glow = std::max(glow, Stroke(u, v, 0.73f * c, 0.73f * s, 0.85f * c, 0.85f * s, kWidth));
    glow = std::max(glow, Stroke(u, v, 0.79f * c - (0.05f + lean) * s, 0.79f * s + (0.05f + lean) * c,
                                 0.79f * c + (0.05f - lean) * s, 0.79f * s - (0.05f - lean) * c, kWidth));
  }
  for (int k = 0; k < 5; ++k) {
    const float a0 = kPi / 2.0f + static_cast<float>(k) * 4.0f * kPi / 5.0f;
    const float a1 = a0 + 4.0f * kPi / 5.0f;
    glow = std::max(glow, Stroke(u, v, 0.66f * std::cos(a0), 0.66f * std::sin(a0), 0.66f * std::cos(a1),
                                 0.66f * std::sin(a1), kWidth));
  }
  return Tinted(glow * EdgeFade(r), 0.47f, 0.78f, 1.0f);
}

// Black, its alpha falling off from the middle (alpha-blended under effects).
Colour Shadow(float, float, float r) { return Colour{0.0f, 0.0f, 0.0f, 0.8f * (1.0f - SmoothStep(0.15f, 0.95f, r))}; }

// Particle textures: white, so that the particle colours tint them.
// A soft round glow for flames and wisps (added to the screen).
Colour ParticleGlow(float, float, float r) {
  const float glow = std::exp(-r * r * 6.0f) * EdgeFade(r);
  return Colour{glow, glow, glow, Clamp01(glow)};
}

// A small hot spark with four short rays.
Colour ParticleSpark(float u, float v, float r) {
  const float rays = std::pow(std::fabs(std::cos(2.0f * std::atan2(v, u))), 40.0f) * Clamp01(1.0f - 1.3f * r);
  const float spark = (std::exp(-r * r * 30.0f) + 0.6f * rays + 0.2f * std::exp(-r * r * 4.0f)) * EdgeFade(r);
  return Colour{spark, spark, spark, Clamp01(spark)};
}

// A lumpy puff of smoke: white, its alpha thin at the rim and patchy inside.
Colour ParticleSmoke(float u, float v, float r) {
  const float lumps = 0.8f + 0.12f * std::sin(5.0f * u + 2.0f) * std::sin(4.0f * v + 1.0f) +
                      0.06f * std::sin(7.0f * (u + v) + 0.5f);
  const float density = (1.0f - SmoothStep(0.3f, 0.95f, r)) * lumps;
  return Colour{0.92f, 0.92f, 0.92f, Clamp01(density)};
}

// The mountain backdrop: a dusk sky fading from deep blue to a warm haze at the horizon,
// two bluish ridges with snow on the far one, the near one dark with pines. Opaque.
constexpr int kBackdropWidth = 256;
constexpr int kBackdropHeight = 128;

float BackdropRidge(float x, float base, float a1, float f1, float a2, float f2) {
  return base - a1 * std::sin(x * f1 + 0.4f) - a2 * std::fabs(std::sin(x * f2 + 1.7f));
}

uint32_t Backdrop(int px, int py) {
  const float x = static_cast<float>(px) / kBackdropWidth * 2.0f * kPi;
  const float y = static_cast<float>(py) / kBackdropHeight;
  const Colour zenith{0.16f, 0.24f, 0.46f, 1.0f};
  const Colour haze{0.86f, 0.66f, 0.52f, 1.0f};
  const float t = SmoothStep(0.0f, 0.62f, y);
  Colour c{zenith.r + (haze.r - zenith.r) * t, zenith.g + (haze.g - zenith.g) * t, zenith.b + (haze.b - zenith.b) * t, 1.0f};
  const float far = BackdropRidge(x, 0.52f, 0.10f, 2.0f, 0.16f, 5.0f);
  if (y > far) {
    const float snow = 1.0f - SmoothStep(0.0f, 0.07f, y - far - 0.02f * std::sin(x * 23.0f));
    const float depth = Clamp01((y - far) * 2.0f);
    c = Colour{0.42f + 0.5f * snow - 0.1f * depth, 0.46f + 0.46f * snow - 0.1f * depth, 0.60f + 0.36f * snow - 0.08f * depth, 1.0f};
  }
  const float nearCrest = BackdropRidge(x, 0.78f, 0.06f, 3.0f, 0.08f, 7.0f) - 0.015f * std::fabs(std::sin(x * 61.0f));
  if (y > nearCrest) {
    const float shade = 0.8f + 0.2f * std::sin(x * 9.0f + y * 4.0f);
    c = Colour{0.10f * shade, 0.18f * shade, 0.16f * shade, 1.0f};
  }
  return 0xFF000000u | static_cast<uint32_t>(Byte(c.r)) << 16 | static_cast<uint32_t>(Byte(c.g)) << 8 | Byte(c.b);
}

std::vector<uint32_t> PaintBackdrop() {
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(kBackdropWidth * kBackdropHeight));
  for (int y = 0; y < kBackdropHeight; ++y) {
    for (int x = 0; x < kBackdropWidth; ++x) pixels.push_back(Backdrop(x, y));
  }
  return pixels;
}

// The water caustics: bright threads where three ripples cancel, drifting round in
// kCausticFrames steps. Each ripple has whole periods across the texture, so it tiles.
constexpr int kCausticFrames = 8;

Shader Caustic(int frame) {
  const float phase = 2.0f * kPi * static_cast<float>(frame) / kCausticFrames;
  return [phase](float u, float v, float) {
    const float sum = std::sin(kPi * (2.0f * u + v) + phase) + std::sin(kPi * (u - 2.0f * v) - phase) +
                      std::sin(kPi * (3.0f * v - u) + 2.0f * phase);
    const float light = std::pow(1.0f - std::fabs(sum) / 3.0f, 8.0f);
    return Colour{0.55f + 0.45f * light, 0.6f + 0.4f * light, 0.62f + 0.38f * light, 1.0f};
  };
}

// The animated texture that names the caustic frames, in the renderer's description format.
std::string CausticDescription() {
  return "<!-- VOK_SHADER -->\n<Ini>\n    <Section name=\"MAPS\">\n        <Key name=\"FPS\">12</Key>\n"
         "        <Key name=\"FRAME\">data\\tiles\\caustic%%.tga</Key>\n        <Key name=\"LOOPED\">1</Key>\n"
         "    </Section>\n</Ini>\n";
}

}  // namespace

std::vector<FxFile> SampleFxArt() {
  const Shader flares[] = {Glow, Ring, Hexagon, Halo, Dot, Sun};
  std::vector<FxFile> files;
  for (int k = 0; k < 6; ++k) {
    files.push_back(FxFile{"fx/flare" + std::to_string(k) + ".bmp", toolfiles::BmpFile(kSize, kSize, Paint(flares[k]))});
  }
  const std::pair<const char*, Shader> sprites[] = {{"scorch", Scorch}, {"rune", Rune}, {"shadow", Shadow}};
  for (const auto& [name, shader] : sprites) {
    files.push_back(FxFile{std::string("models/sprites/") + name + ".tga",
                           toolfiles::TgaFile(kSize, kSize, Paint(shader), toolfiles::TgaPacking::Raw)});
  }
  const std::pair<const char*, Shader> particles[] = {
      {"glow", ParticleGlow}, {"spark", ParticleSpark}, {"smoke", ParticleSmoke}};
  for (const auto& [name, shader] : particles) {
    files.push_back(FxFile{std::string("fx/particles/") + name + ".tga",
                           toolfiles::TgaFile(kSize, kSize, Paint(shader), toolfiles::TgaPacking::Raw)});
  }
  files.push_back(FxFile{"env/bgmount.tga", toolfiles::TgaFile(kBackdropWidth, kBackdropHeight, PaintBackdrop(),
                                                                 toolfiles::TgaPacking::Raw)});
  for (int frame = 0; frame < kCausticFrames; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "tiles/caustic%02d.tga", frame);
    files.push_back(FxFile{name, toolfiles::TgaFile(kSize, kSize, Paint(Caustic(frame)), toolfiles::TgaPacking::Raw)});
  }
  files.push_back(FxFile{"tiles/caustic.shader", CausticDescription()});
  return files;
}

}  // namespace fxart
