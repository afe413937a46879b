/*
 * Wraps the engine's XML reader so that callers handle a missing file, element or attribute by a
 * null or empty result.
 */
#include "viskor/client/ClientXml.h"

namespace client_xml {

ref_ptr<XmlDocument> Read(const CStr& path, CStr& error) { return ReadXmlFile(path.c_str(), &error); }

ref_ptr<XmlNode> TopElement(XmlDocument& document, const char* name) {
  ref_ptr<XmlNode> cursor = document.CreateNode(XML_NONE, nullptr);
  // The cursor is both result and search position, moved on past same-named nodes that are not
  // elements.
  bool found = document.FirstChild(cursor.get(), name);
  while (found && !cursor->IsKind(XML_ELEMENT)) found = cursor->NextSibling(cursor.get(), name);
  if (!found) return {};
  return cursor;
}

CStr Attribute(XmlNode& element, const char* name) {
  const char* value = element.GetAttribute(name);
  return CStr(value ? value : "");
}

}  // namespace client_xml
