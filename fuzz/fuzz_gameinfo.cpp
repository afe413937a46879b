// The view state of a saved game read from memory: the input is a "game_info.xml", laid over
// a record as a load lays it over the client's state, against a small dialog string table;
// the record is written out again as a save writes it.

#include <cstddef>
#include <cstdint>

#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"
#include "viskor/client/DialogStrings.h"
#include "viskor/client/GameInfo.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

constexpr const char* kViewFile = "game_info.xml";
constexpr const char* kStrings = "dialogs.xml";

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    fuzzing::ServeFile(kStrings, std::string("<resource><string id=\"5\" value=\"Quest\" image=\"q.tga\" parentId=\"4\" "
                                             "mainquest=\"1\" modelName=\"Mage\"/></resource>"));
    strings.Load(CStr(kStrings));
  }
  DialogStrings strings;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  State& state = fuzzing::Kept<State>();
  ref_ptr<XmlDocument> document = fuzzing::ReadServedXml(kViewFile, data, size);
  if (!document) return 0;
  GameInfo info;
  ReadGameInfoDocument(*document, state.strings, info);
  fuzzing::StringSink sink;
  BuildGameInfoDocument(info)->Save(&sink);
  return 0;
}
