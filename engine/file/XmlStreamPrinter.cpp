/*
 * Turns a TinyXML visit into text, gathered in a buffer and written to the stream in pieces.
 * VisitEnter and VisitExit keep the depth in step, and each visit brackets its output with
 * BeginLine and EndLine, which add white space only outside inline content. The first failed write
 * is remembered and makes later visits return false. Finish has to come last, as it writes what
 * remains in the buffer.
 */
#include "engine/file/XmlStreamPrinter.h"

#include "core/FileStream.h"

namespace {

// A threshold for writing, not a limit on the buffer: one long text may carry it far past this
// size.
constexpr std::size_t kFlushSize = 64 * 1024;

bool HoldsText(const TiXmlElement& element) {
  for (const TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling()) {
    if (child->ToText()) return true;
  }
  return false;
}

}  // namespace

bool XmlStreamPrinter::VisitEnter(const TiXmlElement& element, const TiXmlAttribute* attribute) {
  BeginLine();
  Put("<");
  Put(element.ValueStr());
  for (; attribute; attribute = attribute->Next()) {
    std::string text;
    attribute->Print(nullptr, 0, &text);
    Put(" ");
    Put(text);
  }
  // TinyXML calls VisitExit for childless elements too, so VisitExit makes the same test;
  // otherwise the depth would drop without having been raised.
  if (!element.FirstChild()) {
    Put(" />");
    EndLine();
    return !m_failed;
  }
  Put(">");
  // Set between BeginLine and EndLine, so the start tag is still indented but no newline follows
  // it. A nested element with text leaves the outer root in place.
  if (!m_inlineRoot && HoldsText(element)) m_inlineRoot = &element;
  EndLine();
  ++m_depth;
  return !m_failed;
}

bool XmlStreamPrinter::VisitExit(const TiXmlElement& element) {
  if (!element.FirstChild()) return !m_failed;
  --m_depth;
  BeginLine();
  Put("</");
  Put(element.ValueStr());
  Put(">");
  // Cleared only after the closing tag, so that EndLine can end the line again.
  if (m_inlineRoot == &element) m_inlineRoot = nullptr;
  EndLine();
  return !m_failed;
}

bool XmlStreamPrinter::Visit(const TiXmlDeclaration& declaration) {
  std::string text;
  declaration.Print(nullptr, 0, &text);
  BeginLine();
  Put(text);
  EndLine();
  return !m_failed;
}

bool XmlStreamPrinter::Visit(const TiXmlText& text) {
  BeginLine();
  if (text.CDATA()) {
    Put("<![CDATA[");
    Put(text.ValueStr());
    Put("]]>");
  } else {
    Encoded(text.ValueStr());
  }
  EndLine();
  return !m_failed;
}

bool XmlStreamPrinter::Visit(const TiXmlComment& comment) {
  BeginLine();
  Put("<!--");
  Put(comment.ValueStr());
  Put("-->");
  EndLine();
  return !m_failed;
}

bool XmlStreamPrinter::Visit(const TiXmlUnknown& unknown) {
  BeginLine();
  Put("<");
  Put(unknown.ValueStr());
  Put(">");
  EndLine();
  return !m_failed;
}

bool XmlStreamPrinter::Finish() { return WriteBuffer() && !m_failed; }

void XmlStreamPrinter::BeginLine() {
  if (!m_inlineRoot) m_buffer.append(static_cast<std::size_t>(m_depth) * 4, ' ');
}

void XmlStreamPrinter::EndLine() {
  if (!m_inlineRoot) m_buffer += '\n';
  if (m_buffer.size() >= kFlushSize) WriteBuffer();
}

void XmlStreamPrinter::Put(const std::string& text) { m_buffer += text; }

void XmlStreamPrinter::Put(const char* text) { m_buffer += text; }

void XmlStreamPrinter::Encoded(const std::string& text) {
  std::string encoded;
  TiXmlBase::EncodeString(text, &encoded);
  m_buffer += encoded;
}

bool XmlStreamPrinter::WriteBuffer() {
  if (m_buffer.empty() || m_failed) return !m_failed;
  const auto size = static_cast<uint32_t>(m_buffer.size());
  // A null stream counts as a failed write.
  m_failed = !m_stream || m_stream->Write(m_buffer.data(), size) != size;
  m_buffer.clear();
  return !m_failed;
}
