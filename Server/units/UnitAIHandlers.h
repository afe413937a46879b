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

// Strikes, shots and blocks.
GAIParam UnitAIOnHandAttack(GObj* object);
GAIParam UnitAIOnStrike(GObj* object);
GAIParam UnitAIOnBlock(GObj* object);
GAIParam UnitAIOnShot(GObj* object);
GAIParam UnitAIOnAbsentEnemy(GObj* object);

// Dying.
GAIParam UnitAIOnDead(GObj* object);
GAIParam UnitAIOnDeathSense(GObj* object);
GAIParam UnitAIOnDeathFall(GObj* object);
GAIParam UnitAIOnDeathLie(GObj* object);
GAIParam UnitAIOnDeathDisapear(GObj* object);

// Movement.
GAIParam UnitAIOnPathFind(GObj* object);
GAIParam UnitAIOnStepForward(GObj* object);
GAIParam UnitAIOnTurnToDir(GObj* object);
GAIParam UnitAIGetAvailablePos(GObj* object);

// Finding, approaching and facing an enemy (UnitEnemyHandlers.cpp).
GAIParam UnitAIOnLookEnemy(GObj* object);
GAIParam UnitAIOnReachEnemy(GObj* object);
GAIParam UnitAIOnReachNearestPos(GObj* object);
GAIParam UnitAIOnConfirmEnemy(GObj* object);
GAIParam UnitAIOnChooseEnemy(GObj* object);
GAIParam UnitAIOnTurnToObj(GObj* object);
GAIParam UnitAIOnDamageChoose(GObj* object);
GAIParam UnitAIOnLookShotPos(GObj* object);
GAIParam UnitAIOnReachShotPos(GObj* object);

// The radius a unit's path is searched for: its body and half a fine cell.
float UnitPathRadius(const GUnit& unit);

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
float HorizontalDistance(const CVector& a, const CVector& b);
// The object of the id in parameter 1 of the top of state stack 1; null when there is none.
GObj* StateTarget(GUnit& unit);
// The object is there, neither hidden, dying nor deleted, and of another owner.
bool IsLiveEnemy(const GUnit& unit, const GObj* object);
}  // namespace unit_ai
