#pragma once
// Prints TinyXML nodes into a stream. Elements that hold only elements and comments are
// laid out one child per line with four spaces of indentation; an element that holds text is
// printed inline down to its last descendant. White space is never condensed on reading, so
// any indentation added inside mixed content would become part of the text on the next load.

#include <cstdint>
#include <string>

#include <tinyxml.h>

namespace cmn {
class FileStream;
}

class XmlStreamPrinter : public TiXmlVisitor {
 public:
  explicit XmlStreamPrinter(cmn::FileStream* stream) : m_stream(stream) {}

  bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* attribute) override;
  bool VisitExit(const TiXmlElement& element) override;
  bool Visit(const TiXmlDeclaration& declaration) override;
  bool Visit(const TiXmlText& text) override;
  bool Visit(const TiXmlComment& comment) override;
  bool Visit(const TiXmlUnknown& unknown) override;

  // Writes what is still buffered; false when any write was short.
  bool Finish();

 private:
  void BeginLine();
  void EndLine();
  void Put(const std::string& text);
  void Put(const char* text);
  void Encoded(const std::string& text);
  bool WriteBuffer();

  cmn::FileStream* m_stream;
  std::string m_buffer;
  int m_depth = 0;
  // The element whose content is printed inline; null while laying out by lines.
  const TiXmlElement* m_inlineRoot = nullptr;
  bool m_failed = false;
};
