#pragma once
// The description files of the client's windows (data\if\diz\*.xml): a root element holding
// "Item" elements, each with an "id" (a model, perk or mage name) and a "diz" text in the
// configured code page. The files are a modder's: at most kMaxItems items are read.

#include <cstddef>
#include <functional>

#include "core/stringW.h"
#include "core/stringvok.h"

inline constexpr std::size_t kMaxDescriptionItems = 4096;

// Hands every item with an id to take, in file order; a missing "diz" gives an empty text.
// False when the file cannot be read; a file without the root gives no items and true.
bool ReadDescriptionItems(const CStr& file, const char* root,
                          const std::function<void(const CStr& id, const CStrW& text)>& take);
