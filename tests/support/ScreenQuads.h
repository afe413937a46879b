#pragma once
// ScreenQuads: the quads of screen vertices (rend::VT_TRANSFORMED) a drawing wrote through a
// FakeRenderer, read back from its record. The calls since the reader's ClearCalls are walked
// in order; each "UnlockVb" goes with the next vertex-buffer write from then on, and a write
// whose bytes are whole quads gives its quads, with the texture bound on stage 0 when it was
// written and, when an indexed draw followed, the one bound at that draw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/Vertex2D.h"
#include "support/FakeRenderer.h"

namespace testing_support {

struct ScreenQuad {
  std::array<ScreenVertex, 4> v{};
  // The vertices of the write the quad came from: 4 for a lone strip quad, more for a batch.
  int writeVertices = 0;
  rend::TexHandle writtenWith = -1;
  rend::TexHandle drawnWith = -1;
  bool drawn = false;
};

// The handle a "SetTexture" call bound on stage 0, or false for another stage.
bool StageZeroTexture(const FakeRenderer::Call& call, rend::TexHandle& texture);
// The quads of one write; none unless its bytes are whole quads of screen vertices.
std::vector<std::array<ScreenVertex, 4>> QuadsOfWrite(const FakeRenderer::VbWrite& write);

// A quad as a test compares it: its rectangle (top left, bottom right), the texture
// coordinates at those corners, the name of the texture it was drawn with ("" for none) and
// its colour.
struct DrawnQuad {
  std::string texture;
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
  uint32_t colour = 0;
};

class ScreenQuads {
 public:
  explicit ScreenQuads(FakeRenderer& fake) : m_fake(fake) {}

  // Forgets the renderer's calls so far; the quads read from then on.
  void ClearCalls();
  // The quads written since the last ClearCalls, in order.
  std::vector<ScreenQuad> Read() const;
  // The name the texture was added with; "" for none.
  std::string TextureName(rend::TexHandle texture) const;

 private:
  FakeRenderer& m_fake;
  std::size_t m_writeMark = 0;
};

}  // namespace testing_support
