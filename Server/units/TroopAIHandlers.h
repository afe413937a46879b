#pragma once
// The troop AI handlers: the functions the states of the troops' decision files name. Each takes
// the troop whose AI steps and answers a signal (a GAIPARAM_ID value n: 0 none, else the result
// slot Sn of the calling state fires); TroopAIGetCurPos and TroopAIGetCurDir answer a vector. A
// troop moves its units only through their AI commands and message queues.

#include <cstdint>

#include "Server/param/GAIParam.h"
#include "core/CVector.h"

class GObj;
class GTroop;
class GUnit;

// Stances, death and combat (TroopAIHandlers.cpp).
GAIParam TroopAIGetCurPos(GObj* object);
GAIParam TroopAIGetCurDir(GObj* object);
GAIParam TroopAIOnHide(GObj* object);
GAIParam TroopAIOnDead(GObj* object);
GAIParam TroopAIOnDefend(GObj* object);
GAIParam TroopAIOnStartDefend(GObj* object);
GAIParam TroopAIOnIdle(GObj* object);
GAIParam TroopAIOnWalk(GObj* object);
GAIParam TroopAIOnStopUnits(GObj* object);
GAIParam TroopAIOnMagicAttacked(GObj* object);
GAIParam TroopAIOnMenace(GObj* object);
GAIParam TroopAIOnAttack(GObj* object);
GAIParam TroopAIOnDistEstimation(GObj* object);
GAIParam TroopAIOnAttackOrder(GObj* object);
GAIParam TroopAIOnCheckEnemy(GObj* object);
GAIParam TroopAIOnEnemyDestroyed(GObj* object);

// Path search and path following (TroopPathHandlers.cpp). The walks answer 2 for a troop that
// has no path or no units: there is nothing to walk.
GAIParam TroopAIOnStartSearch(GObj* object);
GAIParam TroopAIOnPathFind(GObj* object);
GAIParam TroopAIOnMoveAlongPath(GObj* object);
GAIParam TroopAIOnReturnAlongPath(GObj* object);
GAIParam TroopAIOnTargetReached(GObj* object);

namespace troop_ai {

// The commands a troop gives its units and the messages it queues.
constexpr int32_t kUnitWalk = 2;
constexpr int32_t kUnitAttack = 3;
constexpr int32_t kUnitShotAttack = 4;
constexpr int32_t kUnitHide = 5;
constexpr int32_t kUnitMenaceMessage = 2;
constexpr int32_t kEnemyInRangeMessage = 5;

// The results of the path handlers.
constexpr int32_t kSearchNotStarted = 2;
constexpr int32_t kNoPath = 3;
constexpr int32_t kNothingToWalk = 2;

GTroop* AsTroop(GObj* object);
// The object of the id in the container; null for none.
GObj* FindObject(int32_t id);
// The troop's first unit; the troop must have units.
GUnit& LeadUnit(const GTroop& troop);
// The troop the id names when it is a valid enemy of the troop: an existing GTroop with active
// units and another Belong. Null otherwise.
GTroop* ValidEnemy(const GTroop& troop, const GAIParam& id);
// The troop stands just behind its first unit; nothing without units.
void MoveToLeadPoint(GTroop& troop);
float PlanarDistance(const CVector& a, const CVector& b);
void ClearHidden(GObj& object);
// The command 3 (melee) or 4 (a unit with ranged spells) against the target.
void OrderAttack(GUnit& unit, int32_t targetId);

}  // namespace troop_ai
