#pragma once
// Debug drawing: server code draws diagnostic lines, crosses, circles and texts into the
// local player's view. Each call builds debug-drawing records (PACKET_DEBUG_DRAW) and puts
// copies on the net manager's holding queue, from which the local client draws them; they
// are never sent to a peer or saved. Positions are server coordinates; the records carry
// client coordinates. Without a net manager nothing is drawn.

#include <cstdint>

#include "core/CVector.h"

class PassMap;

void SendDebugLine(const CVector& from, const CVector& to, int32_t colour);
// A line between the ground points under a and b, raised by heightOffset.
void SendDebugGroundLine(const CVector& a, const CVector& b, float heightOffset, int32_t colour);
// One text record per 128 characters (len / 128 + 1, the last possibly empty), each lineStep
// lower than the one before; the number of records, 0 for an empty text.
int32_t SendDebugText(const CVector& position, float lineStep, float baseOffset, int32_t colour, const char* text);
// A cross of two ground lines through the point.
void SendDebugCell(const CVector& point, int32_t colour, float heightOffset);
// The diagonals of the rectangle around the centre, one unit above the ground.
void SendDebugRectCross(const CVector& centre, float width, float height, int32_t colour);
// 40 ground-line segments at the centre's height above the ground.
void SendDebugCircle(const CVector& centre, float radius, int32_t colour);
// A cross on every cell of the map's (2n + 1)-square block around the centre (n = trunc of
// halfSize) whose value is not 0, brighter the higher the value.
void SendDebugPassMap(const PassMap& map, const CVector& centre, float halfSize, int32_t colour);
