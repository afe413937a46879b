// A level's models and scene read from memory, as the sites read them: the input holds a
// models file and a scene, separated by a zero byte. A headless game server with the AI's event
// queue and the sites' classes loads them, so buildings make their zones, mines their enter
// zones and chests their actions; every mine is told a troop arrived, every lying chest is
// taken, and the game runs five seconds. Then every object writes its saved state and reads it
// back, and runs one more tick.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/ChestServices.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/support/StubServerEngine.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScriptFuzz.h"
#include "tools/gdppack/GdpWriter.h"

namespace {

constexpr int32_t kTicks = 20;
constexpr uint32_t kTickMs = 250;

uint32_t g_now = 0;

struct State {
  State() {
    g_Kernel->SetAssertHandler(script_fuzz::Trap);
    engine.StaticModels = {"Rock", "Chest"};
    engine.AnimatedModels = {"Mine"};
    engine.AnimationSeconds = 1.5f;
    engine.Level.LevelSize = 2;
    engine.Level.PassMapSize = 2;
    engine.Level.Path = "lvl";
    engine.Level.ServerDyn = "scene.xml";
    engine.Level.ServerGameObj = "models.xml";
    GameServer::RegisterGameClasses();
  }
  StubServerEngine engine;
  AIServerPart ai;
  SitesServerPart sites;
  GameServer server{[] { return g_now; }};
};

void Serve(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> parts[2];
  std::size_t part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && part == 0) {
      part = 1;
      continue;
    }
    parts[part].push_back(data[i]);
  }
  gdp::GdpWriter files;
  files.Add("models.xml", parts[0], gdp::Storage::Plain);
  files.Add("lvl/scene.xml", parts[1], gdp::Storage::Plain);
  fuzzing::ServeFiles(files);
}

// Mines start working; lying chests are taken as a passing unit takes them.
void Visit(GObjContainer& container) {
  ChestServices* chests = GetChestServices();
  const std::vector<GObj*> objects = container.GetObjects();
  for (GObj* object : objects) {
    GAIEvent arrival;
    arrival.EventID = GE_OBJECT_ENTERS_OBJECT;
    object->OnEvent(arrival);
    if (chests && chests->CanTake(*object, true)) chests->TakeContents(*object);
  }
}

void SaveAndLoadStates(GObjContainer& container) {
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> root = document->CreateNode(XML_ELEMENT, "Scene");
  document->LinkEndChild(root.get());
  const std::vector<GObj*> objects = container.GetObjects();
  for (GObj* object : objects) {
    ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "Runtime");
    root->LinkEndChild(element.get());
    object->SaveState(document.get(), element.get());
    object->LoadState(document.get(), element.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  State& state = fuzzing::Kept<State>();
  Serve(data, size);
  state.server.Init();
  state.server.LoadLevel(0, CStr());
  GObjContainer* container = state.server.GetContainer();
  if (container) Visit(*container);
  for (int32_t tick = 0; tick < kTicks; ++tick) {
    g_now += kTickMs;
    state.server.Tick();
  }
  if (container) SaveAndLoadStates(*container);
  g_now += kTickMs;
  state.server.Tick();
  state.server.Shutdown();
  return 0;
}
