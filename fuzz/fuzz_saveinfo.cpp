// A save slot's description read from memory: the input is a "save_info.xml", read as the
// save and load dialog and a load read it, with the slot name it gives checked as a folder
// name, then written out again as a save writes it.

#include <cstddef>
#include <cstdint>

#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"
#include "viskor/menus/SaveGames.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

constexpr const char* kInfoFile = "save_info.xml";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool trapping = (g_Kernel->SetAssertHandler(Trap), true);
  (void)trapping;
  ref_ptr<XmlDocument> document = fuzzing::ReadServedXml(kInfoFile, data, size);
  if (!document) return 0;
  SaveSlotInfo info;
  if (!ReadSaveInfoDocument(*document, info)) return 0;
  int32_t number = 0;
  ParseSlotNumber(info.name, number);
  IsSlotName(info.name);
  fuzzing::StringSink sink;
  BuildSaveInfoDocument(info)->Save(&sink);
  return 0;
}
