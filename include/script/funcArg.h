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
  // Inline, like the setters and readers of plain values: every script call crosses them,
  // and only texts need work.
  ~funcArg() {
    if (m_type == ARGTYPE_STRING) FreeString();
  }

  funcArgType GetType() const { return m_type; }

  void SetInt(int32_t value) {
    Become(ARGTYPE_INT);
    m_i = value;
  }
  void SetFloat(float value) {
    Become(ARGTYPE_FLOAT);
    m_f = value;
  }
  void SetBool(bool value) {
    Become(ARGTYPE_BOOL);
    m_b = value;
  }
  // A null text stays null.
  void SetString(const char* text);
  void SetVector(const CVector& value);
  void SetObject(Object* value) {
    Become(ARGTYPE_OBJECT);
    m_o = value;
  }

  // A reading that does not match the type (a script passed or returned something else) is
  // logged and gives 0, false, null or the zero vector.
  int32_t GetInt() const {
    if (m_type == ARGTYPE_INT) return m_i;
    Mismatch("m_type == ARGTYPE_INT");
    return 0;
  }
  // FLOAT, or INT converted.
  float GetFloat() const {
    if (m_type == ARGTYPE_FLOAT) return m_f;
    if (m_type == ARGTYPE_INT) return static_cast<float>(m_i);
    Mismatch("m_type == ARGTYPE_FLOAT || m_type == ARGTYPE_INT");
    return 0.0f;
  }
  // BOOL, or OBJECT (true when not null).
  bool GetBool() const {
    if (m_type == ARGTYPE_BOOL) return m_b;
    if (m_type == ARGTYPE_OBJECT) return m_o != nullptr;
    Mismatch("m_type == ARGTYPE_BOOL || m_type == ARGTYPE_OBJECT");
    return false;
  }
  const char* GetString() const {
    if (m_type == ARGTYPE_STRING) return m_s;
    Mismatch("m_type == ARGTYPE_STRING");
    return nullptr;
  }
  CVector GetVector() const;
  // OBJECT, or the false BOOL that a Lua nil becomes (null).
  Object* GetObject() const {
    if (m_type == ARGTYPE_OBJECT) return m_o;
    if (m_type != ARGTYPE_BOOL || m_b) Mismatch("m_type == ARGTYPE_OBJECT || (m_type == ARGTYPE_BOOL && !m_b)");
    return nullptr;
  }

  // Releases the text of a STRING argument; the type stays STRING.
  void FreeString();
  // Back to the empty argument.
  void Clear() { Become(ARGTYPE_NONE); }

 private:
  // Releases a text it owns, then takes the type with zeroed value words.
  void Become(funcArgType type) {
    if (m_type == ARGTYPE_STRING) FreeString();
    m_type = type;
    m_v[0] = m_v[1] = m_v[2] = 0.0f;
  }
  // A reading of another type: the condition it broke goes to the log.
  static void Mismatch(const char* condition);
  void CopyFrom(const funcArg& other);
  void TakeFrom(funcArg& other);

  // The value words of an empty argument are never read: leaving them unset makes an
  // argument one store.
  funcArgType m_type = ARGTYPE_NONE;
  union {
    float m_v[3];
    int32_t m_i;
    float m_f;
    bool m_b;
    char* m_s;
    Object* m_o;
  };
};
