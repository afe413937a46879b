#pragma once
// Documents in the XML tests travel through real files: loaded from a mapped RawFile and
// saved through a RawFile, as the engine reads and writes its data.

#include <string>

#include "core/FileStream.h"
#include "core/XmlDocument.h"
#include "core/XmlHandle.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"

namespace xml_tests {

class XmlFiles {
 public:
  // The document, whether or not it parsed; loaded tells which.
  ref_ptr<XmlDocument> Load(const std::string& text, bool* loaded = nullptr) {
    ref_ptr<XmlDocument> document = NewXmlDocument();
    const bool ok = document->Load(Reader(text).get());
    if (loaded) *loaded = ok;
    return document;
  }

  // What Save wrote; saved tells its result.
  std::string Save(XmlDocument* document, bool* saved = nullptr) {
    const std::string path = m_dir.File("out.xml");
    ref_ptr<RawFile> file(new RawFile(path.c_str(), cmn::FILE_MODE_WRITE, false));
    const bool ok = document->Save(file.get());
    if (saved) *saved = ok;
    file->Close();
    return testing_support::ReadFile(path);
  }

  // Load(Save(document)).
  ref_ptr<XmlDocument> RoundTrip(XmlDocument* document) { return Load(Save(document)); }

  ref_ptr<RawFile> Reader(const std::string& text) {
    m_dir.Write("in.xml", text);
    return ref_ptr<RawFile>(new RawFile(m_dir.File("in.xml").c_str(), cmn::FILE_MODE_READ, true));
  }

  const testing_support::TempDir& Dir() const { return m_dir; }

 private:
  testing_support::TempDir m_dir;
};

// A fresh empty cursor of the document.
inline ref_ptr<XmlNode> Cursor(XmlDocument* document) { return document->CreateNode(XML_NONE, nullptr); }

}  // namespace xml_tests
