#include "engine/script/CalledNames.h"

#include <cstring>

#include "engine/script/ScriptState.h"

namespace vok::script {

namespace {

// Every call of a script function by name passes here: the first characters rule out most
// other names without a call to strcmp.
inline bool SameName(const CStr& text, int ref, const char* name) {
  if (ref == LUA_NOREF) return false;
  const char* chars = text.c_str();
  return chars[0] == name[0] && std::strcmp(chars, name) == 0;
}

}  // namespace

// Engine code tends to call one function many times in a row: the entry found last is
// tried first.
bool CalledNames::Push(lua_State* L, const char* name) {
  const Entry* entry = &m_entries[m_last];
  if (L != m_state || StateSerial() != m_serial || !SameName(entry->text, entry->ref, name)) {
    Follow(L);
    entry = Find(name);
    if (!entry) return false;
    m_last = static_cast<int>(entry - m_entries);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, entry->ref);
  return true;
}

void CalledNames::Remember(lua_State* L, const char* name) {
  Follow(L);
  if (Find(name)) return;
  Entry& entry = m_entries[m_next];
  m_next = (m_next + 1) % kEntries;
  luaL_unref(L, LUA_REGISTRYINDEX, entry.ref);
  entry.ref = LUA_NOREF;
  lua_pushstring(L, name);
  entry.ref = luaL_ref(L, LUA_REGISTRYINDEX);
  entry.text = name;
}

void CalledNames::Follow(lua_State* L) {
  if (L == m_state && StateSerial() == m_serial) return;
  for (Entry& entry : m_entries) entry = Entry();
  m_last = 0;
  m_next = 0;
  m_state = L;
  m_serial = StateSerial();
}

const CalledNames::Entry* CalledNames::Find(const char* name) const {
  for (const Entry& entry : m_entries) {
    if (SameName(entry.text, entry.ref, name)) return &entry;
  }
  return nullptr;
}

}  // namespace vok::script
