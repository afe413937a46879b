/*
 * Checks the number texts in a scene object's attributes and logs those that cannot be held.
 * Report walks a table pairing attribute names with test functions and leaves the element
 * unchanged; ObjectID relies on the same integer test before it converts the text.
 */
#include "Server/gameserver/SceneNumbers.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A leading decimal integer within the 32-bit range; an empty text reads as 0 by rule.
bool HoldsInt32(const char* text) {
  while (IsBlank(*text)) ++text;
  if (!*text) return true;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // Only the leading number counts: "12abc" passes as 12, "abc" fails because nothing was
  // consumed, and errno catches values beyond even 64 bits.
  return end != text && errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
}

// Vectors are written "x y z" or "(x,y,z)", and "()" for none.
bool IsSeparator(char c) { return IsBlank(c) || c == '(' || c == ')' || c == ','; }

// Every separated piece a finite decimal number within the float range.
bool HoldsFloats(const char* text) {
  for (const char* p = text; *p;) {
    while (IsSeparator(*p)) ++p;
    if (!*p) break;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    // strtod would accept "0x10" as 16, so hexadecimal is refused first, after an optional sign.
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return false;
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    // The negated comparison also fails NaN; 1e39 fits a double but exceeds the float range.
    if (end == p || !(std::fabs(value) <= FLT_MAX)) return false;
    p = end;
    while (*p && !IsSeparator(*p)) ++p;
  }
  return true;
}

CStr Describe(XmlNode* element) {
  const char* id = element->GetAttribute("ObjectID");
  const char* name = element->GetAttribute("name");
  const char* model = element->GetAttribute("ModelName");
  // Builds a label from whichever attributes are filled in, such as: object "gate" ObjectID 7.
  CStr text = model && *model ? CStr(model) : CStr("object");
  if (name && *name) text += CStr(" \"") + name + "\"";
  if (id && *id) text += CStr(" ObjectID ") + id;
  return text;
}

}  // namespace

namespace scene_numbers {

void Report(XmlNode* element, const CStr& path) {
  struct Check {
    const char* name;
    bool (*holds)(const char*);
  };
  static constexpr Check kChecks[] = {
      {"ObjectID", HoldsInt32}, {"Belong", HoldsInt32}, {"pos", HoldsFloats}, {"Server_Pos", HoldsFloats},
      {"Angle", HoldsFloats}};
  for (const Check& check : kChecks) {
    const char* text = element->GetAttribute(check.name);
    if (!text || check.holds(text)) continue;
    VOK_LOGF(LOG_INFO, "Error: %s: %s: %s \"%s\" is not a number the game can hold; it is read as 0 or cut",
             path.c_str(), Describe(element).c_str(), check.name, text);
  }
}

int32_t ObjectID(XmlNode* element) {
  const char* text = element->GetAttribute("ObjectID");
  // HoldsInt32 accepts an empty text, so it is refused here; otherwise it would become id 0.
  if (!text || !*text || !HoldsInt32(text)) return -1;
  return static_cast<int32_t>(std::strtoll(text, nullptr, 10));
}

}  // namespace scene_numbers
