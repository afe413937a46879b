// A game object's element of a scene file or a save game, read from memory: the first element
// of the input is loaded into an object, which then updates, applies the modifiers it read and
// is saved again as a save game writes it. The container, its models and the engine are set
// up once and live as long as the process.

#include <cstddef>
#include <cstdint>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/support/StubServerEngine.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

constexpr const char* kObject = "object.xml";

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    RegisterGameServerClasses();
    GObjContainer::SetInstance(&container);
    engine.AnimatedModels = {"Soldier", "banner"};
    engine.Level.LevelSize = 16;
    for (const char* name : {"tree", "oak", "Soldier"}) {
      GModelEntry entry;
      entry.ModelName = name;
      entry.Class = "GObj";
      entry.Scale = 1.0f;
      container.m_Models.AddModel(entry);
    }
    container.m_RuntimeSave = 1;
  }
  StubServerEngine engine;
  GObjContainer container;
};

ref_ptr<XmlNode> FirstElement(XmlDocument* document) {
  ref_ptr<XmlNode> element = document->CreateNode(XML_NONE, nullptr);
  document->FirstChild(element.get(), nullptr);
  while (!element->IsNull() && !element->IsKind(XML_ELEMENT)) element->NextSibling(element.get(), nullptr);
  return element;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  State& state = fuzzing::Kept<State>();
  ref_ptr<XmlDocument> document = fuzzing::ReadServedXml(kObject, data, size);
  if (!document) return 0;
  ref_ptr<XmlNode> element = FirstElement(document.get());
  if (element->IsNull()) return 0;

  GObj* object = new GObj();
  object->AddRef();
  state.container.Add(object, -1);
  object->LoadFromXML(document.get(), element.get());
  for (int i = 0; i < 3; ++i) object->Update(0.5f, 2);
  object->ApplyModifiers();

  ref_ptr<XmlDocument> saved = NewXmlDocument();
  ref_ptr<XmlNode> root = saved->CreateNode(XML_ELEMENT, "Object");
  saved->LinkEndChild(root.get());
  object->SaveToXML(saved.get(), root.get());
  object->Remove();
  state.container.RemoveDeleted();
  return 0;
}
