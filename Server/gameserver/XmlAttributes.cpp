/*
 * Turns XML attribute texts into typed values and writes numbers back as text. The readers fetch
 * their text through AttributeText and return before touching the output when it gives null, which
 * is how presets survive. The float and vector readers share ReadFloats. ReadCounterAttr is the
 * strict exception: it accepts only a text that is a number to its end.
 */
#include "Server/gameserver/XmlAttributes.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "Server/param/ListText.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

const char* AttributeText(XmlNode* element, const CStr& name) {
  // A null element and a null node both count as an absent attribute, so callers can pass on the
  // result of a failed child lookup.
  if (!element || element->IsNull()) return nullptr;
  return element->GetAttribute(name.c_str());
}

// Up to count leading numbers of the text; the rest of out is 0.
void ReadFloats(const char* text, float* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = 0.0f;
  for (int i = 0; i < count; ++i) {
    const char* end = nullptr;
    out[i] = ReadLeadingFloat(text, &end);
    // No progress means no further number: the remaining components keep the 0 set above, so "1 2"
    // read as a vector gives 1, 2, 0.
    if (end == text) return;
    text = end;
  }
}

}  // namespace

void ReadIntAttr(XmlNode* element, const CStr& name, int32_t& out) {
  if (const char* text = AttributeText(element, name)) out = TextToInt32(text);
}

void ReadFloatAttr(XmlNode* element, const CStr& name, float& out) {
  if (const char* text = AttributeText(element, name)) ReadFloats(text, &out, 1);
}

void ReadBoolAttr(XmlNode* element, const CStr& name, bool& out) {
  if (const char* text = AttributeText(element, name)) out = TextToInt32(text) != 0;
}

// A long is 32 bits here, so it reads as an int does.
void ReadLongAttr(XmlNode* element, const CStr& name, int32_t& out) { ReadIntAttr(element, name, out); }

void ReadVec2Attr(XmlNode* element, const CStr& name, float& x, float& y) {
  const char* text = AttributeText(element, name);
  if (!text) return;
  float values[2];
  ReadFloats(text, values, 2);
  x = values[0];
  y = values[1];
}

void ReadVectorAttr(XmlNode* element, const CStr& name, CVector& out) {
  const char* text = AttributeText(element, name);
  if (!text) return;
  float values[3];
  ReadFloats(text, values, 3);
  out = CVector(values[0], values[1], values[2]);
}

bool ReadCounterAttr(XmlNode* element, const char* name, int32_t& out) {
  const char* text = AttributeText(element, name);
  if (!text) return true;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success; a stale value would refuse a
  // good text.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // Refused in turn are a text without digits, trailing characters ("12abc"), a value beyond long
  // long, and one outside the int32 counter range, such as "-1" or "2147483648".
  if (end != text && *end == 0 && errno == 0 && value >= 0 && value <= INT32_MAX) {
    out = static_cast<int32_t>(value);
    return true;
  }
  VOK_LOGF(LOG_INFO, "Error: the saved counter %s \"%s\" is not a number from 0 to %d; it stays %d", name, text,
           INT32_MAX, out);
  return false;
}

bool ReadTextAttr(XmlNode* element, const CStr& name, CStr& text) {
  const char* value = AttributeText(element, name);
  if (!value) return false;
  text = value;
  return true;
}

void WriteIntAttr(XmlNode* element, const char* name, int32_t value) {
  element->SetAttribute(name, CStr::format_("%d", value).c_str());
}

void WriteFloatAttr(XmlNode* element, const char* name, float value) {
  // Three decimals are kept, so a save rounds: 1.23456 is written as "1.235" and reads back as
  // that.
  element->SetAttribute(name, CStr::format_("%.3f", static_cast<double>(value)).c_str());
}

void WriteVectorAttr(XmlNode* element, const char* name, const CVector& value) {
  element->SetAttribute(name, CStr::format_("%.3f %.3f %.3f", static_cast<double>(value.x), static_cast<double>(value.y),
                                            static_cast<double>(value.z))
                                  .c_str());
}
