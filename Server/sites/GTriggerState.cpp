// A trigger's run-time state in the "Runtime" element of a save game: state, counter, period,
// the listed object ids and the script's variables.

#include "Server/gameserver/XmlAttributes.h"
#include "Server/sites/GTrigger.h"
#include "Server/sites/SitesXml.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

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
  ReadIntAttr(element, "Count", m_Count);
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
