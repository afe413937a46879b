// Fonts list and character dictionary: the input, held in memory, is read both as a dictionary file (into a
// dictionary of its own, so runs stay independent) and as the fonts list, whose fonts are
// then measured, found at other sizes and moved between handles.
#include <cstddef>
#include <cstdint>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/TCharDictionary.h"
#include "fuzz/FuzzInput.h"
#include "support/FakeRenderer.h"

namespace {

constexpr const char* kInput = "fonts.xml";

void UseFonts(FontManager& manager) {
  const int32_t count = manager.GetFontCount();
  volatile float sum = 0.0f;
  for (int32_t handle = 0; handle < count; ++handle) {
    const Font* font = manager.GetFontByIndex(handle);
    for (char16_t ch : {u' ', u'A', u'\u0410'}) {
      sum = sum + font->GetCharWidth(ch) + font->GetGlyphSize(ch).x + font->GetGlyphTexCoords(ch).right;
    }
    manager.GetFont(font->GetName(), font->GetSize() * 0.75f, 1, 2, 0);
  }
  if (count > 0) manager.PlaceFontAt(0, count + 1);
  int32_t first = 0;
  manager.ValidateFont(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance();
  fuzzing::ServeFile(kInput, data, size);

  TCharDictionary dictionary;
  dictionary.Load(kInput);

  g_Kernel->GetEngineCfg().m_pathToFonts.SetValue(kInput);
  FakeRenderer renderer;
  renderer.RecordCalls(false);
  FontManager manager(&renderer);
  manager.LoadFontList();
  UseFonts(manager);
  return 0;
}
