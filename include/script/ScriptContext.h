#pragma once
// ScriptContext: the call context of an export row of kind 0. The native reads its
// arguments by position (0 is the object the method was called on) and pushes its results.
// Readers that meet a value of the wrong type raise a Lua error, which ends the running
// chunk; the native does not return from that reader.

#include <cstdint>

struct lua_State;
class Object;
class GAIParam;
struct CVector;

// The game layer tells the engine how to read a game object's id (GetParam turns a game
// object's table into a GAIPARAM_ID parameter).
using ScriptObjectIdReader = int32_t (*)(Object* gameObject);
void SetScriptObjectIdReader(ScriptObjectIdReader reader);

class ScriptContext {
 public:
  // base: Lua stack index of argument 0; count: number of arguments including argument 0.
  ScriptContext(lua_State* L, int32_t base, int32_t count);
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  virtual int32_t GetArgCount();
  // A position past the last argument counts as not nil.
  virtual bool IsArgNotNil(int32_t i);
  // Null for nil; an object of another class, a destroyed object or any other value is an
  // invalid argument (logged, then a Lua error).
  virtual Object* GetObject(int32_t i, const char* className);
  virtual int32_t GetInt(int32_t i);
  virtual float GetFloat(int32_t i);
  // Owned by Lua; valid while the call runs.
  virtual const char* GetString(int32_t i);
  // The script's own vector: writes change it.
  virtual CVector* GetVector(int32_t i);
  // The script's own parameter, or a new one converted from a vector, number, string or
  // game object; valid while the call runs.
  virtual GAIParam* GetParam(int32_t i);

  // Each returns the number of results pushed so far.
  virtual int32_t PushBool(bool value);
  virtual int32_t PushObject(Object* obj);
  virtual int32_t PushFloat(float value);
  virtual int32_t PushInt(int32_t value);
  virtual int32_t PushString(const char* text);
  virtual int32_t PushVector(const CVector& value);
  virtual int32_t PushParam(const GAIParam& value);

  // A flag as scripts written for Lua 4.0 pass it, which has no boolean type: a number is
  // true when it is not 0 (so Toggle(0) means false); nil and false are false, every other
  // value is true. A position past the last argument reads as nil. Declared after the pushers
  // so that the earlier slots keep their order.
  virtual bool GetBool(int32_t i);

  virtual ~ScriptContext() = default;

  // GetObject with the class of T.
  template <class T>
  T* GetObjectOf(int32_t i) {
    return static_cast<T*>(GetObject(i, T::GetClassRecord()->m_name));
  }

  int32_t GetResults() const { return m_results; }

 private:
  // The Lua stack index of position i; a negative position raises "not enough arguments".
  int StackIndex(int32_t i);
  // The Lua type at position i; none past the last argument.
  int ArgType(int32_t i);

  lua_State* m_L;
  int32_t m_base;
  int32_t m_count;
  int32_t m_results = 0;
};
