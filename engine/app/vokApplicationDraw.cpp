// vokApplication's 2D drawing: the quad batch and the primitives drawn at once.

#include <cmath>
#include <cstring>

#include "engine/app/vokApplication.h"

namespace {

// Draws 2D and simple 3D shapes through streaming vertex buffers, in two ways. For batches,
// BeginQuads picks screen or world vertices, the Alloc methods hand out slots in a CPU-side array,
// and SubmitQuads copies them to the stream and draws them with one shared index buffer. The
// single primitives instead lock, fill, unlock and draw within the call, most rectangles by way of
// DrawQuadCorners. Neither path sets textures or blending, so the caller's render states apply at
// the moment of drawing.
constexpr int32_t kScreenStride = sizeof(ScreenVertex);
constexpr int32_t kWorldStride = sizeof(WorldVertex);
// Every quad of the batch is the two triangles (0, 1, 2) and (0, 2, 3) of its four vertices.
constexpr uint16_t kQuadPattern[6] = {0, 1, 2, 0, 2, 3};

ScreenVertex Screen(float x, float y, float z, float rhw, uint32_t colour, float u, float v) {
  return ScreenVertex{x, y, z, rhw, colour, u, v};
}

// (x, y) turned by the angle whose cosine and sine are given, about (px, py).
void RotateAbout(float& x, float& y, float cosA, float sinA, float px, float py) {
  // Both offsets are taken before x is overwritten, since the new y needs the old x. With cosine 0
  // and sine 1, (1, 0) about the origin becomes (0, 1), a clockwise quarter turn where y points
  // down.
  const float dx = x - px;
  const float dy = y - py;
  x = cosA * dx - sinA * dy + px;
  y = cosA * dy + sinA * dx + py;
}

// Room for count vertices in a stream buffer; null without a renderer or when the lock fails.
void* LockStream(IRenderer* renderer, rend::VbHandle vb, int count, int& start) {
  if (!renderer) return nullptr;
  return renderer->LockVbStreaming(vb, count, start, nullptr);
}

}  // namespace

void vokApplication::UseRenderer(IRenderer* renderer) {
  m_renderer = renderer;
  if (m_renderer) CreateStreamVbs();
}

// ---- Quad batch ----

void vokApplication::BeginQuads(bool screenSpace) {
  // Quads still pending are discarded here, not drawn; call FlushQuads first to keep them, as
  // BeginTextBatch does.
  m_quadVertexCount = 0;
  CreateQuadIndices();
  if (screenSpace) {
    m_quadTarget = m_streamVbs[STREAM_SCREEN];
    m_quadVertices = m_screenQuads.data();
    m_quadStride = kScreenStride;
    return;
  }
  m_quadTarget = m_streamVbs[STREAM_WORLD];
  m_quadVertices = m_worldQuads.data();
  m_quadStride = kWorldStride;
}

// A batch holds at most 999 quads: room is made when the next four would reach the 4000th slot.
ScreenVertex* vokApplication::AllocScreenQuad() {
  if (m_quadVertexCount + 4 >= kQuadBatchVertices) SubmitQuads();
  ScreenVertex* quad = &m_screenQuads[m_quadVertexCount];
  m_quadVertexCount += 4;
  return quad;
}

// Shares its counter with AllocScreenQuad, so it may only be used after BeginQuads(false):
// SubmitQuads copies from the array chosen there. The four vertices hold old contents until the
// caller fills them, which must happen before the next allocation, as that one may submit the
// batch.
WorldVertex* vokApplication::AllocQuad() {
  if (m_quadVertexCount + 4 >= kQuadBatchVertices) SubmitQuads();
  WorldVertex* quad = &m_worldQuads[m_quadVertexCount];
  m_quadVertexCount += 4;
  return quad;
}

void vokApplication::SubmitQuads() {
  const int32_t count = m_quadVertexCount;
  // Reset ahead of the early returns: if there is no renderer or the lock fails, the batch is
  // lost, but the next allocation starts at slot 0 again instead of running past the array.
  m_quadVertexCount = 0;
  if (count == 0 || !m_renderer || !m_quadVertices) return;
  int start = 0;
  void* target = m_renderer->LockVbStreaming(m_quadTarget, count, start, nullptr);
  if (!target) return;
  std::memcpy(target, m_quadVertices, static_cast<size_t>(count) * static_cast<size_t>(m_quadStride));
  m_renderer->UnlockVb(m_quadTarget);
  // The indices count from the first vertex copied this time.
  m_renderer->SetIndices(m_quadIndices, start);
  m_renderer->SetToStream0(m_quadTarget);
  // Four vertices make two triangles: 8 vertices are 2 quads and give 8 / 4 * 2 = 4 triangles.
  m_renderer->DrawIndexedPrimitive(rend::PT_TRIANGLELIST, 0, static_cast<unsigned>(count), 0,
                                   static_cast<unsigned>(count / 4 * 2));
}

void vokApplication::FlushQuads() {
  if (m_quadVertexCount != 0) SubmitQuads();
}

void vokApplication::CreateQuadIndices() {
  // A handle of 0 or more means the buffer exists, so repeated BeginQuads calls cost nothing here.
  if (m_quadIndices >= 0 || !m_renderer) return;
  m_quadIndices = m_renderer->AddIb(kQuadIndexCount, false);
  if (m_quadIndices < 0) return;
  auto* indices = static_cast<uint16_t*>(m_renderer->LockIb(m_quadIndices, 0, 0, 0));
  if (!indices) return;
  for (int32_t i = 0; i < kQuadIndexCount; ++i) {
    // Integer division finds the quad, the remainder its corner: i = 6 to 11 belong to quad 1 and
    // give 4, 5, 6, 4, 6, 7.
    indices[i] = static_cast<uint16_t>(i / 6 * 4 + kQuadPattern[i % 6]);
  }
  m_renderer->UnlockIb(m_quadIndices);
}

// Must run while the renderer that created the buffer is still set; without a renderer the handle
// is merely forgotten. The -1 lets the next BeginQuads build a new buffer.
void vokApplication::ReleaseQuadIndices() {
  if (m_renderer && m_quadIndices >= 0) m_renderer->ReleaseIb(m_quadIndices);
  m_quadIndices = -1;
}

// ---- Single primitives ----

void vokApplication::DrawLine3D(const CVector& p0, const CVector& p1, uint32_t colour) {
  const rend::VbHandle vb = m_streamVbs[STREAM_LINE];
  int start = 0;
  auto* v = static_cast<LineVertex*>(LockStream(m_renderer, vb, 2, start));
  if (!v) return;
  v[0] = LineVertex{p0.x, p0.y, p0.z, colour};
  v[1] = LineVertex{p1.x, p1.y, p1.z, colour};
  m_renderer->UnlockVb(vb);
  m_renderer->SetToStream0(vb);
  // A streaming lock may place the vertices anywhere in the buffer, so the draw begins at the
  // start it reported.
  m_renderer->DrawPrimitive(rend::PT_LINELIST, static_cast<unsigned>(start), 1);
}

void vokApplication::DrawTriangle3D(const CVector points[3], uint32_t colour) {
  const rend::VbHandle vb = m_streamVbs[STREAM_WORLD];
  int start = 0;
  auto* v = static_cast<WorldVertex*>(LockStream(m_renderer, vb, 3, start));
  if (!v) return;
  v[0] = WorldVertex{points[0].x, points[0].y, points[0].z, colour, 0.0f, 0.0f};
  v[1] = WorldVertex{points[1].x, points[1].y, points[1].z, colour, 1.0f, 0.0f};
  v[2] = WorldVertex{points[2].x, points[2].y, points[2].z, colour, 1.0f, 1.0f};
  m_renderer->UnlockVb(vb);
  m_renderer->SetToStream0(vb);
  m_renderer->DrawPrimitive(rend::PT_TRIANGLELIST, static_cast<unsigned>(start), 1);
}

void vokApplication::DrawRectOutline(const CVector2& a, const CVector2& b, uint32_t colour) {
  const rend::VbHandle vb = m_streamVbs[STREAM_SCREEN];
  const CVector2 corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
  int start = 0;
  auto* v = static_cast<ScreenVertex*>(LockStream(m_renderer, vb, 8, start));
  if (!v) return;
  for (int i = 0; i < 4; ++i) {
    const CVector2& from = corners[i];
    // The modulo closes the outline: the fourth line runs from corner 3 back to corner 0.
    const CVector2& to = corners[(i + 1) % 4];
    v[2 * i] = Screen(from.x, from.y, 0.5f, 0.5f, colour, 0.0f, 0.0f);
    v[2 * i + 1] = Screen(to.x, to.y, 0.5f, 0.5f, colour, 1.0f, 1.0f);
  }
  m_renderer->UnlockVb(vb);
  m_renderer->SetToStream0(vb);
  m_renderer->DrawPrimitive(rend::PT_LINELIST, static_cast<unsigned>(start), 4);
}

// Corners come in strip order, not around the edge: the triangles are 0, 1, 2 and 1, 2, 3, so
// corners 1 and 2 lie on the shared diagonal. Passing them in perimeter order would give a folded
// shape.
void vokApplication::DrawQuadCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                                     float tu0, float tv0, float tu1, float tv1, float tu2, float tv2, float tu3,
                                     float tv3, float z, uint32_t colour) {
  const rend::VbHandle vb = m_streamVbs[STREAM_SCREEN];
  int start = 0;
  auto* v = static_cast<ScreenVertex*>(LockStream(m_renderer, vb, 4, start));
  if (!v) return;
  v[0] = Screen(x0, y0, z, 0.1f, colour, tu0, tv0);
  v[1] = Screen(x1, y1, z, 0.1f, colour, tu1, tv1);
  v[2] = Screen(x2, y2, z, 0.1f, colour, tu2, tv2);
  v[3] = Screen(x3, y3, z, 0.1f, colour, tu3, tv3);
  m_renderer->UnlockVb(vb);
  m_renderer->SetToStream0(vb);
  m_renderer->DrawPrimitive(rend::PT_TRIANGLESTRIP, static_cast<unsigned>(start), 2);
}

// s is half the side: x = 10 and s = 2 cover 8 to 12. The corners go bottom-left, top-left,
// bottom-right, top-right.
void vokApplication::DrawSquare(float x, float y, float s, uint32_t colour) {
  DrawQuadCorners(x - s, y + s, x - s, y - s, x + s, y + s, x + s, y - s, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f,
                  0.0f, 0.0f, colour);
}

void vokApplication::DrawStripQuad(float x0, float y0, float x1, float y1, uint32_t colour) {
  DrawQuadCorners(x0, y1, x0, y0, x1, y1, x1, y0, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, colour);
}

// The fixed texture coordinates expect the corners as bottom-left, top-left, bottom-right,
// top-right; another order turns or mirrors the picture.
void vokApplication::DrawQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                              uint32_t colour) {
  DrawQuadCorners(x0, y0, x1, y1, x2, y2, x3, y3, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, colour);
}

// Each texture pair belongs to the position given just before it: (tu0, tv0) to (x0, y0) and (tu1,
// tv1) to (x1, y1).
void vokApplication::DrawTexRect(float x0, float y0, float tu0, float tv0, float x1, float y1, float tu1, float tv1,
                                 uint32_t colour) {
  DrawQuadCorners(x0, y1, x0, y0, x1, y1, x1, y0, tu0, tv1, tu0, tv0, tu1, tv1, tu1, tv0, 0.0f, colour);
}

// All arguments but the colour are UI units; corners A, B, C, D are top-left, top-right,
// bottom-left and bottom-right before any turn, which is the strip order.
void vokApplication::DrawRotatedQuad(float cx, float cy, float hw, float hh, uint32_t colour, float angle, float px,
                                     float py, float texAngle, float tu, float tv) {
  // Corners are kept as offsets from the centre, so the pivot (px, py) is relative to the centre
  // too, and (0, 0) spins the quad in place.
  float x[4] = {-hw, hw, -hw, hw};
  float y[4] = {-hh, -hh, hh, hh};
  float u[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  // RelToAbs is called below, before DrawQuadCorners makes its own check for a renderer.
  if (!m_renderer) return;
  if (angle != 0.0f) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int i = 0; i < 4; ++i) RotateAbout(x[i], y[i], c, s, px, py);
  }
  // The turn comes before this conversion, so it happens in UI units. Centre and offsets are
  // converted apart and added afterwards, which relies on RelToAbs only scaling.
  m_renderer->RelToAbs(cx, cy);
  for (int i = 0; i < 4; ++i) m_renderer->RelToAbs(x[i], y[i]);
  if (texAngle != 0.0f) {
    m_renderer->RelToAbs(tu, tv);
    const float c = std::cos(texAngle);
    const float s = std::sin(texAngle);
    for (int i = 0; i < 4; ++i) RotateAbout(u[i], v[i], c, s, tu, tv);
  }
  DrawQuadCorners(cx + x[0], cy + y[0], cx + x[1], cy + y[1], cx + x[2], cy + y[2], cx + x[3], cy + y[3], u[0], v[0],
                  u[1], v[1], u[2], v[2], u[3], v[3], 0.0f, colour);
}
