// A spell model as a models file holds it, and a spell's saved state, read from memory: the
// first element of the input is a model element read into a flying spell's record, whose
// names are then resolved; a second top-level element, when there is one, is the state a
// save game gives the spell. The spell is made from the model among a few units of two
// owners, launched, flown and left to work for some ticks, saved and loaded into a second
// spell of the model. The engine is set up once; each run has its own container and grid.

#include <cstddef>
#include <cstdint>

#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GSpatialGrid.h"
#include "Server/player/GFlyMagic.h"
#include "Server/player/MagicClasses.h"
#include "Server/support/StubServerEngine.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

constexpr const char* kModel = "model.xml";
constexpr int kTicks = 40;

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    RegisterGameServerClasses();
    if (!g_Kernel->FindClass("GAllocObj")) g_Kernel->RegisterClass(GAllocObj::GetClassRecord());
    RegisterMagicClasses();
    engine.AnimatedModels = {"fx_fire", "fx_heal", "Soldier"};
    engine.Level.LevelSize = 4;
  }
  StubServerEngine engine;
};

ref_ptr<XmlNode> NextElement(ref_ptr<XmlNode> node) {
  while (!node->IsNull() && !node->IsKind(XML_ELEMENT)) node->NextSibling(node.get(), nullptr);
  return node;
}

int32_t AddModel(GObjContainer& container, const char* name, const char* className) {
  GModelEntry entry;
  entry.ModelName = name;
  entry.Class = className;
  entry.Scale = 1.0f;
  entry.EngineModelID = ServerEngineServices::kAnimatedModelBase + 2;
  return container.m_Models.AddModel(entry);
}

void AddPlaced(GObjContainer& container, const CVector& pos, int32_t belong) {
  auto* object = new GAllocObj();
  object->AddRef();
  object->m_Belong = belong;
  object->m_ModelNum = 0;
  container.Add(object, -1);
  object->MoveTo(pos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::Kept<State>();
  ref_ptr<XmlDocument> document = fuzzing::ReadServedXml(kModel, data, size);
  if (!document) return 0;
  ref_ptr<XmlNode> first = document->CreateNode(XML_NONE, nullptr);
  document->FirstChild(first.get(), nullptr);
  ref_ptr<XmlNode> model = NextElement(first);
  if (model->IsNull()) return 0;

  GObjContainer container;
  GObjContainer::SetInstance(&container);
  container.m_Models.DefineGameConstants();
  GSpatialGrid grid(4.0f, 4.0f, 100.0f, 128.0f, 128.0f, 100.0f);
  GSpatialGrid::SetInstance(&grid);
  AddModel(container, "wolf", "GAllocObj");
  AddModel(container, "slow", "GSelectMagic");
  GModelEntry entry;
  entry.ModelName = "bolt";
  entry.Class = "GFlyMagic";
  entry.Scale = 1.0f;
  entry.EngineModelID = ServerEngineServices::kAnimatedModelBase;
  entry.Properties = CreateModelProperties(entry.Class);
  const int32_t bolt = container.m_Models.AddModel(entry);
  entry.Properties->m_ModelNum = bolt;
  entry.Properties->LoadFromXML(document.get(), model.get());
  entry.Properties->ResolveModelNames();

  for (int i = 0; i < 4; ++i) AddPlaced(container, CVector(2.0f * i, 1.0f, 0.0f), i % 2 ? 1 : 4);
  const int32_t id = container.CreateNewObject(bolt, "", CVector(), 0.0f, -1, 1);
  auto* spell = dynamic_cast<GFlyMagic*>(container.GetEntityByObjID(static_cast<uint32_t>(id)));
  if (spell) {
    ref_ptr<XmlNode> state = document->CreateNode(XML_NONE, nullptr);
    model->NextSibling(state.get(), nullptr);
    state = NextElement(state);
    spell->LaunchAtObject(CVector(-20.0f, -20.0f, 2.0f), 0);
    if (!state->IsNull()) spell->LoadState(document.get(), state.get());
    for (int tick = 0; tick < kTicks && !(spell->m_Flags & GOBJ_DELETED); ++tick) spell->Update(0.25f, 2);
    spell->EndEffect();
    ref_ptr<XmlDocument> saved = NewXmlDocument();
    ref_ptr<XmlNode> root = saved->CreateNode(XML_ELEMENT, "Object");
    saved->LinkEndChild(root.get());
    spell->SaveState(saved.get(), root.get());
    const int32_t copyId = container.CreateNewObject(bolt, "", CVector(), 0.0f, -1, 1);
    if (GObj* copy = container.GetEntityByObjID(static_cast<uint32_t>(copyId)))
      copy->LoadState(saved.get(), root.get());
  }
  // The objects leave the grid while it is there.
  container.Clear();
  GSpatialGrid::SetInstance(nullptr);
  GObjContainer::SetInstance(nullptr);
  return 0;
}
