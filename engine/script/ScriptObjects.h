#pragma once
// Engine objects and classes as Lua tables: the tags of the object model, and how the tables
// are let go when an object dies or the state closes.

#include <lua.hpp>

class Object;

namespace vok::script {

// The tags of object tables, their handles, class tables, method handles and global natives.
void RegisterObjectTags(lua_State* L);

// Called (through the Kernel) when an engine object is destroyed: the object's table loses
// its link, so a script that still holds it gets an invalid-argument error, not a freed object.
void UnlinkDestroyedObject(Object* obj);

// Before the state closes: every object and class record that has a table forgets its
// reference, so that a later state builds new ones.
void ForgetScriptTables(lua_State* L);

}  // namespace vok::script
