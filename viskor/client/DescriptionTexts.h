#pragma once
// The description and help text files of the client: a root element whose "Item" children
// carry an "id" and a "diz" text, stored as wide text in the configured code page. A later
// item of the same id replaces the earlier text.

#include <string>
#include <unordered_map>

#include "core/stringW.h"
#include "core/stringvok.h"

using DescriptionTable = std::unordered_map<std::string, CStrW>;

// The three description files of a level: units by model name, spells by model number (as
// text), perks by name.
struct DescriptionTexts {
  DescriptionTable units;
  DescriptionTable spells;
  DescriptionTable perks;
};

// Reads the file's items into the table; false with the reader's error text when the file
// cannot be opened or parsed, or has no such root (the table is then left as it was).
// skipEmptyIds leaves out the items without an id.
bool ReadDescriptionTexts(const CStr& path, const char* root, bool skipEmptyIds, DescriptionTable& table,
                          CStr& error);
