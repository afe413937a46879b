/*
 * Draws the mouse pointers and writes the scripts that describe them, both from the one table in
 * Kinds(). A row's polygons go through Outlined to become a picture, and its name and hot spot go
 * through Script to become text, so picture and script agree on name and size. Polygons use pixel
 * coordinates on a square canvas, with y growing downwards, and the small builders below turn,
 * thicken or combine them before they enter the table.
 */
#include "tools/skinart/CursorArt.h"

#include <cmath>

namespace skinart {
namespace {

// The side of every picture, the SIZE values in the scripts and the span that Turned rotates
// within. The hand-written coordinates below assume 32.
constexpr int kSize = 32;

using Shapes = std::vector<std::vector<Point>>;

// One pointer. The name becomes the file name of both picture and script, and the shapes may
// overlap, since Outlined merges them before it draws the black edge.
struct CursorKind {
  const char* name;
  Shapes shapes;
  Rgba fill;
  Point spot;  // the pixel that points
};

// A quarter turn clockwise about the middle of the picture, applied turns times.
Point Turned(Point p, int turns) {
  // One turn takes the tip (16, 1) to (31, 16), the next to (16, 31), the third to (1, 16). The
  // hot spots in Kinds() are pixel indexes, so a tip at x = 31 belongs to pixel 30, which spans 30
  // to 31.
  for (int i = 0; i < turns; ++i) p = {kSize - p.y, p.x};
  return p;
}

std::vector<Point> Turned(const std::vector<Point>& shape, int turns) {
  std::vector<Point> out;
  for (const Point& p : shape) out.push_back(Turned(p, turns));
  return out;
}

// The pointer that scrolls the view towards an edge of the screen: an arrow pointing up, turned.
const std::vector<Point> kScrollUp = {{16, 1}, {28, 14}, {20, 14}, {20, 28}, {12, 28}, {12, 14}, {4, 14}};

// A bar of the given half width from a to b.
std::vector<Point> Bar(Point a, Point b, float halfWidth) {
  // The offset (nx, ny) is the direction turned by a right angle and scaled to halfWidth. From
  // (16, 3) to (16, 11) with 1.5 it is (-1.5, 0), so the bar spans x 14.5 to 17.5. The ends must
  // differ, as their distance is the divisor.
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float nx = -dy / length * halfWidth, ny = dx / length * halfWidth;
  return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

// Three quarters of a ring round the middle, ending in an arrow head.
std::vector<Point> TurningArrow() {
  std::vector<Point> outline;
  constexpr int kSteps = 18;
  // kTurn is 270 degrees in radians. As y grows downwards, the angle runs clockwise on screen:
  // from the right at (28, 16) through bottom and left to the top at (16, 4).
  constexpr float kOuter = 12, kInner = 7, kTurn = 4.712389f;
  for (int i = 0; i <= kSteps; ++i) {
    const float a = kTurn * static_cast<float>(i) / kSteps;
    outline.push_back({16 + kOuter * std::cos(a), 16 + kOuter * std::sin(a)});
  }
  // The ring ends at the top, turning right: the head points that way.
  outline.push_back({16, 16 - kOuter - 2.5f});
  // The tip lies halfway between the two radii, at y = 16 - 9.5 = 6.5. The base of the head
  // reaches from y = 1.5 to 11.5, 2.5 beyond the ring on either side.
  outline.push_back({22, 16 - (kOuter + kInner) / 2});
  outline.push_back({16, 16 - kInner + 2.5f});
  // The inner arc runs backwards, so that outer arc, head and inner arc form one closed polygon
  // that does not cross itself.
  for (int i = kSteps; i >= 0; --i) {
    const float a = kTurn * static_cast<float>(i) / kSteps;
    outline.push_back({16 + kInner * std::cos(a), 16 + kInner * std::sin(a)});
  }
  return outline;
}

// Ten corners, 36 degrees apart, alternate between radius 14 and 5.5. Subtracting a quarter turn
// puts the first tip at the top, at (16, 2).
std::vector<Point> Star() {
  std::vector<Point> outline;
  for (int i = 0; i < 10; ++i) {
    const float a = 0.6283185f * static_cast<float>(i) - 1.5707963f;
    const float r = i % 2 ? 5.5f : 14.0f;
    outline.push_back({16 + r * std::cos(a), 16 + r * std::sin(a)});
  }
  return outline;
}

// Four arrows pointing away from the middle.
Shapes FourWays() {
  Shapes shapes;
  const std::vector<Point> head = {{16, 2}, {22, 9}, {18, 9}, {18, 14}, {14, 14}, {14, 9}, {10, 9}};
  for (int turns = 0; turns < 4; ++turns) shapes.push_back(Turned(head, turns));
  // The square reaches one pixel over each shaft, which ends at 14, so the four arrows merge into
  // one shape without black seams at the joins.
  shapes.push_back({{13, 13}, {19, 13}, {19, 19}, {13, 19}});
  return shapes;
}

// Four short bars round an empty middle.
Shapes CrossHair() {
  Shapes shapes;
  // Each bar stops 5 pixels short of the middle, which keeps the spot itself uncovered.
  for (int turns = 0; turns < 4; ++turns) shapes.push_back(Turned(Bar({16, 3}, {16, 11}, 1.5f), turns));
  return shapes;
}

const std::vector<CursorKind>& Kinds() {
  // Built on the first call and kept, so the pictures and the scripts walk the same rows in the
  // same order.
  static const std::vector<CursorKind> kinds = {
      {"arrow", {ArrowOutline(kSize)}, {255, 255, 255, 255}, {1, 1}},
      {"arrow_clk", {ArrowOutline(kSize)}, {255, 214, 120, 255}, {1, 1}},
      {"arrow_up", {kScrollUp}, {230, 236, 255, 255}, {16, 1}},
      {"arrow_rt", {Turned(kScrollUp, 1)}, {230, 236, 255, 255}, {30, 16}},
      {"arrow_dn", {Turned(kScrollUp, 2)}, {230, 236, 255, 255}, {16, 30}},
      {"arrow_lf", {Turned(kScrollUp, 3)}, {230, 236, 255, 255}, {1, 16}},
      {"rotate", {TurningArrow()}, {200, 220, 255, 255}, {16, 16}},
      {"magic", {Star()}, {206, 160, 255, 255}, {16, 16}},
      {"attack", {Bar({5, 5}, {27, 27}, 2.0f), Bar({27, 5}, {5, 27}, 2.0f), Bar({9, 19}, {13, 23}, 3.5f)},
       {240, 96, 72, 255}, {16, 16}},
      {"gate", {{{6, 30}, {6, 12}, {16, 3}, {26, 12}, {26, 30}, {20, 30}, {20, 18}, {12, 18}, {12, 30}}},
       {232, 192, 112, 255}, {16, 16}},
      {"move", FourWays(), {128, 232, 128, 255}, {16, 16}},
      {"take", {{{8, 14}, {24, 14}, {24, 28}, {8, 28}}, {{16, 12}, {9, 4}, {13, 4}, {13, 1}, {19, 1}, {19, 4}, {23, 4}}},
       {250, 212, 84, 255}, {16, 12}},
      {"not_move", {Bar({6, 6}, {26, 26}, 3.0f), Bar({26, 6}, {6, 26}, 3.0f)}, {232, 56, 56, 255}, {16, 16}},
      {"minimap", CrossHair(), {255, 255, 255, 255}, {16, 16}},
  };
  return kinds;
}

// The value goes in as it is, without XML escaping, so it must not hold markup characters such as
// < or &.
std::string Key(const char* name, const std::string& value) {
  return std::string("    <Key name=\"") + name + "\">" + value + "</Key>\n";
}

std::string Script(const CursorKind& kind) {
  // The cast drops the fraction, so 16.0f is written as "16" and not as "16.000000".
  const auto number = [](float v) { return std::to_string(static_cast<int>(v)); };
  return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n<Ini>\n") +
         "  <Section name=\"CURSOR\">\n" + Key("FACE", std::string("data\\cursors\\") + kind.name + ".tga") +
         Key("SIZE_X", number(kSize)) + Key("SIZE_Y", number(kSize)) + Key("SPOT_X", number(kind.spot.x)) +
         Key("SPOT_Y", number(kind.spot.y)) + "  </Section>\n</Ini>\n";
}

}  // namespace

std::vector<Artwork> SampleCursorArt() {
  std::vector<Artwork> art;
  for (const CursorKind& kind : Kinds()) {
    // The arrow's picture belongs to the skin.
    if (std::string(kind.name) == "arrow") continue;
    // The path must match the FACE entry that Script writes, apart from the data folder and the
    // direction of the slashes.
    art.push_back({std::string("cursors/") + kind.name + ".tga", Outlined(kSize, kind.shapes, kind.fill)});
  }
  return art;
}

// The arrow is not skipped here: its script names the arrow.tga that SampleSkinArt draws from the
// same ArrowOutline.
std::vector<PackedArtwork> SampleCursorScripts() {
  std::vector<PackedArtwork> scripts;
  for (const CursorKind& kind : Kinds()) scripts.push_back({std::string("cursors/") + kind.name + ".cursor", Script(kind)});
  return scripts;
}

}  // namespace skinart
