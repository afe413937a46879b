/*
 * Keeps the sky, the backdrop and the cloud fan in one vertex buffer, each part at a fixed first
 * vertex, and draws them centred on the camera. Load makes the buffer but writes nothing into it,
 * so FillSkyBuffer has to run before DrawSky. The depth guard goes through the application's
 * streaming buffer instead and has its corners computed anew for each draw. The two static writers
 * only compute vertices and need no renderer; without one the drawing methods return early.
 */
#include "engine/scene/SkyBox.h"

#include <cmath>

#include "engine/app/vokApplication.h"

namespace {

// The buffers are filled by casting locked memory to these structs, so another size would shift
// every vertex after the first.
static_assert(sizeof(SkyBox::SkyVertex) == 24, "vertex type 0 is 24 bytes");
static_assert(sizeof(SkyBox::GuardVertex) == 16, "vertex type 3 is 16 bytes");

constexpr float kCellUnits = 320.0f;
// Texture parameters 3 and 4 (addressing of u and v) of the environment textures.
constexpr unsigned kEnvAddressing = 1;
// One texel in from the edges of a 256 texel face, so that no face shows its neighbour's edge.
constexpr float kNearEdge = 1.0f / 510.0f;
constexpr float kFarEdge = 509.0f / 510.0f;
// 2 pi / 1000: a rotate speed of 1 is a thousandth of a turn per second, a full turn in 1000
// seconds.
constexpr float kRadiansPerMilliTurn = 0.0062831854f;
constexpr float kCloudScale = 0.0002f;
constexpr float kCloudDrift = 10000.0f;
constexpr uint32_t kGuardColour = 0x00FFFFFFu;
constexpr float kGuardReach = 10000.0f;
constexpr float kGuardHeight = 5000.0f;
constexpr float kLevelInset = 20.0f;

// First vertex and environment texture of each face, in drawing order.
constexpr int kSkyFaces[5][2] = {
    {0, ENV_SKY_X_NEG}, {4, ENV_SKY_X_POS}, {8, ENV_SKY_Y_POS}, {12, ENV_SKY_Z_POS}, {16, ENV_SKY_Z_NEG}};
// First vertices follow the rows of kFaceCorners, four to a row: row 5 starts at 20, and after row
// 9 the cloud fan starts at 40. A change of order in one table needs the same change in the other.
constexpr int kBackdropFaces[5][2] = {
    {20, ENV_BDROP_X_NEG}, {24, ENV_BDROP_X_POS}, {28, ENV_BDROP_Y_NEG}, {32, ENV_BDROP_Z_POS}, {36, ENV_BDROP_Z_NEG}};
constexpr int kCloudFan = 40;

// The corners of each face as signs of c, in strip order. The level's names are y-up: its y
// is the world's z and its z the world's -y.
constexpr int kFaceCorners[10][4][3] = {
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}},    // sky, x = -c
    {{1, -1, 1}, {1, -1, -1}, {1, 1, 1}, {1, 1, -1}},        // sky, x = +c
    {{-1, 1, 1}, {-1, -1, 1}, {1, 1, 1}, {1, -1, 1}},        // sky, top
    {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1}},    // sky, y = -c
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, 1}, {-1, 1, -1}},        // sky, y = +c
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}},    // backdrop, x = -c
    {{1, -1, 1}, {1, -1, -1}, {1, 1, 1}, {1, 1, -1}},        // backdrop, x = +c
    {{-1, -1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1}},    // backdrop, bottom
    {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1}},    // backdrop, y = -c
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, 1}, {-1, 1, -1}},        // backdrop, y = +c
};
constexpr float kFaceTexCoords[4][2] = {
    {kNearEdge, kNearEdge}, {kNearEdge, kFarEdge}, {kFarEdge, kNearEdge}, {kFarEdge, kFarEdge}};
// The first corner comes again at the end to close the fan: the centre and five rim points make
// four triangles.
constexpr int kFanRim[5][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

CMatrix TurnAboutZ(float angle) {
  CMatrix m;
  const float c = std::cos(angle), s = std::sin(angle);
  m.m[0] = c;
  m.m[1] = s;
  m.m[4] = -s;
  m.m[5] = c;
  return m;
}

void DisableStage(IRenderer& renderer, int stage) {
  renderer.SetStageState(stage, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(stage, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
}

// Takes the corners in order round the quad, as a triangle fan needs, and moves out on by four for
// the next quad.
void Quad(SkyBox::GuardVertex*& out, const CVector& a, const CVector& b, const CVector& c, const CVector& d) {
  for (const CVector* p : {&a, &b, &c, &d}) *out++ = SkyBox::GuardVertex{p->x, p->y, p->z, kGuardColour};
}

}  // namespace

SkyBox::SkyBox(vokApplication* application)
    : m_application(application), m_renderer(application ? application->GetRenderer() : nullptr) {
  // Load begins with Release, which would otherwise hand unset handles to the renderer.
  for (rend::TexHandle& texture : m_envTextures) texture = rend::INVALID_HANDLE;
}

SkyBox::~SkyBox() { Release(); }

int SkyBox::Load(const vokLevel& level) {
  Release();
  for (int i = 0; i < ENV_TEXTURE_COUNT; ++i) {
    m_envTextures[i] = rend::INVALID_HANDLE;
    if (!m_renderer || level.m_envTextures[i].empty()) continue;
    m_envTextures[i] = m_renderer->AddTexture(level.m_envTextures[i], 0);
    m_renderer->SetTextureParameter(m_envTextures[i], rend::TP_ADDRESS_U, kEnvAddressing);
    m_renderer->SetTextureParameter(m_envTextures[i], rend::TP_ADDRESS_V, kEnvAddressing);
  }
  m_clouds = std::make_unique<CloudAnimator>(m_application);
  m_skyColour = kInitialSkyColour;
  if (m_renderer) m_skyVb = m_renderer->AddVb(rend::VT_PCT, kSkyVertices, 0);
  m_clouds->Init();
  return 1;
}

// Handles are reset once given back, so a second call, such as the destructor's after an explicit
// Release, returns nothing twice.
void SkyBox::Release() {
  if (m_renderer) {
    for (rend::TexHandle& texture : m_envTextures) {
      if (texture != rend::INVALID_HANDLE) m_renderer->ReleaseTexture(texture);
    }
    if (m_skyVb != rend::INVALID_HANDLE) m_renderer->ReleaseVb(m_skyVb);
  }
  for (rend::TexHandle& texture : m_envTextures) texture = rend::INVALID_HANDLE;
  m_skyVb = rend::INVALID_HANDLE;
  if (m_clouds) m_clouds->Release();
  m_clouds.reset();
}

void SkyBox::WriteSkyVertices(SkyVertex* out, uint32_t colour, int32_t levelSize) {
  // A level of 64 cells gives c = 66 x 320 = 21120 and puts the cloud fan at 5280.
  const float c = static_cast<float>(levelSize + 2) * kCellUnits;
  for (const auto& face : kFaceCorners) {
    for (int k = 0; k < 4; ++k) {
      const int* s = face[k];
      *out++ = SkyVertex{s[0] * c, s[1] * c, s[2] * c, colour, kFaceTexCoords[k][0], kFaceTexCoords[k][1]};
    }
  }
  const float fanHeight = c / 4.0f;
  *out++ = SkyVertex{0.0f, 0.0f, fanHeight, colour, 0.0f, 0.0f};
  // A rim colour of 0 has alpha 0, so the clouds thin out from the centre to the edge. The texture
  // coordinates stay 0 because DrawSky has them generated.
  for (const auto& rim : kFanRim) *out++ = SkyVertex{rim[0] * c, rim[1] * c, fanHeight, 0u, 0.0f, 0.0f};
}

void SkyBox::FillSkyBuffer(uint32_t colour, int32_t levelSize) {
  m_skyColour = colour;
  if (!m_renderer) return;
  auto* vertices = static_cast<SkyVertex*>(m_renderer->LockVb(m_skyVb, 0, 0, 0));
  if (!vertices) return;
  WriteSkyVertices(vertices, colour, levelSize);
  m_renderer->UnlockVb(m_skyVb);
}

// Expects the sky buffer on stream 0 and the stage states already set by DrawSky.
void SkyBox::DrawFaces(const int (&faces)[5][2]) {
  for (const auto& face : faces) {
    m_renderer->SetTexture(0, m_envTextures[face[1]], -1.0);
    m_renderer->DrawPrimitive(rend::PT_TRIANGLESTRIP, static_cast<unsigned>(face[0]), 2);
  }
}

int SkyBox::DrawSky(const vokLevel& level, double gameSeconds) {
  if (!m_renderer) return 1;
  IRenderer& r = *m_renderer;
  r.PushCull(rend::CULL_NONE);
  r.PushLighting(false);
  const CVector eye = r.MatGetOrgInv();
  // At a rotate speed of 10, 25 seconds give 250 thousandths of a turn, an angle of about 1.57.
  const float angle = static_cast<float>(gameSeconds) * level.m_skyRotateSpeed * kRadiansPerMilliTurn;
  // The outer matrix carries the box to the eye, so the camera never gets nearer to a face; the
  // inner one adds the turn and is dropped once the sky is drawn.
  r.MatPush();
  r.MatTranslate(eye.x, eye.y, eye.z);
  r.MatPush();
  r.MatMul(TurnAboutZ(angle));
  r.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE2X);
  r.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DIFFUSE);
  DisableStage(r, 1);
  r.SetToStream0(m_skyVb);
  DrawFaces(kSkyFaces);
  // The backdrop and the clouds follow the camera but do not turn.
  r.MatPop(false);
  if (level.m_skyType == 0) {
    r.SetAlphaTest(1);
    r.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_TEXTURE);
    r.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
    r.PushBlend(rend::BM_ALPHA);
    DrawFaces(kBackdropFaces);
    r.SetAlphaTest(0);
    r.PopBlend();
  }
  if (level.m_cloudsEnabled && m_clouds) {
    r.PushBlend(rend::BM_ALPHA);
    // The drift is built on angle, which already holds the rotate speed: at rotate speed 0 the
    // clouds do not drift, whatever the scroll speed. With both speeds at 1, 10 seconds give an
    // angle of 0.0628 and a drift of about 628.
    r.TgEnableSetLinearSt(0, level.m_skyScaleS * kCloudScale, level.m_skyScaleT * kCloudScale, 0.0f,
                          angle * level.m_skyScrollSpeed * kCloudDrift, 0.0f, false, 0.0f, 0.0f, 1.0f, 1.0f);
    // Set again because the backdrop, when drawn, leaves its own operations in stage 0.
    r.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE2X);
    r.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DIFFUSE);
    r.SetTexture(0, m_clouds->GetCloudTexture(), -1.0);
    r.DrawPrimitive(rend::PT_TRIANGLEFAN, kCloudFan, 4);
    r.TgDisable(0);
    r.PopBlend();
  }
  r.MatPop(false);
  r.PopCull();
  r.PopLighting();
  return 1;
}

// A camera looking straight down has no horizontal view direction: the far wall collapses to
// a line under it and hides nothing.
void SkyBox::WriteGuardVertices(GuardVertex* out, const CVector& camera, const CVector& forward, int32_t viewCells,
                                int32_t levelSize) {
  const CVector d = CVector(forward.x, forward.y, 0.0f).normalized();
  // The wall stands two cells short of the view distance: 13 cells give 11 x 320 = 3520 units.
  // With 2 cells or fewer it would stand at or behind the camera.
  const float r = static_cast<float>(viewCells - 2) * kCellUnits;
  const CVector centre(camera.x + d.x * r, camera.y + d.y * r, 0.0f);
  const CVector side = CVector(d.y, -d.x, 0.0f) * kGuardReach;
  const CVector up(0.0f, 0.0f, kGuardHeight);
  Quad(out, centre - side, centre + side, centre + side + up, centre - side + up);
  // A level of 64 cells gives n = 20480 - 20 = 20460, so the walls stand 20 units inside the
  // border on each side.
  const float n = static_cast<float>(levelSize) * kCellUnits - kLevelInset;
  const CVector p[4] = {{kLevelInset, kLevelInset, 0.0f}, {n, kLevelInset, 0.0f}, {n, n, 0.0f}, {kLevelInset, n, 0.0f}};
  Quad(out, p[0] + up, p[1] + up, p[2] + up, p[3] + up);
  for (int k = 0; k < 4; ++k) {
    const CVector& a = p[k];
    const CVector& b = p[(k + 1) % 4];
    Quad(out, a, b, b + up, a + up);
  }
}

void SkyBox::DrawDepthGuard(int32_t viewCells, int32_t levelSize) {
  if (!m_renderer || !m_application) return;
  IRenderer& r = *m_renderer;
  r.SetAlphaTest(0);
  // From here until the mask is restored at the end, the quads leave only depth behind.
  r.SetColorWriteMask(0, false);
  r.PushZbState(rend::ZB_ON);
  r.SetTexture(0, rend::INVALID_HANDLE, -1.0);
  r.SetTexture(1, rend::INVALID_HANDLE, -1.0);
  r.PushCull(rend::CULL_NONE);
  r.PushBlend(rend::BM_OFF);
  DisableStage(r, 0);
  DisableStage(r, 1);
  const rend::VbHandle vb = m_application->GetStreamVb(vokApplication::STREAM_LINE);
  int start = 0;
  // The lock reports in start where these corners begin in the shared buffer, so each draw is
  // offset by it. If the lock fails no guard is drawn, but the states below are still put back.
  if (auto* vertices = static_cast<GuardVertex*>(r.LockVbStreaming(vb, kGuardVertices, start, nullptr))) {
    CVector x, y, forward;
    r.MatGetBasis(x, y, forward);
    WriteGuardVertices(vertices, r.MatGetOrgInv(), forward, viewCells, levelSize);
    r.UnlockVb(vb);
    r.SetToStream0(vb);
    for (int k = 0; k < 6; ++k) r.DrawPrimitive(rend::PT_TRIANGLEFAN, static_cast<unsigned>(start + 4 * k), 2);
  }
  r.PopCull();
  r.PopZbState();
  r.PopBlend();
  r.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  // 15 turns all four colour channels back on; without it, later draws would stay invisible.
  r.SetColorWriteMask(15, false);
}
