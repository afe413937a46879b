#include "script/funcArg.h"

#include <cstring>

#include "core/Hooks.h"
#include "engine/script/ScriptCheck.h"

namespace {

// True when the value holds what the reader asks for; otherwise the reading is logged.
bool Holds(bool matches, const char* condition) {
  if (!matches) vok::script::LogFailedCheck(condition);
  return matches;
}

char* CopyText(const char* text) {
  if (!text) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(VOK_ALLOC(size));
  std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

funcArg::funcArg(const funcArg& other) { CopyFrom(other); }

funcArg::funcArg(funcArg&& other) noexcept { TakeFrom(other); }

funcArg& funcArg::operator=(const funcArg& other) {
  if (this == &other) return *this;
  Clear();
  CopyFrom(other);
  return *this;
}

funcArg& funcArg::operator=(funcArg&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  TakeFrom(other);
  return *this;
}

void funcArg::CopyFrom(const funcArg& other) {
  m_type = other.m_type;
  std::memcpy(m_v, other.m_v, sizeof(m_v));
  if (m_type == ARGTYPE_STRING) m_s = CopyText(other.m_s);
}

// The other keeps its type but no longer owns a text.
void funcArg::TakeFrom(funcArg& other) {
  m_type = other.m_type;
  std::memcpy(m_v, other.m_v, sizeof(m_v));
  if (other.m_type == ARGTYPE_STRING) other.m_s = nullptr;
}

void funcArg::SetInt(int32_t value) {
  Clear();
  m_type = ARGTYPE_INT;
  m_i = value;
}

void funcArg::SetFloat(float value) {
  Clear();
  m_type = ARGTYPE_FLOAT;
  m_f = value;
}

void funcArg::SetBool(bool value) {
  Clear();
  m_type = ARGTYPE_BOOL;
  m_b = value;
}

void funcArg::SetString(const char* text) {
  char* copy = CopyText(text);
  Clear();
  m_type = ARGTYPE_STRING;
  m_s = copy;
}

void funcArg::SetVector(const CVector& value) {
  Clear();
  m_type = ARGTYPE_VECTOR;
  m_v[0] = value.x;
  m_v[1] = value.y;
  m_v[2] = value.z;
}

void funcArg::SetObject(Object* value) {
  Clear();
  m_type = ARGTYPE_OBJECT;
  m_o = value;
}

int32_t funcArg::GetInt() const {
  return Holds(m_type == ARGTYPE_INT, "m_type == ARGTYPE_INT") ? m_i : 0;
}

float funcArg::GetFloat() const {
  if (!Holds(m_type == ARGTYPE_FLOAT || m_type == ARGTYPE_INT, "m_type == ARGTYPE_FLOAT || m_type == ARGTYPE_INT")) {
    return 0.0f;
  }
  return m_type == ARGTYPE_FLOAT ? m_f : static_cast<float>(m_i);
}

bool funcArg::GetBool() const {
  if (!Holds(m_type == ARGTYPE_BOOL || m_type == ARGTYPE_OBJECT, "m_type == ARGTYPE_BOOL || m_type == ARGTYPE_OBJECT")) {
    return false;
  }
  return m_type == ARGTYPE_BOOL ? m_b : m_o != nullptr;
}

const char* funcArg::GetString() const {
  return Holds(m_type == ARGTYPE_STRING, "m_type == ARGTYPE_STRING") ? m_s : nullptr;
}

CVector funcArg::GetVector() const {
  return Holds(m_type == ARGTYPE_VECTOR, "m_type == ARGTYPE_VECTOR") ? CVector(m_v[0], m_v[1], m_v[2]) : CVector();
}

Object* funcArg::GetObject() const {
  const bool readable = m_type == ARGTYPE_OBJECT || (m_type == ARGTYPE_BOOL && !m_b);
  return Holds(readable, "m_type == ARGTYPE_OBJECT || (m_type == ARGTYPE_BOOL && !m_b)") && m_type == ARGTYPE_OBJECT
             ? m_o
             : nullptr;
}

void funcArg::FreeString() {
  if (m_type != ARGTYPE_STRING) return;
  VOK_FREE(m_s);
  m_s = nullptr;
}

void funcArg::Clear() {
  FreeString();
  m_type = ARGTYPE_NONE;
  m_v[0] = m_v[1] = m_v[2] = 0.0f;
}
