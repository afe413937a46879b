#pragma once
// The spells' run-time classes and model records: GMagic, GFlyMagic and GSelectMagic go to
// the Kernel's registry, and the models of the two spell classes get their records. The
// player library's server part calls it when it registers its classes; repeated calls change
// nothing. A spell another library made (a dead lair's) is launched here too.

void RegisterMagicClasses();

struct CVector;
class GObj;

// Sends a new spell from the point at the target: a flying spell to the target's position, a
// chosen one at the target itself. False for an object that is no such spell.
bool LaunchSpellAt(GObj& spell, const CVector& from, GObj& target);
