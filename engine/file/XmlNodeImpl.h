#pragma once
// The cursors of the XML interface over TinyXML nodes and attributes.

#include <tinyxml.h>

#include "core/XmlDocument.h"
#include "engine/file/XmlRefCounted.h"

class XmlNodeImpl final : public XmlRefCounted<XmlNode, XmlNodeImpl> {
 public:
  // An empty cursor.
  XmlNodeImpl() = default;
  // A cursor that owns a node in no tree.
  explicit XmlNodeImpl(TiXmlNode* owned);
  ~XmlNodeImpl();
  XmlNodeImpl(const XmlNodeImpl&) = delete;
  XmlNodeImpl& operator=(const XmlNodeImpl&) = delete;

  bool IsKind(int kind) const override;
  bool IsNull() const override;
  bool HasContent() const override;
  bool Parent(XmlNode* out) const override;
  bool NextSibling(XmlNode* out, const char* name) const override;
  bool PreviousSibling(XmlNode* out, const char* name) const override;
  bool FirstChild(XmlNode* out, const char* name) const override;
  bool LastChild(XmlNode* out, const char* name) const override;
  bool LinkEndChild(XmlNode* child) override;
  bool InsertBeforeChild(XmlNode* before, XmlNode* node) override;
  bool InsertAfterChild(XmlNode* after, XmlNode* node) override;
  bool RemoveChild(XmlNode* node) override;
  const char* GetValue() const override;
  void SetValue(const char* text) override;
  const char* GetAttribute(const char* name) const override;
  void GetAttributeCopy(const char* name, char** buffer, int* length) const override;
  bool SetAttribute(const char* name, const char* value) override;
  bool RemoveAttribute(const char* name) override;
  XmlAttribute* CreateAttributeCursor() override;
  bool FirstAttribute(XmlAttribute* out) const override;

  // What the document and the cursors share: out is pointed at found (or emptied), and
  // children are linked and unlinked under parent.
  static bool Point(XmlNode* out, TiXmlNode* found);
  static bool LinkEnd(TiXmlNode* parent, XmlNode* child);
  static bool InsertBefore(TiXmlNode* parent, XmlNode* before, XmlNode* node);
  static bool InsertAfter(TiXmlNode* parent, XmlNode* after, XmlNode* node);
  static bool Remove(TiXmlNode* parent, XmlNode* node);

 private:
  using Placement = void (*)(TiXmlNode* anchor, TiXmlNode* node);
  static bool Insert(TiXmlNode* parent, XmlNode* anchor, XmlNode* node, Placement place);
  static TiXmlNode* NodeOf(const XmlNode* cursor);
  static bool CheckLink(const TiXmlNode* parent, const TiXmlNode* node);
  // A cursor owns at most one free node: owning another destroys the first when it is still
  // in no tree.
  void Adopt(TiXmlNode* node);
  void HandOver(const TiXmlNode* node);
  void DestroyOwned();
  TiXmlElement* Element() const { return m_node ? m_node->ToElement() : nullptr; }

  TiXmlNode* m_node = nullptr;
  // The free node this cursor keeps alive. Navigation moves m_node, never this, so walking
  // an owning cursor into its own subtree cannot make it destroy a linked node.
  TiXmlNode* m_owned = nullptr;
};

class XmlAttributeImpl final : public XmlRefCounted<XmlAttribute, XmlAttributeImpl> {
 public:
  const char* GetName() const override;
  const char* GetValue() const override;
  bool Next(XmlAttribute* out) const override;
  bool IsNull() const override;

  static bool Point(XmlAttribute* out, TiXmlAttribute* found);

 private:
  TiXmlAttribute* m_attribute = nullptr;
};
