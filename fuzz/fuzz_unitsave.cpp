// A troop and its units as a save game holds them, read from memory: the first element of the
// input is the troop's element, each element inside it named "object" (at most eight) a unit's.
// They are read as the scene loader reads them into a troop of the level's model, updated for
// some ticks, given experience and a promotion, saved again and removed, dropping its goods. Every unit's level must name
// one of its model's levels. The engine, the models, the grids and the AI are set up once.

#include <cstddef>
#include <cstdint>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/AIManager.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/LevelObjectPlacer.h"
#include "Server/gameserver/PassMap.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitPathBudget.h"
#include "Server/units/UnitsServerPart.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

constexpr const char* kSave = "save.xml";
constexpr int kMaxUnits = 8;
constexpr int kTicks = 10;
constexpr float kWorld = 128.0f;

constexpr const char* kModels =
    "<Models><Unit ModelName=\"walker\" ModelFile=\"Soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\">"
    "<Properties ColRadius=\"0.5\" WalkSpeed=\"2\" maxhp=\"50\"/><Upgrade maxhp=\"80\"/><Upgrade maxhp=\"90\"/></Unit>"
    "<Troop ModelName=\"walkers\" ModelFile=\"Soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
    "<Properties ChildModel=\"walker\" amount=\"4\" RANK_dist=\"1.5\"/><upgrade xp=\"10\"/><upgrade xp=\"20\"/></Troop>"
    "</Models>";

ref_ptr<XmlNode> NextElement(ref_ptr<XmlNode> node, const char* name) {
  while (!node->IsNull() && !node->IsKind(XML_ELEMENT)) node->NextSibling(node.get(), name);
  return node;
}

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    RegisterGameServerClasses();
    UnitsServerPart::RegisterUnitClasses();
    GObjContainer::SetInstance(&container);
    container.m_Models.DefineGameConstants();
    engine.AnimatedModels = {"Soldier"};
    engine.Level.LevelSize = 4;
    AIManager::SetInstance(&ai);
    RegisterGenericAIFunctions(ai);
    GUnit::RegisterAIFunctions(ai);
    ai.m_TimeStep = 0.1f;
    coarse.Init(4.0f, 4.0f, kWorld, kWorld, 0.0f, 0.0f);
    coarse.Clear();
    fine.Init(0.5f, 0.5f, kWorld, kWorld, 0.0f, 0.0f);
    fine.Clear();
    GUnit::SetPassMap(&coarse);
    GUnit::SetFinePassMap(&fine);
    GSpatialGrid::SetInstance(&grid);
    GPathSearch::SetDefaultClock([] { return 0u; });
    UnitPathBudget::SetClock([] { return 0u; });
    LoadModels();
    unitModel = container.m_Models.GetModelNum("walker");
    troopModel = container.m_Models.GetModelNum("walkers");
    levels = dynamic_cast<const GUnitModelProperties*>(
                 container.m_Models.GetModel(static_cast<uint32_t>(unitModel)).Properties)
                 ->GetLevelCount();
    container.m_RuntimeSave = 1;
    g_ObjectPlacer = &placer;
  }

  void LoadModels() {
    ref_ptr<XmlDocument> document = fuzzing::ReadServedXml("models.xml", kModels);
    GameDataFiles::Targets targets;
    targets.Models = &container.m_Models;
    GameDataFiles files(targets);
    files.ReadModelElements(document.get(), NextElement(FirstChild(document.get()), nullptr).get());
    for (int32_t i = 0; i < container.m_Models.GetModelCount(); ++i) {
      if (GModelProperties* record = container.m_Models.GetModel(static_cast<uint32_t>(i)).Properties) {
        record->ResolveModelNames();
      }
    }
  }

  static ref_ptr<XmlNode> FirstChild(XmlDocument* document) {
    ref_ptr<XmlNode> node = document->CreateNode(XML_NONE, nullptr);
    document->FirstChild(node.get(), nullptr);
    return node;
  }

  // An object of the model read from the element, as the scene loader reads it.
  GObj* Load(XmlDocument* document, XmlNode* element, int32_t modelNum, int32_t parentId) {
    const int32_t id = container.CreateEntity(modelNum, "", CVector(), 0.0f, parentId, -1);
    GObj* object = id == -1 ? nullptr : container.GetEntityByObjID(static_cast<uint32_t>(id));
    if (!object) return nullptr;
    object->m_Loading = true;
    object->LoadFromXML(document, element);
    return object;
  }

  StubServerEngine engine;
  GObjContainer container;
  AIManager ai;
  PassMap coarse;
  PassMap fine;
  GSpatialGrid grid{4.0f, 4.0f, 8.0f, kWorld, kWorld, 64.0f};
  // A removed troop drops its goods on the ground.
  LevelObjectPlacer placer;
  int32_t unitModel = -1;
  int32_t troopModel = -1;
  int32_t levels = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  State& state = fuzzing::Kept<State>();
  ref_ptr<XmlDocument> document = fuzzing::ReadServedXml(kSave, data, size);
  if (!document) return 0;
  ref_ptr<XmlNode> element = NextElement(State::FirstChild(document.get()), nullptr);
  if (element->IsNull()) return 0;

  auto* troop = static_cast<GTroop*>(state.Load(document.get(), element.get(), state.troopModel, -1));
  if (!troop) return 0;
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  int units = 0;
  for (bool more = element->FirstChild(child.get(), "object"); more && units < kMaxUnits;
       more = child->NextSibling(child.get(), "object"), ++units) {
    if (GObj* unit = state.Load(document.get(), child.get(), state.unitModel, troop->m_ObjID)) {
      troop->AddChild(unit);
      unit->m_Loading = false;
    }
  }
  troop->CreateZones();
  troop->m_Loading = false;

  for (int tick = 0; tick < kTicks; ++tick) {
    UnitPathBudget::BeginTick();
    GPathSearch::ResetTickCounters();
    for (const GTroop::UnitEntry& entry : troop->GetUnits()) entry.Unit->Update(0.1f, 2);
  }
  troop->AddModifier("cur_exp", "+ 15");
  troop->ApplyModifiers();
  troop->Upgrade();
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
    if (entry.Unit->PromoLevel < 0 || entry.Unit->PromoLevel >= state.levels) __builtin_trap();
  }

  ref_ptr<XmlDocument> saved = NewXmlDocument();
  ref_ptr<XmlNode> root = saved->CreateNode(XML_ELEMENT, "object");
  saved->LinkEndChild(root.get());
  troop->SaveToXML(saved.get(), root.get());
  troop->Remove();
  state.container.RemoveDeleted();
  return 0;
}
