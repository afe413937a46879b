#pragma once
// The Lua strings of the function names that engine code called lately, anchored in the
// registry. A repeated call then finds its function with one registry read and one raw
// read of the globals, instead of making (hashing and interning) the name's string again.
// Remembering makes a string, which allocates: it belongs inside a protected call.

#include <cstdint>
#include <lua.hpp>

#include "core/stringvok.h"

namespace vok::script {

class CalledNames {
 public:
  // Pushes the name's string; false, with nothing pushed, when the name is not remembered.
  bool Push(lua_State* L, const char* name);
  // Remembers the name, in place of the oldest one when all places are taken.
  void Remember(lua_State* L, const char* name);

 private:
  struct Entry {
    CStr text;
    int ref = LUA_NOREF;
  };
  static constexpr int kEntries = 16;

  // The entries of an earlier state are dropped: their references meant nothing here.
  void Follow(lua_State* L);
  const Entry* Find(const char* name) const;

  Entry m_entries[kEntries];
  int m_last = 0;
  int m_next = 0;
  lua_State* m_state = nullptr;
  uint32_t m_serial = 0;
};

}  // namespace vok::script
