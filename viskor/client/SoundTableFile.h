#pragma once
// The reading both sound tables share: the file's root element of the table's name, each
// "Item" with an "id" of the table's names (compared exactly) handed on with its index.
// A file that cannot be opened or parsed is logged as "cannot load <path> err: <error>".

#include <cstdint>
#include <functional>

#include "core/XmlDocument.h"
#include "core/stringvok.h"

namespace sound_table {

// False (logged) when the file cannot be read; true otherwise, also without the root.
bool Read(const CStr& path, const char* root, const char* const* names, int32_t count,
          const std::function<void(XmlNode& item, int32_t id)>& take);

}  // namespace sound_table
