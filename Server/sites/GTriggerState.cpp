// A trigger's run-time state in the "Runtime" element of a save game: state, counter, period,
// the listed object ids and the script's variables.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "Server/gameserver/XmlAttributes.h"
#include "Server/sites/GTrigger.h"
#include "Server/sites/SitesXml.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

// The saved counter, its leading number as the other attributes read it, but stopped at the
// ends of the int32 range instead of cut to 32 bits; false when it lay beyond them.
bool ReadSaturatedInt(const char* text, int32_t& out) {
  errno = 0;
  const long long value = std::strtoll(text, nullptr, 10);
  const bool overflow = errno == ERANGE;
  constexpr long long kMin = std::numeric_limits<int32_t>::min();
  constexpr long long kMax = std::numeric_limits<int32_t>::max();
  out = static_cast<int32_t>(value < kMin ? kMin : value > kMax ? kMax : value);
  return !overflow && value >= kMin && value <= kMax;
}

}  // namespace

void GTrigger::SaveState(XmlDocument* document, XmlNode* element) {
  element->SetAttribute("State", StateName(m_State));
  element->SetAttribute("Count", CStr::format_("%d", m_Count).c_str());
  element->SetAttribute("Pause", CStr::format_("%.3f", static_cast<double>(m_Pause)).c_str());
  if (!m_ObjectIDs.empty()) element->SetAttribute("ObjectIDs", sites_xml::FormatIds(m_ObjectIDs).c_str());
  for (const auto& [name, value] : m_Variables) {
    ref_ptr<XmlNode> variable = sites_xml::AddChild(document, element, "Variable");
    variable->SetAttribute("name", name.c_str());
    value.SaveToXML(variable.get());
  }
}

void GTrigger::LoadState(XmlDocument* document, XmlNode* element) {
  CStr state;
  ReadTextAttr(element, "State", state);
  m_StateLoaded = false;
  for (int32_t value : {TS_EVENTWAIT, TS_ACTION, TS_OFF}) {
    if (state == CStr(StateName(value))) {
      m_State = value;
      m_StateLoaded = true;
    }
  }
  CStr count;
  if (ReadTextAttr(element, "Count", count) && !ReadSaturatedInt(count.c_str(), m_Count)) {
    VOK_LOGF(LOG_INFO, "Error: trigger %s: the saved Count %s lies beyond the int32 range; it is read as %d",
             m_Name.c_str(), count.c_str(), m_Count);
  }
  float pause = m_Pause;
  ReadFloatAttr(element, "Pause", pause);
  if (pause > 0.0f) {
    m_Pause = pause;
  } else {
    VOK_LOGF(LOG_INFO, "Error: trigger %s: the saved period is not a positive number of seconds; it stays %.3f",
             m_Name.c_str(), static_cast<double>(m_Pause));
  }
  m_ObjectIDs = sites_xml::ParseIds(element->GetAttribute("ObjectIDs"));
  ref_ptr<XmlNode> variable = sites_xml::FindChild(document, element, "Variable");
  for (; !variable->IsNull(); variable->NextSibling(variable.get(), "Variable")) {
    const char* name = variable->GetAttribute("name");
    if (name && *name) m_Variables[CStr(name)].LoadFromXML(variable.get());
  }
}
