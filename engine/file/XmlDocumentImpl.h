#pragma once
// The XML document over a TinyXML document.

#include <tinyxml.h>

#include "core/XmlDocument.h"
#include "engine/file/XmlRefCounted.h"

class XmlDocumentImpl final : public XmlRefCounted<XmlDocument, XmlDocumentImpl> {
 public:
  // Deeper documents are refused before TinyXML, whose recursion would overflow the stack.
  static constexpr int kMaxNesting = 1000;

  // Switches TinyXML's white-space condensing off for the whole program.
  XmlDocumentImpl();
  XmlDocumentImpl(const XmlDocumentImpl&) = delete;
  XmlDocumentImpl& operator=(const XmlDocumentImpl&) = delete;

  bool Load(cmn::FileStream* stream) override;
  bool Save(cmn::FileStream* stream) override;
  const char* GetError() const override;
  XmlNode* CreateNode(int kind, const char* value) override;
  bool FirstChild(XmlNode* cursor, const char* name) override;
  bool LastChild(XmlNode* cursor, const char* name) override;
  bool LinkEndChild(XmlNode* child) override;
  bool InsertBeforeChild(XmlNode* before, XmlNode* node) override;
  bool InsertAfterChild(XmlNode* after, XmlNode* node) override;
  bool RemoveChild(XmlNode* node) override;
  void GetDeclaration(CStr* version, CStr* encoding, CStr* standalone) override;
  void SetDeclaration(const char* version, const char* encoding, const char* standalone) override;

  TiXmlDocument& Tree() { return m_tree; }

 private:
  // Parses zero-terminated text after the nodes already held.
  bool Parse(const char* text);
  bool HasError() const;
  TiXmlDeclaration* EnsureDeclaration();

  TiXmlDocument m_tree;
  // A reason of our own why the last load failed, ahead of TinyXML's description.
  const char* m_failure = nullptr;
};
