#pragma once
// The artwork of the sample UI skin, drawn procedurally: bevelled rims for frame bars and
// corners, gradient and patterned backgrounds, scroll-bar arrows, a check mark and the arrow
// cursor. Everything is deterministic, so the same build writes the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/TgaWriter.h"

namespace skinart {

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
};

// Linear mix of two colours, t from 0 (a) to 1 (b), alpha included.
Rgba Mix(const Rgba& a, const Rgba& b, float t);

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

// An RGBA image, top row first, transparent black when made.
class Image {
 public:
  Image(int width, int height);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const Rgba& At(int x, int y) const { return m_pixels[Index(x, y)]; }
  void Set(int x, int y, const Rgba& colour) { m_pixels[Index(x, y)] = colour; }
  // Paints colour over the pixel with the given coverage (0 to 1), "over" compositing.
  void Blend(int x, int y, const Rgba& colour, float coverage);
  // A polygon filled with 4 x 4 samples per pixel (even-odd rule).
  void FillPolygon(const std::vector<Point>& points, const Rgba& colour);
  // The pixels as 0xAARRGGBB, top row first.
  std::vector<uint32_t> ToArgb() const;
  // A 32-bit TGA file with its rows top first.
  std::string ToTga(toolfiles::TgaPacking packing = toolfiles::TgaPacking::Raw) const;

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * m_width + x; }

  int m_width;
  int m_height;
  std::vector<Rgba> m_pixels;
};

// Colours of a rim from its outer edge to its inner edge.
struct RimPalette {
  Rgba outer;
  Rgba middle;
  Rgba inner;
};

// The skin's two metals: the steel of the window rims and the brass of buttons and trims.
inline constexpr RimPalette kSteelRim = {{205, 214, 232, 255}, {96, 110, 146, 255}, {28, 33, 50, 255}};
inline constexpr RimPalette kBrassRim = {{236, 214, 150, 255}, {160, 128, 64, 255}, {70, 52, 22, 255}};

// The colour of a rim at depth t (0 outer edge, 1 inner edge).
Rgba RimColour(const RimPalette& palette, float t);
// A left bar (vertical, outer edge at x = 0) or a top bar (horizontal, outer edge at y = 0).
Image RimBar(const RimPalette& palette, int thickness, int length, bool vertical);
// The top-left corner: a square of side size whose rim of the given thickness turns round a
// quarter circle; inside the rim the corner is transparent, so the background shows.
Image RimCorner(const RimPalette& palette, int size, int thickness);
// A vertical gradient from top to bottom.
Image Gradient(int width, int height, const Rgba& top, const Rgba& bottom);
// A seamless tile: a flat colour crossed by faint diagonal lines every period pixels.
Image Hatch(int size, const Rgba& base, const Rgba& line, int period);
// What a check box shows: nothing, a tick (checked, a quest done) or a cross (a quest failed).
enum class CheckMark { None, Tick, Cross };
// A square box with a one-pixel border and its mark.
Image CheckBox(int size, CheckMark mark);
// A sunken square socket that an icon sits in, greyed when dimmed.
Image Socket(int size, bool dimmed);
// A raised brass button with a plus sign, or a minus sign.
Image SignButton(int size, bool plus);
// A scroll-bar arrow button pointing up (or down), raised or pressed.
Image ArrowButton(int size, bool up, bool pressed);
// Polygons filled with one colour inside a black outline one pixel wide, as the mouse
// pointers are drawn.
Image Outlined(int size, const std::vector<std::vector<Point>>& shapes, const Rgba& fill);
// The arrow pointer's outline in a square of side size, tip at (1, 1).
std::vector<Point> ArrowOutline(int size);
// The arrow mouse pointer: white with a black outline, tip at (1, 1).
Image ArrowCursor(int size);

// One file of the sample data: its path below the data folder and its picture.
struct Artwork {
  std::string path;
  Image image;
};
std::vector<Artwork> SampleSkinArt();

}  // namespace skinart
