/*
 * Writes and reads single values of the AI's save records, parameters as child elements and
 * numbers as text attributes.
 */
#include "Server/ai/AIXml.h"

#include "core/XmlDocument.h"
#include "core/stringvok.h"

namespace ai_xml {

void SaveOptionalParam(XmlDocument* document, XmlNode* element, const char* name, const GAIParam& param) {
  // Leaving the element out lets LoadOptionalParam keep the value its caller already has.
  if (param.GetKind() == GAIPARAM_UNDEFINE) return;
  param.SaveToXML(AddChild(document, element, name).get());
}

void LoadOptionalParam(XmlDocument* document, XmlNode* element, const char* name, GAIParam& param) {
  ref_ptr<XmlNode> child = FindChild(document, element, name);
  if (!child->IsNull()) param.LoadFromXML(child.get());
}

void WriteInt(XmlNode* element, const char* name, int32_t value) {
  element->SetAttribute(name, CStr::format_("%d", value).c_str());
}

// Keeps three decimals: 1.23456 is saved as 1.235.
void WriteFloat(XmlNode* element, const char* name, float value) {
  element->SetAttribute(name, CStr::format_("%.3f", value).c_str());
}

}  // namespace ai_xml
