#pragma once
// Keys of the units' save state that need care. Counters the game only steps or sums: a saved
// value beyond the range the game reaches is refused on load, and sums stop at the int's
// range, so a crafted save cannot make them overflow. The selection of troops and armies,
// which keep no base keys.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/stringvok.h"

class XmlNode;

// The sum cut to the range of an int32.
inline int32_t SaturatedInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Reads the attribute when present; a value outside [lowest, highest] leaves out unchanged and
// writes a log line naming the object, the attribute and the value.
void ReadCounterAttr(XmlNode* element, const char* name, int32_t& out, int32_t lowest, int32_t highest, const CStr& objectName);

// The selection flag of a troop or an army from its "Selected" key; an older save without it
// leaves the flags.
void ReadSelection(XmlNode* element, uint32_t& flags);
