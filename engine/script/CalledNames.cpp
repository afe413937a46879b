#include "engine/script/CalledNames.h"

#include <cstring>

#include "engine/script/ScriptState.h"

namespace vok::script {

bool CalledNames::Push(lua_State* L, const char* name) {
  Follow(L);
  const Entry* entry = Find(name);
  if (!entry) return false;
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
  if (Matches(m_entries[m_last], name)) return &m_entries[m_last];
  for (int i = 0; i < kEntries; ++i) {
    if (!Matches(m_entries[i], name)) continue;
    m_last = i;
    return &m_entries[i];
  }
  return nullptr;
}

// Every call of a script function by name passes here: the first characters rule out most
// other names without a call to strcmp.
bool CalledNames::Matches(const Entry& entry, const char* name) {
  if (entry.ref == LUA_NOREF) return false;
  const char* text = entry.text.c_str();
  return text[0] == name[0] && std::strcmp(text, name) == 0;
}

}  // namespace vok::script
