#pragma once
// The script methods of game objects: GObj's export table. Scripts call them on any game
// object (obj:WalkToPos(...)); positions are client coordinates where the order converts them
// (WalkToPos, AttackWalk) and server coordinates for SetTo, setColPos, getColPos and MoveTo.
// A wrong or missing argument ends the script with an error line; the object is left alone.

#include "core/CVector.h"
#include "core/rtClass.h"

class GObj;

// GObj's export table (52 rows and the end row), in the order scripts and the class dump see.
const ExportRow* GObjExportTable();
