#pragma once
// Display texts by name: the ModelNames table of the model table and the ObjectNames table of
// the object container.

#include <functional>
#include <string_view>
#include <unordered_map>

#include "core/stringW.h"
#include "core/stringvok.h"

struct CStrHash {
  std::size_t operator()(const CStr& text) const { return std::hash<std::string_view>()(text.c_str()); }
};

using DisplayNameTable = std::unordered_map<CStr, CStrW, CStrHash>;
