// Dialog files: the input is read into a window under the window station with
// LoadExistingDialog, saved with SaveDialog, the saved file read into a second window and
// saved again. Whatever the reader accepted must survive a save: both saved files are the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Kernel.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/Wnd.h"
#include "fuzz/FuzzInput.h"
#include "support/NullApplication.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

std::string Slurp(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

std::string SavedDialog(const std::string& from, const std::string& to) {
  auto wnd = std::make_unique<Wnd>();
  if (!LoadExistingDialog(wnd.get(), from.c_str())) return std::string();
  if (!SaveDialog(wnd.get(), to.c_str())) __builtin_trap();
  return Slurp(to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  // The station holds the UI strings the captions expand through.
  static testing_support::NullApplication* app = [] {
    auto* made = new testing_support::NullApplication();
    made->SetDefaultStrings();
    return made;
  }();
  (void)app;
  static const std::string input = fuzzing::ScratchPath("fuzz_dialogs_", ".xml");
  static const std::string first = fuzzing::ScratchPath("fuzz_dialogs_", "_saved.xml");
  static const std::string second = fuzzing::ScratchPath("fuzz_dialogs_", "_again.xml");
  if (!fuzzing::WriteInput(input, data, size)) return 0;

  const std::string saved = SavedDialog(input, first);
  if (saved.empty()) return 0;
  if (SavedDialog(first, second) != saved) __builtin_trap();
  return 0;
}
