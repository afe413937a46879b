/*
 * Turns a mouse drag into a direction and poses a marker node to match. Start or the first Update
 * begins the drag, each Update measures it again and, if it is long enough, turns and places the
 * node, Refresh draws the node, and Stop deletes it. The node is owned through a raw pointer, and
 * the dragging flag, not the node, says whether a drag runs.
 */
#include "viskor/ui_game/DirShowerEffect.h"

#include <cmath>

#include "core/Kernel.h"
#include "engine/app/DataServer.h"
#include "engine/items/GameClientHooks.h"
#include "engine/scene/Node.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ViewScene.h"

namespace {

// The Hamilton product p q of two (x, y, z, w) quaternions.
Quaternion Product(const Quaternion& p, const Quaternion& q) {
  Quaternion r;
  r.x = p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y;
  r.y = p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z;
  r.z = p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x;
  r.w = p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z;
  return r;
}

TraceClassSet LandscapeClass() {
  TraceClassSet classes;
  if (const rtClass* cls = Kernel::Instance()->FindClass(CStr("Landscape"))) classes.insert(cls);
  return classes;
}

}  // namespace

DirShowerEffect::~DirShowerEffect() { Stop(); }

// (0, -1) gives atan2(0, 1) = 0 and (1, 0) gives a quarter turn, pi/2.
float DirShowerEffect::Angle(float dx, float dy) { return std::atan2(dx, -dy); }

void DirShowerEffect::LookUpType() {
  GameClientHooks* hooks = GetGameClientHooks();
  m_effectType = hooks ? hooks->GetModelNumberByName(kEffectName) : -1;
}

void DirShowerEffect::Begin(float x, float y) {
  m_dragging = true;
  // A type once found is kept; while it is -1, each new drag looks again.
  if (m_effectType == -1) LookUpType();
  m_startPoint = CVector(x, y, 0.0f);
  m_direction = CVector(-1.0f, -1.0f, -1.0f);
  // Without a model of the name there is no marker to show; the drag still measures its
  // direction for the order.
  GameClientHooks* hooks = GetGameClientHooks();
  // No node is lost by this assignment: both callers check the dragging flag, and Stop clears flag
  // and node together.
  m_node = hooks && m_effectType != -1 ? hooks->CreateNodeByModelNumber(m_effectType) : nullptr;
  if (!m_node) return;
  m_node->m_scale = CVector(kScale, kScale, kScale);
  m_node->MarkTransformDirty(NODE_DIRTY_SCALE);
}

void DirShowerEffect::Start(float x, float y) {
  if (m_dragging) return;
  Begin(x, y);
}

void DirShowerEffect::Update(float x, float y) {
  if (!m_dragging) Begin(x, y);
  CVector a, b;
  if (!m_scene->Unproject(CVector2(x, y), a) || !m_scene->Unproject(CVector2(m_startPoint.x, m_startPoint.y), b)) {
    return;
  }
  m_direction = CVector(a.x - b.x, a.y - b.y, 0.0f);
  const float length = std::sqrt(m_direction.x * m_direction.x + m_direction.y * m_direction.y);
  // The direction is stored by now, so a drag under the threshold (a length of 0.01) still changes
  // it and only the marker keeps its pose. The negated test also stops on NaN.
  if (!(length * 1000.0f >= kThreshold) || !m_node) return;
  const CVector eye = g_viewCamera.Position();
  CVector hit;
  if (!m_scene->TraceLine(hit, eye, eye + b * kRayLength, LandscapeClass(), 2, true)) return;
  // A quaternion holds half the turn: for a quarter turn about z, z and w are both about 0.707.
  const float half = Angle(m_direction.x, m_direction.y) / 2.0f;
  Quaternion turn;
  turn.z = std::sin(half);
  turn.w = std::cos(half);
  m_node->m_rotation = Product(turn, Quaternion());
  m_node->m_origin = hit;
  m_node->MarkTransformDirty(NODE_DIRTY_ROTATION | NODE_DIRTY_ORIGIN);
}

void DirShowerEffect::Stop() {
  m_dragging = false;
  // Deleting null does nothing, so Stop may be repeated, as the destructor does.
  delete m_node;
  m_node = nullptr;
}

void DirShowerEffect::Refresh() {
  if (!m_node) return;
  // The node's transform is brought up to date here, before Render uses the pose set by Update.
  m_node->UpdateTransform(false, true);
  DataServer* server = m_node->GetServer();
  if (server) server->RenderItem(-2, nullptr);
  m_node->Render(0, nullptr, nullptr, nullptr);
  if (server) server->RenderItem(-3, nullptr);
}
