#pragma once
// The view distance of the world's frame in scene cells, from the lsViewDistanceDivider
// setting, and the linear fog that ends it.

#include <cstdint>

// The integer part of 8 x divider + 5, held to 5 ... 13 cells.
int32_t ViewCellsFromDivider(float divider);
// 320 x (cells / 4), integer division: 5 to 7 cells start at 320, 8 to 11 at 640, 12 and 13
// at 960.
float FogStartForCells(int32_t cells);
// (cells - 2.5) x 320: 3360 for 13 cells.
float FogEndForCells(int32_t cells);
