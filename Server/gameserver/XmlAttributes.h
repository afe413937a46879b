#pragma once
// Typed readers of XML attributes with one rule: an absent attribute leaves the output as it
// was (callers preset their defaults); an empty one gives 0; otherwise the leading number of
// the text counts and the rest is ignored ("12abc" reads as 12, "abc" as 0). Numbers are read
// in the "C" notation. A float that is not finite (inf, nan, or beyond the float range) reads
// as 0, so no later conversion of a data value meets one; a hexadecimal text reads as its
// leading 0. Lists in texts read their floats by the same rule (TextToFloat).

#include <cstdint>

#include "core/CVector.h"
#include "core/stringvok.h"

class XmlNode;

void ReadIntAttr(XmlNode* element, const CStr& name, int32_t& out);
void ReadFloatAttr(XmlNode* element, const CStr& name, float& out);
// True when the number is not 0.
void ReadBoolAttr(XmlNode* element, const CStr& name, bool& out);
void ReadLongAttr(XmlNode* element, const CStr& name, int32_t& out);
// Blank-separated components; those the text does not hold are 0.
void ReadVec2Attr(XmlNode* element, const CStr& name, float& x, float& y);
void ReadVectorAttr(XmlNode* element, const CStr& name, CVector& out);

// A save's counter (an id or a number that only grows): a decimal from 0 to 2147483647. An
// absent attribute leaves out as it was; any other text is refused with a log line naming the
// attribute and its text, and out keeps its value. False when refused.
bool ReadCounterAttr(XmlNode* element, const char* name, int32_t& out);

// Writers of the save games' numbers: "%d", "%.3f" and three "%.3f" separated by blanks.
void WriteIntAttr(XmlNode* element, const char* name, int32_t value);
void WriteFloatAttr(XmlNode* element, const char* name, float value);
void WriteVectorAttr(XmlNode* element, const char* name, const CVector& value);

// The attribute's text; false, with text untouched, when the element lacks it.
bool ReadTextAttr(XmlNode* element, const CStr& name, CStr& text);
