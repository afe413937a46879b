/*
 * Lets scripts build, read, change and combine three-component vectors kept inside Lua userdata.
 * Construct and the operators make them through PushNewVector, which tags the userdata; ToVector
 * recognises that tag, and CheckVector turns a mismatch into a log line and a Lua error. The
 * operators, normalize and cross push a new vector, while zero, one and field assignment write
 * into the userdata itself, so other script variables holding it see the change.
 * RegisterVectorType sets up the tag and its events, so it has to run before scripts use vectors.
 */
#include "engine/script/LuaVector.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/script/ScriptCheck.h"
#include "engine/script/ScriptState.h"

namespace vok::script {

namespace {

constexpr const char* kSelfCheck = "paramTag == tag_luaVector";
constexpr const char* kFirstCheck = "param1tag == tag_luaVector";
constexpr const char* kSecondCheck = "param2tag == tag_luaVector";
constexpr const char* kPairCheck = "param1tag == tag_luaVector && param2tag == tag_luaVector";

// Without the root: (1, 2, 2) gives 9 here and 3 from Length.
float LengthSq(const CVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

int Normalize(lua_State* L) {
  PushNewVector(L, CheckVector(L, 1, kSelfCheck)->normalized());
  return 1;
}

int Length(lua_State* L) {
  lua_pushnumber(L, std::sqrt(LengthSq(*CheckVector(L, 1, kSelfCheck))));
  return 1;
}

int LengthSquared(lua_State* L) {
  lua_pushnumber(L, LengthSq(*CheckVector(L, 1, kSelfCheck)));
  return 1;
}

int SetAll(lua_State* L, float value) {
  *CheckVector(L, 1, kSelfCheck) = CVector(value, value, value);
  // Drops extra arguments so that the vector itself is on top and becomes the result, which lets a
  // script chain calls on it.
  lua_settop(L, 1);
  return 1;
}

int Zero(lua_State* L) { return SetAll(L, 0.0f); }
int One(lua_State* L) { return SetAll(L, 1.0f); }

// Both operands are checked before either is used.
void CheckPair(lua_State* L, CVector** a, CVector** b) {
  *a = ToVector(L, 1);
  *b = ToVector(L, 2);
  if (*a && *b) return;
  // Called for its error alone, at index 2 when the first operand was good, else at 1. It does not
  // return, so callers may dereference both pointers.
  CheckVector(L, *a ? 2 : 1, kPairCheck);
}

int Dot(lua_State* L) {
  CVector *a, *b;
  CheckPair(L, &a, &b);
  lua_pushnumber(L, dot(*a, *b));
  return 1;
}

int Cross(lua_State* L) {
  CVector *a, *b;
  CheckPair(L, &a, &b);
  PushNewVector(L, CVector::Cross(*a, *b));
  return 1;
}

struct Method {
  const char* name;
  lua_CFunction fn;
};

constexpr Method kMethods[] = {
    {"normalize", Normalize}, {"length", Length}, {"lengthSq", LengthSquared}, {"zero", Zero},
    {"one", One},             {"dot", Dot},       {"cross", Cross},
};

float* Component(CVector& v, const char* key, size_t length) {
  if (length != 1) return nullptr;
  switch (key[0]) {
    case 'x': return &v.x;
    case 'y': return &v.y;
    case 'z': return &v.z;
    default: return nullptr;
  }
}

int Construct(lua_State* L) {
  const int count = lua_gettop(L);
  // A lone vector is copied into a userdata of its own, so later writes to either leave the other
  // alone.
  if (count == 1) {
    if (const CVector* other = ToVector(L, 1)) {
      PushNewVector(L, *other);
      return 1;
    }
  }
  // Missing and nil components stay 0, and arguments past the third are ignored: CVector(1, nil,
  // 3) gives (1, 0, 3).
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 1; i <= 3 && i <= count; ++i) {
    if (!lua_isnil(L, i)) xyz[i - 1] = static_cast<float>(luaL_checknumber(L, i));
  }
  PushNewVector(L, CVector(xyz[0], xyz[1], xyz[2]));
  return 1;
}

// One letter: a component or nothing; a longer key: a method, or 0 for an unknown name.
int GetField(lua_State* L) {
  CVector* v = CheckVector(L, 1, kSelfCheck);
  size_t length = 0;
  const char* key = luaL_checklstring(L, 2, &length);
  if (length == 1) {
    const float* component = Component(*v, key, length);
    if (!component) return 0;
    lua_pushnumber(L, *component);
    return 1;
  }
  for (const Method& method : kMethods) {
    if (std::strcmp(key, method.name) == 0) {
      PushSharedFunction(L, method.fn);
      return 1;
    }
  }
  lua_pushnumber(L, 0);
  return 1;
}

int SetField(lua_State* L) {
  CVector* v = CheckVector(L, 1, kSelfCheck);
  size_t length = 0;
  const char* key = luaL_checklstring(L, 2, &length);
  const float value = static_cast<float>(luaL_checknumber(L, 3));
  // An unknown key is dropped without an error, though the value must be a number even then.
  if (float* component = Component(*v, key, length)) *component = value;
  return 0;
}

int Add(lua_State* L) {
  // Both references point into userdata that stay on the stack, so the collector cannot free them
  // while the result is allocated.
  const CVector& a = *CheckVector(L, 1, kFirstCheck);
  const CVector& b = *CheckVector(L, 2, kSecondCheck);
  PushNewVector(L, a + b);
  return 1;
}

int Sub(lua_State* L) {
  const CVector& a = *CheckVector(L, 1, kFirstCheck);
  const CVector& b = *CheckVector(L, 2, kSecondCheck);
  PushNewVector(L, a - b);
  return 1;
}

int Unm(lua_State* L) {
  PushNewVector(L, -*CheckVector(L, 1, kSelfCheck));
  return 1;
}

int Mul(lua_State* L) {
  // The factor may stand on either side: for 2 * v the vector index is 2 and the factor index 1.
  // Two vectors end here, as neither is a number.
  if (!lua_isnumber(L, 1) && !lua_isnumber(L, 2)) return luaL_error(L, "CVector: bad multiplier");
  const int vectorIndex = ToVector(L, 1) ? 1 : 2;
  const int factorIndex = lua_isnumber(L, 1) ? 1 : 2;
  const CVector& v = *CheckVector(L, vectorIndex, kSelfCheck);
  PushNewVector(L, v * static_cast<float>(lua_tonumber(L, factorIndex)));
  return 1;
}

}  // namespace

void RegisterVectorType(lua_State* L) {
  lua_register(L, "CVector", Construct);
  NewTag(L, TAG_LUA_VECTOR);
  SetTagMethod(L, TAG_LUA_VECTOR, "__index", GetField);
  SetTagMethod(L, TAG_LUA_VECTOR, "__newindex", SetField);
  SetTagMethod(L, TAG_LUA_VECTOR, "__add", Add);
  SetTagMethod(L, TAG_LUA_VECTOR, "__sub", Sub);
  SetTagMethod(L, TAG_LUA_VECTOR, "__unm", Unm);
  SetTagMethod(L, TAG_LUA_VECTOR, "__mul", Mul);
}

CVector* PushNewVector(lua_State* L, const CVector& value) {
  auto* v = new (lua_newuserdata(L, sizeof(CVector))) CVector(value);
  SetTag(L, -1, TAG_LUA_VECTOR);
  return v;
}

CVector* ToVector(lua_State* L, int index) {
  // The type test comes first: light userdata has no CVector block behind its pointer, and other
  // full userdata lacks the tag.
  if (lua_type(L, index) != LUA_TUSERDATA || !HasTag(L, index, TAG_LUA_VECTOR)) return nullptr;
  return static_cast<CVector*>(lua_touserdata(L, index));
}

CVector* CheckVector(lua_State* L, int index, const char* condition) {
  CVector* v = ToVector(L, index);
  if (v) return v;
  LogFailedCheck(condition);
  // Raises the error and does not come back; the return below is never reached, so callers use the
  // result without a null test.
  luaL_typerror(L, index, "CVector");
  return nullptr;
}

CStr VectorText(const CVector& v) { return CStr::format_("(%.3f, %.3f, %.3f)", v.x, v.y, v.z); }

}  // namespace vok::script
