/*
 * Draws the sample skin pixel by pixel and supplies the drawing operations that the icons and
 * cursors use too. Flat parts such as bars, gradients and borders overwrite pixels with Set, while
 * slanted or round ones are measured for how much of each pixel they cover and laid over the
 * picture with Blend. Most parts take their colours from a three-colour palette, so the same
 * builder yields raised, pressed or sunken looks. SampleSkinArt comes last and pairs each file
 * name with a builder, a size and a palette. Pixel (x, y) covers the square from (x, y) to (x + 1,
 * y + 1), with y growing downwards.
 */
#include "tools/skinart/SkinArt.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace skinart {

namespace {

// Sample points per pixel in each direction: sixteen in all, so coverage moves in steps of one
// sixteenth.
constexpr int kSamples = 4;

// Rounds to the nearest value: from 200 to 100 at t = 0.25 gives 175. t must lie in 0 to 1, or the
// result may not fit a byte.
uint8_t MixByte(uint8_t a, uint8_t b, float t) {
  return static_cast<uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - a) * t));
}

// Even-odd test: counts the edges that a ray going right from the point crosses, and an odd count
// means inside. Where an outline overlaps itself, the doubled area therefore counts as outside.
bool Inside(const std::vector<Point>& points, float x, float y) {
  bool inside = false;
  // j trails i by one and starts at the last point, which closes the outline without repeating its
  // first point. With no points the loop does not run.
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const Point& a = points[i];
    const Point& b = points[j];
    // The first condition holds only if the edge passes the height y, so a horizontal edge never
    // reaches the division by b.y - a.y. Comparing both ends with the same > counts a corner
    // shared by two edges once when the outline passes through it.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Distance from p to the segment a-b.
float SegmentDistance(Point p, Point a, Point b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  // t is the place along a-b closest to p, clamped so that points past an end measure to that end,
  // which gives strokes round caps. a and b must differ, since the squared length is the divisor.
  const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A raised block: a light one-pixel border over a top-to-bottom gradient.
Image Block(int width, int height, const RimPalette& palette) {
  Image image = Gradient(width, height, palette.middle, palette.inner);
  for (int x = 0; x < width; ++x) {
    image.Set(x, 0, palette.outer);
    image.Set(x, height - 1, palette.inner);
  }
  // The columns are set after the rows and win at the corners: bottom left takes the light outer
  // colour, top right the dark inner one.
  for (int y = 0; y < height; ++y) {
    image.Set(0, y, palette.outer);
    image.Set(width - 1, y, palette.inner);
  }
  return image;
}

// A groove whose profile is symmetric across it, so it tiles seamlessly along its length.
Image Groove(int across, int along, bool vertical, const RimPalette& palette) {
  Image image(vertical ? across : along, vertical ? along : across);
  for (int i = 0; i < across; ++i) {
    // The middle may fall between two pixels: with across = 4 it is 1.5, so t is 1, 1/3, 1/3, 1,
    // and the outer colour lands on both edges. A groove one pixel wide has centre 0; the check
    // avoids dividing by it and gives the inner colour.
    const float centre = (across - 1) * 0.5f;
    const float t = centre > 0.0f ? std::fabs(i - centre) / centre : 0.0f;
    const Rgba colour = RimColour(palette, 1.0f - t);
    for (int j = 0; j < along; ++j) {
      if (vertical) {
        image.Set(i, j, colour);
      } else {
        image.Set(j, i, colour);
      }
    }
  }
  return image;
}

// The further palettes of the sample skin: the brass button rim pressed (inverted), and the
// dark grooves of lines and tracks.
const RimPalette kBrassPressed = {{70, 52, 22, 255}, {140, 110, 52, 255}, {214, 190, 124, 255}};
const RimPalette kGroove = {{16, 20, 30, 255}, {70, 82, 112, 255}, {150, 164, 196, 255}};
const RimPalette kTrack = {{20, 24, 36, 230}, {34, 40, 60, 230}, {48, 56, 82, 230}};
// Used with Block, outer lights the top and left edges, inner shades the bottom and right ones,
// and the face runs from middle to inner.
const RimPalette kThumb = {{200, 210, 230, 255}, {110, 126, 166, 255}, {52, 60, 88, 255}};

}  // namespace

// Alpha is mixed like the other channels, so mixing a translucent colour with an opaque one also
// makes it more opaque.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {MixByte(a.r, b.r, t), MixByte(a.g, b.g, t), MixByte(a.b, b.b, t), MixByte(a.a, b.a, t)};
}

// The width is widened before the multiplication, so the pixel count is not computed in int.
Image::Image(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height) {}

// Lays a colour over the pixel, with its alpha scaled by coverage. Pixels outside the picture and
// empty coverage are ignored, so shapes may reach past the edges.
void Image::Blend(int x, int y, const Rgba& colour, float coverage) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0.0f) return;
  const Rgba under = At(x, y);
  const float alpha = std::min(coverage, 1.0f) * colour.a / 255.0f;
  const float underAlpha = under.a / 255.0f * (1.0f - alpha);
  const float outAlpha = alpha + underAlpha;
  // Both layers are fully transparent here, and going on would divide by zero.
  if (outAlpha <= 0.0f) return;
  // Colours are stored without being multiplied by alpha, so the weighted sum is divided by the
  // resulting alpha. Half-covered white over opaque black gives 128; over a transparent pixel it
  // stays 255 and only the alpha becomes 128, so edges get no dark fringe.
  auto channel = [&](uint8_t top, uint8_t bottom) {
    return static_cast<uint8_t>(std::lround((top * alpha + bottom * underAlpha) / outAlpha));
  };
  Set(x, y,
      {channel(colour.r, under.r), channel(colour.g, under.g), channel(colour.b, under.b),
       static_cast<uint8_t>(std::lround(outAlpha * 255.0f))});
}

// Tests every pixel of the picture, whatever the size of the polygon, which is affordable for
// pictures this small.
void Image::FillPolygon(const std::vector<Point>& points, const Rgba& colour) {
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, evenly spread and off
          // its borders.
          hits += Inside(points, x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) ? 1 : 0;
        }
      }
      // Four hits of sixteen blend the colour at a quarter of its strength, which smooths slanted
      // edges.
      Blend(x, y, colour, static_cast<float>(hits) / (kSamples * kSamples));
    }
  }
}

std::vector<uint32_t> Image::ToArgb() const {
  std::vector<uint32_t> argb;
  argb.reserve(m_pixels.size());
  for (const Rgba& pixel : m_pixels) {
    // The channels are widened before shifting: a byte would be promoted to int, where an alpha of
    // 255 shifted by 24 does not fit.
    argb.push_back((static_cast<uint32_t>(pixel.a) << 24) | (static_cast<uint32_t>(pixel.r) << 16) |
                   (static_cast<uint32_t>(pixel.g) << 8) | pixel.b);
  }
  return argb;
}

std::string Image::ToTga(toolfiles::TgaPacking packing) const {
  return toolfiles::TgaFile(m_width, m_height, ToArgb(), packing);
}

// Two straight blends: outer to middle over the first 35 percent of the depth, then middle to
// inner. At 0.175 the colour is halfway from outer to middle. Clamping lets RimCorner pass values
// below 0.
Rgba RimColour(const RimPalette& palette, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (t < 0.35f) return Mix(palette.outer, palette.middle, t / 0.35f);
  return Mix(palette.middle, palette.inner, (t - 0.35f) / 0.65f);
}

// Depth 0 is the left column of a vertical bar or the top row of a horizontal one, so the outer
// colour faces left or up.
Image RimBar(const RimPalette& palette, int thickness, int length, bool vertical) {
  Image image(vertical ? thickness : length, vertical ? length : thickness);
  for (int depth = 0; depth < thickness; ++depth) {
    // Taking the colour at the middle of each pixel row gives 0.125, 0.375, 0.625 and 0.875 for a
    // thickness of 4.
    const Rgba colour = RimColour(palette, (depth + 0.5f) / thickness);
    for (int along = 0; along < length; ++along) {
      if (vertical) {
        image.Set(depth, along, colour);
      } else {
        image.Set(along, depth, colour);
      }
    }
  }
  return image;
}

// Draws a quarter ring round the bottom right point of the square. Size must be at least the
// thickness, and the bars beside it need the same palette and thickness for the rims to meet.
Image RimCorner(const RimPalette& palette, int size, int thickness) {
  Image image(size, size);
  // With size 16 and thickness 8 the rim lies between the radii 8 and 16.
  const float inner = static_cast<float>(size - thickness);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Distance from the corner's inner point (size, size); the depth into the rim is
          // measured from the circle of radius size, so it meets the bars' depth at the
          // corner's edges, and the square's outer tip keeps the outer colour.
          const float radius = std::hypot(size - (x + (sx + 0.5f) / kSamples), size - (y + (sy + 0.5f) / kSamples));
          // Samples nearer than the inner radius lie inside the window and stay out of both colour
          // and coverage.
          if (radius < inner) continue;
          const Rgba colour = RimColour(palette, (size - radius) / thickness);
          sum[0] += colour.r;
          sum[1] += colour.g;
          sum[2] += colour.b;
          sum[3] += colour.a;
          ++hits;
        }
      }
      // A pixel wholly inside the inner circle is left as it was; the average below would divide
      // by zero.
      if (hits == 0) continue;
      // The average is taken over the hits only, so a pixel on the inner edge keeps the full rim
      // colour. The missing samples show as lower coverage in Blend instead.
      auto average = [hits](float total) { return static_cast<uint8_t>(std::lround(total / hits)); };
      const Rgba colour = {average(sum[0]), average(sum[1]), average(sum[2]), average(sum[3])};
      image.Blend(x, y, colour, static_cast<float>(hits) / (kSamples * kSamples));
    }
  }
  return image;
}

Image Gradient(int width, int height, const Rgba& top, const Rgba& bottom) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    // Dividing by height - 1 makes the last row exactly the bottom colour. A single row has
    // nothing to divide by and takes the top colour.
    const Rgba colour = Mix(top, bottom, height > 1 ? static_cast<float>(y) / (height - 1) : 0.0f);
    for (int x = 0; x < width; ++x) image.Set(x, y, colour);
  }
  return image;
}

Image Hatch(int size, const Rgba& base, const Rgba& line, int period) {
  Image image(size, size);
  for (int y = 0; y < size; ++y) {
    // The lines run diagonally, where x + y is a multiple of the period. The tile repeats without
    // a break only if size is a multiple of the period, as with 32 and 8. The period must not be
    // 0.
    for (int x = 0; x < size; ++x) image.Set(x, y, (x + y) % period == 0 ? line : base);
  }
  return image;
}

Image CheckBox(int size, CheckMark mark) {
  Image image = Gradient(size, size, {18, 22, 34, 240}, {40, 48, 72, 240});
  const Rgba border = {190, 200, 224, 255};
  for (int i = 0; i < size; ++i) {
    image.Set(i, 0, border);
    image.Set(i, size - 1, border);
    image.Set(0, i, border);
    image.Set(size - 1, i, border);
  }
  // The empty box ends here, so all three states share the same back and border.
  if (mark == CheckMark::None) return image;
  const float s = static_cast<float>(size);
  const bool tick = mark == CheckMark::Tick;
  // Two strokes: the tick's short and long arms, or the cross's two diagonals.
  const Point strokes[2][2] = {
      {{0.22f * s, tick ? 0.52f * s : 0.25f * s}, {tick ? 0.42f * s : 0.75f * s, tick ? 0.72f * s : 0.75f * s}},
      {{tick ? 0.42f * s : 0.25f * s, tick ? 0.72f * s : 0.75f * s}, {tick ? 0.78f * s : 0.75f * s, tick ? 0.28f * s : 0.25f * s}}};
  const Rgba colour = tick ? Rgba{120, 230, 120, 255} : Rgba{236, 96, 80, 255};
  const float halfWidth = 0.09f * s;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Point p = {x + 0.5f, y + 0.5f};
      const float distance = std::min(SegmentDistance(p, strokes[0][0], strokes[0][1]),
                                      SegmentDistance(p, strokes[1][0], strokes[1][1]));
      // Coverage falls from 1 to 0 across one pixel at the stroke's edge: at size 16 halfWidth is
      // 1.44, so pixels are full up to 0.94 from the line and untouched from 1.94. Taking the
      // nearer of the two strokes draws their joint once, not twice.
      image.Blend(x, y, colour, std::clamp(halfWidth + 0.5f - distance, 0.0f, 1.0f));
    }
  }
  return image;
}

// The dark edges lie at the top and left and the light ones at the bottom and right, the reverse
// of Block, so the field looks sunken.
Image Socket(int size, bool dimmed) {
  const Rgba top = dimmed ? Rgba{34, 34, 38, 230} : Rgba{12, 16, 28, 235};
  const Rgba bottom = dimmed ? Rgba{54, 54, 58, 230} : Rgba{36, 46, 74, 235};
  Image image = Gradient(size, size, top, bottom);
  const Rgba shade = {6, 8, 14, 255};
  const Rgba light = dimmed ? Rgba{110, 110, 116, 255} : Rgba{120, 136, 176, 255};
  // All four sides are set in one pass, so in the bottom left and top right corners the later
  // write wins, which is the dark shade.
  for (int i = 0; i < size; ++i) {
    for (int depth = 0; depth < 2; ++depth) {
      image.Set(i, depth, shade);
      image.Set(depth, i, shade);
      image.Set(i, size - 1 - depth, light);
      image.Set(size - 1 - depth, i, light);
    }
  }
  return image;
}

Image SignButton(int size, bool plus) {
  Image image = Block(size, size, kBrassRim);
  const float s = static_cast<float>(size);
  const float a = 0.25f * s;
  const float b = 0.75f * s;
  // The strokes are a little thicker than a sixth of the picture: at size 16 they run from 6.72 to
  // 9.28 and are 8 pixels long.
  const float near = 0.42f * s;
  const float far = 0.58f * s;
  const Rgba ink = {52, 36, 10, 255};
  image.FillPolygon({{a, near}, {b, near}, {b, far}, {a, far}}, ink);
  if (plus) image.FillPolygon({{near, a}, {far, a}, {far, b}, {near, b}}, ink);
  return image;
}

Image ArrowButton(int size, bool up, bool pressed) {
  // The pressed palette puts the darkest thumb colour on the edges and at the top and lets the
  // face grow lighter downwards, so the light seems reversed.
  Image image = Block(size, size, pressed ? RimPalette{kThumb.inner, kThumb.inner, kThumb.middle} : kThumb);
  const float s = static_cast<float>(size);
  // A pressed button also moves its arrow one pixel right and down.
  const float shift = pressed ? 1.0f : 0.0f;
  // At size 16 the upward arrow has its tip at 4.8 and its base at 10.88; the downward one has
  // them at 11.2 and 5.12.
  const float tipY = (up ? 0.3f : 0.7f) * s + shift;
  const float baseY = (up ? 0.68f : 0.32f) * s + shift;
  image.FillPolygon({{0.5f * s + shift, tipY}, {0.78f * s + shift, baseY}, {0.22f * s + shift, baseY}},
                    {240, 244, 255, 255});
  return image;
}

// Draws the shapes as one filled figure with a black edge one pixel wide. The edge is taken from
// the figure itself, not added round it, so thin shapes lose a pixel of colour on each side.
Image Outlined(int size, const std::vector<std::vector<Point>>& shapes, const Rgba& fill) {
  Image mask(size, size);
  // All shapes go into one mask first, so the edge follows their union and no line appears where
  // they overlap.
  for (const std::vector<Point>& shape : shapes) mask.FillPolygon(shape, {255, 255, 255, 255});
  Image image(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Pixels less than half covered are dropped and the others are drawn in full, which gives
      // hard edges. Exactly half coverage rounds to an alpha of 128 and is kept.
      if (mask.At(x, y).a < 128) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          // A pixel belongs to the edge if one of its eight neighbours is outside the mask. Places
          // beyond the picture count as outside, so a shape cut off by the border still gets its
          // black line there.
          edge = edge || nx < 0 || ny < 0 || nx >= size || ny >= size || mask.At(nx, ny).a < 128;
        }
      }
      image.Set(x, y, edge ? Rgba{0, 0, 0, 255} : fill);
    }
  }
  return image;
}

std::vector<Point> ArrowOutline(int size) {
  // The points are laid out for a 32-pixel picture and scaled from there. The tip at (1, 1) is the
  // hot spot that the cursor table gives for its 32-pixel arrows.
  const float k = size / 32.0f;
  return {{1 * k, 1 * k},   {1 * k, 24 * k},  {6.5f * k, 18.5f * k}, {10.5f * k, 28 * k},
          {15 * k, 26 * k}, {11 * k, 17 * k}, {18.5f * k, 17 * k}};
}

Image ArrowCursor(int size) { return Outlined(size, {ArrowOutline(size)}, {255, 255, 255, 255}); }

std::vector<Artwork> SampleSkinArt() {
  const std::string frames = "if/frames/";
  std::vector<Artwork> art;
  // Both arguments are taken by value and moved into the list, so the pixels of the temporary
  // pictures are not copied.
  auto add = [&art](std::string path, Image image) { art.push_back({std::move(path), std::move(image)}); };
  add(frames + "wnd_bar_l.tga", RimBar(kSteelRim, 8, 32, true));
  add(frames + "wnd_bar_t.tga", RimBar(kSteelRim, 8, 32, false));
  // The second number repeats the bars' thickness of 8. The brass and button sets below keep the
  // same rule with bars of 4 and corners of 8 by 8.
  add(frames + "wnd_corner.tga", RimCorner(kSteelRim, 16, 8));
  add(frames + "wnd_bg.tga", Hatch(32, {22, 30, 50, 232}, {32, 42, 66, 232}, 8));
  // The looks of the thin panes: a see-through back, a chosen row, a row under the mouse, a
  // disabled one and a value that cannot change; a brass rim for what can be raised or chosen.
  add(frames + "wnd_bg_alpha.tga", Hatch(32, {22, 30, 50, 96}, {32, 42, 66, 96}, 8));
  add(frames + "wnd_bg_sel.tga", Hatch(32, {42, 58, 98, 236}, {56, 74, 118, 236}, 8));
  add(frames + "wnd_bg_over.tga", Hatch(32, {30, 40, 68, 234}, {42, 54, 86, 234}, 8));
  add(frames + "wnd_bg_dim.tga", Hatch(32, {32, 32, 36, 220}, {42, 42, 46, 220}, 8));
  add(frames + "wnd_bg_fixed.tga", Hatch(32, {14, 18, 30, 236}, {22, 26, 40, 236}, 8));
  add(frames + "brass_bar_l.tga", RimBar(kBrassRim, 4, 32, true));
  add(frames + "brass_bar_t.tga", RimBar(kBrassRim, 4, 32, false));
  add(frames + "brass_corner.tga", RimCorner(kBrassRim, 8, 4));
  add(frames + "small_bg.tga", Socket(32, false));
  add(frames + "small_bg_d.tga", Socket(32, true));
  add(frames + "plus_btn.tga", SignButton(16, true));
  add(frames + "minus_btn.tga", SignButton(16, false));
  add(frames + "btn_bar_l.tga", RimBar(kBrassRim, 4, 16, true));
  add(frames + "btn_bar_t.tga", RimBar(kBrassRim, 4, 16, false));
  add(frames + "btn_corner.tga", RimCorner(kBrassRim, 8, 4));
  // The pressed rim has the sizes of the normal one, so the rim does not shift when the palette
  // changes.
  add(frames + "btnd_bar_l.tga", RimBar(kBrassPressed, 4, 16, true));
  add(frames + "btnd_bar_t.tga", RimBar(kBrassPressed, 4, 16, false));
  add(frames + "btnd_corner.tga", RimCorner(kBrassPressed, 8, 4));
  add(frames + "btn_out.tga", Gradient(16, 32, {74, 90, 128, 255}, {36, 44, 66, 255}));
  add(frames + "btn_over.tga", Gradient(16, 32, {100, 122, 170, 255}, {48, 60, 92, 255}));
  // The only button face that is darker at the top than at the bottom, to match the inverted rim.
  add(frames + "btn_down.tga", Gradient(16, 32, {30, 36, 56, 255}, {58, 70, 104, 255}));
  add(frames + "btn_disable.tga", Gradient(16, 32, {76, 76, 76, 200}, {48, 48, 48, 200}));
  add(frames + "check_off.tga", CheckBox(16, CheckMark::None));
  add(frames + "check_on.tga", CheckBox(16, CheckMark::Tick));
  add(frames + "check_fail.tga", CheckBox(16, CheckMark::Cross));
  add(frames + "line_h.tga", Groove(4, 32, false, kGroove));
  add(frames + "line_v.tga", Groove(4, 32, true, kGroove));
  add(frames + "scroll_body.tga", Groove(16, 32, true, kTrack));
  add(frames + "scroll_thumb.tga", Block(16, 32, kThumb));
  add(frames + "scroll_up.tga", ArrowButton(16, true, false));
  add(frames + "scroll_up_p.tga", ArrowButton(16, true, true));
  add(frames + "scroll_down.tga", ArrowButton(16, false, false));
  add(frames + "scroll_down_p.tga", ArrowButton(16, false, true));
  // The slim scroll bar of the message log.
  add(frames + "scroll2_body.tga", Groove(12, 32, true, kTrack));
  add(frames + "scroll2_thumb.tga", Block(12, 24, kThumb));
  add(frames + "scroll2_up.tga", ArrowButton(12, true, false));
  add(frames + "scroll2_up_p.tga", ArrowButton(12, true, true));
  add(frames + "scroll2_down.tga", ArrowButton(12, false, false));
  add(frames + "scroll2_down_p.tga", ArrowButton(12, false, true));
  add(frames + "slider_body.tga", Groove(8, 32, false, kTrack));
  add(frames + "slider_thumb.tga", Block(16, 32, kThumb));
  add(frames + "slider_left.tga", Block(8, 16, kThumb));
  add(frames + "slider_right.tga", Block(8, 16, kThumb));
  // This is the picture that the "arrow" cursor script names, so the path must stay as it is.
  add("cursors/arrow.tga", ArrowCursor(32));
  return art;
}

}  // namespace skinart
