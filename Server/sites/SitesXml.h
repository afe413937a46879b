#pragma once
// Helpers of the site classes' saved state and data: id lists as "12 7 30", the child
// elements of a state, and the check of numbers that files and scripts hand to a site.

#include <cstdint>
#include <vector>

#include "Server/param/XmlChildren.h"
#include "core/stringvok.h"

namespace sites_xml {

using xml_children::AddChild;
using xml_children::FindChild;

// The ids as "%d", one space apart, without a trailing space.
CStr FormatIds(const std::vector<int32_t>& ids);
// The blank-separated decimal ids of the text (null reads as empty); a token that is -1, no
// whole number or outside the int range is skipped.
std::vector<int32_t> ParseIds(const char* text);
// True for a finite value; otherwise false and a log line naming what and the object.
bool FiniteValue(const char* what, const CStr& objectName, float value);

}  // namespace sites_xml
