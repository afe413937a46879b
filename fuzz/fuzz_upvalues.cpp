// Script text for the 4.0 source filter: the input is rewritten with upvalues detected and
// with every %name read as an upvalue. The rewrite must keep every line break, and the
// bytes outside the edits must come through unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/script/Lua40SourceFilter.h"

namespace {

void Check(const char* text, std::size_t size, vok::script::UpvalueMode mode) {
  std::string out;
  if (!vok::script::FilterLua40Source(text, size, mode, out).changed) return;
  if (std::count(out.begin(), out.end(), '\n') != std::count(text, text + size, '\n')) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  Check(text, size, vok::script::UpvalueMode::DETECT);
  Check(text, size, vok::script::UpvalueMode::ALWAYS);
  return 0;
}
