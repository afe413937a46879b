#pragma once
// What the client's own XML readers share: the document element of a file, read through the
// engine's file system, and attribute texts that are empty when missing.

#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "core/stringvok.h"

namespace client_xml {

// The document of the file; null with the reader's error text ("ReadXmlFile: Cannot open
// file ...", "... Cannot parse file ...") in error.
ref_ptr<XmlDocument> Read(const CStr& path, CStr& error);
// The document's first top-level element of that name; null when it has none.
ref_ptr<XmlNode> TopElement(XmlDocument& document, const char* name);
// Calls visit with each child element of that name in document order.
template <typename Visit>
void ForEachChild(XmlDocument& document, XmlNode& parent, const char* name, Visit&& visit);
// The attribute's text; empty when the element lacks it.
CStr Attribute(XmlNode& element, const char* name);

template <typename Visit>
void ForEachChild(XmlDocument& document, XmlNode& parent, const char* name, Visit&& visit) {
  ref_ptr<XmlNode> cursor = document.CreateNode(XML_NONE, nullptr);
  for (bool found = parent.FirstChild(cursor.get(), name); found; found = cursor->NextSibling(cursor.get(), name)) {
    if (cursor->IsKind(XML_ELEMENT)) visit(*cursor);
  }
}

}  // namespace client_xml
