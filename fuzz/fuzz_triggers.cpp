// The level's trigger document read from memory: a headless game server with the AI's event
// queue and the sites' classes loads a small level whose trigger document is the input, so
// its locations and triggers are made, their scripts compiled in the script sandbox, their
// subscriptions and periods posted; the game then runs ten seconds with a troop walking
// through the middle, and every location and trigger writes its saved state and reads it back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/sites/GLocation.h"
#include "Server/sites/GTrigger.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/support/StubServerEngine.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScriptFuzz.h"
#include "tools/gdppack/GdpWriter.h"

namespace {

constexpr const char* kModels =
    "<Models><Prop ModelName=\"Stone\" ModelFile=\"Stone\" Type=\"TYPE_DECOR\" Class=\"GAllocObj\" Scale=\"1\"/></Models>";
constexpr const char* kScene =
    "<Scene><Version Number=\"1.0\"/><object ModelName=\"Stone\" name=\"Stone\" pos=\"(320.000,320.000,0.000)\"/></Scene>";

uint32_t g_now = 0;

void Add(gdp::GdpWriter& files, const char* name, const uint8_t* data, std::size_t size) {
  files.Add(name, std::vector<uint8_t>(data, data + size), gdp::Storage::Plain);
}

void Add(gdp::GdpWriter& files, const char* name, const std::string& text) {
  Add(files, name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

struct State {
  State() {
    g_Kernel->SetAssertHandler(script_fuzz::Trap);
    engine.StaticModels = {"Stone"};
    engine.Level.LevelSize = 2;
    engine.Level.PassMapSize = 2;
    engine.Level.Path = "lvl";
    engine.Level.ServerDyn = "scene.xml";
    engine.Level.ServerGameObj = "models.xml";
    engine.Level.TriggersName = "triggers.xml";
    GameServer::RegisterGameClasses();
    g_Kernel->m_scriptServer = script;
  }
  StubServerEngine engine;
  AIServerPart ai;
  SitesServerPart sites;
  vokScriptServer* script = script_fuzz::NewServer();
  GameServer server{[] { return g_now; }};
};

// A stone that walks through the middle of the map, where locations are likely to be.
void Walk(GObj* stone, int32_t tick) {
  if (stone) stone->MoveTo(CVector(static_cast<float>(tick % 20) - 10.0f, 0.0f, 0.0f));
}

// Every location and trigger writes its saved state and reads it back.
void SaveAndLoadStates(GObjContainer& container) {
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> root = document->CreateNode(XML_ELEMENT, "Runtime");
  document->LinkEndChild(root.get());
  for (GObj* object : container.GetObjects()) {
    if (!RT_DYNCAST(object, GLocation) && !RT_DYNCAST(object, GTrigger)) continue;
    ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "Runtime");
    root->LinkEndChild(element.get());
    object->SaveState(document.get(), element.get());
    object->LoadState(document.get(), element.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  State& state = fuzzing::Kept<State>();
  if (!script_fuzz::Start(state.script)) return 0;
  gdp::GdpWriter files;
  Add(files, "lvl/triggers.xml", data, size);
  Add(files, "lvl/scene.xml", kScene);
  Add(files, "models.xml", kModels);
  fuzzing::ServeFiles(files);
  state.server.Init();
  state.server.LoadLevel(0, CStr());
  GObjContainer* container = state.server.GetContainer();
  GObj* stone = container ? container->GetEntityByObjName("Stone") : nullptr;
  for (int32_t tick = 0; tick < 40; ++tick) {
    Walk(stone, tick);
    g_now += 250;
    state.server.Tick();
  }
  if (container) SaveAndLoadStates(*container);
  state.server.Shutdown();
  state.script->Shutdown();
  return 0;
}
