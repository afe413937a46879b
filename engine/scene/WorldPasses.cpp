// The world's frame: its visibility (the view, the cells it sees, the water in view and the
// mirrored view through it) and its passes in order, each drawn by its own piece: the sky box,
// the lens flares, the terrain pass, the ground shadows, the scene grid's node passes and the
// water with its reflection.
#include <cmath>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Profiler.h"
#include "core/Timer.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/GroundShadows.h"
#include "engine/scene/NodeLighting.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SkyBox.h"
#include "engine/scene/ViewDistance.h"
#include "engine/scene/WaterPass.h"
#include "engine/scene/WaterReflection.h"
#include "engine/scene/World.h"
#include "engine/scene/vokLevel.h"

namespace {

constexpr float kViewFov = 0.7853982f;
constexpr float kViewAngleScale = 1.0f;
constexpr float kViewUnused = 5.0f;
// The ground shadows walk this many rings of visible cells.
constexpr int32_t kShadowRings = 10;
constexpr float kMinCasterRadius = 6.0f;
constexpr int32_t kFogOfWarSeen = 100;
constexpr float kFlareSize = 1.0f;
constexpr float kFlareIntensity = 1.0f;

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }
bool Enabled(CVar& var) { return var.GetInt() != 0; }

// Starts and stops a timing section that may be missing.
void Start(Profiler* profiler) {
  if (profiler) profiler->Start();
}
void Stop(Profiler* profiler) {
  if (profiler) profiler->Stop();
}

}  // namespace

uint32_t World::GameTimeMs() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? timer->GetTime() : 0;
}

uint32_t World::FrameTimeMs() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? timer->m_frameTime : 0;
}

// Also runs on a repeated load, so the old sky and terrain pass go first. The level must already
// be read, since the sky loads from it. The terrain pass takes this world twice, as the landscape
// and as the source of light and cells.
void World::LoadEnvironment() {
  ReleaseEnvironment();
  m_sky = std::make_unique<SkyBox>(GetApplication());
  m_sky->Load(*GetLevel());
  m_terrainPass = std::make_unique<TerrainPass>(*this, *this);
  m_flare.Reset();
}

void World::ReleaseEnvironment() {
  if (m_sky) m_sky->Release();
  m_sky.reset();
  m_terrainPass.reset();
}

uint32_t World::TerrainAmbient() { return GetLevel()->m_lsColor; }
uint32_t World::TerrainDiffuse() { return GetLevel()->m_lsDiffuse; }
float World::TerrainTextureFactor() { return GetLevel()->m_lsTFactor; }

// The scene grid has a single ring cursor. Starting a walk resets it, so a visitor called from one
// walk must not start another.
void World::StartTerrainCells(int32_t ringLimit) { m_scene.ResetRingCursor(ringLimit); }

bool World::NextTerrainCell(int32_t& cx, int32_t& cy) {
  bool flagged = false;
  int32_t ring = 0;
  // The walk also returns cells that are not flagged; they are passed over here, so callers get
  // flagged ones only.
  while (m_scene.NextVisibleCell(cx, cy, flagged, ring)) {
    if (flagged) return true;
  }
  return false;
}

void World::ForEachVisibleCell(int32_t ringLimit, const std::function<void(int32_t, int32_t)>& visit) {
  StartTerrainCells(ringLimit);
  int32_t x = 0, y = 0;
  while (NextTerrainCell(x, y)) visit(x, y);
}

// The span looks straight into the grid's visible list and copies nothing. An index outside the
// layers gives an empty span.
std::span<Node* const> World::GetClassNodes(int32_t classIndex) {
  if (classIndex < 0 || classIndex >= SceneGraph::LAYER_COUNT) return {};
  return {m_scene.GetVisibleList(classIndex), static_cast<size_t>(m_scene.GetVisibleCount(classIndex))};
}

void World::DrawTerrain(bool reflection, bool allTiles) {
  if (m_terrainPass) m_terrainPass->DrawTerrain(reflection, allTiles);
}

void World::SetupNodeLights(Node* node) {
  if (!node || !GetRenderer()) return;
  NodeLightingInput input;
  input.renderer = GetRenderer();
  input.sun = GetSunPosition(0.0f);
  input.modelDiffuse = GetLevel()->m_modelDiffuse;
  input.modelAmbient = GetLevel()->m_modelAmbient;
  ::SetupNodeLights(input, *node, QueryNodeLights(*node));
}

void World::UpdateVisibility(bool reflectionWanted) {
  IRenderer* renderer = GetRenderer();
  if (!renderer) return;
  Profiler* profiler = GetUpdateVisProfiler();
  Start(profiler);
  const bool locked = VisibilityLocked();
  // A lock freezes this flag too. Once DrawReflection has cleared it, locked frames go on showing
  // the last reflection texture instead of drawing a new one.
  if (!locked) m_reflectionWanted = reflectionWanted ? 1 : 0;
  if (locked || !reflectionWanted) {
    Stop(profiler);
    return;
  }
  // The view reaches m_viewCells cells, a distance DrawScene sets, so a changed setting counts
  // here from the next frame.
  m_frustum.BuildFromCamera(*renderer, static_cast<float>(m_viewCells) * SceneGraph::CELL_UNITS, kViewAngleScale,
                            kViewUnused, kViewFov);
  m_scene.CollectVisible(true, &m_frustum);
  m_scene.MarkVisibleCells(&m_frustum, SceneGraph::VIEW_BIT_NORMAL);
  // DrawReflection swaps the mirrored frustum into m_frustum and restores the normal one from this
  // copy.
  m_savedFrustum = m_frustum;
  FindVisibleWater();
  Stop(profiler);
}

void World::FindVisibleWater() {
  // waterInView below tests the cells' view bits against this marker.
  m_scene.SetPassMarker(SceneGraph::VIEW_BIT_NORMAL);
  m_waterVisible = 0;
  const int32_t side = 4 * CellsPerSide();
  ForEachVisibleCell(m_viewCells, [&](int32_t cx, int32_t cy) {
    for (int32_t j = 0; j < 4 && !m_waterVisible; ++j) {
      for (int32_t i = 0; i < 4 && !m_waterVisible; ++i) {
        // A cell covers 4 x 4 entries of the water map, stored row by row. With 10 cells a side,
        // side is 40, and entry i = 1, j = 2 of cell (2, 3) is column 9, row 14, index 569. The
        // first wet entry ends the search; the remaining cells are still walked but not looked at.
        const int64_t index = static_cast<int64_t>(4 * cx + i) + static_cast<int64_t>(4 * cy + j) * side;
        if (index >= 0 && index < static_cast<int64_t>(m_waterMap.size()) && m_waterMap[static_cast<size_t>(index)]) {
          m_waterVisible = 1;
        }
      }
    }
  });
  if (!m_waterVisible) return;
  const float waterLevel = GetLevel()->m_waterLevel;
  CVector rectangle[WaterReflection::kRectanglePoints];
  const auto waterInView = [this](int32_t x, int32_t y) {
    return CellHasWater(x, y) && (m_scene.GetViewBits(x, y) & m_scene.GetPassMarker()) != 0;
  };
  if (!WaterReflection::WaterRectangle(CellsPerSide(), waterInView, waterLevel, rectangle)) return;
  // Built in a local, so that m_reflectionFrustum keeps its former value when too little of the
  // rectangle is left in view.
  Frustum reflection;
  if (WaterReflection::ReflectionFrustum(m_frustum, rectangle, GetRenderer()->MatGetOrgInv(), waterLevel,
                                         reflection)) {
    // The reflection has its own view bit, so the cells marked for the normal view stay marked
    // beside it.
    m_scene.MarkVisibleCells(&reflection, SceneGraph::VIEW_BIT_REFLECTION);
    m_reflectionFrustum = reflection;
  }
  m_frustum = m_savedFrustum;
}

void World::DrawFlare(int32_t kind) {
  vokApplication* application = GetApplication();
  if (!application || !Enabled(Cfg().m_lgtFlares)) return;
  FlareFrame frame{*GetRenderer(), *application, &m_tracer, GameTimeMs()};
  m_flare.Draw(kind, GetSunPosition(0.0f), kFlareSize, kFlareIntensity, frame);
}

// Gathers settings, class layers and callbacks for GroundShadows::Draw. The callbacks rely on the
// pass marker the caller has set, and some hold this world's pointer, so the input is only for
// this call.
void World::DrawGroundShadows() {
  GroundShadowInput input;
  EngineCfg& cfg = Cfg();
  input.renderer = GetRenderer();
  input.texture = m_scene.GetShadowTexture();
  input.levelSize = CellsPerSide();
  input.sun = GetSunPosition(0.0f);
  input.frameTimeMs = FrameTimeMs();
  input.nowMs = GameTimeMs();
  input.unitShadows = Enabled(cfg.m_dsShadows);
  input.staticShadows = Enabled(cfg.m_ssShadows);
  const rtClass* unitClass = g_Kernel->FindClass(CStr("NodeGameUnit"));
  // -1 means no unit layer: the class is not registered, or its index lies beyond the grid's
  // layers.
  input.unitLayer = unitClass && unitClass->m_index < SceneGraph::LAYER_COUNT ? unitClass->m_index : -1;
  input.staticLayer = NodeStaticModel::GetClassRecord()->m_index;
  input.groundHeight = [this](float x, float y) { return Landscape::GetHeight(x, y, -1, true); };
  input.cellInView = [this](int32_t x, int32_t y) {
    return (m_scene.GetViewBits(x, y) & m_scene.GetPassMarker()) != 0;
  };
  input.forEachVisibleCell = [this](const GroundShadowInput::CellVisitor& visit) {
    ForEachVisibleCell(kShadowRings, visit);
  };
  input.cellHoldsCasters = [this](int32_t x, int32_t y, int32_t layer) {
    for (Node* node : m_scene.ShadowCastersInCell(x, y)) {
      if (!m_scene.SubtreeLayer(node, layer).empty()) return true;
    }
    return false;
  };
  const bool fogOfWar = Enabled(cfg.m_FogOfWar);
  // Casters must carry the stamp of the frame before: with the counter at 500, only nodes last
  // visible in 499 pass. Without a timer the value is -1.
  const int32_t previousFrame = [] {
    Timer* timer = g_Kernel->GetTimer();
    return timer ? static_cast<int32_t>(timer->m_frameCount) - 1 : -1;
  }();
  // The capture copies input as it stands here, so unitLayer must be set above this line; a later
  // change would not reach the callback.
  input.collectCasters = [=, this](ShadowCasters& casters, int32_t layer, int32_t bx, int32_t by, int32_t k) {
    // The block of k x k cells is cut at the level's far edges: with 32 cells a side, bx = 30 and
    // k = 4 visit columns 30 and 31 only.
    for (int32_t x = bx; x < bx + k && x < CellsPerSide(); ++x) {
      for (int32_t y = by; y < by + k && y < CellsPerSide(); ++y) {
        if ((m_scene.GetViewBits(x, y) & m_scene.GetPassMarker()) == 0) continue;
        for (Node* node : m_scene.ShadowCastersInCell(x, y)) {
          // Fog of war only hides units; the shadows of static models stay even where the ground
          // is covered.
          const bool hidden = fogOfWar && layer == input.unitLayer &&
                              Landscape::GetFogOfWar(node->m_worldMatrix.m[12], node->m_worldMatrix.m[13]) <
                                  kFogOfWarSeen;
          if (hidden || node->m_lastVisibleFrame != previousFrame || node->m_boundingRadius < kMinCasterRadius) {
            continue;
          }
          // The tests above look at the top node alone; its casters in the layer follow its
          // result, whatever their own size.
          for (Node* caster : m_scene.SubtreeLayer(node, layer)) casters.insert(caster);
        }
      }
    }
  };
  input.drawTerrainPatch = [this](const CVector& centre, float half, uint32_t colour) {
    DrawTerrainPatch(centre.x, centre.y, half, half, colour, 1, 0);
  };
  GroundShadows::Draw(input);
}

void World::DrawReflection() {
  IRenderer& r = *GetRenderer();
  EngineCfg& cfg = Cfg();
  const bool fog = Enabled(cfg.m_vidEnableFog);
  // Cleared before the render target is tried, so a failed start is not repeated until
  // UpdateVisibility asks again. That return comes before any state is changed and has nothing to
  // restore.
  m_reflectionWanted = 0;
  if (!r.RenderToTexStart(m_reflectionTexture, true)) return;
  r.ClearViewport(rend::CLEAR_ZBUFFER, 0xFFFFFFFFu);
  r.MatPush(WaterReflection::Mirror(GetLevel()->m_waterLevel));
  // From here the passes see the mirrored view; the normal frustum and pass marker come back at
  // the end, since the rest of the frame relies on them.
  m_frustum = m_reflectionFrustum;
  r.SetFog(false, false);
  r.PushZbState(rend::ZB_OFF);
  m_sky->DrawSky(*GetLevel(), static_cast<double>(GameTimeMs()) / 1000.0);
  r.PopZbState();
  r.SetFog(fog, false);
  // Mirroring turns the winding of every triangle round, so the culling is the opposite of the CCW
  // used in DrawScene.
  r.SetCull(rend::CULL_CW, false);
  r.PushZbState(rend::ZB_ON);
  // With this setting off, the reflection shows the sky alone.
  if (Enabled(cfg.m_lsWaterMethod)) {
    m_scene.SetPassMarker(SceneGraph::VIEW_BIT_REFLECTION);
    DrawTerrain(true, false);
    m_scene.RenderPass(3);
  }
  r.PopZbState();
  r.MatPop(false);
  m_frustum = m_savedFrustum;
  m_scene.SetPassMarker(SceneGraph::VIEW_BIT_NORMAL);
  r.RenderToTexFinish();
}

void World::DrawWater() {
  WaterPassInput input;
  input.renderer = GetRenderer();
  input.landscape = this;
  input.forEachVisibleCell = [this](const WaterPassInput::CellVisitor& visit) {
    ForEachVisibleCell(m_viewCells, visit);
  };
  input.timeMs = GameTimeMs();
  WaterPass::Draw(input);
}

void World::DrawScene() {
  IRenderer& r = *GetRenderer();
  EngineCfg& cfg = Cfg();
  vokLevel& level = *GetLevel();
  const bool fog = Enabled(cfg.m_vidEnableFog);
  Profiler* profiler = GetRenderProfiler();
  Start(profiler);
  const int32_t viewCells = ViewCellsFromDivider(cfg.m_lsViewDistanceDivider.GetFloat());

  r.SetLighting(false, false);
  // These four pushes and PushFog below are matched by the pops at the end of the frame. A return
  // in between would leave the renderer's saved states unbalanced.
  r.PushZFunc(rend::CMP_LESS);
  r.PushBlend();
  r.PushCull();
  r.PushZbState();
  r.SetBlend(rend::BM_OFF, false);
  // The sky and the sun disc neither test nor write depth, so everything drawn later covers them.
  r.SetZbState(rend::ZB_OFF, false);
  m_sky->FillSkyBuffer(level.m_skyColor, CellsPerSide());
  m_sky->DrawSky(level, static_cast<double>(GameTimeMs()) / 1000.0);
  DrawFlare(FLARE_KIND_DISC);
  if (Enabled(cfg.m_vidRenderZGuard)) m_sky->DrawDepthGuard(m_viewCells, CellsPerSide());
  // The visibility and the depth guard used the old distance. The fog range, the terrain and the
  // water walk use the new one from here on.
  m_viewCells = viewCells;

  r.PushFog(fog);
  r.SetFogColor(level.m_fogColor, false);
  r.SetFogMode(rend::FOG_LINEAR, false);
  r.SetFogStart(FogStartForCells(m_viewCells), false);
  r.SetFogEnd(FogEndForCells(m_viewCells), false);
  r.SetCull(rend::CULL_CCW, false);
  r.SetBlend(rend::BM_OFF, false);
  r.PushZbState(rend::ZB_ON);
  r.PushZFunc(rend::CMP_LESS);
  m_scene.SetPassMarker(SceneGraph::VIEW_BIT_NORMAL);
  DrawTerrain(false, false);
  r.PopZbState();
  r.PopZFunc();

  // The timed section covers sky and terrain, then the end of the frame; shadows, nodes and water
  // fall outside it.
  Stop(profiler);
  r.SetFog(false, false);
  DrawGroundShadows();

  r.SetFog(fog, false);
  r.SetCull(rend::CULL_CCW, false);
  r.SetZbState(rend::ZB_ON, false);
  // Refreshes the visible lists just before the node passes draw from them.
  m_scene.CollectVisible(false, &m_frustum);
  m_scene.RenderPass(0);

  if (m_waterVisible) {
    // Without a fresh request the water is drawn with the texture as it was last filled.
    if (m_reflectionWanted) DrawReflection();
    // Must follow DrawReflection, which leaves culling at CW.
    r.SetCull(rend::CULL_NONE, false);
    // Opaque nodes still hide the water, but the water writes no depth and so does not cut off the
    // translucent nodes drawn after it.
    r.PushZbState(rend::ZB_READONLY);
    DrawWater();
    r.PopZbState();
  }

  r.SetZbState(rend::ZB_READONLY, false);
  m_scene.RenderPass(1);
  r.SetFog(false, false);
  // Without a depth test this last node pass lies over whatever is already on the screen.
  r.SetZbState(rend::ZB_OFF, false);
  m_scene.RenderPass(4);

  Start(profiler);
  r.PopFog();
  r.PopZFunc();
  r.PopBlend();
  r.PopCull();
  r.PopZbState();
  // Drawn after the pops, so the flares start from the caller's states and not from those of the
  // node passes.
  DrawFlare(FLARE_KIND_FLARES | FLARE_OCCLUSION | FLARE_GLOW_AND_FLASH);
  Stop(profiler);
}
