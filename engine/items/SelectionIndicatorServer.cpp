/*
 * Draws selection marks as coloured 3D lines that follow the ground. Init registers a fixed list
 * of shapes, and an item's index is also its shape number. RenderItem expects a begin-batch call,
 * then shapes, then an end-batch call. For each shape it pushes the node's matrix and lets a
 * ShapeDrawer work out offsets in that frame, with heights sampled from the ground.
 */
#include "engine/items/SelectionIndicatorServer.h"

#include <cmath>
#include <iterator>

#include "core/IRenderer.h"
#include "engine/items/ItemServerHost.h"
#include "engine/scene/SceneGround.h"

namespace {

// The order must match the LSI_ values, because RenderItem compares item indexes with them.
constexpr const char* kShapeNames[LSI_COUNT] = {"LSI_CIRCLE", "LSI_SIGHT", "LSI_FLOWER", "LSI_ARROW"};
constexpr float kPi = 3.14159265358979f;
// The circle and the flower are drawn as sixteen steps of pi / 8.
constexpr int kSteps = 16;
constexpr float kStep = kPi / 8.0f;
// How far the lines float above the ground.
constexpr float kLift = 0.5f;
constexpr float kCrossReach = 1.1f;

// Points are offsets in the node's frame; each gets its height from the ground below the
// world point it stands for.
class ShapeDrawer {
 public:
  ShapeDrawer(ItemServerHost& host, const SelectionRenderRecord& record, float heading)
      : m_host(host),
        m_colour(record.colour),
        m_radius(static_cast<float>(record.size)),
        m_centre(record.matrix.m[12], record.matrix.m[13], record.matrix.m[14]),
        m_cos(std::cos(heading)),
        m_sin(std::sin(heading)) {}

  float Radius() const { return m_radius; }

  // The offset is turned by the heading only to find the ground below it. The returned x and y
  // stay unturned, since the pushed matrix turns them when drawn. With the centre at height 10 and
  // ground at 12, z is 12 - 10 + 0.5 = 2.5.
  CVector Point(float x, float y) const {
    const float worldX = m_centre.x + x * m_cos - y * m_sin;
    const float worldY = m_centre.y + x * m_sin + y * m_cos;
    return CVector(x, y, GroundHeight(worldX, worldY) - m_centre.z + kLift);
  }
  CVector OnCircle(float angle) const { return Point(m_radius * std::cos(angle), m_radius * std::sin(angle)); }

  void Line(const CVector& from, const CVector& to) const { m_host.DrawLine3D(from, to, m_colour); }

  // Sixteen steps of pi / 8 make a full turn, so the last line ends where the first began.
  void Circle() const {
    CVector previous = OnCircle(0.0f);
    for (int i = 1; i <= kSteps; ++i) {
      const CVector next = OnCircle(static_cast<float>(i) * kStep);
      Line(previous, next);
      previous = next;
    }
  }

  void Sight() const {
    Circle();
    // The cross sticks out past the circle: radius 10 gives arms of 11. Only the arm ends take the
    // ground's height, and each line runs straight between them.
    const float reach = kCrossReach * m_radius;
    Line(Point(-reach, 0.0f), Point(reach, 0.0f));
    Line(Point(0.0f, -reach), Point(0.0f, reach));
  }

  // The circle, cut into four petals by a cross-shaped gap as wide as a step's chord (heights
  // included, so a slope widens it).
  void Flower() const {
    // Starting half a step off centres every fourth step on an axis: step 4 runs from 78.75 to
    // 101.25 degrees, around 90.
    CVector previous = OnCircle(kStep / 2.0f);
    for (int k = 1; k <= kSteps; ++k) {
      const CVector next = OnCircle(static_cast<float>(k) * kStep + kStep / 2.0f);
      // Twelve of the sixteen steps are drawn as arcs; steps 4, 8, 12 and 16 become gaps.
      if (k % 4 != 0) {
        Line(next, previous);
      } else {
        PetalEdges(k / 4, next, previous);
      }
      previous = next;
    }
  }

  // The tip is at (0, -r), the head's base spans -r to r at y = 0, and the shaft, r wide, runs
  // back to y = r.
  void Arrow() const {
    const float r = m_radius;
    const CVector points[] = {Point(-r, 0.0f),     Point(0.0f, -r),     Point(r, 0.0f),
                              Point(r / 2, 0.0f),  Point(r / 2, r),     Point(-r / 2, r),
                              Point(-r / 2, 0.0f)};
    constexpr int kCount = static_cast<int>(std::size(points));
    // The remainder joins the last point to the first and closes the outline.
    for (int i = 0; i < kCount; ++i) Line(points[i], points[(i + 1) % kCount]);
  }

 private:
  // Quarter 1 to 4 ends at k = 4, 8, 12, 16: both ends of the gap step run straight in to the
  // gap's edge, at distance d from the axis the gap lies along.
  void PetalEdges(int quarter, const CVector& end, const CVector& start) const {
    // On level ground with radius 10 the chord is about 3.9, so d is about 1.95. Quarter 1 then
    // draws from (-1.95, 9.81) straight in to (-1.95, 1.95), and likewise on the other side.
    const float d = (end - start).length() / 2.0f;
    switch (quarter) {
      case 1:
        Line(end, Point(end.x, d));
        Line(start, Point(start.x, d));
        break;
      case 2:
        Line(end, Point(-d, end.y));
        Line(start, Point(-d, start.y));
        break;
      case 3:
        Line(end, Point(end.x, -d));
        Line(start, Point(start.x, -d));
        break;
      default:
        Line(end, Point(d, end.y));
        Line(start, Point(d, start.y));
        break;
    }
  }

  ItemServerHost& m_host;
  uint32_t m_colour;
  float m_radius;
  CVector m_centre;
  float m_cos;
  float m_sin;
};

// The turn about z of a matrix whose pitch is not straight up or down; 0 otherwise.
float Heading(const CMatrix& matrix) {
  // At a pitch of plus or minus pi / 2, m[1] and m[5] both vanish and give no direction. If
  // rounding takes m[9] past 1, asin gives NaN, both comparisons fail and the result is 0.
  const float pitch = std::asin(-matrix.m[9]);
  if (pitch > -kPi / 2.0f && pitch < kPi / 2.0f) return std::atan2(matrix.m[1], matrix.m[5]);
  return 0.0f;
}

void KeepTranslationOnly(CMatrix& matrix) {
  const CMatrix identity;
  // Resets the upper-left 3 by 3 part; elements 12 to 14, the position, are left alone.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) matrix.m[4 * row + column] = identity.m[4 * row + column];
  }
}

// Stage 0 is set to diffuse with no texture bound, so the lines show their own colour. The one
// push here is undone by DS_END_BATCH.
void BeginBatch(IRenderer& renderer) {
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.SetTexture(0, rend::INVALID_HANDLE, -1.0);
  renderer.PushBlend(rend::BM_OFF);
}

void DrawShape(int shape, const ShapeDrawer& drawer) {
  switch (shape) {
    case LSI_CIRCLE:
      drawer.Circle();
      break;
    case LSI_SIGHT:
      drawer.Sight();
      break;
    case LSI_FLOWER:
      drawer.Flower();
      break;
    // RenderItem has already checked the range, so this is the arrow.
    default:
      drawer.Arrow();
      break;
  }
}

}  // namespace

// Items are appended in name order and carry no payload, since the shapes are drawn by code.
int SelectionIndicatorServer::Init() {
  DataServer::Init();
  for (const char* name : kShapeNames) {
    DataServerItem item;
    item.name = name;
    m_items.push_back(std::move(item));
  }
  return 1;
}

// Adds nothing, so the list stays as Init built it.
int SelectionIndicatorServer::AddItem(const char*, const char*) { return 0; }

void SelectionIndicatorServer::Load(std::vector<DataServerPendingItem>&) {}

int SelectionIndicatorServer::GetItemProperty(int, int, int32_t&) { return 0; }

int SelectionIndicatorServer::SetItemProperty(int, int, const int32_t&) { return 0; }

int SelectionIndicatorServer::GetInstanceProperty(int, int, void*) { return 0; }

int SelectionIndicatorServer::RenderItem(int item, void* record) {
  ItemServerHost* host = GetItemServerHost();
  IRenderer* renderer = host ? host->GetRenderer() : nullptr;
  // Without a host or renderer the batch calls return 0 too, before any state is pushed.
  if (!renderer) return 0;
  if (item == DS_BEGIN_BATCH) {
    BeginBatch(*renderer);
    return 1;
  }
  if (item == DS_END_BATCH) {
    renderer->PopBlend();
    return 1;
  }
  if (item < 0 || item >= LSI_COUNT || !record) return 0;
  auto& shape = *static_cast<SelectionRenderRecord*>(record);
  // This changes the caller's record, not a copy. Shapes other than the arrow lose their rotation,
  // so a heading of 0 fits them; the arrow keeps its matrix and needs the real heading for its
  // ground samples.
  if (item != LSI_ARROW) KeepTranslationOnly(shape.matrix);
  const float heading = item == LSI_ARROW ? Heading(shape.matrix) : 0.0f;
  // The drawer's points are relative to this matrix, so it must be on the stack until the last
  // line is drawn.
  renderer->MatPush(shape.matrix);
  DrawShape(item, ShapeDrawer(*host, shape, heading));
  renderer->MatPop(true);
  return 1;
}

// Reports success without writing, as the shapes are fixed in code.
int SelectionIndicatorServer::SaveToXml() { return 1; }
