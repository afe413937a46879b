#pragma once
// A level's surroundings for the unit tests: the unit class and its model record registered,
// an installed container whose models come from XML text, an AI manager with the generic and
// the unit functions, a local net manager whose packets the test reads, the stub engine, a
// recording event queue, both passability grids (empty, 128 units wide, centred) and the
// spatial grid.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/AIManager.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/PassMap.h"
#include "Server/gameserver/XmlFixture.h"
#include "Server/net/SmartNetManager.h"
#include "Server/support/SentPackets.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/GUnitTroop.h"
#include "Server/units/UnitPathBudget.h"
#include "Server/units/UnitsServerPart.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"

class UnitEventQueue final : public GameEventQueue {
 public:
  UnitEventQueue() { SetGameEventQueue(this); }
  ~UnitEventQueue() override { SetGameEventQueue(nullptr); }
  UnitEventQueue(const UnitEventQueue&) = delete;
  UnitEventQueue& operator=(const UnitEventQueue&) = delete;

  void Post(const GAIEvent& event) override { Events.push_back(event); }
  int32_t Count(int32_t eventId) const {
    int32_t n = 0;
    for (const GAIEvent& event : Events) n += event.EventID == eventId ? 1 : 0;
    return n;
  }
  std::vector<GAIEvent> Events;
};

// A troop as its units see it: a plain object with a speed, a distance to its target and a
// facing direction the test sets, and goods.
class TestTroop final : public GObj, public GUnitTroop {
 public:
  float GetTroopSpeed() const override { return Speed; }
  float GetDistanceToTarget() const override { return Distance; }
  CVector GetTroopDirection() const override { return Direction; }
  Repository* GetRepository() override { return &Goods; }

  float Speed = 2.0f;
  float Distance = 0.0f;
  CVector Direction{0.0f, -1.0f, 0.0f};
  Repository Goods;
};

class UnitTest : public ::testing::Test {
 protected:
  static constexpr float kWorld = 128.0f;

  void SetUp() override {
    RegisterGameServerClasses();
    UnitsServerPart::RegisterUnitClasses();
    GObjContainer::SetInstance(&m_container);
    m_container.m_Models.DefineGameConstants();
    ASSERT_TRUE(m_net.Start(SmartNetManager::MODE_LOCAL));
    SmartNetManager::g_NetManager = &m_net;
    m_engine.Level.LevelSize = 4;
    m_engine.AnimatedModels = {"soldier", "soldier_laden"};
    AIManager::SetInstance(&m_ai);
    RegisterGenericAIFunctions(m_ai);
    GUnit::RegisterAIFunctions(m_ai);
    m_coarse.Init(4.0f, 4.0f, kWorld, kWorld, 0.0f, 0.0f);
    m_coarse.Clear();
    m_fine.Init(0.5f, 0.5f, kWorld, kWorld, 0.0f, 0.0f);
    m_fine.Clear();
    GUnit::SetPassMap(&m_coarse);
    GUnit::SetFinePassMap(&m_fine);
    GSpatialGrid::SetInstance(&m_grid);
    GPathSearch::ResetTickCounters();
    // Clocks that stand still: a search always ends its path and the tick's time is never
    // spent, whatever else the machine runs. Tests of the budgets set their own.
    GPathSearch::SetDefaultClock([] { return 0u; });
    UnitPathBudget::SetClock([] { return 0u; });
    UnitPathBudget::SetTickMs(UnitPathBudget::kDefaultTickMs);
    UnitPathBudget::BeginTick();
  }

  void TearDown() override {
    // The units leave the grids while these still exist.
    m_container.Clear();
    GSpatialGrid::SetInstance(nullptr);
    GUnit::SetPassMap(nullptr);
    GUnit::SetFinePassMap(nullptr);
    AIManager::SetInstance(nullptr);
    SmartNetManager::g_NetManager = nullptr;
    GObjContainer::SetInstance(nullptr);
    UnitPathBudget::SetClock(nullptr);
    GPathSearch::SetDefaultClock(nullptr);
  }

  // Loads the model elements of the text (a "Models" element) into the model table.
  void LoadModels(const std::string& text) {
    XmlFixture xml(text);
    GameDataFiles::Targets targets;
    targets.Models = &m_container.m_Models;
    GameDataFiles files(targets);
    files.ReadModelElements(xml.Document(), xml.Root());
    for (int32_t i = 0; i < m_container.m_Models.GetModelCount(); ++i) {
      if (GModelProperties* record = m_container.m_Models.GetModel(static_cast<uint32_t>(i)).Properties) {
        record->ResolveModelNames();
      }
    }
  }

  // A model element of a unit with the attributes of its Properties element.
  static std::string UnitModel(const std::string& name, const std::string& properties, const std::string& more = "",
                               const std::string& scale = "1") {
    return "<Unit ModelName=\"" + name + "\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"" + scale +
           "\"><Properties " + properties + "/>" + more + "</Unit>";
  }

  const GUnitModelProperties* Record(const char* name) const {
    const int32_t n = m_container.m_Models.GetModelNum(name);
    if (n < 0) return nullptr;
    return dynamic_cast<const GUnitModelProperties*>(m_container.m_Models.GetModel(static_cast<uint32_t>(n)).Properties);
  }

  // A unit of the model at the position, made as the container makes objects, in the grids.
  GUnit* AddUnit(const char* model, const CVector& pos) {
    auto* unit = new GUnit();
    unit->AddRef();
    unit->m_ModelNum = m_container.m_Models.GetModelNum(model);
    unit->m_Pos = pos;
    m_container.Add(unit, -1);
    unit->InitFromProperties();
    unit->LinkToGrid();
    unit->MarkFootprint();
    return unit;
  }

  // A plain model of 0.5 radius that walks 2 units a second.
  GUnit* AddSoldier(const CVector& pos) {
    if (!m_soldierLoaded) LoadModels("<Models>" + UnitModel("soldier_model", "ColRadius=\"0.5\"") + "</Models>");
    m_soldierLoaded = true;
    return AddUnit("soldier_model", pos);
  }

  void SetTimeStep(float dt) { m_ai.m_TimeStep = dt; }

  // A troop registered in the container that holds the unit.
  TestTroop* AddTroop(GUnit& unit) {
    auto* troop = new TestTroop();
    troop->AddRef();
    m_container.Add(troop, -1);
    unit.m_ParentID = troop->m_ObjID;
    return troop;
  }

  std::vector<SentPacket> TakePackets() { return TakeSentPackets(m_net); }

  GObjContainer m_container;
  UnitEventQueue m_events;
  SmartNetManager m_net;
  StubServerEngine m_engine;
  AIManager m_ai;
  PassMap m_coarse;
  PassMap m_fine;
  GSpatialGrid m_grid{4.0f, 4.0f, 8.0f, kWorld, kWorld, 64.0f};
  bool m_soldierLoaded = false;
};

// A fixture whose file system reads the source tree's data folder: the sample game's decision
// files.
template <class Base>
class WithSampleData : public Base {
 protected:
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    Kernel::Instance()->GetFileSystem()->Clear();
    Kernel::Instance()->GetFileSystem()->AddDirectory("data", "*.*");
    Base::SetUp();
  }
  void TearDown() override {
    Base::TearDown();
    Kernel::Instance()->GetFileSystem()->Clear();
    std::filesystem::current_path(m_previous);
  }

  std::filesystem::path m_previous;
};
