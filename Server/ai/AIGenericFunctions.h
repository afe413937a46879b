#pragma once
// The generic AI functions: an object's position, its ids and the parameters of its current
// command and of its state stacks' tops. The server registers them first, so their function
// indexes are 0 to 11 in every game. Handlers call them directly too.
//
// A parameter that is not there (no AI state, no current command, an empty stack, too few
// parameters) answers an undefined value.

#include "Server/param/GAIParam.h"

class AIManager;
class GObj;

GAIParam AIGetCurPos(GObj* object);
GAIParam AIGetCmdParam1(GObj* object);
GAIParam AIGetCmdParam2(GObj* object);
GAIParam AIGetCmdParam3(GObj* object);
GAIParam AIGetState2Param1(GObj* object);
GAIParam AIGetState2Param2(GObj* object);
GAIParam AIGetState2Param3(GObj* object);
GAIParam AIGetState1Param1(GObj* object);
GAIParam AIGetState1Param2(GObj* object);
GAIParam AIGetState1Param3(GObj* object);
// -1 for an object without a parent.
GAIParam AIGetParentID(GObj* object);
// The top of the object's parent chain; the chain stops at a parent id that names no object.
GAIParam AIGetOwnerID(GObj* object);

// Registers the twelve in the order of their indexes.
void RegisterGenericAIFunctions(AIManager& manager);
