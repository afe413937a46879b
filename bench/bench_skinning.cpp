// Skeletal models on one core: CPU skinning of a mesh whose vertices all have four
// influences, against a plain loop doing the same sums over flat arrays with a palette of
// 3 x 4 matrices (what a straightforward skinning routine without the model's records
// costs); and the cost per frame of 500 animated units of the sample soldier: advancing,
// posing and skinning each, then drawing it through the animated-model server on the
// recording renderer with its call record off (the server's own work per draw).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/items/AnimatedModel.h"
#include "engine/items/AnimatedModelsServer.h"
#include "engine/items/AnimationState.h"
#include "engine/items/ItemServerHost.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"
#include "support/FakeRenderer.h"
#include "bench/SampleFolder.h"
#include "tools/modelgen/SamWriter.h"

namespace {

constexpr int kBones = 24;
// Must stay at or below 65536. The mesh indexes are 16-bit, and the loop that builds them counts
// in a uint16_t, which would wrap round and never end if this were above 65537.
constexpr int kVertices = 4000;
constexpr int kUnits = 500;

// Makes the round trip through a file in the temporary folder because the writer takes a path,
// while the fixture loads from memory. Binary mode keeps the bytes from being altered by newline
// translation.
std::vector<uint8_t> FileBytes(const sam::Model& model) {
  const std::string path = (std::filesystem::temp_directory_path() / "viskord-bench-skinning.sam").string();
  sam::Write(path, sam::Chunks(model));
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A chain of bones along x with one skinned mesh: every vertex weighted over four bones.
sam::Model FourInfluenceModel() {
  sam::Model model;
  model.texture = "skin.bmp";
  for (int b = 0; b < kBones; ++b) {
    sam::Node node;
    node.name = "bone" + std::to_string(b);
    // The root gets parent -1, and every later bone names the one before it, so parents come ahead
    // of their children in the list.
    node.parent = static_cast<int16_t>(b - 1);
    node.translation[0] = b == 0 ? 0.0f : 0.5f;
    model.nodes.push_back(node);
  }
  sam::Mesh mesh;
  mesh.name = "bone0";
  mesh.kind = sam::SKINNED;
  for (int v = 0; v < kVertices; ++v) {
    gsm::Vertex vertex;
    // Spreads the vertices evenly from 0 to just short of 11.5, the length of the chain (23 gaps
    // of 0.5). Vertex 2000 lands at x = 5.75.
    const float x = static_cast<float>(v) * (0.5f * (kBones - 1)) / kVertices;
    vertex.position[0] = x;
    vertex.position[1] = std::sin(static_cast<float>(v));
    vertex.position[2] = std::cos(static_cast<float>(v));
    // Sine and cosine of the same angle put the vertex on a unit circle around the x axis, so its
    // y and z serve directly as a unit normal.
    vertex.normal[1] = vertex.position[1];
    vertex.normal[2] = vertex.position[2];
    mesh.vertices.push_back(vertex);
    const int bone = static_cast<int>(x / 0.5f);
    std::vector<sam::Influence> influences;
    // Weights are 0.4, 0.3, 0.2 and 0.1, which add up to 1. The vertex at x = 5.75 starts at bone
    // 11 and takes bones 11 to 14. The modulo matters near the end of the chain: a start at bone
    // 22 gives 22, 23, 0 and 1, so no index reaches kBones.
    for (int i = 0; i < 4; ++i) influences.push_back({static_cast<int16_t>((bone + i) % kBones), 0.4f - 0.1f * i});
    mesh.influences.push_back(influences);
  }
  // Overlapping triangles (0,1,2), (1,2,3) and so on. The sum v + 2 is computed as int, so the
  // comparison itself cannot wrap.
  for (uint16_t v = 0; v + 2 < kVertices; ++v) {
    mesh.indexes.insert(mesh.indexes.end(), {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2)});
  }
  model.meshes.push_back(mesh);
  sam::Animation bend;
  bend.name = "MOVE1";
  bend.frameCount = 4;
  bend.keysPerFrame = kBones;
  // Keys go in frame by frame, one for each bone, so bone b of frame f is at f * kBones + b,
  // matching keysPerFrame.
  for (int f = 0; f < 4; ++f) {
    for (int b = 0; b < kBones; ++b) {
      sam::Key key;
      key.node = static_cast<int16_t>(b);
      key.translation[0] = model.nodes[static_cast<std::size_t>(b)].translation[0];
      // A quaternion holds the sine and cosine of half the angle, so each bone turns 0.1 * f
      // radians about z: none in frame 0, 0.3 in frame 3. The translation repeats the rest offset,
      // which keeps the bone lengths.
      key.rotation[2] = std::sin(0.05f * f);
      key.rotation[3] = std::cos(0.05f * f);
      bend.keys.push_back(key);
    }
  }
  model.animations.push_back(bend);
  return model;
}

// Holds one loaded model and one posed state for both skinning benchmarks. The pose is computed
// here, once, so neither timed loop includes the cost of animating.
struct SkinFixture {
  SkinFixture() {
    const std::vector<uint8_t> bytes = FileBytes(FourInfluenceModel());
    loaded = model.LoadBytes(CStr("skin.sam"), bytes.data(), bytes.size(), true);
    state.Init(&model);
    state.Play(0);
    // Moves the animation off its start before the pose is taken. UpdatePose has to come last,
    // since the plain loop reads its matrices from the state's m_pose.
    state.Advance(45);
    model.UpdatePose(state);
  }
  // Declared before the state, which is initialised with its address, so it is constructed first
  // and destroyed last.
  AnimatedModel model{nullptr};
  AnimationState state;
  bool loaded = false;
};

SkinFixture& Skinning() {
  // Built on first use and then kept, because the benchmark library may call a benchmark function
  // several times while it settles on an iteration count.
  static SkinFixture fixture;
  return fixture;
}

void BM_SkinFourInfluences(benchmark::State& bench) {
  SkinFixture& f = Skinning();
  if (!f.loaded) {
    bench.SkipWithError("the model did not load");
    return;
  }
  // Allocated outside the timed loop, so only the skinning is measured.
  std::vector<SamVertex> out(kVertices);
  for (auto _ : bench) {
    f.model.Skin(f.state, 0, out.data());
    // Together these two lines make the compiler treat the output as read on every pass; otherwise
    // it could drop the writes as unused.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * kVertices);
}
BENCHMARK(BM_SkinFourInfluences);

// The same sums over flat arrays: four bone indexes, weights, rest positions and normals per
// vertex, and a palette of 3 x 4 matrices.
void BM_PlainLoopFourInfluences(benchmark::State& bench) {
  SkinFixture& f = Skinning();
  const SamMesh& mesh = f.model.GetMeshes()[0];
  std::vector<float> palette(kBones * 12);
  for (int b = 0; b < kBones; ++b) {
    const float* m = f.state.m_pose[static_cast<std::size_t>(b)].world.m;
    // Turns the world matrix into three rows of four, with the translation (m[12], m[13], m[14])
    // as the last number of each row. Elements 3, 7, 11 and 15 are dropped because the sums below
    // don't use them.
    const float rows[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
    std::copy(rows, rows + 12, palette.begin() + b * 12);
  }
  std::vector<int> bones(kVertices * 4);
  std::vector<float> weights(kVertices * 4);
  std::vector<float> positions(kVertices * 12);
  std::vector<float> normals(kVertices * 12);
  for (int v = 0; v < kVertices; ++v) {
    for (int i = 0; i < 4; ++i) {
      // Each influence carries its own position and normal, which are multiplied by that bone's
      // world matrix directly. The palette therefore needs no inverse rest matrix, and the flat
      // arrays hold 12 floats per vertex: influence 2 of vertex 10 starts at float (10 * 4 + 2) *
      // 3 = 126.
      const SamInfluence& in = mesh.skins[static_cast<std::size_t>(v)].influences[i];
      bones[v * 4 + i] = in.node;
      weights[v * 4 + i] = in.weight;
      std::copy(in.position, in.position + 3, positions.begin() + (v * 4 + i) * 3);
      std::copy(in.normal, in.normal + 3, normals.begin() + (v * 4 + i) * 3);
    }
  }
  std::vector<float> out(kVertices * 8);
  for (auto _ : bench) {
    for (int v = 0; v < kVertices; ++v) {
      float r[6] = {};
      for (int i = 0; i < 4; ++i) {
        const float* m = &palette[static_cast<std::size_t>(bones[v * 4 + i]) * 12];
        const float w = weights[v * 4 + i];
        const float* p = &positions[(v * 4 + i) * 3];
        const float* n = &normals[(v * 4 + i) * 3];
        for (int row = 0; row < 3; ++row) {
          r[row] += w * (p[0] * m[row * 4] + p[1] * m[row * 4 + 1] + p[2] * m[row * 4 + 2] + m[row * 4 + 3]);
          // Normals are directions, so the translation in the fourth column is left out. The
          // weighted sum is not normalised afterwards.
          r[3 + row] += w * (n[0] * m[row * 4] + n[1] * m[row * 4 + 1] + n[2] * m[row * 4 + 2]);
        }
      }
      // Output vertices are 8 floats apart; the six computed ones are copied and the last two keep
      // their initial zero.
      std::copy(r, r + 6, out.begin() + v * 8);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * kVertices);
}
BENCHMARK(BM_PlainLoopFourInfluences);

class BenchHost final : public ItemServerHost {
 public:
  BenchHost() {
    m_renderer.RecordCalls(false);
    // Makes this object the host that the item servers find. It must be created before a server
    // that uses it and outlive that server, as the destructor withdraws it.
    SetItemServerHost(this);
  }
  ~BenchHost() override { SetItemServerHost(nullptr); }
  IRenderer* GetRenderer() override { return &m_renderer; }
  uint32_t AddProfiler(const CStr&) override { return kNoProfiler; }
  Profiler* GetProfiler(uint32_t) override { return nullptr; }
  void DrawLine3D(const CVector&, const CVector&, uint32_t) override {}
  FakeRenderer m_renderer;
};

// 500 soldiers walking: per frame each is advanced 16 ms, posed and skinned (the server's
// update), and, with draw set, drawn through the server on the recording renderer, whose
// record of streamed vertices is emptied every frame.
void FiveHundredUnits(benchmark::State& bench, bool draw) {
  // Static, so both benchmarks and their repeated calls share one folder.
  static bench_support::SampleFolder folder("viskord-bench-skinning");
  BenchHost host;
  AnimatedModelsServer server;
  const int item = server.AddItem("file:data\\models\\units\\animatedmodels.xml", "Soldier");
  if (item < 0) {
    bench.SkipWithError("the sample soldier did not load");
    return;
  }
  // The server is handed raw node pointers, so each node is allocated separately and keeps its
  // address while the vector grows.
  std::vector<std::unique_ptr<Node>> units;
  for (int u = 0; u < kUnits; ++u) {
    units.push_back(std::make_unique<Node>());
    units.back()->m_item = item;
    server.AttachNode(units.back().get());
    // Every third unit gets action 0 and the others action 2: 167 and 333 of the 500.
    ActionRecord walk{units.back().get(), u % 3 == 0 ? 0 : 2};
    server.SetItemProperty(item, AMP_SET_ACTION, *reinterpret_cast<const int32_t*>(&walk));
  }
  Timer* timer = g_Kernel->GetTimer();
  for (auto _ : bench) {
    // No main loop runs here, so the frame count is stepped by hand, before the updates, and all
    // units of one iteration see the same number.
    if (timer) ++timer->m_frameCount;
    if (draw) server.RenderItem(DS_BEGIN_BATCH, nullptr);
    for (int u = 0; u < kUnits; ++u) {
      Node* unit = units[static_cast<std::size_t>(u)].get();
      // The step varies from 16 to 20 ms with the unit (unit 7 gets 18), so the units do not stay
      // in phase with one another.
      DataServerUpdate update{unit, 16 + u % 5};
      server.UpdateItem(item, &update);
      if (!draw) continue;
      AnimatedModelRenderRecord record;
      // Points into the record itself, so a copy of the record would still refer to this one's
      // matrix.
      record.matrix = &record.world;
      record.node = unit;
      server.RenderItem(item, &record);
    }
    if (draw) server.RenderItem(DS_END_BATCH, nullptr);
    // The streamed vertices are kept even with call recording off; without this they would pile up
    // over the iterations.
    host.m_renderer.ClearVbWrites();
  }
  // Done while both nodes and server are alive: on return the nodes are destroyed first, then the
  // server, then the host.
  for (auto& unit : units) server.DetachNode(unit.get());
  bench.SetItemsProcessed(bench.iterations() * kUnits);
}

// One iteration is a whole frame of 500 units. The gap between this time and the next benchmark's
// is the cost of drawing.
void BM_FiveHundredUnitsAnimated(benchmark::State& bench) { FiveHundredUnits(bench, false); }
BENCHMARK(BM_FiveHundredUnitsAnimated)->Unit(benchmark::kMillisecond);

void BM_FiveHundredUnitsAnimatedAndDrawn(benchmark::State& bench) { FiveHundredUnits(bench, true); }
BENCHMARK(BM_FiveHundredUnitsAnimatedAndDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
