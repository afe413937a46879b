#pragma once
// XML documents for the tests, parsed from text through the engine's reader.

#include <gtest/gtest.h>

#include <string>

#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"

class XmlFixture {
 public:
  // The document of the text and its first top-level element.
  explicit XmlFixture(const std::string& text) {
    m_dir.Write("fixture.xml", text);
    m_document = ReadXmlFile(m_dir.File("fixture.xml").c_str(), nullptr);
    EXPECT_TRUE(m_document) << text;
    m_root = Document()->CreateNode(XML_NONE, nullptr);
    Document()->FirstChild(m_root.get(), nullptr);
    while (!m_root->IsNull() && !m_root->IsKind(XML_ELEMENT)) m_root->NextSibling(m_root.get(), nullptr);
  }

  XmlDocument* Document() const { return m_document.get(); }
  XmlNode* Root() const { return m_root.get(); }

 private:
  testing_support::TempDir m_dir;
  ref_ptr<XmlDocument> m_document;
  ref_ptr<XmlNode> m_root;
};
