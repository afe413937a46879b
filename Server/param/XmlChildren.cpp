/*
 * Wraps the XML engine's node calls so that callers get a ref-counted cursor from either adding or
 * finding a child, and test a failed search with IsNull instead of a null pointer.
 */
#include "Server/param/XmlChildren.h"

#include "core/XmlDocument.h"

namespace xml_children {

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

}  // namespace xml_children
