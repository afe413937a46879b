#pragma once
// The arithmetic of the units' blows, apart from the objects: how armour and resistances take
// a loss, what of it counts as dealt, and how a resistance shortens a status.

#include <cstdint>

#include "Server/gameserver/EffectRef.h"
#include "Server/param/GModifier.h"
#include "core/CVector.h"
#include "core/stringvok.h"

namespace unit_combat {

constexpr int32_t kRelationEnemy = 1;
constexpr int32_t kRelationOwn = 4;

// A modifier of the property with a float value.
GModifier MakeModifier(const char* name, int32_t operation, float value, int32_t senderId = -1);

// The effect's time-out in whole milliseconds, kept within the range of an int32 (a model's
// file may give any time).
int32_t LifeMs(const EffectRef& effect);

// The relation level of two owners: the game's relations table, or without one 4 for the same
// owner and 1 for any other.
int32_t Relation(int32_t a, int32_t b);

// The loss (delta <= 0) of a hit-point modifier of the name after the defender's armour (a
// chance, at most 90 in 100, to block "hp_melee" and "hp_range" whole) and its red, green or
// blue resistance (at most 90 percent off "hp_red", "hp_green" and "hp_blue").
float Absorb(const CStr& name, float delta, float armor, const CVector& resist);

// What a loss of delta deals to a defender of hp: at most the hit points it has, nothing once
// it has none.
float Dealt(float hp, float delta);

// A status time-out (poisoning, slowing, freezing) after the modifier moved it from old to
// next: a lengthening is cut by the resistance (percent, at most 90), and the result stays
// within -120..120.
float ResistedTimeout(float old, float next, float resist);

}  // namespace unit_combat
