/*
 * Rebuilds a drawing's quads from two records of the fake renderer, its calls and its
 * vertex-buffer writes, which are matched by order alone. ClearCalls marks where the write list
 * stands, and Read starts pairing from that mark, so a count out of step would shift each later
 * pair.
 */
#include "support/ScreenQuads.h"

#include <cstring>

namespace testing_support {

bool StageZeroTexture(const FakeRenderer::Call& call, rend::TexHandle& texture) {
  // The comma belongs to the test: "0,17" gives 17, while "10,17" is another stage and leaves the
  // texture as it was.
  if (call.args.rfind("0,", 0) != 0) return false;
  texture = std::stoi(call.args.substr(2));
  return true;
}

std::vector<std::array<ScreenVertex, 4>> QuadsOfWrite(const FakeRenderer::VbWrite& write) {
  std::vector<std::array<ScreenVertex, 4>> quads;
  // A count of 6 is refused; the size check keeps the copy below within the quads.
  if (write.count % 4 != 0 || write.bytes.size() != static_cast<std::size_t>(write.count) * sizeof(ScreenVertex)) {
    return quads;
  }
  quads.resize(static_cast<std::size_t>(write.count / 4));
  std::memcpy(quads.data(), write.bytes.data(), write.bytes.size());
  return quads;
}

void ScreenQuads::ClearCalls() {
  m_fake.ClearCalls();
  m_writeMark = m_fake.VbWrites().size();
}

std::vector<ScreenQuad> ScreenQuads::Read() const {
  std::vector<ScreenQuad> quads;
  std::size_t undrawn = 0;
  rend::TexHandle bound = -1;
  std::size_t write = m_writeMark;
  for (const FakeRenderer::Call& call : m_fake.Calls()) {
    if (call.name == "SetTexture") StageZeroTexture(call, bound);
    if (call.name == "DrawIndexedPrimitive") {
      // A draw settles only the quads written since the draw before it, so a later draw with
      // another texture leaves earlier quads alone.
      for (; undrawn < quads.size(); ++undrawn) {
        quads[undrawn].drawnWith = bound;
        quads[undrawn].drawn = true;
      }
    }
    if (call.name != "UnlockVb" || write >= m_fake.VbWrites().size()) continue;
    const FakeRenderer::VbWrite& written = m_fake.VbWrites()[write++];
    for (const std::array<ScreenVertex, 4>& v : QuadsOfWrite(written)) {
      quads.push_back(ScreenQuad{v, written.count, bound, -1, false});
    }
  }
  return quads;
}

std::string ScreenQuads::TextureName(rend::TexHandle texture) const {
  const FakeRenderer::Texture* found = m_fake.FindTexture(texture);
  return found ? found->name : std::string();
}

}  // namespace testing_support
