// Glyph drawing behind the GDI fonts: the metrics and coverage of the printable ASCII and
// the Cyrillic letters at the pixel heights of the UI fonts, as a glyph page build asks for them.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/font/TypeFace.h"

namespace {

std::u16string AnsiRange() {
  std::u16string chars;
  for (char16_t ch = 32; ch < 127; ++ch) chars += ch;
  for (char16_t ch = u'\u0410'; ch <= u'\u044F'; ++ch) chars += ch;
  return chars;
}

void BM_OpenFace(benchmark::State& state) {
  for (auto _ : state) {
    plat::TypeFace face;
    benchmark::DoNotOptimize(face.Open("Lucida Console", static_cast<int32_t>(state.range(0)), false, false));
  }
}
BENCHMARK(BM_OpenFace)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_DrawCharacters(benchmark::State& state) {
  plat::TypeFace face;
  if (!face.Open("DejaVu Sans", plat::TypeFace::EmPixelsForHeight(static_cast<float>(state.range(0))), false, false)) {
    state.SkipWithError("no face");
    return;
  }
  const std::u16string chars = AnsiRange();
  plat::CoverageBitmap page(512, 512);
  for (auto _ : state) {
    int32_t x = 0;
    int32_t y = 0;
    for (char16_t ch : chars) {
      const plat::CharAbc abc = face.GetAbcWidths(ch);
      const int32_t cellW = abc.a + abc.b + 2;
      if (x + cellW + 1 > page.width) {
        x = 0;
        y = (y + face.GetCellHeight() + 2) % (page.height - face.GetCellHeight());
      }
      face.DrawChar(ch, abc.a < 0 ? x - abc.a : x, y, page);
      x += cellW + 1;
    }
    benchmark::DoNotOptimize(page.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chars.size()));
}
BENCHMARK(BM_DrawCharacters)->Arg(12)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
