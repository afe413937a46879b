#pragma once
// The map sites' surroundings for the tests: stand-ins for the unit and troop classes (the
// units library owns the real ones), and a headless game server with the AI's event queue
// and the sites' classes on a small level whose files a test writes: a models file, a scene
// and the trigger document. The clock moves by hand, a quarter second per tick; trigger
// scripts run on a fresh script server and leave what they see in Lua globals.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../gameserver/GObjTestSupport.h"
#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GameServer.h"
#include "Server/sites/GLocation.h"
#include "Server/sites/GTrigger.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/support/StubServerEngine.h"
#include "script/funcArg.h"
#include "script/vokScriptServer.h"
#include "support/EngineTest.h"

// Stand-ins registered under the names "GUnit" (on the spatial grid, one of a troop) and
// "GTroop" (not on the grid): their C++ names differ from the real classes', so the test
// program links beside them.
class UnitStandIn : public GAllocObj {
 public:
  static rtClass* GetClassRecord();
  static Object* CreateInstance() { return new UnitStandIn(); }
  rtClass* GetClass() const override { return GetClassRecord(); }
};

class TroopStandIn : public GObj {
 public:
  static rtClass* GetClassRecord();
  static Object* CreateInstance() { return new TroopStandIn(); }
  rtClass* GetClass() const override { return GetClassRecord(); }
};

// Registers the stand-ins and the sites' classes and property names.
void UseSitesClasses();

// A tick of a quarter second for the objects' own time-outs.
class QuarterStep final : public AIServices {
 public:
  static constexpr float kStep = 0.25f;
  QuarterStep() : m_previous(GetAIServices()) { SetAIServices(this); }
  ~QuarterStep() override { SetAIServices(m_previous); }
  QuarterStep(const QuarterStep&) = delete;
  QuarterStep& operator=(const QuarterStep&) = delete;
  uint16_t FindMatrix(const char*) override { return kNoMatrix; }
  void LoadMatrix(const char*) override {}
  float GetTimeStep() const override { return kStep; }

 private:
  AIServices* m_previous;
};

// Site objects without a running server: the container with models whose records a test
// makes, a spatial grid, the recorded events and the packets sent to the local view.
class SiteObjectTest : public GObjTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Appends a model with the record (the table owns it) and returns its number.
  int32_t AddRecordModel(const char* name, const char* cls, GModelProperties* record, int32_t showModel = 0);
  // A new object of the model, registered, as the container makes one for a level.
  GObj* Create(int32_t modelNum, const char* name, const CVector& pos, int32_t belong = GObj::kNoPlayer);

  QuarterStep m_step;
  SitesServerPart m_sites;
  GSpatialGrid m_grid{4.0f, 4.0f, 64.0f, 128.0f, 128.0f, 64.0f};
};

class SitesServerTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kTickMs = 250;

  void SetUp() override;
  void TearDown() override;

  // The level's scene: the body of its "Scene" element.
  void WriteScene(const std::string& body);
  // The models of the level beside the stone prop (the body of its "Models" element).
  void WriteModels(const std::string& body);
  // The trigger document of the level (the body of its "triggers" element).
  void WriteTriggers(const std::string& body);
  // A new server on the level, or on a save game of it.
  void StartLevel(const std::string& saveFile = std::string());
  void Tick(int count = 1);
  // Saves the running game with its run-time state.
  void Save(const std::string& file);

  GObj* Find(const char* name) const;
  GTrigger* Trigger(const char* name) const;
  GLocation* Location(const char* name) const;
  // A troop of one unit standing at the server position.
  TroopStandIn* AddTroop(const CVector& pos, int32_t belong = 1);
  UnitStandIn* UnitOf(const TroopStandIn& troop) const;

  // A global of the scripts as a number, -1 when it is nil.
  int32_t Global(const std::string& name);

  testing_support::TempDir m_dir;
  StubServerEngine m_engine;
  AIServerPart m_ai;
  SitesServerPart m_sites;
  std::unique_ptr<GameServer> m_server;
  vokScriptServer* m_script = nullptr;
  uint32_t m_now = 1000;
  int32_t m_ticks = 0;
  // Game seconds since the level started: the sum of the ticks' steps.
  float m_time = 0.0f;
};
