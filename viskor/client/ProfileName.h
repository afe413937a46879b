#pragma once
// A player's profile name, as the menus let it be typed and as the client reads it from the
// configuration or the console: never a path, so that the folder it names lies directly below
// data/profiles.

#include <cstddef>

#include "core/stringvok.h"

// The profile folder's name, as the log and the menus spell it.
inline constexpr const char* kProfilesFolder = "data\\profiles";

// Bytes of the longest profile name.
inline constexpr std::size_t kMaxProfileNameLength = 32;

// Letters (the code page's too), digits, blanks, '-', '_' and '.'; not empty, not longer than
// the limit, no blank or dot at either end (so neither "." nor "..").
bool IsProfileName(const CStr& name);

// The profile's folder as the game's files name it, "data\profiles\<name>"; empty when the
// name is refused.
CStr ProfileFolderPath(const CStr& name);
