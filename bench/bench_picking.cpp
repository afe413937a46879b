// The game view's picking on the sample level (8 x 8 cells) with 1,000 and 5,000 soldiers of
// two sides placed by the client's own replication records, seen at 800 x 600 on the real
// plug-ins by the game camera looking down at the middle of the map from 600 units away:
// - Pick: the pick ray through the renderer's Unproject into the scene's TraceLine, with the
//   hover's classes and filter (landscape, units, static models; units of the other side
//   only), over 64 pixels spread across the screen.
// - PlainPick: the same ray with no scene grid: the terrain cell by cell along the ray to its
//   first hit, then every unit and static model of the scene with the same filter and ray
//   test, the nearest hit kept.
// - MouseMove: one whole mouse-move event through the default bindings (hover, cursor, edge
//   scroll) over the same pixels; the bare Pick is its floor.
// - SelectInRect: the drag selection of the units projected into a rectangle of 400 x 300
//   pixels, from the frame's visible lists.
// - PlainSelectInRect: every unit of the scene projected by the renderer and tested against
//   the rectangle, without the visible lists (which the frame fills and the selection reads,
//   at most 999 nodes of a class).
// The fog of war is on and the whole map revealed, so every unit passes its fog test.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "Server/net/packets/SimpleNetPacket.h"
#include "bench/SampleFolder.h"
#include "core/AppEvent.h"
#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "engine/app/vokApplication.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/Client.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/World.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

using bench_support::SampleFolder;

constexpr const char* kLevel = "data\\maps\\greenvale.ssl";
constexpr int32_t kOwnBelong = 1;
constexpr int32_t kEnemyBelong = 2;
constexpr float kNear = 5.0f;
constexpr float kFarMargin = 2.0f;
// The pick ray's length in the game view.
constexpr float kRayLength = 20000.0f;
constexpr int kPixelSide = 8;
constexpr int kPixels = kPixelSide * kPixelSide;
constexpr float kCell = SceneGraph::CELL_UNITS;

// Client properties the hover's filter reads.
constexpr int32_t kPropKind = 0x1101;
constexpr int32_t kPropModelFlags = 0x1106;
constexpr int32_t kPropAction = 0x2200;
constexpr int32_t kPropNotTraced = 0x2302;

SampleFolder& Folder() {
  static SampleFolder folder("viskord-bench-picking");
  return folder;
}

int32_t Property(Node& node, int32_t id) {
  int32_t value = 0;
  node.GetProperty(id, &value);
  return value;
}

// The game view started headless on the real plug-ins in the sample folder, once for the
// program: the application object and its plug-ins are process-wide.
class GameView {
 public:
  GameView() {
    vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR);
    // The kernel may hold its log open already; init opening it again is the one assertion
    // expected, and is let pass.
    const AssertHandler previous = g_Kernel->SetAssertHandler([](const CStr&, const CStr&) {});
    m_started = m_game.init(CStr("data\\config.cfg"), nullptr, CStr((Folder().Root() / "ostragar.log").c_str()),
                            CStr(""));
    g_Kernel->SetAssertHandler(previous);
    m_game.SetDefaultBindings();
  }
  ~GameView() {
    GameMode = GS_SUSPENDED;
    if (m_started) m_game.Shutdown();
    vokApplication::SetPluginFolder("");
  }
  GameView(const GameView&) = delete;
  GameView& operator=(const GameView&) = delete;

  CVokaris& Game() { return m_game; }
  IRenderer* Renderer() const { return m_started ? m_game.GetRenderer() : nullptr; }

 private:
  // The sample folder entered, the scene's classes and the item servers supplied as the
  // program supplies them before it makes its application object.
  struct Supplied {
    Supplied() {
      Folder();
      SupplySceneClasses();
      InstallItemServers();
    }
  };

  Supplied m_supplied;
  CVokaris m_game;
  bool m_started = false;
};

// A client whose world holds the sample level and the soldiers, and one frame drawn from the
// game camera (which leaves the camera in the renderer and fills the visible lists).
class PickingLevel {
 public:
  PickingLevel(GameView& view, int units) : m_view(view), m_renderer(view.Renderer()) {
    if (!m_renderer) return;
    m_client = std::make_unique<Client>(m_renderer);
    m_client->CreateWorld();
    Client::SetCurrent(m_client.get());
    m_fogOfWar = g_Kernel->GetEngineCfg().m_FogOfWar.GetInt();
    g_Kernel->GetEngineCfg().m_FogOfWar.SetInt(1);
    if (World()->Load(CStr(kLevel), m_levelCamera, true) != 1) return;
    RevealEverything();
    PlaceSoldiers(units);
    m_client->Update(0, 0);
    World()->Update();
    SetUpView();
    CollectNodes();
    m_pixels = ScreenPixels();
    m_ready = !m_units.empty();
  }
  ~PickingLevel() {
    if (!m_client) return;
    m_client->ClearNodes();
    World()->Unload();
    Client::SetCurrent(nullptr);
    m_client.reset();
    g_Kernel->GetEngineCfg().m_FogOfWar.SetInt(m_fogOfWar);
  }
  PickingLevel(const PickingLevel&) = delete;
  PickingLevel& operator=(const PickingLevel&) = delete;

  bool Ready() const { return m_ready; }
  ::World* World() const { return m_client->GetWorld(); }
  IRenderer& Renderer() const { return *m_renderer; }
  CVokaris& Game() { return m_view.Game(); }
  const std::vector<Node*>& Units() const { return m_units; }
  const std::vector<Node*>& Models() const { return m_models; }
  const std::vector<CVector2>& Pixels() const { return m_pixels; }

 private:
  void RevealEverything() {
    const float samples = static_cast<float>(World()->SamplesPerSide());
    for (float y = 0.0f; y <= samples; y += 8.0f) {
      for (float x = 0.0f; x <= samples; x += 8.0f) World()->RevealFogOfWar(x, y, 8);
    }
  }

  // Soldiers on a jittered grid over the level's safe area; the sides hold blocks of 10 x 10.
  void PlaceSoldiers(int units) {
    const int32_t model = m_client->GetEngineModel(CStr("Soldier"));
    if (model < 0) return;
    const vokLevel& level = *World()->GetLevel();
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(units))));
    const float span = level.m_maxSafeX - level.m_minSafeX;
    const float step = span / static_cast<float>(side);
    for (int i = 0; i < units; ++i) {
      const int ix = i % side, iy = i / side;
      const float jitter = static_cast<float>((i * 7919) % 97) / 97.0f;
      const float x = level.m_minSafeX + (static_cast<float>(ix) + jitter) * step;
      const float y = level.m_minSafeY + (static_cast<float>(iy) + 1.0f - jitter) * step;
      const bool enemy = (ix / 10 + iy / 10) % 2 != 0;
      CServerPacket create;
      create.hdr.ObjID = 1000 + i;
      create.hdr.Command = SRV_CMD_CREATEUNIT;
      create.Pos[0] = static_cast<uint16_t>(x * 4.0f);
      create.Pos[1] = static_cast<uint16_t>(y * 4.0f);
      create.Pos[2] = static_cast<uint16_t>(std::max(World()->GetHeight(x, y, -1, true), 0.0f) * 4.0f);
      create.Heading = static_cast<int16_t>((i * 37) % 360);
      create.NetClass = CLASS_GUNIT;
      create.ModelNum = 0;
      create.EngineModel = static_cast<uint16_t>(model);
      create.Scale10 = 10;
      create.Belong = static_cast<int16_t>(enemy ? kEnemyBelong : kOwnBelong);
      m_client->ApplyServerPacket(&create.hdr, sizeof(create), nullptr);
      // What the fog-of-war renewal marks on the units of the other side.
      const int32_t notFriendly = enemy ? 1 : 0;
      if (Node* node = m_client->FindNode(create.hdr.ObjID)) node->SetProperty(kPropModelFlags, &notFriendly);
    }
  }

  // The game camera over the middle of the map, looking down at the ground 600 units ahead;
  // one frame drawn from it as the level view draws.
  void SetUpView() {
    GameMode = GS_GAME;
    CommandState = CS_NONE;
    m_CursorKind = 0;
    m_LocalBelong = kOwnBelong;
    SelectedTroops.clear();
    const float middle = World()->CellsPerSide() * kCell * 0.5f;
    g_viewCamera.yaw = 0.0f;
    g_viewCamera.pitch = 1.0f;
    g_viewCamera.roll = 0.0f;
    const CVector ground(middle, middle, World()->GetHeight(middle, middle, -1, true));
    g_viewCamera.SetPosition(ground - g_viewCamera.Direction() * 600.0f);
    static_cast<ViewCamera&>(m_levelCamera) = g_viewCamera;
    IRenderer& r = *m_renderer;
    if (!r.BeginScene()) return;
    const rend::Viewport viewport = r.GetViewport();
    const float aspect = static_cast<float>(viewport.Width) / static_cast<float>(std::max<uint32_t>(viewport.Height, 1));
    r.MatSetProj(g_viewCamera.Projection(aspect, kNear, (static_cast<float>(World()->m_viewCells) + kFarMargin) * kCell));
    r.MatSet(g_viewCamera.ViewMatrix());
    World()->Render();
    r.EndScene();
    r.PresentScene();
  }

  // Every unit and static model standing in the scene grid.
  void CollectNodes() {
    const SceneGraph& grid = World()->GetSceneGraph();
    const int32_t unitLayer = NodeGameUnit::GetClassRecord()->m_index;
    const int32_t modelLayer = NodeStaticModel::GetClassRecord()->m_index;
    std::set<Node*> units, models;
    for (int32_t y = 0; y < SceneGraph::GRID_SIZE; ++y) {
      for (int32_t x = 0; x < SceneGraph::GRID_SIZE; ++x) {
        for (Node* node : grid.NodesInCell(x, y, unitLayer)) units.insert(node);
        for (Node* node : grid.NodesInCell(x, y, modelLayer)) models.insert(node);
      }
    }
    m_units.assign(units.begin(), units.end());
    m_models.assign(models.begin(), models.end());
  }

  std::vector<CVector2> ScreenPixels() const {
    const rend::Viewport viewport = m_renderer->GetViewport();
    std::vector<CVector2> pixels;
    for (int j = 0; j < kPixelSide; ++j) {
      for (int i = 0; i < kPixelSide; ++i) {
        pixels.emplace_back((static_cast<float>(i) + 0.5f) * static_cast<float>(viewport.Width) / kPixelSide,
                            (static_cast<float>(j) + 0.5f) * static_cast<float>(viewport.Height) / kPixelSide);
      }
    }
    return pixels;
  }

  GameView& m_view;
  IRenderer* m_renderer = nullptr;
  bool m_ready = false;
  int32_t m_fogOfWar = 0;
  std::unique_ptr<Client> m_client;
  ViewCamera m_levelCamera;
  std::vector<Node*> m_units;
  std::vector<Node*> m_models;
  std::vector<CVector2> m_pixels;
};

std::unique_ptr<GameView> g_view;
std::unique_ptr<PickingLevel> g_level;
int g_levelUnits = -1;

// The level with the number of soldiers; the benchmarks are registered one count after the
// other, so each level is built once.
PickingLevel* Level(int units) {
  if (!g_view) g_view = std::make_unique<GameView>();
  if (g_levelUnits != units) {
    g_level.reset();
    g_level = std::make_unique<PickingLevel>(*g_view, units);
    g_levelUnits = units;
  }
  return g_level->Ready() ? g_level.get() : nullptr;
}

// The hover's trace in the game view's resting state: its classes are the tracer's default ones.
struct HoverTrace {
  TraceClassSet classes = LineTracer::DefaultClasses();
  int32_t mode = TRACE_FLAGGED;
  bool flag = false;
};

void CountHits(benchmark::State& state, int64_t units, int64_t terrain) {
  const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["unit hits"] = static_cast<double>(units) / n;
  state.counters["terrain hits"] = static_cast<double>(terrain) / n;
}

void Pick(benchmark::State& state) {
  PickingLevel* level = Level(static_cast<int>(state.range(0)));
  if (!level) return state.SkipWithError("the sample level or the renderer is not there");
  ViewScene& scene = level->Game().GetViewScene();
  const HoverTrace trace;
  int64_t units = 0, terrain = 0;
  size_t i = 0;
  for (auto _ : state) {
    const CVector from = g_viewCamera.Position();
    CVector direction, hit = from;
    Node* node = nullptr;
    if (scene.Unproject(level->Pixels()[i++ % kPixels], direction)) {
      node = scene.TraceLine(hit, from, from + direction * kRayLength, trace.classes, trace.mode, trace.flag);
    }
    const bool ground = node && scene.IsLandscape(node);
    units += node && !ground;
    terrain += ground;
    benchmark::DoNotOptimize(hit);
  }
  CountHits(state, units, terrain);
}

// The hover's filter as the tracer applies it to a node, written out for the fixed mode.
bool PlainSkipped(Node& node, const Landscape& land) {
  if (Property(node, kPropNotTraced) != 0) return true;
  const int32_t kind = Property(node, kPropKind);
  if (kind != 8) {
    if (kind != 1 || Property(node, kPropModelFlags) == 0) return true;
    const int32_t action = Property(node, kPropAction);
    if (action == 8 || action == 9) return true;
  }
  return land.GetFogOfWar(node.m_worldPos.x, node.m_worldPos.y) == 0;
}

// The ray's first terrain hit, cell by cell along its course over the level; -1 for none.
float PlainTerrain(const Landscape& land, const CVector& from, const CVector& direction) {
  const int32_t cells = land.CellsPerSide();
  int32_t cx = static_cast<int32_t>(std::floor(from.x / kCell));
  int32_t cy = static_cast<int32_t>(std::floor(from.y / kCell));
  const int32_t sx = direction.x < 0.0f ? -1 : 1, sy = direction.y < 0.0f ? -1 : 1;
  const auto boundary = [](float p, float d, int32_t c, int32_t s) {
    if (d == 0.0f) return INFINITY;
    return (static_cast<float>(c + (s > 0 ? 1 : 0)) * kCell - p) / d;
  };
  float tx = boundary(from.x, direction.x, cx, sx), ty = boundary(from.y, direction.y, cy, sy);
  const float dx = direction.x == 0.0f ? INFINITY : kCell / std::fabs(direction.x);
  const float dy = direction.y == 0.0f ? INFINITY : kCell / std::fabs(direction.y);
  while (cx >= 0 && cy >= 0 && cx < cells && cy < cells) {
    float t = 0.0f;
    if (land.IntersectCell(t, cx, cy, from, direction, false)) return t;
    if (tx < ty) {
      cx += sx;
      tx += dx;
    } else {
      cy += sy;
      ty += dy;
    }
  }
  return -1.0f;
}

void PlainPick(benchmark::State& state) {
  PickingLevel* level = Level(static_cast<int>(state.range(0)));
  if (!level) return state.SkipWithError("the sample level or the renderer is not there");
  ViewScene& scene = level->Game().GetViewScene();
  const Landscape& land = *level->World();
  int64_t units = 0, terrain = 0;
  size_t i = 0;
  for (auto _ : state) {
    const CVector from = g_viewCamera.Position();
    CVector direction;
    if (!scene.Unproject(level->Pixels()[i++ % kPixels], direction)) continue;
    float nearest = PlainTerrain(land, from, direction);
    Node* best = nullptr;
    for (const std::vector<Node*>* nodes : {&level->Units(), &level->Models()}) {
      for (Node* node : *nodes) {
        if (PlainSkipped(*node, land)) continue;
        Node* touched = nullptr;
        const float d = node->IntersectRay(from, direction, &touched, nullptr);
        if (d >= 0.0f && d <= kRayLength && (nearest < 0.0f || d < nearest)) {
          nearest = d;
          best = touched;
        }
      }
    }
    units += best != nullptr;
    terrain += !best && nearest >= 0.0f;
    benchmark::DoNotOptimize(nearest);
  }
  CountHits(state, units, terrain);
}

void MouseMove(benchmark::State& state) {
  PickingLevel* level = Level(static_cast<int>(state.range(0)));
  if (!level) return state.SkipWithError("the sample level or the renderer is not there");
  CVokaris& game = level->Game();
  size_t i = 0;
  for (auto _ : state) {
    const CVector2& pixel = level->Pixels()[i++ % kPixels];
    AppEvent event{};
    event.type = AE_MOUSEMOVE;
    event.data0 = (static_cast<int32_t>(pixel.y) << 16) | (static_cast<int32_t>(pixel.x) & 0xFFFF);
    game.OnInputEvent(event);
    benchmark::DoNotOptimize(game.GetViewState().hoverPoint);
  }
}

// The rectangle of 400 x 300 pixels in the middle of the screen, from its lower right corner.
std::pair<CVector2, CVector2> Rectangle(IRenderer& renderer) {
  const rend::Viewport viewport = renderer.GetViewport();
  const float cx = static_cast<float>(viewport.Width) * 0.5f, cy = static_cast<float>(viewport.Height) * 0.5f;
  return {CVector2(cx + 200.0f, cy + 150.0f), CVector2(cx - 200.0f, cy - 150.0f)};
}

void SelectInRect(benchmark::State& state) {
  PickingLevel* level = Level(static_cast<int>(state.range(0)));
  if (!level) return state.SkipWithError("the sample level or the renderer is not there");
  ViewScene& scene = level->Game().GetViewScene();
  const auto [a, b] = Rectangle(level->Renderer());
  const TraceClassSet units{NodeGameUnit::GetClassRecord()};
  size_t selected = 0;
  for (auto _ : state) {
    NodeSet nodes;
    scene.SelectInRect(nodes, a, b, units);
    selected = nodes.size();
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["selected"] = static_cast<double>(selected);
  state.counters["looked at"] =
      static_cast<double>(level->World()->GetSceneGraph().GetVisibleCount(NodeGameUnit::GetClassRecord()->m_index));
}

void PlainSelectInRect(benchmark::State& state) {
  PickingLevel* level = Level(static_cast<int>(state.range(0)));
  if (!level) return state.SkipWithError("the sample level or the renderer is not there");
  IRenderer& renderer = level->Renderer();
  const auto [a, b] = Rectangle(renderer);
  const float x0 = std::fmin(a.x, b.x), x1 = std::fmax(a.x, b.x);
  const float y0 = std::fmin(a.y, b.y), y1 = std::fmax(a.y, b.y);
  size_t selected = 0;
  for (auto _ : state) {
    NodeSet nodes;
    const CVector eye = renderer.MatGetOrgInv();
    for (Node* node : level->Units()) {
      const CVector screen = renderer.Project(node->m_worldPos - eye);
      if (screen.z > 0.0f && screen.x >= x0 && screen.x <= x1 && screen.y >= y0 && screen.y <= y1) nodes.insert(node);
    }
    selected = nodes.size();
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["selected"] = static_cast<double>(selected);
  state.counters["looked at"] = static_cast<double>(level->Units().size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const int units : {1000, 5000}) {
    const auto args = [units](benchmark::internal::Benchmark* b) {
      b->Arg(units)->ArgNames({"units"})->Unit(benchmark::kMicrosecond);
    };
    args(benchmark::RegisterBenchmark("Pick", Pick));
    args(benchmark::RegisterBenchmark("PlainPick", PlainPick));
    args(benchmark::RegisterBenchmark("MouseMove", MouseMove));
    args(benchmark::RegisterBenchmark("SelectInRect", SelectInRect));
    args(benchmark::RegisterBenchmark("PlainSelectInRect", PlainSelectInRect));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_level.reset();
  g_view.reset();
  return 0;
}
