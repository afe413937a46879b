#pragma once
// What the markup text tests share: an application drawing through a FakeRenderer at twice
// the virtual screen (so UI units are half pixels and a font has 2 pixels per unit), a UI
// server whose current font has known glyphs, and the glyph quads a drawing left behind.
//
// Glyph metrics (pixels): lower case, digits and most signs advance 10 (a 1, b 8, c 1) with
// an 8 by 16 cell on page 0; upper case advance 12 (1, 10, 1) with a 10 by 18 cell on page 1;
// the space advances 4 (4 by 16). The markup characters are wide and tall, so a measure that
// wrongly counts them shows: "|" 100 by 40, "$" 200 by 40, "@" 50 by 16, "#" 30 by 16.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/GfxServer.h"
#include "support/FakeRenderer.h"
#include "support/FakeScreen.h"
#include "support/FullScreen.h"
#include "support/NullApplication.h"
#include "support/ScreenQuads.h"

namespace markup_tests {

using MarkupTestApp = testing_support::NullApplication;

// One glyph quad as drawn: screen corners (pixels), texture corners, colour, and the texture
// bound on stage 0 when its batch was drawn.
struct DrawnGlyph {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
  uint32_t colour = 0;
  rend::TexHandle texture = -1;
};

// One indexed draw of the quad batch.
struct DrawnBatch {
  rend::TexHandle texture = -1;
  int quads = 0;
};

class MarkupWorld : public testing_support::FakeScreen {
 public:
  static constexpr float kPixelsPerUnit = 2.0f;
  static constexpr int kPageSize = 256;

  MarkupWorld();
  ~MarkupWorld();

  // The cell of a character on its page, in pixels, and its pen advance.
  struct Metrics {
    float a = 1.0f;
    float b = 8.0f;
    float c = 1.0f;
    int page = 0;
    float width = 8.0f;
    float height = 16.0f;
  };
  static Metrics MetricsOf(char16_t ch);
  // Normalised texture coordinates of the character's cell.
  static GlyphTexCoords CellOf(char16_t ch);

  // Forgets what was drawn so far.
  void ClearCalls();
  std::vector<DrawnGlyph> Glyphs() const;
  std::vector<DrawnBatch> Batches() const;
  rend::TexHandle Page(int index) const;
  void SetForceHieroglyphic(bool on);

  Font* font = nullptr;

 private:
  testing_support::ScreenQuads m_screen{fake};
  int32_t m_savedForce = 0;
};

using testing_support::FullScreen;

}  // namespace markup_tests
