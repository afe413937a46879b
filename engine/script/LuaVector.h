#pragma once
// The CVector script type: a userdata holding x, y, z, with the global constructor CVector,
// field access, arithmetic and the methods normalize, length, lengthSq, zero, one, dot, cross.

#include <lua.hpp>

#include "core/CVector.h"
#include "core/stringvok.h"

namespace vok::script {

void RegisterVectorType(lua_State* L);

CVector* PushNewVector(lua_State* L, const CVector& value);
// The vector inside the value, or null when it is not a vector.
CVector* ToVector(lua_State* L, int index);
// As ToVector; a non-vector logs the failed condition and raises a Lua type error.
CVector* CheckVector(lua_State* L, int index, const char* condition);

// "(%.3f, %.3f, %.3f)"
CStr VectorText(const CVector& v);

}  // namespace vok::script
