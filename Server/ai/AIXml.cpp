#include "Server/ai/AIXml.h"

#include "core/XmlDocument.h"
#include "core/stringvok.h"

namespace ai_xml {

ref_ptr<XmlNode> AddChild(XmlDocument* document, XmlNode* parent, const char* name) {
  ref_ptr<XmlNode> child = document->CreateNode(XML_ELEMENT, name);
  parent->LinkEndChild(child.get());
  return child;
}

ref_ptr<XmlNode> FindChild(XmlDocument* document, XmlNode* parent, const char* name) {
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  parent->FirstChild(child.get(), name);
  return child;
}

void SaveOptionalParam(XmlDocument* document, XmlNode* element, const char* name, const GAIParam& param) {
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

void WriteFloat(XmlNode* element, const char* name, float value) {
  element->SetAttribute(name, CStr::format_("%.3f", value).c_str());
}

}  // namespace ai_xml
