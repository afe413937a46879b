// Dialog files: the input is read into a window under the window station with
// LoadExistingDialog, the window's dialog document saved, the saved bytes read into a second
// window and saved again. Whatever the reader accepted must survive a save: both saved
// documents are the same bytes. Every file is held in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/XmlDocument.h"
#include "engine/ui/DialogFile.h"
#include "engine/ui/Wnd.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzStation.h"

namespace {

constexpr const char* kInput = "dialog.xml";

// Reads the file served under kInput and saves the window again; empty when nothing was read.
std::string SavedDialog() {
  auto wnd = std::make_unique<Wnd>();
  if (!LoadExistingDialog(wnd.get(), kInput)) return std::string();
  ref_ptr<XmlDocument> document = DialogDocument(wnd.get());
  ref_ptr<fuzzing::StringSink> saved(new fuzzing::StringSink());
  if (!document || !document->Save(saved.get())) __builtin_trap();
  return saved->Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The station holds the UI strings the captions expand through.
  fuzzing::EnsureStation();
  fuzzing::ServeFile(kInput, data, size);
  const std::string saved = SavedDialog();
  if (saved.empty()) return 0;
  fuzzing::ServeFile(kInput, saved);
  if (SavedDialog() != saved) __builtin_trap();
  return 0;
}
