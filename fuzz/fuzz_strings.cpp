// UI string file: the input, held in memory, is read through UiStringTable::LoadStrings over
// the built-in texts; then the input itself, read as text of the code page, is expanded. The
// built-in keys always answer, and a text without carets expands to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Kernel.h"
#include "core/stringW.h"
#include "engine/app/Codepage.h"
#include "engine/ui/UiStringTable.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr const char* kInput = "strings.xml";

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  fuzzing::ServeFile(kInput, data, size);

  UiStringTable table;
  table.SetDefaultStrings();
  table.LoadStrings(kInput);
  CStrW found;
  if (!table.FindString(found, "ok") || !table.FindString(found, "error")) __builtin_trap();

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CStrW text;
  text.FromCStr(CStr(bytes.c_str()), GetEngineCodepage());
  const CStrW expanded = table.ExpandString(text);
  const bool hasCaret = !text.empty() && text.Find(u'^', 0) >= 0;
  if (!hasCaret && !(expanded == text)) __builtin_trap();
  return 0;
}
