#pragma once
// FontManager: the fonts of the window toolkit, addressed by handle (the index in the
// list, -1 for none). It loads the character dictionary and the fonts list, builds GDI fonts
// on request, and serves other sizes of a list font with scaled copies that share the
// textures. Handles stay stable while fonts are appended; only PlaceFontAt moves fonts.
//
// Sizes are in size units (1/1024 of the viewport width).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/IRenderer.h"
#include "core/stringvok.h"

class Font;

class FontManager {
 public:
  // renderer null: the application's renderer at the time of each use.
  explicit FontManager(IRenderer* renderer = nullptr);
  ~FontManager();
  FontManager(const FontManager&) = delete;
  FontManager& operator=(const FontManager&) = delete;

  // The character dictionary (pathToCharDictionary), then the fonts list; true when both load.
  bool Load();
  // The fonts list named by pathToFonts; true when every item loaded.
  bool LoadFontList();

  // mode 0: a GDI font with style flags styleOrFallback and character set charSet; any other
  // mode: a list font, styleOrFallback being the fallback level (0 exact height only, 1 the
  // same name rescaled, other values any name rescaled).
  int32_t GetFont(const CStr& name, float size, int32_t mode, int32_t styleOrFallback, int32_t charSet);
  int32_t FindFont(const CStr& key, float size, bool sameKey, bool exactOnly);
  // True when handle is valid for the current viewport, after replacing it if needed.
  bool ValidateFont(int32_t& handle);
  // Puts the font at from (or a copy of it) at handle to.
  void PlaceFontAt(int32_t from, int32_t to);
  // Null when handle is outside the list.
  Font* GetFontByIndex(int32_t handle) const;
  int32_t GetFontCount() const { return static_cast<int32_t>(m_fonts.size()); }

  // Appends a font the caller made; returns its handle.
  int32_t AddFont(std::unique_ptr<Font> font);

 private:
  std::unique_ptr<Font> NewFont() const;
  float HeightForSize(float size) const;

  std::vector<std::unique_ptr<Font>> m_fonts;
  IRenderer* m_renderer = nullptr;
};
