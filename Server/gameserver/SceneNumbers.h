#pragma once
// The numbers a scene or a save gives an object that the readers would take as 0, cap or cut
// without a word (NaN, infinity, a hexadecimal text, a value beyond the float or the 32-bit
// range): each is named in the log with the file and the object.

#include <cstdint>

#include "core/stringvok.h"

class XmlNode;

namespace scene_numbers {

// One line per attribute of the object element ("ObjectID", "Belong", "pos", "Server_Pos",
// "Angle") whose number cannot be held.
void Report(XmlNode* element, const CStr& path);
// The element's ObjectID; -1 (a fresh id) when it has none, or none the container can hold.
int32_t ObjectID(XmlNode* element);

}  // namespace scene_numbers
