// Saved scenes read from memory: the input is a scene file of the level, loaded as a level
// load reads it (objects with their children, relations, pending events, the net manager's
// queues), then the game ticks once and shuts down. The engine, the event queue and a small
// models file are the tests' and live as long as the process.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Server/gameserver/GameServer.h"
#include "Server/support/StubEventRunner.h"
#include "Server/support/StubServerEngine.h"
#include "core/Kernel.h"
#include "fuzz/FuzzInput.h"
#include "tools/gdppack/GdpWriter.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

constexpr const char* kModels =
    "<Models><Prop ModelName=\"House\" ModelFile=\"House\" Type=\"TYPE_DECOR\" Class=\"GObj\" Scale=\"2\"/>"
    "<Prop ModelName=\"Stone\" ModelFile=\"House\" Type=\"TYPE_DECOR\" Class=\"GAllocObj\" Scale=\"1\"/></Models>";

uint32_t g_now = 0;

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    engine.StaticModels = {"House"};
    engine.Level.LevelSize = 2;
    engine.Level.PassMapSize = 2;
    engine.Level.Path = "lvl";
    engine.Level.ServerDyn = "scene.xml";
    engine.Level.ServerGameObj = "models.xml";
    GameServer::RegisterGameClasses();
  }
  StubServerEngine engine;
  StubEventRunner events;
  GameServer server{[] { return g_now; }};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  State& state = fuzzing::Kept<State>();
  gdp::GdpWriter files;
  files.Add("lvl/scene.xml", std::vector<uint8_t>(data, data + size), gdp::Storage::Plain);
  files.Add("models.xml", std::vector<uint8_t>(kModels, kModels + std::string(kModels).size()), gdp::Storage::Plain);
  fuzzing::ServeFiles(files);
  state.events.Pending.clear();
  state.events.Delivered.clear();
  state.events.Names.clear();
  state.server.Init();
  state.server.LoadLevel(0, CStr());
  g_now += 40;
  state.server.Tick();
  state.server.Shutdown();
  return 0;
}
