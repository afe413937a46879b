/*
 * Turns diagnostic shapes given in server coordinates into line and text records in client
 * coordinates and puts them on the net manager's holding queue. The shapes build on one another: a
 * pass map draws rectangle crosses, and crosses and circles are made of ground lines, which end in
 * QueueLine like the plain line. Ground lines take their height from the engine's ground under
 * each end point, so they follow the terrain and ignore the z they are given.
 */
#include "Server/gameserver/DebugDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/PassMap.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/net/SmartNetManager.h"

namespace {

constexpr int32_t kLineRecord = 0;
constexpr int32_t kTextRecord = 1;
constexpr int32_t kTextPiece = 128;
constexpr int32_t kCircleSegments = 40;
// A full turn divided by kCircleSegments: 40 steps of 0.15707964 make 2 pi, so the last point
// meets the first. Change both together.
constexpr float kCircleStep = 0.15707964f;
constexpr float kCellCross = 0.4f;
constexpr float kRectCrossHeight = 1.0f;
constexpr float kPassMapInset = 0.05f;

void Queue(const CDebugDrawPacket& record) {
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->HoldingQueue().PushCopy(&record.hdr);
}

// The record is packed: its fields are written one by one, never through a reference.
void SetStart(CDebugDrawPacket& record, const CVector& v) {
  record.Start[0] = v.x;
  record.Start[1] = v.y;
  record.Start[2] = v.z;
}

void SetEnd(CDebugDrawPacket& record, const CVector& v) {
  record.End[0] = v.x;
  record.End[1] = v.y;
  record.End[2] = v.z;
}

void QueueLine(const CVector& clientFrom, const CVector& clientTo, int32_t colour) {
  CDebugDrawPacket record;
  record.Kind = kLineRecord;
  SetStart(record, clientFrom);
  SetEnd(record, clientTo);
  record.Colour = colour;
  Queue(record);
}

// The client point on the ground under the server point, raised by the offset.
CVector GroundPoint(const CVector& server, float heightOffset) {
  CVector client = GObj::ServerToClient(server);
  ServerEngineServices* engine = GetServerEngineServices();
  // Server lengths are a tenth of client lengths, so an offset of 1 lifts the point by 10 client
  // units. The converted z is overwritten, and the ground counts as 0 without an engine.
  client.z = (engine ? engine->GetGroundHeight(client.x, client.y) : 0.0f) + heightOffset * 10.0f;
  return client;
}

// Each colour component raised by the amount, capped at 255; alpha opaque.
int32_t Brighten(int32_t colour, int32_t amount) {
  const auto argb = static_cast<uint32_t>(colour);
  uint32_t result = 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    // Capping before the shift keeps a component from carrying into the next one. With colour
    // 0x102030 and amount 0xE0, red becomes 0xF0 while green and blue stop at 0xFF, which gives
    // 0xFFF0FFFF.
    const uint32_t component = std::min<uint32_t>(((argb >> shift) & 0xFFu) + static_cast<uint32_t>(amount), 255u);
    result |= component << shift;
  }
  return static_cast<int32_t>(result);
}

}  // namespace

void SendDebugLine(const CVector& from, const CVector& to, int32_t colour) {
  QueueLine(GObj::ServerToClient(from), GObj::ServerToClient(to), colour);
}

void SendDebugGroundLine(const CVector& a, const CVector& b, float heightOffset, int32_t colour) {
  QueueLine(GroundPoint(a, heightOffset), GroundPoint(b, heightOffset), colour);
}

int32_t SendDebugText(const CVector& position, float lineStep, float baseOffset, int32_t colour, const char* text) {
  if (!text || !*text) return 0;
  const auto length = static_cast<int32_t>(std::strlen(text));
  // A length of 300 gives 3 pieces of 128, 128 and 44 characters; a length of 128 gives 2, the
  // second with nothing to copy.
  const int32_t pieces = length / kTextPiece + 1;
  const CVector client = GObj::ServerToClient(position);
  for (int32_t i = 0; i < pieces; ++i) {
    CDebugDrawPacket record;
    record.Kind = kTextRecord;
    SetStart(record, client);
    // A text record has no end point, so End carries the line step and this piece's offset from
    // the base instead.
    record.End[0] = lineStep;
    record.End[1] = static_cast<float>(i) * lineStep + baseOffset;
    record.Colour = colour;
    const int32_t count = std::min(kTextPiece, length - i * kTextPiece);
    std::memcpy(record.Text, text + i * kTextPiece, static_cast<std::size_t>(count));
    Queue(record);
  }
  return pieces;
}

void SendDebugCell(const CVector& point, int32_t colour, float heightOffset) {
  const float d = kCellCross;
  SendDebugGroundLine(CVector(point.x + d, point.y + d, point.z), CVector(point.x - d, point.y - d, point.z),
                      heightOffset, colour);
  SendDebugGroundLine(CVector(point.x - d, point.y + d, point.z), CVector(point.x + d, point.y - d, point.z),
                      heightOffset, colour);
}

void SendDebugRectCross(const CVector& centre, float width, float height, int32_t colour) {
  const float w = width * 0.5f;
  const float h = height * 0.5f;
  SendDebugGroundLine(CVector(centre.x - w, centre.y - h, centre.z), CVector(centre.x + w, centre.y + h, centre.z),
                      kRectCrossHeight, colour);
  SendDebugGroundLine(CVector(centre.x - w, centre.y + h, centre.z), CVector(centre.x + w, centre.y - h, centre.z),
                      kRectCrossHeight, colour);
}

void SendDebugCircle(const CVector& centre, float radius, int32_t colour) {
  // The points stand as high above the ground as the centre does.
  const CVector client = GObj::ServerToClient(centre);
  ServerEngineServices* engine = GetServerEngineServices();
  // GroundPoint adds the ground back under each point, so only the centre's height above its own
  // ground is passed on. With centre.z 3 and a client ground of 20, above is 3 - 2 = 1.
  const float above = centre.z - (engine ? engine->GetGroundHeight(client.x, client.y) * 0.1f : 0.0f);
  CVector previous(centre.x + radius, centre.y, centre.z);
  for (int32_t i = 1; i <= kCircleSegments; ++i) {
    const float angle = static_cast<float>(i) * kCircleStep;
    const CVector point(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z);
    SendDebugGroundLine(point, previous, above, colour);
    previous = point;
  }
}

void SendDebugPassMap(const PassMap& map, const CVector& centre, float halfSize, int32_t colour) {
  // A size that is no number, or far beyond any map, draws nothing rather than looping on.
  if (!(halfSize > -1.0f) || halfSize > static_cast<float>(std::max(map.GetColumns(), map.GetRows()))) return;
  // A half size of 2.7 gives n = 2 and a block of 5 by 5 cells; anything between -1 and 1 leaves
  // just the centre cell.
  const auto n = static_cast<int32_t>(std::trunc(halfSize));
  int32_t col = 0;
  int32_t row = 0;
  map.WorldToCell(centre.x, centre.y, &col, &row);
  for (int32_t r = row - n; r <= row + n; ++r) {
    for (int32_t c = col - n; c <= col + n; ++c) {
      if (!map.Contains(c, r)) continue;
      const uint8_t value = map.GetCell(c, r);
      if (value == 0) continue;
      float x = 0.0f;
      float y = 0.0f;
      map.CellCenter(c, r, &x, &y);
      SendDebugRectCross(CVector(x, y, centre.z), map.GetCellWidth() - kPassMapInset,
                         map.GetCellHeight() - kPassMapInset, Brighten(colour, value));
    }
  }
}
