#pragma once
// One free element of a fresh document, for the tests of attribute readers and writers.

#include <string>
#include <vector>

#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

class TestElement {
 public:
  TestElement() : m_document(NewXmlDocument()), m_element(m_document->CreateNode(XML_ELEMENT, "Element")) {}

  XmlNode* get() const { return m_element.get(); }
  XmlNode* operator->() const { return m_element.get(); }
  XmlDocument* Document() const { return m_document.get(); }

  // A new element without attributes.
  void Renew() { m_element = m_document->CreateNode(XML_ELEMENT, "Element"); }

  std::string Attribute(const char* name) const {
    const char* value = m_element->GetAttribute(name);
    return value ? value : "<missing>";
  }

  // In the order they stand.
  std::vector<std::string> AttributeNames() const {
    std::vector<std::string> names;
    ref_ptr<XmlAttribute> attribute = m_element->CreateAttributeCursor();
    for (bool more = m_element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
      names.emplace_back(attribute->GetName());
    }
    return names;
  }

 private:
  // Declared first, so the cursor goes before its document.
  ref_ptr<XmlDocument> m_document;
  ref_ptr<XmlNode> m_element;
};
