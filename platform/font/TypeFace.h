#pragma once
// TypeFace: a system typeface opened at a pixel size, for drawing glyphs into font textures.
// It stands in for the GDI calls of the font builder: a face name resolved to a font file,
// the text-extent height, the ABC widths of each character, and a character drawn white on
// black into an 8-bit coverage buffer, opaque over its cell as ExtTextOutW with ETO_OPAQUE.
//
// Everything is integer pixels and deterministic: the same face, size and character give
// the same numbers and the same bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Horizontal metrics of one character in pixels: A the left bearing, B the width of the
// black box, C the rest of the advance (advance = A + B + C).
struct CharAbc {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
};

// 8-bit coverage, rows top-down, pitch = width.
struct CoverageBitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  CoverageBitmap() = default;
  CoverageBitmap(int32_t w, int32_t h);
  uint8_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class TypeFace {
 public:
  // The vertical resolution of the screen the GDI formula assumes (LOGPIXELSY).
  static constexpr int32_t kScreenDpi = 96;
  // The character height (em) in pixels of GDI's height -trunc(dpi * height / 72).
  static int32_t EmPixelsForHeight(float height);

  TypeFace();
  ~TypeFace();
  TypeFace(const TypeFace&) = delete;
  TypeFace& operator=(const TypeFace&) = delete;

  // Resolves the face name and opens it with the character height emPixels. Bold takes a
  // bold face when the system has one and strengthens the regular outlines otherwise;
  // italic takes an italic or oblique face, else shears the regular one. False when no font
  // file could be found or opened, or emPixels is not positive.
  bool Open(const char* faceName, int32_t emPixels, bool bold, bool italic);
  bool IsOpen() const;
  // The font file in use; empty when closed.
  const std::string& GetFilePath() const { return m_filePath; }

  // Height of the text extent of any single character: ascent + descent.
  int32_t GetCellHeight() const { return m_ascent + m_descent; }
  int32_t GetAscent() const { return m_ascent; }
  CharAbc GetAbcWidths(char16_t ch);
  // Clears the character's cell (the advance wide, the cell height tall) at (x, y) to black
  // and draws the character's coverage over it, the baseline at y + ascent. Clipped to the
  // bitmap.
  void DrawChar(char16_t ch, int32_t x, int32_t y, CoverageBitmap& target);

 private:
  struct Impl;
  // Loads and renders the character into the glyph slot; false when FreeType refuses it.
  bool RenderChar(char16_t ch);
  void Close();

  std::unique_ptr<Impl> m_impl;
  std::string m_filePath;
  int32_t m_ascent = 0;
  int32_t m_descent = 0;
};

}  // namespace plat
