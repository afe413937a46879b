#pragma once
// DialogStrings: the texts the game shows by number (message boxes, cinema boxes, log
// entries, quest texts, object hints), each with its picture, voice and a few attributes,
// read from the level's own dialog file and the common one. A later record of an id replaces
// the earlier one, also across the two files, so the common file has the last word.
//
// File: a root "resource" holding "string" elements with "id" (decimal, as atoi reads it: a
// missing or non-numeric id is 0) and the optional attributes of DialogString; "value" is
// text of the configured code page.

#include <cstdint>
#include <unordered_map>

#include "core/stringW.h"
#include "core/stringvok.h"

class vokLevel;

struct DialogString {
  CStrW text;  // "value"
  CStr image;
  CStr sound;
  int32_t parentId = -1;
  int32_t dizId = -1;
  int32_t time = -1;
  int32_t mainquest = 0;
  int32_t isTownMark = 0;
  CStr modelName;
};

class DialogStrings {
 public:
  static constexpr const char* kCommonFile = "data\\if\\diz\\dialogs.xml";

  // Reads one file into the table; false (logged, the table as it was) when the file cannot
  // be opened or parsed. True also for a file without a "resource" element.
  bool Load(const CStr& path);
  // Empties the table, then loads the level's file (its DLGSTRINGS value in the level's
  // folder) and, only when that loaded, the common file. True when both loaded. Without a
  // level there is no level file.
  bool Reload(const vokLevel* level);
  void Clear() { m_strings.clear(); }

  // Null when the id has no record.
  const DialogString* Find(int32_t id) const;
  std::size_t Size() const { return m_strings.size(); }

 private:
  std::unordered_map<int32_t, DialogString> m_strings;
};
