// Raw passability files: the first two bytes give the grid's columns and rows (1 to 32), the
// rest is held as a file in memory and read by PassMap::LoadRaw through the file system. Every cell the file covers holds its byte, the others keep 0; then line
// and front tests and a troop's search run on the grid.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/PassMap.h"
#include "core/Kernel.h"

namespace {
void Trap(const CStr&, const CStr&) { __builtin_trap(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  if (size < 2) return 0;
  const int32_t columns = 1 + data[0] % 32;
  const int32_t rows = 1 + data[1] % 32;
  const uint8_t* raw = data + 2;
  const std::size_t rawSize = size - 2;
  static fuzzing::MemoryFile file;
  if (!file.Hold(raw, rawSize)) return 0;
  PassMap map;
  map.Init(2.0f, 2.0f, columns * 2.0f, rows * 2.0f, 0.0f, 0.0f);
  map.Clear();
  if (!map.LoadRaw(file.Path())) __builtin_trap();
  for (int32_t i = 0; i < columns * rows; ++i) {
    const uint8_t want = static_cast<std::size_t>(i) < rawSize ? raw[i] : 0;
    if (map.GetCell(i % columns, i / columns) != want) __builtin_trap();
  }
  if (map.GetCell(columns, 0) != 255 || map.GetCell(0, rows) != 255) __builtin_trap();
  const uint8_t threshold = rawSize > 0 ? raw[0] : 100;
  map.IsLineBlockedWide(0, 0, columns - 1, rows - 1, rawSize > 1 ? raw[1] % 4 : 0, threshold);
  for (int32_t d = 0; d < PassMap::kDirections; ++d) map.IsFrontBlocked(columns / 2, rows / 2, d, d + 1, threshold);
  GPathSearch search;
  const float half = 1.0f;
  search.Start(&map, -columns + half, -rows + half, columns - half, rows - half, 0.0f, 254);
  search.Advance(0xFFFFFFFFu);
  if (search.IsSearching()) __builtin_trap();
  return 0;
}
