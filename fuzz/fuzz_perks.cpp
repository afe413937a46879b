// Perks: a level's properties file held in memory, read into the perk table, and every perk
// offered to stand-in objects of the classes it names and of one it does not.
#include <cstddef>
#include <cstdint>

#include "Server/param/FakeModels.h"
#include "Server/param/FakePerkTarget.h"
#include "Server/param/GPerkTable.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Random.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr const char* kInput = "properties.xml";

void Offer(const GPerk& perk, const CStr& className) {
  FakePerkTarget object(className.c_str());
  object.Spells = {FakeModels::KNIGHT};
  int32_t result = perk.CheckLimitations(object);
  if (result != GPerk::PERK_APPLIED && !object.Applied.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance();
  static FakeModels models;
  Random::Process().Seed(1);
  fuzzing::ServeFile(kInput, data, size);

  ref_ptr<FileStreamProxy> stream(g_Kernel->GetFileSystem()->CreateStream());
  if (!stream->Open(kInput, cmn::FILE_MODE_READ)) __builtin_trap();
  ref_ptr<XmlDocument> document = NewXmlDocument();
  if (!document->Load(stream.get())) return 0;

  ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(root.get(), nullptr)) return 0;
  GPerkTable table;
  table.LoadFromXML(document.get(), root.get());
  for (const GPerk& perk : table.GetPerks()) {
    for (const auto& [className, entry] : perk.entries) Offer(perk, className);
    Offer(perk, "GNobody");
    GPerk copy(perk);
    if (table.FindByName(copy.Name) == nullptr) __builtin_trap();
  }
  root = nullptr;
  return 0;
}
