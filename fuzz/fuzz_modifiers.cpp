// Modifier texts: read by the text form, applied to a property of every kind, copied, and
// saved to and loaded from an element in memory. A loaded modifier must keep the operation
// that was saved.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Server/param/FakeModels.h"
#include "Server/param/FakePerkTarget.h"
#include "Server/param/GModifier.h"
#include "core/Kernel.h"
#include "core/Random.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

// The property names of the stand-in object, one per kind.
constexpr const char* kProperties[] = {"hp", "pos", "damage", "modelname", "spells"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance();
  static FakeModels models;
  Random::Process().Seed(1);

  const std::string text(reinterpret_cast<const char*>(data), size);
  GModifier modifier;
  modifier.Parse(CStr(text.c_str()));

  FakePerkTarget object("GUnit");
  object.Spells = {FakeModels::KNIGHT, FakeModels::ARCHER};
  for (const char* property : kProperties) {
    modifier.PropertyName = property;
    object.ApplyPerkModifier(GModifier(modifier));
  }

  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "Modifier");
  modifier.Save(element.get());
  GModifier loaded;
  loaded.Load(element.get());
  if (loaded.Operation != modifier.Operation) __builtin_trap();
  element = nullptr;
  return 0;
}
