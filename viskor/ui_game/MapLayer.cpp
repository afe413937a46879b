/*
 * Scales the level's client coordinates into a square picture and turns clicks on it back into
 * orders. Init takes the picture and the scale, UpdateCamera refreshes the camera and the own
 * player's number, and the draw methods combine these with the view's GetScreenRect. Marks and
 * clicks go through GetMapRect instead, the same area in the view's own coordinates. The layer
 * owns its mark windows: m_Marks and the view's child list both point to them, so the two must
 * change together.
 */
#include "viskor/ui_game/MapLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/Vertex2D.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/Wnd.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/MinimapMarkWnd.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The reciprocal depth the application's screen quads carry.
constexpr float kScreenRhw = 0.1f;
constexpr rend::BlendMode kFovBlend = static_cast<rend::BlendMode>(15);
// Looking straight down leaves no heading on the ground; the last one stays.
constexpr float kFlatLimit = 1e-6f;

void SetTextureStages(IRenderer& renderer) {
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_TEXTURE);
}

// A white textured quad between two points of the virtual screen.
void DrawQuad(IRenderer& renderer, vokApplication& app, float x0, float y0, float x1, float y1) {
  renderer.RelToAbs(x0, y0);
  renderer.RelToAbs(x1, y1);
  app.DrawStripQuad(x0, y0, x1, y1, kWhite);
}

float Distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

}  // namespace

// m_CursorFile already has its default when the body runs. Changing that field later does not load
// another cursor.
MapLayer::MapLayer(MapWorld& world, const IconTable* icons) : m_world(world), m_icons(icons) {
  m_Cursor.Load(m_CursorFile);
}

// Only the picture goes here. The marks must be gone already, because removing one calls the
// virtual DetachMark, which is pure once the view's part of the object is destroyed; so each view
// calls ClearMarks in its own destructor.
MapLayer::~MapLayer() { ReleaseMapTexture(); }

rend::TexHandle MapLayer::Icon(const CStr& name) const {
  return m_icons ? m_icons->GetTexture(name, 0) : rend::INVALID_HANDLE;
}

void MapLayer::ReleaseMapTexture() {
  IRenderer* renderer = UiRenderer();
  if (renderer && m_MapTexture >= 0) renderer->ReleaseTexture(m_MapTexture);
  m_MapTexture = rend::INVALID_HANDLE;
}

// One cell is 320 client units or 32 server units, so half a level is 16 server units a cell: 64
// cells give 1024, and server coordinates run from -1024 to 1024.
float MapLayer::LevelHalf() const { return m_world.LevelCells() * 16.0f; }

// ---- Drawing ----

void MapLayer::DrawMap() {
  IRenderer* renderer = UiRenderer();
  vokApplication* app = GetApplication();
  if (!renderer || !app) return;
  renderer->PushBlend(rend::BM_OFF);
  SetTextureStages(*renderer);
  renderer->SetTexture(0, m_MapTexture, -1.0);
  const CRect screen = GetScreenRect();
  DrawQuad(*renderer, *app, screen.x, screen.y, screen.x + screen.w, screen.y + screen.h);
  renderer->PopBlend();
}

// Compares squares, which saves a root per pair, and counts height as well. A troop with sight 10
// reaches 150: a unit 90, 120 and 0 away gives 8100 + 14400 = 22500, exactly 150 squared, and is
// still seen.
bool MapLayer::IsSeen(const MapUnit& unit) const {
  if (unit.belong == m_OwnPlayerId) return true;
  for (const MapSight& troop : m_world.OwnTroops()) {
    const float reach = kSightFactor * troop.sightRadius;
    const float dx = unit.position.x - troop.position.x;
    const float dy = unit.position.y - troop.position.y;
    const float dz = unit.position.z - troop.position.z;
    if (dx * dx + dy * dy + dz * dz <= reach * reach) return true;
  }
  return false;
}

// Works in two passes: the first gathers the seen units' pixel centres and pictures, the second
// draws them picture by picture. Alpha test and blend are shared renderer state, so both are put
// back at the end.
void MapLayer::DrawUnits() {
  IRenderer* renderer = UiRenderer();
  vokApplication* app = GetApplication();
  if (!renderer || !app) return;
  renderer->SetAlphaTest(g_Kernel->GetEngineCfg().m_alphaTestInterface.GetInt());
  SetTextureStages(*renderer);
  renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  renderer->SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer->PushBlend(rend::BM_ALPHA);
  const CRect screen = GetScreenRect();
  // Clearing keeps the vectors' storage, so later frames seldom allocate.
  m_unitQuads.clear();
  m_unitTextures.clear();
  for (const MapUnit& unit : m_world.Units()) {
    if (!IsSeen(unit)) continue;
    float x = unit.position.x * m_Scale + screen.x;
    float y = unit.position.y * m_Scale + screen.y;
    renderer->RelToAbs(x, y);
    const rend::TexHandle texture = GetUnitImage(unit);
    if (std::find(m_unitTextures.begin(), m_unitTextures.end(), texture) == m_unitTextures.end()) {
      m_unitTextures.push_back(texture);
    }
    m_unitQuads.push_back(UnitQuad{texture, x, y});
  }
  // One batch a picture: a handful of draws for thousands of units. Within a picture the
  // units keep the table's order.
  const float half = m_UnitHalfSize;
  // Each picture walks the whole quad list again, which trades some comparing for fewer texture
  // changes. The half size is added after the conversion to pixels, so it is in pixels too.
  for (const rend::TexHandle texture : m_unitTextures) {
    renderer->SetTexture(0, texture, -1.0);
    app->BeginQuads(true);
    for (const UnitQuad& quad : m_unitQuads) {
      if (quad.texture != texture) continue;
      WriteScreenQuad(app->AllocScreenQuad(), quad.x - half, quad.y - half, quad.x + half, quad.y + half, 0.0f,
                      kScreenRhw, kWhite, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    app->SubmitQuads();
  }
  renderer->SetAlphaTest(0);
  renderer->PopBlend();
}

void MapLayer::DrawFov() {
  IRenderer* renderer = UiRenderer();
  vokApplication* app = GetApplication();
  if (!renderer || !app) return;
  renderer->SetTexture(0, Icon(m_FovImage), -1.0);
  renderer->PushBlend(kFovBlend);
  const CRect screen = GetScreenRect();
  const float x = m_CameraX * m_Scale + screen.x;
  // The y passed on is one picture height less than the camera's point on the map. This method
  // sets no texture stages and relies on those the map and units were drawn with.
  const float y = m_CameraY * m_Scale + screen.y - m_FovHeight;
  app->DrawRotatedQuad(x, y, m_FovWidth, m_FovHeight, kWhite, -m_CameraYaw, 0.0f, m_FovHeight, 0.0f, 0.0f, 0.0f);
  // Every push has its pop, or the blend stack grows a level a frame.
  renderer->PopBlend();
}

rend::TexHandle MapLayer::GetUnitImage(const MapUnit& unit) { return Icon(m_world.ModelName(unit.modelNum)); }

// An area at the view's own corner; both views override it to leave room for a margin.
CRect MapLayer::GetMapRect() { return CRect(m_MapSize, m_MapSize); }

int32_t MapLayer::GetMarkKind(const MapMark&) { return 1; }

// ---- Level, camera, marks ----

bool MapLayer::Init() {
  ReleaseMapTexture();
  const rend::TexHandle texture = m_world.MapTexture();
  IRenderer* renderer = UiRenderer();
  if (texture >= 0 && renderer) {
    // The layer's own reference, given back by ReleaseMapTexture. Without a renderer no handle is
    // kept, so nothing is released that was not referenced.
    renderer->ReferenceTexture(texture);
    m_MapTexture = texture;
  }
  // A level without size keeps the scale it had rather than divide by zero.
  const float side = m_world.LevelCells() * kCellUnits;
  // With 64 cells the side is 20480, so a 512 map gets the scale 0.025 and client x 10240 falls on
  // 256. An infinite side would make the scale 0, and OrderMoveTo divides by it.
  if (side > 0.0f && std::isfinite(side)) m_Scale = m_MapSize / side;
  return m_MapTexture >= 0;
}

void MapLayer::UpdateCamera() {
  const CVector position = m_world.CameraPosition();
  m_CameraX = position.x;
  m_CameraY = position.y;
  m_OwnPlayerId = m_world.OwnPlayer();
  const CVector view = m_world.CameraDirection();
  const float length = std::hypot(view.x, view.y);
  // Written as a negation so that a length that is no number also leaves the old yaw.
  if (!(length > kFlatLimit)) return;
  // Looking along -y gives 0, and along +x minus a quarter turn. DrawFov passes the angle on with
  // its sign changed.
  m_CameraYaw = std::atan2(-view.x / length, -view.y / length);
}

bool MapLayer::AddMark(const MapMark& info) {
  // A mark comes from the server's packet or a saved game: a point that is no number has no
  // place on the map.
  if (!std::isfinite(info.position.x) || !std::isfinite(info.position.y)) {
    VOK_LOG(LOG_ERROR, "A map mark without a position was left out");
    return true;
  }
  // A mark is a child window, so its place is in the view's coordinates. It is worked out once
  // with the present scale: Init has to come before the marks, since a later change of scale does
  // not move them.
  const CRect area = GetMapRect();
  const float x = info.position.x * m_Scale + area.x;
  const float y = info.position.y * m_Scale + area.y;
  // This CRect takes two corners, not a size. On the minimap at scale 0.00625, client 10240 lands
  // at 64 + 8 = 72, and the mark reaches from 64 to 80.
  const CRect rect(x - m_MarkHalfSize, y - m_MarkHalfSize, x + m_MarkHalfSize, y + m_MarkHalfSize);
  auto* mark = new (std::nothrow) MinimapMarkWnd(info, rect, GetMarkKind(info), m_MarkStyle, m_icons);
  if (!mark) return false;
  m_Marks.push_back(mark);
  AttachMark(mark);
  return true;
}

// Detached first, so that the view's child list never holds a deleted window. The caller takes the
// pointer out of m_Marks.
void MapLayer::RemoveMark(MinimapMarkWnd* mark) {
  DetachMark(mark);
  delete mark;
}

void MapLayer::DeleteMark(int32_t townId, int32_t taskId) {
  // The marks that stay are collected in a new list, so nothing is erased from m_Marks while it is
  // walked, and their order is kept.
  std::vector<MinimapMarkWnd*> kept;
  for (MinimapMarkWnd* mark : m_Marks) {
    if (mark->Info().objId == townId && mark->Info().questId == taskId) {
      RemoveMark(mark);
    } else {
      kept.push_back(mark);
    }
  }
  m_Marks.swap(kept);
}

void MapLayer::ClearMarks() {
  for (MinimapMarkWnd* mark : m_Marks) RemoveMark(mark);
  m_Marks.clear();
}

// ---- The move order ----

bool MapLayer::InMapArea(float x, float y) {
  const CRect area = GetMapRect();
  return area.Contains(CVector2(x, y));
}

// Tests up to 6 x 14 x 4 = 336 points and leaves target alone when all are blocked. The offsets
// run from -7 to 6 on every ring, so the first probe is (x - 7, y - 1): the result is the first
// free point in this order, not always the closest.
bool MapLayer::FindFreeTarget(float serverX, float serverY, CVector& target) const {
  const float half = LevelHalf();
  for (int32_t ring = 1; ring <= kSearchRings; ++ring) {
    const float d = static_cast<float>(ring);
    for (int32_t offset = kFirstOffset; offset <= kLastOffset; ++offset) {
      const float k = static_cast<float>(offset);
      const CVector2 probes[4] = {{serverX + k, serverY - d},
                                  {serverX + k, serverY + d},
                                  {serverX - d, serverY + k},
                                  {serverX + d, serverY + k}};
      for (const CVector2& probe : probes) {
        if (m_world.PassValue(probe.x, probe.y) >= MapWorld::kBlocked) continue;
        // Turns server coordinates back into client ones: with half 1024, the probe (-24, 0)
        // becomes (10000, 10240).
        target = CVector((probe.x + half) * 10.0f, (probe.y + half) * 10.0f, 0.0f);
        return true;
      }
    }
  }
  return false;
}

bool MapLayer::OrderMoveTo(float x, float y) {
  const CRect area = GetMapRect();
  CVector target((x - area.x) / m_Scale, (y - area.y) / m_Scale, 0.0f);
  float nearest = std::numeric_limits<float>::infinity();
  const MinimapMarkWnd* snapped = nullptr;
  for (const MinimapMarkWnd* mark : m_Marks) {
    const CRect rect = mark->GetRect();
    // Distance to the mark's centre less its full width, so it is negative close to the centre. A
    // mark 16 wide with a snap distance of 2 catches clicks up to 18 from its centre.
    const float d = Distance(x, y, rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f) - rect.w;
    // On equal distances the later mark wins.
    if (d > nearest) continue;
    nearest = d;
    snapped = mark;
  }
  if (snapped && nearest <= m_SnapDistance) target = snapped->Info().position;
  const float half = LevelHalf();
  const float serverX = target.x * 0.1f - half;
  const float serverY = target.y * 0.1f - half;
  // The server coordinates serve only this test. A blocked target is replaced by a free one
  // nearby, and if there is none no order goes out.
  if (m_world.PassValue(serverX, serverY) >= MapWorld::kBlocked && !FindFreeTarget(serverX, serverY, target)) {
    return false;
  }
  CClientPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = CNT_CMD_MOVETO;
  packet.Param1 = m_world.FollowedTroop();
  packet.Param2 = -1;
  // The point is sent in client coordinates.
  packet.Point[0] = target.x;
  packet.Point[1] = target.y;
  const CVector direction = m_world.OrderDirection();
  packet.Vector[0] = direction.x;
  packet.Vector[1] = direction.y;
  packet.Vector[2] = direction.z;
  m_world.PostCommand(packet);
  return true;
}
