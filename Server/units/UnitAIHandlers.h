#pragma once
// The unit AI handlers: the functions the states of the units' decision files name. Each takes
// the unit whose AI steps and answers a signal (a GAIPARAM_ID value: 0 none, 1 to 4 the slot
// that fires); UnitAIGetAvailablePos answers a position. The tick's step is the AI manager's.

#include "Server/param/GAIParam.h"
#include "core/CVector.h"

class GObj;
class GUnit;

// Idling, hiding, defending, walking, carrying and the timed idle animations.
GAIParam UnitAIOnHide(GObj* object);
GAIParam UnitAIOnDefend(GObj* object);
GAIParam UnitAIOnWalk(GObj* object);
GAIParam UnitAIOnTakeIt(GObj* object);
GAIParam UnitAIOnDropTo(GObj* object);
GAIParam UnitAIOnRest(GObj* object);
GAIParam UnitAIOnPain(GObj* object);
GAIParam UnitAIOnMenace(GObj* object);
GAIParam UnitAIOnLookingAround(GObj* object);

// Movement.
GAIParam UnitAIOnPathFind(GObj* object);
GAIParam UnitAIOnStepForward(GObj* object);
GAIParam UnitAIOnTurnToDir(GObj* object);
GAIParam UnitAIGetAvailablePos(GObj* object);

// A new path for the unit to the goal, on the fine grid, for a body of the radius: the straight
// line when asked and free, else a grid search around start and goal (counted against the
// tick's searches and time). False, with the path deleted, when it holds no point.
bool RequestUnitPath(GUnit& unit, const CVector& goal, float radius, bool straightFirst);
// Whether a path search may start in this tick: neither the count nor the time is spent.
bool UnitPathSearchAllowed();

namespace unit_ai {
// The signal value of a handler.
GAIParam Signal(int32_t n);
// The tick's step of the AI manager; 0 without one.
float TimeStep();
// The common steps shared by the handlers.
void StopTimeOut(GObj& object);
void StartTimedAnimation(GUnit& unit, int32_t action);
void Regenerate(GUnit& unit, float dt);
}  // namespace unit_ai
