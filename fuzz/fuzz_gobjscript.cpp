// Mission scripts against the game objects: the input runs as one chunk, in the sandbox of the
// script fuzz targets, with the object container published as "g_ObjContainer" (and bound to
// C), a plain object O, an object with an AI state T and one with a repository S; after the
// chunk every object updates once. The container starts each run afresh.

#include <cstddef>
#include <cstdint>

#include "Server/gameserver/GAIStateBase.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/param/Repository.h"
#include "Server/support/StubServerEngine.h"
#include "ScriptFuzz.h"

namespace {

struct IdleAIState final : GAIStateBase {
  void PushCommand(int32_t, const GAIParam&, const GAIParam&, const GAIParam&) override {}
};

class ThinkingObj : public GObj {
 public:
  GAIStateBase* GetAIState() override { return &State; }
  IdleAIState State;
};

class StoreObj : public GObj {
 public:
  Repository* GetRepository() override { return &Store; }
  Repository Store;
};

struct Game {
  Game() {
    RegisterGameServerClasses();
    GObjContainer::SetInstance(&Container);
    Net.Start(SmartNetManager::MODE_LOCAL);
    SmartNetManager::g_NetManager = &Net;
    Engine.Level.LevelSize = 4;
    Engine.AnimatedModels = {"tree"};
    g_Kernel->RegisterObject(&Container, "g_ObjContainer");
  }

  template <class T>
  void Add(const char* name) {
    T* object = new T();
    object->AddRef();
    object->m_Name = name;
    Container.Add(object, -1);
  }

  void Reset() {
    Container.Clear();
    Net.ClearQueues();
    Net.HoldingQueue().Clear();
    GModelEntry gold;
    gold.ModelName = "gold";
    gold.Class = "GObj";
    gold.Scale = 1.0f;
    Container.m_Models.AddModel(gold);
    Add<GObj>("O");
    Add<ThinkingObj>("T");
    Add<StoreObj>("S");
  }

  void UpdateAll() {
    // Objects a script makes during an update are not updated in that pass.
    const std::vector<GObj*> objects = Container.GetObjects();
    for (GObj* object : objects) object->Update(0.25f, 2);
    Container.RemoveDeleted();
  }

  GObjContainer Container;
  SmartNetManager Net;
  StubServerEngine Engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static vokScriptServer* server = script_fuzz::NewServer();
  static Game game;
  g_Kernel->SetAssertHandler(script_fuzz::Trap);
  g_Kernel->RegisterObject(server, "script server");
  game.Reset();
  if (!script_fuzz::Start(server)) return 0;
  server->RunString(
      "C = GET_GLOBAL_OBJECT('g_ObjContainer') O = C:GetEntityByObjName('O') T = C:GetEntityByObjName('T') "
      "S = C:GetEntityByObjName('S')",
      "fuzz_prelude");
  server->RunBuffer(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), "fuzz_input");
  game.UpdateAll();
  server->Shutdown();
  return 0;
}
