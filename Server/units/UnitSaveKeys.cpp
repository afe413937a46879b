/*
 * Loads saved unit values so that a missing key changes nothing and a counter reaches the caller
 * only after its range check.
 */
#include "Server/units/UnitSaveKeys.h"

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/XmlAttributes.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

void ReadCounterAttr(XmlNode* element, const char* name, int32_t& out, int32_t lowest, int32_t highest, const CStr& objectName) {
  const char* text = element ? element->GetAttribute(name) : nullptr;
  if (!text) return;
  int32_t value = out;
  // Parsed into a copy: with a range of 0 to 100, a saved 250 leaves out as it was.
  ReadIntAttr(element, name, value);
  if (value >= lowest && value <= highest) {
    out = value;
    return;
  }
  VOK_LOGF(LOG_INFO, "Warning: object %s: saved %s \"%s\" is outside %d to %d; %d is kept", objectName.c_str(), name, text,
           lowest, highest, out);
}

void ReadSelection(XmlNode* element, uint32_t& flags) {
  if (!element || !element->GetAttribute("Selected")) return;
  bool selected = false;
  ReadBoolAttr(element, "Selected", selected);
  // Only the GOBJ_SELECTED bit changes.
  flags = selected ? (flags | GOBJ_SELECTED) : (flags & ~static_cast<uint32_t>(GOBJ_SELECTED));
}
