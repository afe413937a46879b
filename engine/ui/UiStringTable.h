#pragma once
// UiStringTable: the texts of the interface by key, in the current language. The window
// station keeps one: the built-in texts of the standard dialog buttons first, then the
// entries of the string file named by pathToResource, which may override them. Captions
// refer to a text by writing its key between two carets (^ok^); ExpandString replaces every
// such reference.
//
// Keys are 8-bit and compared byte by byte (case-sensitive); texts are wide. A key the table
// lacks never fails: it shows as the key followed by "MISSING!", so a forgotten key is
// visible on screen.

#include <map>

#include "core/stringW.h"
#include "core/stringvok.h"

class UiStringTable {
 public:
  static constexpr const char16_t* kMissingSuffix = u"MISSING!";

  // Stores "ok", "cancel", "yes", "no" and "error" with their English texts, replacing
  // existing entries.
  void SetDefaultStrings();
  // Adds the "string" elements under the top-level "resource" element of the file; a later
  // entry of a key replaces the earlier one. An empty path does nothing; a file that cannot
  // be read or has no "resource" is reported in the log and changes nothing.
  void LoadStrings(const CStr& path);
  // True and out = the text of the key; false and out = the missing-key text.
  bool FindString(CStrW& out, const CStr& key) const;
  CStrW GetString(const CStr& key) const;
  // The text with every ^key^ replaced by GetString(key); a caret without a partner stays.
  CStrW ExpandString(const CStrW& text) const;
  // Stores one entry, replacing the text of a key already there.
  void SetString(const CStr& key, const CStrW& text);

  int Count() const { return static_cast<int>(m_strings.size()); }

 private:
  std::map<CStr, CStrW> m_strings;
};
