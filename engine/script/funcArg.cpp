/*
 * Gives one script argument its value behaviour: copying duplicates a string, moving hands the
 * string over, and every other type is copied as plain bytes. Both assignments return early on
 * self-assignment, since clearing first would destroy the value about to be read.
 */
#include "script/funcArg.h"

#include <cstring>

#include "core/Hooks.h"
#include "engine/script/ScriptCheck.h"

namespace {

// The size counts the terminator, so "abc" takes 4 bytes and an empty string 1. Null stays null.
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

void funcArg::SetString(const char* text) {
  // The copy comes before the type change, in case text points into the string this argument
  // already holds.
  char* copy = CopyText(text);
  Become(ARGTYPE_STRING);
  m_s = copy;
}

void funcArg::SetVector(const CVector& value) {
  Become(ARGTYPE_VECTOR);
  m_v[0] = value.x;
  m_v[1] = value.y;
  m_v[2] = value.z;
}

CVector funcArg::GetVector() const {
  if (m_type == ARGTYPE_VECTOR) return CVector(m_v[0], m_v[1], m_v[2]);
  Mismatch("m_type == ARGTYPE_VECTOR");
  return CVector();
}

void funcArg::Mismatch(const char* condition) { vok::script::LogFailedCheck(condition); }

void funcArg::FreeString() {
  if (m_type != ARGTYPE_STRING) return;
  VOK_FREE(m_s);
  m_s = nullptr;
}

