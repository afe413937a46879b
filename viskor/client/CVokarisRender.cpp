// The client's drawing of a frame: the world from the view camera, the selection rectangle
// and, in the main menu, the version text. Until the server lets the scene show, and while
// the menu has no level behind it, the frame is opaque black.
#include <cmath>
#include <vector>

#include "core/CMatrix.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/Codepage.h"
#include "engine/app/DataServer.h"
#include "engine/scene/Client.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/World.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kSelectionColour = 0xFF00FF00u;
constexpr uint32_t kVersionColour = 0xFFFFFFFFu;
constexpr float kBaseFov = 90.0f;
constexpr float kDegreesToRadians = 0.0174533f;
constexpr float kNearPlane = 10.0f;
constexpr float kFarPlane = 32000.0f;
constexpr float kVersionX = 743.0f;
constexpr float kVersionY = 5.0f;
constexpr float kVersionFontSize = 11.0f;
constexpr const char* kVersionText = "v 1.2";
// The first model is drawn once across a scene cell of 320 units.
constexpr float kFirstModelSpan = 2.0f * 320.0f;
constexpr float kFirstModelDepth = 0.0001f;
constexpr int kItemBegin = -2;
constexpr int kItemEnd = -3;

// The perspective of angle a across the width with the height over width ratio r.
CMatrix Perspective(float a, float r, float n, float f) {
  CMatrix m;
  for (float& value : m.m) value = 0.0f;
  m.m[0] = 1.0f / std::tan(a * r * 0.5f);
  m.m[5] = 1.0f / std::tan(a * 0.5f);
  m.m[10] = f / (f - n);
  m.m[11] = 1.0f;
  m.m[14] = -n * f / (f - n);
  return m;
}

// The first static model or unit of the scene, children before the subtrees pushed later.
Node* FirstModel(Node& root) {
  std::vector<Object*> stack = {&root};
  while (!stack.empty()) {
    Object* parent = stack.back();
    stack.pop_back();
    for (Object* child = parent->m_firstChild; child; child = child->m_next) {
      if (RT_DYNCAST(child, NodeStaticModel) || RT_DYNCAST(child, NodeGameUnit)) return static_cast<Node*>(child);
      if (child->m_firstChild) stack.push_back(child);
    }
  }
  return nullptr;
}

void RenderNode(Node& node) {
  DataServer* server = node.GetServer();
  if (server) server->RenderItem(kItemBegin, nullptr);
  node.Render(0, nullptr, nullptr, nullptr);
  if (server) server->RenderItem(kItemEnd, nullptr);
}

}  // namespace

void CVokaris::Render(bool reset) {
  IRenderer* renderer = GetRenderer();
  if (!renderer || m_state.videoActive || GameMode == GS_SUSPENDED) return;
  const bool noMenuLevel = GameMode == GS_MENU && m_skipMenuLevel;
  if (noMenuLevel || !m_state.sceneReady || !m_client) {
    renderer->ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER), kOpaqueBlack);
    return;
  }
  if (reset) RenderFirstModel();
  const rend::Viewport viewport = renderer->GetViewport();
  g_viewCamera.SetFov(kBaseFov, static_cast<float>(viewport.Width), static_cast<float>(viewport.Height));
  ApplyViewCamera();
  World* world = m_client->GetWorld();
  if (world->IsLoaded()) world->Render();
  m_windows->RenderAfterScene();
  if (m_state.selecting) {
    renderer->SetTexture(0, rend::TexHandle(-1), -1.0);
    renderer->SetTexture(1, rend::TexHandle(-1), -1.0);
    DrawRectOutline(m_state.selectionCorners[0], m_state.selectionCorners[1], kSelectionColour);
  }
  ApplyViewCamera();
  if (GameMode != GS_MENU) return;
  SelectGdiFont(CStr("SM_TimesNormal"), kVersionFontSize, 0, 0);
  renderer->PushZbState(rend::ZbState(0));
  float x = kVersionX;
  float y = kVersionY;
  renderer->RelToAbs(x, y);
  CStrW text;
  text.FromCStr(CStr(kVersionText), GetEngineCodepage());
  DrawText(x, y, kVersionColour, text, 0, -1);
  renderer->PopZbState();
}

// View: the camera's translation, then its rotation; projection: 90 degrees across the
// longer side from 10 to 32000 units.
void CVokaris::ApplyViewCamera() {
  IRenderer* renderer = GetRenderer();
  CMatrix rotation;
  g_viewCamera.GetRotation(rotation);
  CMatrix translation;
  translation.m[12] = -g_viewCamera.x;
  translation.m[13] = -g_viewCamera.y;
  translation.m[14] = -g_viewCamera.z;
  renderer->MatSet(translation * rotation);
  const float angle = g_viewCamera.fovX * 0.5f * kDegreesToRadians;
  renderer->MatSetProj(Perspective(angle, g_viewCamera.fovY / g_viewCamera.fovX, kNearPlane, kFarPlane));
}

// After the device came back the first model is drawn once, so that its server's device
// objects exist again before the world draws.
void CVokaris::RenderFirstModel() {
  IRenderer* renderer = GetRenderer();
  if (!renderer || !m_client) return;
  CMatrix projection;
  for (float& value : projection.m) value = 0.0f;
  projection.m[0] = projection.m[5] = 2.0f / kFirstModelSpan;
  projection.m[10] = kFirstModelDepth;
  projection.m[14] = -kFirstModelDepth;
  projection.m[15] = 1.0f;
  renderer->MatSetProj(projection);
  if (Node* model = FirstModel(m_client->GetWorld()->GetSceneGraph().Root())) RenderNode(*model);
}
