// Markup text from the interface files: the input's first three bytes pick the wrap mode and
// the operation, the line width and the clip rectangle; the rest is the text, UTF-16
// little-endian. The operation is one of: measured (with and without a hit box), wrapped,
// measured wrapped, or drawn into the quad batch of an application on the tests' recording
// renderer, with a font of known glyphs. One operation a run keeps each run short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/CRect.h"
#include "core/Kernel.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/GfxServer.h"
#include "support/FakeRenderer.h"
#include "support/FakeScreen.h"
#include "support/ListFont.h"

namespace {

constexpr std::size_t kHeader = 3;
// Interface texts are a few lines long; a much longer text only makes runs slow.
constexpr std::size_t kMaxChars = 512;

// Glyphs of the characters 32 to 126 on two pages; every seventh has no body and a negative
// bearing, so empty and overhanging glyphs meet the clipping.
std::unique_ptr<Font> MakeFont(IRenderer& renderer) {
  std::string abc;
  std::string tcs;
  for (int i = 0; i < 95; ++i) {
    const bool odd = i % 7 == 0;
    abc += odd ? "-2 0 3 " : "1 8 1 ";
    const float left = static_cast<float>(i % 16) / 16.0f;
    const float top = static_cast<float>(i / 16) / 8.0f;
    tcs += std::to_string(i % 2) + " " + std::to_string(left) + " " + std::to_string(top) + " " +
           std::to_string(odd ? left : left + 0.03f) + " " + std::to_string(top + 0.06f) + " ";
  }
  auto font = std::make_unique<Font>(&renderer);
  if (!testing_support::CreateListFont(*font, {"Fuzz", "16", "a.tga b.tga", abc, tcs})) std::abort();
  return font;
}

DrawContext ContextFor(uint8_t width, uint8_t clip) {
  DrawContext ctx;
  ctx.w = static_cast<float>(width) * 4.0f;
  ctx.h = 768.0f;
  const float x = static_cast<float>(clip & 0x0F) * 16.0f;
  const float y = static_cast<float>(clip >> 4) * 8.0f;
  ctx.clip = CRect(x, y, x + ctx.w * 0.75f, y + 40.0f);
  return ctx;
}

// The application, its renderer and UI server with the font, made once. The renderer
// records no calls, and the vertex writes a run reads are forgotten before the next.
struct World : testing_support::FakeScreen {
  World() {
    fake.RecordCalls(false);
    int32_t handle = gfx.GetFontManager()->AddFont(MakeFont(fake));
    gfx.SetFont(handle);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance();
  if (size < kHeader) return 0;
  const int32_t mode = data[0] % 3;
  const DrawContext ctx = ContextFor(data[1], data[2]);
  std::u16string chars;
  for (std::size_t i = kHeader; i + 1 < size && chars.size() < kMaxChars; i += 2) {
    const auto ch = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (ch == 0) break;
    chars.push_back(ch);
  }
  const CStrW text(chars.c_str());

  World& world = TheWorld();
  vokApplication& app = world.app;
  FakeRenderer& renderer = world.fake;
  const int32_t chars32 = static_cast<int32_t>(chars.size());
  switch (data[0] / 3 % 4) {
    case 0: {
      CVector2 size2;
      if (app.MeasureText(text, size2, -1, nullptr, nullptr, nullptr) > chars32) std::abort();
      int32_t first = -1;
      int32_t last = -1;
      const CRect box(ctx.clip.x, 0.0f, ctx.clip.x + ctx.clip.w, 10.0f);
      app.MeasureText(text, size2, -1, &box, &first, &last);
      if (first >= chars32 || last > chars32) std::abort();
      app.GetLastColorCode(text);
      break;
    }
    case 1: {
      std::vector<TextLine> lines;
      app.WrapMarkupText(lines, CVector2(ctx.clip.x, ctx.clip.y), text, ctx, mode);
      break;
    }
    case 2: {
      CVector2 size2;
      app.MeasureWrappedText(text, size2, ctx.w, mode);
      break;
    }
    default: {
      renderer.ClearVbWrites();
      app.DrawMarkupText(CVector2(ctx.clip.x - 8.0f, ctx.clip.y - 4.0f), text, ctx, mode);
      // Every quad draws one character of the text; wrapping may add one space before a
      // word that follows a leading space.
      std::size_t vertices = 0;
      for (const FakeRenderer::VbWrite& write : renderer.VbWrites()) vertices += static_cast<std::size_t>(write.count);
      if (vertices / 4 > chars.size() + 1) std::abort();
      break;
    }
  }
  return 0;
}
