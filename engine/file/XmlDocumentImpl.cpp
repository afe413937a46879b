/*
 * Loads, edits and saves an XML document held in a TinyXML tree. Load copies the stream into a
 * terminated buffer, and Parse checks the nesting depth before TinyXML sees the text. Failures
 * found outside TinyXML are kept in m_failure; together with the tree's own error they decide what
 * GetError returns and whether Save will run. Child operations pass the tree to XmlNodeImpl, and a
 * declaration is created when one is first needed.
 */
#include "engine/file/XmlDocumentImpl.h"

#include <cstring>

#include "core/FileStream.h"
#include "core/Hooks.h"
#include "engine/file/XmlNesting.h"
#include "engine/file/XmlNodeImpl.h"
#include "engine/file/XmlStreamPrinter.h"
#include "engine/file/XmlTreeLinks.h"

namespace {

constexpr const char* kTooDeep = "Elements nested too deeply";
constexpr const char* kOutOfMemory = "Out of memory";
constexpr const char* kNoStream = "No stream to read";

// Gives null for a kind it does not list, which CreateNode passes on to its caller.
TiXmlNode* NewNode(int kind, const char* value) {
  const char* text = value ? value : "";
  switch (kind) {
    case XML_ELEMENT:
      return new TiXmlElement(text);
    case XML_COMMENT:
      return new TiXmlComment();
    case XML_UNKNOWN:
      return new TiXmlUnknown();
    case XML_TEXT:
      return new TiXmlText(text);
    default:
      return nullptr;
  }
}

// Leaves the caller's string alone when the declaration has no value, so a default set beforehand
// survives.
void CopyIfSet(CStr* out, const char* value) {
  if (out && value && *value) *out = value;
}

}  // namespace

XmlDocument* NewXmlDocument() { return new XmlDocumentImpl(); }

XmlDocumentImpl::XmlDocumentImpl() { TiXmlBase::SetCondenseWhiteSpace(false); }

bool XmlDocumentImpl::Load(cmn::FileStream* stream) {
  if (!stream) {
    m_failure = kNoStream;
    return false;
  }
  const std::size_t size = stream->GetSize();
  // TinyXML steps over a UTF-8 lead byte by the whole length the byte announces (up to four),
  // also when the text ends inside the sequence: the terminators after the text keep every
  // such step inside the block.
  constexpr std::size_t kTerminators = 4;
  auto* text = static_cast<char*>(VOK_ALLOC(size + kTerminators));
  if (!text) {
    m_failure = kOutOfMemory;
    return false;
  }
  const uint32_t read = stream->Read(text, static_cast<uint32_t>(size));
  // Clamped so that the length given to memset cannot wrap; a short read has its missing part
  // zeroed as well.
  const std::size_t filled = read < size ? read : size;
  std::memset(text + filled, 0, size + kTerminators - filled);
  const bool parsed = Parse(text);
  VOK_FREE(text);
  return parsed;
}

bool XmlDocumentImpl::Parse(const char* text) {
  // Clears the reason of an earlier load, which would otherwise make this one look failed.
  m_failure = nullptr;
  if (!XmlNestingWithin(text, kMaxNesting)) {
    m_failure = kTooDeep;
    return false;
  }
  m_tree.Parse(text);
  return !m_tree.Error();
}

bool XmlDocumentImpl::Save(cmn::FileStream* stream) {
  // A tree whose load failed may hold only part of the document, so nothing is written from it.
  if (HasError()) return false;
  EnsureDeclaration();
  XmlStreamPrinter printer(stream);
  for (const TiXmlNode* node = m_tree.FirstChild(); node; node = node->NextSibling()) {
    // The first top-level element is the last node written; a node the printer refuses also ends
    // the loop, and Finish gives the result.
    if (!node->Accept(&printer) || node->ToElement()) break;
  }
  return printer.Finish();
}

const char* XmlDocumentImpl::GetError() const {
  if (m_failure) return m_failure;
  return m_tree.Error() ? m_tree.ErrorDesc() : nullptr;
}

XmlNode* XmlDocumentImpl::CreateNode(int kind, const char* value) {
  // A node made without a TinyXML node behind it, which can serve as the cursor for FirstChild and
  // LastChild.
  if (kind == XML_NONE) return new XmlNodeImpl();
  TiXmlNode* node = NewNode(kind, value);
  return node ? new XmlNodeImpl(node) : nullptr;
}

bool XmlDocumentImpl::FirstChild(XmlNode* cursor, const char* name) {
  // A null name matches a node of any type, so the first child may well be the declaration.
  return XmlNodeImpl::Point(cursor, name ? m_tree.FirstChild(name) : m_tree.FirstChild());
}

bool XmlDocumentImpl::LastChild(XmlNode* cursor, const char* name) {
  return XmlNodeImpl::Point(cursor, name ? m_tree.LastChild(name) : m_tree.LastChild());
}

bool XmlDocumentImpl::LinkEndChild(XmlNode* child) { return XmlNodeImpl::LinkEnd(&m_tree, child); }

bool XmlDocumentImpl::InsertBeforeChild(XmlNode* before, XmlNode* node) {
  return XmlNodeImpl::InsertBefore(&m_tree, before, node);
}

bool XmlDocumentImpl::InsertAfterChild(XmlNode* after, XmlNode* node) {
  return XmlNodeImpl::InsertAfter(&m_tree, after, node);
}

bool XmlDocumentImpl::RemoveChild(XmlNode* node) { return XmlNodeImpl::Remove(&m_tree, node); }

void XmlDocumentImpl::GetDeclaration(CStr* version, CStr* encoding, CStr* standalone) {
  // Adds the default declaration if there is none, so this call can change the tree.
  const TiXmlDeclaration* declaration = EnsureDeclaration();
  CopyIfSet(version, declaration->Version());
  CopyIfSet(encoding, declaration->Encoding());
  CopyIfSet(standalone, declaration->Standalone());
}

void XmlDocumentImpl::SetDeclaration(const char* version, const char* encoding, const char* standalone) {
  TiXmlDeclaration* declaration = EnsureDeclaration();
  // TinyXML keeps the three values without setters: the declaration is rebuilt in place.
  *declaration = TiXmlDeclaration(version ? version : declaration->Version(),
                                  encoding ? encoding : declaration->Encoding(),
                                  standalone ? standalone : declaration->Standalone());
}

bool XmlDocumentImpl::HasError() const { return m_failure || m_tree.Error(); }

// Returns the first top-level declaration or creates one; the result is never null and belongs to
// the tree.
TiXmlDeclaration* XmlDocumentImpl::EnsureDeclaration() {
  for (TiXmlNode* node = m_tree.FirstChild(); node; node = node->NextSibling()) {
    if (TiXmlDeclaration* declaration = node->ToDeclaration()) return declaration;
  }
  auto* declaration = new TiXmlDeclaration(XML_DEFAULT_VERSION, XML_DEFAULT_ENCODING, XML_DEFAULT_STANDALONE);
  // XML requires the declaration to come before everything else, so it goes ahead of the first
  // node; an empty tree has no node to insert before.
  if (TiXmlNode* first = m_tree.FirstChild()) {
    XmlTreeLinks::InsertBefore(first, declaration);
  } else {
    m_tree.LinkEndChild(declaration);
  }
  return declaration;
}
