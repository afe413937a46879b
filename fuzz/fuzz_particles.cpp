// Particle effects from hostile files: the input is a PS XML file, a zero byte, then an
// effects file (without the zero byte, the whole input is the PS file and there is no effects
// file). Both are served from memory. The PS file's definition and every system of the
// effects file are stepped and drawn for a few frames on the recording renderer, through a
// particles server that lives across runs and is emptied before each, as the application's
// is between worlds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/items/ParticleInstance.h"
#include "engine/items/ParticleSystem.h"
#include "engine/items/ParticlesServer.h"
#include "engine/items/ParticleTestSupport.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"

namespace {

constexpr int kFrames = 6;
constexpr float kFrameTime = 0.05f;

void Run(ParticleSystem& definition, ParticleInstance& instance, const CMatrix& world) {
  for (int frame = 0; frame < kFrames; ++frame) {
    definition.Draw(world, instance);
    instance.m_nodeMatrix = world;
    definition.Step(instance, kFrameTime, 1.0f);
  }
}

struct State {
  particle_tests::ParticleTestHost host;
  ParticlesServer server;

  State() { host.m_renderer.RecordCalls(false); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static State state;
  const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const std::size_t psSize = zero ? static_cast<std::size_t>(zero - data) : size;
  std::map<std::string, std::string> files{{"fuzz.xml", std::string(reinterpret_cast<const char*>(data), psSize)}};
  if (zero) files["data/models/effects.bps"] = std::string(zero + 1, data + size);
  particle_tests::ServeFiles(files);
  state.host.m_renderer.ClearVbWrites();
  const CMatrix world = CMatrix::Translation(1.0f, 2.0f, 3.0f);

  ParticleRandom::Seed(1);
  {
    ParticleSystem definition;
    definition.Load("fuzz.xml");
    ParticleInstance instance;
    instance.m_ib = state.host.m_renderer.AddIb(1200, true);
    Run(definition, instance, world);
    instance.ReleaseBuffers(&state.host.m_renderer);
  }

  ParticlesServer& server = state.server;
  server.Done();
  std::vector<DataServerPendingItem> pending = {{CStr("PS_FUZZ"), CStr("file:fuzz.xml"), 0}};
  server.Load(pending);
  Node node;
  server.AttachNode(&node);
  node.m_worldMatrix = world;
  for (int item = 0; item < server.GetItemCount(); ++item) {
    ParticleInstance* instance = server.GetInstance(&node);
    instance->ReleaseAll();
    instance->m_time = 0.0f;
    instance->m_delayElapsed = instance->m_startDelay = 0.0f;
    server.RenderItem(DS_BEGIN_BATCH, nullptr);
    for (int frame = 0; frame < kFrames; ++frame) {
      ParticleRenderRecord record{&node.m_worldMatrix, &node, 0.0f, 0.0f};
      server.RenderItem(item, &record);
      DataServerUpdate update{&node, 50};
      server.UpdateItem(item, &update);
    }
    server.RenderItem(DS_END_BATCH, nullptr);
  }
  server.DetachNode(&node);
  return 0;
}
