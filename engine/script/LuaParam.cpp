/*
 * Lets scripts create, read and write GAIParam values held in userdata. Reading picks a getter by
 * the field name, while writing and constructing both go through ConvertToParam, where the type of
 * the Lua value decides what is stored. Lists cross over as tables that start at index 0.
 * RegisterParamType has to run before a param is pushed, since it makes the tag that ToParam
 * checks.
 */
#include "engine/script/LuaParam.h"

#include <cstring>
#include <new>
#include <vector>

#include "Server/param/GAIParam.h"
#include "engine/script/LuaVector.h"
#include "engine/script/ScriptState.h"

namespace vok::script {

namespace {

enum ParamField { FIELD_FLOAT, FIELD_INT, FIELD_STRING, FIELD_VECTOR, FIELD_NUM_LIST, FIELD_NAME_LIST, FIELD_NONE };

struct FieldName {
  const char* name;
  ParamField field;
};

constexpr FieldName kFields[] = {
    {"AsFloat", FIELD_FLOAT},   {"AsID", FIELD_INT},        {"AsInt", FIELD_INT},
    {"AsString", FIELD_STRING}, {"AsVector", FIELD_VECTOR}, {"AsRange", FIELD_VECTOR},
    {"AsNumList", FIELD_NUM_LIST}, {"AsNameList", FIELD_NAME_LIST},
};

// An unknown name is not an error: reading it gives 0 and writing it does nothing.
ParamField FieldOf(const char* key) {
  for (const FieldName& entry : kFields) {
    if (std::strcmp(key, entry.name) == 0) return entry.field;
  }
  return FIELD_NONE;
}

// luaL_typerror does not return, so the dereference is reached only with a valid pointer.
GAIParam& CheckParam(lua_State* L, int index) {
  GAIParam* param = ToParam(L, index);
  if (!param) luaL_typerror(L, index, "GAIParam");
  return *param;
}

// t[0], then t[1] up to t[last], stopping at the first nil.
template <class Read>
void ForEachElement(lua_State* L, int index, int32_t last, Read read) {
  // The counter has 64 bits so that it can step past the largest int32_t last without overflow.
  // Index 0 is tried whatever last is: last 2 reads 0, 1 and 2.
  for (int64_t i = 0; i == 0 || i <= last; ++i) {
    lua_rawgeti(L, index, static_cast<int>(i));
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      return;
    }
    read();
    lua_pop(L, 1);
  }
}

// An element that is neither text nor number becomes an empty name, so the ones after it keep
// their positions.
CStr ElementText(lua_State* L) {
  switch (lua_type(L, -1)) {
    case LUA_TSTRING: return CStr(lua_tostring(L, -1));
    case LUA_TNUMBER: return NumberText(lua_tonumber(L, -1));
    default: return CStr();
  }
}

// A list whose kind follows t[0]: numbers or names. Any other t[0] changes nothing.
void TableToList(lua_State* L, int index, GAIParam& param) {
  const int32_t last = LegacyLength(L, index);
  if (last == -1) {
    param.SetNumList({});
    return;
  }
  lua_rawgeti(L, index, 0);
  const int firstType = lua_type(L, -1);
  lua_pop(L, 1);
  if (firstType == LUA_TNUMBER) {
    std::vector<int32_t> numbers;
    // Only t[0] has been checked; a later element that does not convert to a number is read by
    // lua_tonumber as 0.
    ForEachElement(L, index, last, [&] { numbers.push_back(TruncToInt32(lua_tonumber(L, -1))); });
    param.SetNumList(std::move(numbers));
  } else if (firstType == LUA_TSTRING) {
    std::vector<CStr> names;
    ForEachElement(L, index, last, [&] { names.push_back(ElementText(L)); });
    param.SetNameList(std::move(names));
  }
}

template <class T>
void PushList(lua_State* L, const std::vector<T>& list, void (*push)(lua_State*, const T&)) {
  // Sized for the hash part, as index 0 never lies in the array part. A list of 7 and 8 becomes
  // t[0] = 7 and t[1] = 8, the layout TableToList reads.
  lua_createtable(L, 0, static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) {
    push(L, list[i]);
    lua_rawseti(L, -2, static_cast<int>(i));
  }
}

void PushListNumber(lua_State* L, const int32_t& value) { lua_pushnumber(L, value); }
void PushListName(lua_State* L, const CStr& value) { lua_pushstring(L, value.c_str()); }

int Construct(lua_State* L) {
  // Counted before the new param is pushed, which would add one. With no argument or several, the
  // param keeps its default value.
  const int count = lua_gettop(L);
  GAIParam* param = PushNewParam(L);
  if (count == 1) ConvertToParam(L, 1, *param);
  return 1;
}

// Lists are built as new tables on each read, so changing an element does not change the param;
// the whole table has to be assigned back.
int GetField(lua_State* L) {
  const GAIParam& param = CheckParam(L, 1);
  switch (FieldOf(luaL_checkstring(L, 2))) {
    case FIELD_FLOAT: lua_pushnumber(L, param.GetFloat()); break;
    case FIELD_INT: lua_pushnumber(L, param.GetInt()); break;
    case FIELD_STRING: lua_pushstring(L, param.ToString().c_str()); break;
    case FIELD_VECTOR: PushNewVector(L, param.GetVector()); break;
    case FIELD_NUM_LIST: PushList(L, param.GetNumList(), PushListNumber); break;
    case FIELD_NAME_LIST: PushList(L, param.GetNameList(), PushListName); break;
    case FIELD_NONE: lua_pushnumber(L, 0); break;
  }
  return 1;
}

// The value is converted only when it is the one value after the key.
int SetField(lua_State* L) {
  GAIParam& param = CheckParam(L, 1);
  const ParamField field = FieldOf(luaL_checkstring(L, 2));
  // The field name only has to be a known one; it does not convert the value. Assigning "x" to
  // AsInt stores a string.
  if (field != FIELD_NONE && lua_gettop(L) == 3) ConvertToParam(L, 3, param);
  return 0;
}

int Collect(lua_State* L) {
  if (GAIParam* param = ToParam(L, 1)) param->Reset();
  return 0;
}

}  // namespace

void RegisterParamType(lua_State* L) {
  lua_register(L, "GAIParam", Construct);
  NewTag(L, TAG_GAIPARAM);
  SetTagMethod(L, TAG_GAIPARAM, "__gc", Collect);
  SetTagMethod(L, TAG_GAIPARAM, "__index", GetField);
  SetTagMethod(L, TAG_GAIPARAM, "__newindex", SetField);
}

GAIParam* PushNewParam(lua_State* L) {
  // Lua owns the memory, so the pointer holds only while the userdata is reachable. The tag is set
  // after construction, so __gc never meets an unbuilt object.
  auto* param = new (lua_newuserdata(L, sizeof(GAIParam))) GAIParam();
  SetTag(L, -1, TAG_GAIPARAM);
  return param;
}

GAIParam* ToParam(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !HasTag(L, index, TAG_GAIPARAM)) return nullptr;
  return static_cast<GAIParam*>(lua_touserdata(L, index));
}

void ConvertToParam(lua_State* L, int index, GAIParam& param) {
  // TableToList pushes values, which would shift a negative index: with three values on the stack,
  // -1 becomes 3.
  if (index < 0) index = lua_gettop(L) + index + 1;
  switch (lua_type(L, index)) {
    case LUA_TUSERDATA:
      if (const GAIParam* other = ToParam(L, index)) {
        param = *other;
      } else if (const CVector* v = ToVector(L, index)) {
        param.SetVector(*v);
      }
      return;
    // Whole numbers are stored as float too, so those beyond 24 bits lose precision: 16777217
    // becomes 16777216.
    case LUA_TNUMBER: param.SetFloat(static_cast<float>(lua_tonumber(L, index))); return;
    case LUA_TSTRING: param.SetString(CStr(lua_tostring(L, index))); return;
    case LUA_TTABLE: TableToList(L, index, param); return;
    // nil, booleans and functions leave the param as it was.
    default: return;
  }
}

}  // namespace vok::script
