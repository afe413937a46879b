// A flying spell at work where it stopped, among n placed units spread over the map: each
// update finds its targets through the spatial grid and runs its action on them. Against a
// plain version of the same search in the same run.
//   SpellUpdate/<n>: GFlyMagic::Update of a spell of radius 3 that has stopped; its action
//     fires every update (on the few units in reach) and never finishes.
//   PlainScan/<n>: the same targets found by a loop over every object of the container
//     (distance and class name), without the actions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GSpatialGrid.h"
#include "Server/player/GFlyMagic.h"
#include "Server/player/MagicClasses.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"

namespace {

constexpr float kStep = 0.033f;
constexpr float kRadius = 3.0f;
// n objects on a grid over the 128-unit map, the spell stopped in its middle.
struct Battlefield {
  explicit Battlefield(int count) : grid(4.0f, 4.0f, 100.0f, 128.0f, 128.0f, 100.0f) {
    RegisterGameServerClasses();
    if (!g_Kernel->FindClass("GAllocObj")) g_Kernel->RegisterClass(GAllocObj::GetClassRecord());
    RegisterMagicClasses();
    GObjContainer::SetInstance(&container);
    GSpatialGrid::SetInstance(&grid);
    const int side = 1 + static_cast<int>(std::sqrt(static_cast<float>(count)));
    const float spacing = 120.0f / static_cast<float>(side);
    for (int i = 0; i < count; ++i) {
      auto* object = new GAllocObj();
      object->AddRef();
      container.Add(object, -1);
      object->MoveTo(CVector(-60.0f + spacing * static_cast<float>(i % side),
                             -60.0f + spacing * static_cast<float>(i / side), 0.0f));
    }
    spell = MakeSpell();
  }
  ~Battlefield() {
    container.Clear();
    GSpatialGrid::SetInstance(nullptr);
    GObjContainer::SetInstance(nullptr);
  }

  GFlyMagic* MakeSpell() {
    ref_ptr<XmlDocument> document = NewXmlDocument();
    ref_ptr<XmlNode> model = document->CreateNode(XML_ELEMENT, "Model");
    document->LinkEndChild(model.get());
    ref_ptr<XmlNode> properties = document->CreateNode(XML_ELEMENT, "Properties");
    model->LinkEndChild(properties.get());
    properties->SetAttribute("TargetRadius", "3");
    properties->SetAttribute("AreaMode", "1");
    properties->SetAttribute("TargetClasses", "GAllocObj");
    ref_ptr<XmlNode> action = document->CreateNode(XML_ELEMENT, "Action");
    properties->LinkEndChild(action.get());
    action->SetAttribute("target", "all");
    action->SetAttribute("timeout", "1e9");
    action->SetAttribute("period", "0.001");
    action->SetAttribute("hp", "- 1.0");
    GModelEntry entry;
    entry.ModelName = "bolt";
    entry.Class = "GFlyMagic";
    entry.Properties = CreateModelProperties(entry.Class);
    const int32_t bolt = container.m_Models.AddModel(entry);
    entry.Properties->m_ModelNum = bolt;
    entry.Properties->LoadFromXML(document.get(), model.get());
    entry.Properties->ResolveModelNames();
    const int32_t id = container.CreateNewObject(bolt, "", CVector(), 0.0f, -1, 1);
    auto* made = dynamic_cast<GFlyMagic*>(container.GetEntityByObjID(static_cast<uint32_t>(id)));
    made->Launch(CVector(1.0f, 1.0f, 0.0f), CVector(1.0f, 1.0f, 0.0f));
    return made;
  }

  GObjContainer container;
  GSpatialGrid grid;
  GFlyMagic* spell = nullptr;
};

void SpellUpdate(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    field.spell->Update(kStep, 2);
    // The modifiers would be applied by the units' own updates.
    for (int32_t id : field.spell->Targets)
      field.container.GetEntityByObjID(static_cast<uint32_t>(id))->m_Modifiers.clear();
  }
  state.counters["targets"] = static_cast<double>(field.spell->Targets.size());
}

void PlainScan(benchmark::State& state) {
  Battlefield field(static_cast<int>(state.range(0)));
  field.spell->Update(kStep, 2);
  const CVector centre = field.spell->m_Pos;
  std::vector<int32_t> targets;
  for (auto _ : state) {
    targets.clear();
    for (GObj* object : field.container.GetObjects()) {
      if ((object->m_Pos - centre).length() > kRadius + object->m_ColRadius) continue;
      if (std::strcmp(object->GetClassName(), "GAllocObj") != 0) continue;
      targets.push_back(object->m_ObjID);
    }
    benchmark::DoNotOptimize(targets.data());
  }
  state.counters["targets"] = static_cast<double>(targets.size());
}

BENCHMARK(SpellUpdate)->Arg(100)->Arg(900)->Arg(5000);
BENCHMARK(PlainScan)->Arg(100)->Arg(900)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
