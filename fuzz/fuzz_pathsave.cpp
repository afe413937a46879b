// The path search's saved form: the input, cut at line breaks, gives the attribute values in
// the order below (an empty line leaves that attribute out). The search loads them, runs to
// its end under a counting clock, and saves; loading that save and saving again gives the
// same attributes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/PassMap.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

const char* const kAttributes[] = {"Map",     "InSearching", "StartX",    "StartY",     "EndX",
                                   "EndY",    "Radius",      "RectLeft",  "RectTop",    "RectRight",
                                   "RectBottom", "Threshold", "PathPoints"};

// The level's grids, built once: walls with gaps on both.
struct Level {
  PassMap coarse;
  PassMap fine;
  ref_ptr<XmlDocument> document;
  Level() {
    coarse.Init(2.0f, 2.0f, 64.0f, 64.0f, 0.0f, 0.0f);
    coarse.Clear();
    fine.Init(0.5f, 0.5f, 64.0f, 64.0f, 0.0f, 0.0f);
    fine.Clear();
    for (int32_t i = 0; i < 32; ++i) coarse.SetCell(16, i, i == 20 ? 0 : 255);
    for (int32_t i = 0; i < 128; ++i) fine.SetCell(64, i, i == 90 ? 0 : 255);
    SetPassMaps(&coarse, &fine);
    document = NewXmlDocument();
  }
};

std::string Attributes(XmlNode* element) {
  std::string text;
  for (const char* name : kAttributes) {
    const char* value = element->GetAttribute(name);
    text += std::string(name) + "=" + (value ? value : "<none>") + "\n";
  }
  return text;
}

void RunToEnd(GPathSearch& search) {
  uint32_t reads = 0;
  search.SetClock([&reads] { return reads++; });
  const bool local = search.GetMap() == GetFinePassMap();
  for (int call = 0; search.IsSearching(); ++call) {
    const uint32_t budget = call < 3 ? 1 : 0xFFFFFFFFu;
    if (local) {
      search.Step(budget);
    } else {
      search.Advance(budget);
    }
    if (call > 4) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Level level;
  Kernel::Instance()->SetAssertHandler(Trap);
  ref_ptr<XmlNode> element = level.document->CreateNode(XML_ELEMENT, "Obj");
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t at = 0;
  for (const char* name : kAttributes) {
    if (at > size) break;
    const char* end = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
    const std::size_t stop = end ? static_cast<std::size_t>(end - text) : size;
    // Attribute texts end at a NUL like every XML text.
    const std::string value(text + at, strnlen(text + at, stop - at));
    if (!value.empty()) element->SetAttribute(name, value.c_str());
    at = stop + 1;
  }
  GPathSearch search;
  search.Load(element.get());
  RunToEnd(search);
  ref_ptr<XmlNode> saved = level.document->CreateNode(XML_ELEMENT, "Obj");
  search.Save(saved.get());
  GPathSearch again;
  again.Load(saved.get());
  ref_ptr<XmlNode> resaved = level.document->CreateNode(XML_ELEMENT, "Obj");
  again.Save(resaved.get());
  if (Attributes(saved.get()) != Attributes(resaved.get())) __builtin_trap();
  return 0;
}
