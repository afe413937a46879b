#pragma once
// Short names of C++ functions from their linker names, for crash reports: a signal handler
// cannot use the runtime's demangler, which allocates.

#include <cstddef>

namespace plat {

// Writes the qualified name that a mangled linker name spells ("_ZN5Scene4DrawEv" gives
// "Scene::Draw") into out, or the name as it stands when it is not mangled. Empty when the
// name is mangled in a form this reader does not follow. Allocates nothing.
void ShortSymbolName(const char* linkerName, char* out, size_t capacity);

}  // namespace plat
