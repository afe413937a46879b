#pragma once
// The GAIParam script type: a userdata holding a whole GAIParam, with the global constructor
// GAIParam and the readings AsFloat, AsID, AsInt, AsString, AsVector, AsRange, AsNumList and
// AsNameList (assigning to any of them converts the value into the parameter).

#include <lua.hpp>

class GAIParam;

namespace vok::script {

void RegisterParamType(lua_State* L);

// A new parameter of kind GAIPARAM_UNDEFINE on top of the stack.
GAIParam* PushNewParam(lua_State* L);
// The parameter inside the value, or null when it is not one.
GAIParam* ToParam(lua_State* L, int index);
// Converts the Lua value at index into param; values that do not convert leave it as it was.
// The stack is the same afterwards.
void ConvertToParam(lua_State* L, int index, GAIParam& param);

}  // namespace vok::script
