#pragma once
// Small helpers the spells and their actions share: class tests by name, the relation test
// against the game's relations table, the running game's objects and models, and showing a
// list of effects on an object.

#include <cstdint>
#include <vector>

#include "Server/gameserver/EffectRef.h"
#include "core/CVector.h"
#include "core/stringvok.h"

class GModelTable;
class GObj;
class GRelationship;

namespace magic {

// The object is of exactly the class (its class record's name).
bool IsClass(const GObj* object, const char* className);
// The running game's relations table, or a table that holds no pair (every pair has the
// default level, a player is its own) when no game runs.
const GRelationship& Relations();
// The relation of a toward b is one of the levels.
bool IsRelationIn(int32_t a, int32_t b, const std::vector<int32_t>& levels);
// The running game's object of the id, null for none (or when no game runs).
GObj* FindObject(int32_t id);
// The running game's model table, null when no game runs.
const GModelTable* Models();
// The class name of the model, empty for a number outside the table.
const char* ModelClass(int32_t modelNum);
// Shows every effect whose id is not -1 on the object, for its time in whole seconds.
void ShowEffects(GObj& object, const std::vector<EffectRef>& effects);
// "%.3f %.3f %.3f", the form of the vectors in a spell's saved state.
CStr FormatVector(const CVector& v);

}  // namespace magic
