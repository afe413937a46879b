#include "viskor/client/ProfileName.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

bool IsNameCharacter(unsigned char c) {
  if (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.') return true;
  // The letters of the code pages the game's texts use lie above 0xBF; 0xD7 and 0xF7 are the
  // multiplication and division signs there.
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

bool IsEdgeCharacter(char c) { return c == ' ' || c == '.'; }

}  // namespace

bool IsProfileName(const CStr& name) {
  const std::string text = name.c_str() ? name.c_str() : "";
  if (text.empty() || text.size() > kMaxProfileNameLength) return false;
  if (IsEdgeCharacter(text.front()) || IsEdgeCharacter(text.back())) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return IsNameCharacter(static_cast<unsigned char>(c)); });
}

CStr ProfileFolderPath(const CStr& name) {
  if (!IsProfileName(name)) return CStr();
  return CStr(kProfilesFolder) + "\\" + name;
}
