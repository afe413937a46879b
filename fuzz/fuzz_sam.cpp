// SAM skeletal models and the AnimatedModels list. The first byte of the input chooses:
// even, the rest is a SAM file, loaded, played through every animation, posed, skinned,
// drawn and asked for its geometry; odd, the rest is an AnimatedModels list served beside the
// sample soldier's SAM file and loaded by the animated-model server through a server list,
// whose items then get a node each that switches actions, updates and draws. Every file is
// held in memory; the server lives across runs, as the application's does across worlds.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CMatrix.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/ServerList.h"
#include "engine/items/AnimatedModel.h"
#include "engine/items/AnimatedModelsServer.h"
#include "engine/items/AnimationState.h"
#include "engine/items/GameClientHooks.h"
#include "engine/items/ItemServerHost.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"
#include "fuzz/FuzzInput.h"
#include "support/FakeRenderer.h"
#include "tools/gdppack/GdpWriter.h"
#include "tools/modelgen/SampleSoldier.h"

namespace {

constexpr const char* kServers = "data\\models\\servers.xml";
constexpr const char* kList = "data\\models\\units\\animatedmodels.xml";
constexpr const char* kModel = "data\\models\\units\\soldier.sam";
// Counts items, not runs: LoadList compares it with the kept server's total after each list and
// empties the server once the total passes it.
constexpr int kMaxKeptItems = 16;

class FuzzHost final : public ItemServerHost {
 public:
  IRenderer* GetRenderer() override { return &m_renderer; }
  uint32_t AddProfiler(const CStr&) override { return kNoProfiler; }
  Profiler* GetProfiler(uint32_t) override { return nullptr; }
  void DrawLine3D(const CVector&, const CVector&, uint32_t) override {}
  FakeRenderer m_renderer;
};

// Every effect name resolves; effect nodes are plain nodes.
class FuzzClient final : public GameClientHooks {
 public:
  // Nothing here keeps the new node, so freeing it falls to the caller.
  Node* CreateNodeByModelNumber(int32_t modelNumber) override {
    Node* node = new Node;
    node->m_item = modelNumber;
    return node;
  }
  // The colour is written even when the answer is false: owner 2 gives 6 and true, owner 3 gives 9
  // and false.
  bool GetPlayerColour(int32_t owner, int32_t& colour) override {
    colour = owner * 3;
    return owner % 2 == 0;
  }
  // The low three bits of the first character pick one of eight numbers, so "a" (0x61) gives
  // 0x5001; a null or empty name gives -1.
  int32_t GetModelNumberByName(const char* name) override { return name && *name ? 0x5000 + (*name & 7) : -1; }
};

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The soldier's SAM file, made once.
std::vector<uint8_t> SoldierFile() {
  // The writer wants a path, so the model goes through a memory file, and its bytes are copied out
  // before that file goes away.
  fuzzing::MemoryFile scratch;
  sam::Write(scratch.Path(), sam::Chunks(samples::SoldierModel()));
  const std::string bytes = ReadWhole(scratch.Path());
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void NextFrame() {
  if (Timer* timer = g_Kernel->GetTimer()) ++timer->m_frameCount;
}

void PlayModel(const AnimatedModel& model, IRenderer& renderer, const uint8_t* data, std::size_t size) {
  AnimationState state;
  state.Init(&model);
  const CMatrix world;
  rend::VbHandle stream = renderer.AddVb(rend::VT_PNT, static_cast<int>(AnimatedModel::kStreamVertices), 0x200);
  const auto animations = static_cast<int32_t>(model.GetAnimations().size());
  // Runs from one below the first animation to one past the last, so two animations mean -1, 0, 1
  // and 2; the cap of 40 bounds the time a model with a long list can take.
  for (int32_t a = -1; a <= animations && a < 40; ++a) {
    state.Play(a);
    for (int step = 0; step < 3; ++step) {
      // The + 1 keeps the index at 0 or above when a is -1. A byte of 10 advances the state by 70;
      // the size test also prevents a modulo by zero.
      state.Advance(size > 0 ? data[(a + step + 1) % size] * 7 : 30);
      NextFrame();
      model.UpdatePose(state);
      model.Draw(&world, state, stream);
    }
  }
  for (int32_t slot = 0; slot < SAM_ACTION_SLOTS; ++slot) state.PlayAction(slot);
  SamMeshArrays arrays;
  int32_t lastSkinned = 0;
  model.GetMeshArrays(state, arrays, &lastSkinned);
  // Being volatile, the sum keeps the compiler from dropping the reads below. Reading each mesh's
  // last vertex touches the far end of its array, where a wrong count would show.
  volatile float sum = 0.0f;
  for (int32_t m = 0; m < arrays.count; ++m) {
    if (arrays.vertices[m] && arrays.vertexCounts[m] > 0) sum = sum + arrays.vertices[m][arrays.vertexCounts[m] - 1].uv[0];
  }
  // Has to follow the loop above, which still reads the arrays.
  AnimatedModel::FreeMeshArrays(arrays);
  model.FindLocatorNode("lp_hand");
  renderer.ReleaseVb(stream);
}

void LoadSam(IRenderer& renderer, const uint8_t* data, std::size_t size) {
  AnimatedModel model(&renderer);
  if (model.LoadBytes(CStr("data\\models\\fuzz.sam"), data, size, size % 2 == 0)) PlayModel(model, renderer, data, size);
}

void SetAction(AnimatedModelsServer& server, Node& node, int32_t action) {
  ActionRecord record{&node, action};
  // The property call takes an int32_t, so the record travels as a reference to its first bytes;
  // it lives only until this function returns.
  server.SetItemProperty(node.m_item, AMP_SET_ACTION, *reinterpret_cast<const int32_t*>(&record));
}

void LoadList(AnimatedModelsServer& server, const std::vector<uint8_t>& soldier, const uint8_t* data, std::size_t size) {
  gdp::GdpWriter files;
  files.Add(kModel, soldier, gdp::Storage::Plain);
  files.Add(kList, std::vector<uint8_t>(data, data + size), gdp::Storage::Plain);
  // Both ids name the same list, so one input is requested as Soldier and as Archer, and once more
  // as Knight through AddItem below.
  const std::string servers = std::string("<Servers><AnimatedModelsServer><Item id=\"Soldier\" file=\"") + kList +
                              "\"/><Item id=\"Archer\" file=\"" + kList + "\"/></AnimatedModelsServer></Servers>";
  files.Add(kServers, std::vector<uint8_t>(servers.begin(), servers.end()), gdp::Storage::Plain);
  fuzzing::ServeFiles(files);
  DataServer* list[kServerListCount] = {&server, nullptr, nullptr, nullptr, nullptr, nullptr};
  LoadServerList(list, kServers, ServerListTexts(), nullptr);
  server.AddItem((std::string("file:") + kList).c_str(), "Knight");
  server.EndLoading();
  // The server is kept between runs, so the count can include items from earlier inputs.
  for (int item = 0; item < server.GetItemCount(); ++item) {
    Node node;
    node.m_item = item;
    // The client array starts at the first client property, hence the subtraction. With the item's
    // index as owner, FuzzClient reports a colour for even items only.
    node.m_client[NODE_PROP_CLIENT_OWNER - NODE_PROP_CLIENT_FIRST] = item;
    server.AttachNode(&node);
    // 4 comes back after 2, so a return to an earlier action is covered, and -1 tries a negative
    // one.
    for (int32_t action : {4, 2, 4, 8, 31, -1, 0}) {
      SetAction(server, node, action);
      DataServerUpdate update{&node, 40};
      NextFrame();
      server.UpdateItem(item, &update);
      AnimatedModelRenderRecord record;
      // The matrix pointer aims into the record itself, so a copied record would still point at
      // the old one.
      record.matrix = &record.world;
      record.node = &node;
      server.RenderItem(item, &record);
      AnimatedSoundRecord sound{action, nullptr, 0};
      server.GetInstanceProperty(item, AMP_ACTION_SOUND, &sound);
      AnimatedTimeRecord time{action, 0.0f, 0};
      server.GetInstanceProperty(item, AMP_ACTION_LENGTH, &time);
      server.GetInstanceProperty(item, AMP_ATTACK_TIME, &time);
    }
    EmitterMeshQuery query;
    query.node = &node;
    server.GetInstanceProperty(item, AMP_MESH_GEOMETRY, &query);
    // Hands back the geometry obtained just above, so it needs the same query, still unchanged.
    server.SetItemProperty(item, AMP_MESH_RELEASE, *reinterpret_cast<const int32_t*>(&query));
    // The node dies at the end of this pass while the server lives on, so it must be detached
    // first.
    server.DetachNode(&node);
  }
  // Checked after the loop, when every node is detached: 16 items stay, 17 clear the server, which
  // keeps memory and time per run bounded.
  if (server.GetItemCount() > kMaxKeptItems) {
    server.Done();
    server.Init();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FuzzHost host;
  static FuzzClient client;
  static const std::vector<uint8_t> soldier = SoldierFile();
  static AnimatedModelsServer* server = nullptr;
  // An empty input has no byte to choose the mode with.
  if (size < 1 || size > UINT32_MAX) return 0;
  SetItemServerHost(&host);
  SetGameClientHooks(&client);
  if (!server) server = new AnimatedModelsServer;
  if (data[0] % 2 == 0) {
    LoadSam(host.m_renderer, data + 1, size - 1);
  } else {
    LoadList(*server, soldier, data + 1, size - 1);
  }
  // The renderer is static too, so its recorded calls and buffer writes would pile up from run to
  // run.
  host.m_renderer.ClearCalls();
  host.m_renderer.ClearVbWrites();
  return 0;
}
