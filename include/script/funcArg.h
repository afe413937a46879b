#pragma once
// funcArg: one value passed between Lua and a native of the stack form (global natives and
// export rows of kind 1), or between engine code and a script function it calls by name.
// A text is owned by the argument: copied in, released when it changes or goes.

#include <cstdint>

#include "core/CVector.h"

class Object;

enum funcArgType : int32_t {
  ARGTYPE_NONE = 0,
  ARGTYPE_INT = 1,
  ARGTYPE_FLOAT = 2,
  ARGTYPE_BOOL = 3,
  ARGTYPE_STRING = 4,
  ARGTYPE_VECTOR = 5,
  ARGTYPE_OBJECT = 6,
};

class funcArg {
 public:
  funcArg() = default;
  funcArg(const funcArg& other);
  funcArg(funcArg&& other) noexcept;
  funcArg& operator=(const funcArg& other);
  funcArg& operator=(funcArg&& other) noexcept;
  // Inline: a funcStack destroys 33 arguments per call, and only texts need work.
  ~funcArg() {
    if (m_type == ARGTYPE_STRING) FreeString();
  }

  funcArgType GetType() const { return m_type; }

  void SetInt(int32_t value);
  void SetFloat(float value);
  void SetBool(bool value);
  // A null text stays null.
  void SetString(const char* text);
  void SetVector(const CVector& value);
  void SetObject(Object* value);

  // A reading that does not match the type (a script passed or returned something else) is
  // logged and gives 0, false, null or the zero vector.
  int32_t GetInt() const;
  // FLOAT, or INT converted.
  float GetFloat() const;
  // BOOL, or OBJECT (true when not null).
  bool GetBool() const;
  const char* GetString() const;
  CVector GetVector() const;
  // OBJECT, or the false BOOL that a Lua nil becomes (null).
  Object* GetObject() const;

  // Releases the text of a STRING argument; the type stays STRING.
  void FreeString();
  // Back to the empty argument.
  void Clear();

 private:
  void CopyFrom(const funcArg& other);
  void TakeFrom(funcArg& other);

  funcArgType m_type = ARGTYPE_NONE;
  union {
    float m_v[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_i;
    float m_f;
    bool m_b;
    char* m_s;
    Object* m_o;
  };
};
