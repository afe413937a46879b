/*
 * Walks and rearranges TinyXML trees through cursors, without copying nodes. Navigation works out
 * a node and stores it in the caller's cursor through Point, which changes what that cursor looks
 * at but not what it owns. Linking and inserting run their checks first, then change the links,
 * and last take ownership away from the cursor that brought the node. Removing does the reverse:
 * the node is unlinked and then owned by the cursor that named it.
 */
#include "engine/file/XmlNodeImpl.h"

#include <cstring>

#include "core/Assert.h"
#include "core/Hooks.h"
#include "engine/file/XmlTreeLinks.h"

namespace {
// The cast holds only for cursors that are XmlNodeImpl objects, so another implementation of
// XmlNode must not be passed in.
XmlNodeImpl* Impl(XmlNode* cursor) { return static_cast<XmlNodeImpl*>(cursor); }
}  // namespace

XmlNodeImpl::XmlNodeImpl(TiXmlNode* owned) : m_node(owned), m_owned(owned) {}

XmlNodeImpl::~XmlNodeImpl() { DestroyOwned(); }

// The interface's kinds lie one above TinyXML's node types: kind 1 is compared with type 0, the
// document. A kind outside the range is simply false.
bool XmlNodeImpl::IsKind(int kind) const {
  if (!m_node || kind < XML_DOCUMENT || kind > XML_DECLARATION) return false;
  return m_node->Type() == kind - 1;
}

bool XmlNodeImpl::IsNull() const { return m_node == nullptr; }

// Content means a child or, for an element, an attribute; a text node gives false however long its
// text is.
bool XmlNodeImpl::HasContent() const {
  if (!m_node) return false;
  if (m_node->FirstChild()) return true;
  const TiXmlElement* element = Element();
  return element && element->FirstAttribute();
}

bool XmlNodeImpl::Parent(XmlNode* out) const { return Point(out, m_node ? m_node->Parent() : nullptr); }

// A null name accepts the next sibling whatever it is; otherwise TinyXML skips siblings whose
// value differs from the name.
bool XmlNodeImpl::NextSibling(XmlNode* out, const char* name) const {
  if (!m_node) return Point(out, nullptr);
  return Point(out, name ? m_node->NextSibling(name) : m_node->NextSibling());
}

bool XmlNodeImpl::PreviousSibling(XmlNode* out, const char* name) const {
  if (!m_node) return Point(out, nullptr);
  return Point(out, name ? m_node->PreviousSibling(name) : m_node->PreviousSibling());
}

bool XmlNodeImpl::FirstChild(XmlNode* out, const char* name) const {
  if (!m_node) return Point(out, nullptr);
  return Point(out, name ? m_node->FirstChild(name) : m_node->FirstChild());
}

bool XmlNodeImpl::LastChild(XmlNode* out, const char* name) const {
  if (!m_node) return Point(out, nullptr);
  return Point(out, name ? m_node->LastChild(name) : m_node->LastChild());
}

bool XmlNodeImpl::LinkEndChild(XmlNode* child) { return LinkEnd(m_node, child); }

bool XmlNodeImpl::InsertBeforeChild(XmlNode* before, XmlNode* node) { return InsertBefore(m_node, before, node); }

bool XmlNodeImpl::InsertAfterChild(XmlNode* after, XmlNode* node) { return InsertAfter(m_node, after, node); }

bool XmlNodeImpl::RemoveChild(XmlNode* node) { return Remove(m_node, node); }

// An empty value comes back as null, so a caller cannot tell it from an empty cursor without
// IsNull.
const char* XmlNodeImpl::GetValue() const {
  if (!m_node) return nullptr;
  const char* value = m_node->Value();
  return *value ? value : nullptr;
}

void XmlNodeImpl::SetValue(const char* text) {
  if (m_node) m_node->SetValue(text ? text : "");
}

const char* XmlNodeImpl::GetAttribute(const char* name) const {
  const TiXmlElement* element = Element();
  return element && name ? element->Attribute(name) : nullptr;
}

// A missing attribute is copied as an empty string, so the caller still gets a one-byte buffer to
// release. The length leaves out the terminator: "abc" gives 3 and a buffer of 4 bytes. With a
// null buffer the call only measures.
void XmlNodeImpl::GetAttributeCopy(const char* name, char** buffer, int* length) const {
  const char* value = GetAttribute(name);
  if (!value) value = "";
  const std::size_t count = std::strlen(value);
  if (length) *length = static_cast<int>(count);
  if (!buffer) return;
  *buffer = static_cast<char*>(VOK_ALLOC(count + 1));
  if (*buffer) std::memcpy(*buffer, value, count + 1);
}

// A null value is stored as an empty string. The attribute is looked up again afterwards, so true
// means that it is present.
bool XmlNodeImpl::SetAttribute(const char* name, const char* value) {
  TiXmlElement* element = Element();
  if (!element || !name || !*name) return false;
  element->SetAttribute(name, value ? value : "");
  return element->Attribute(name) != nullptr;
}

bool XmlNodeImpl::RemoveAttribute(const char* name) {
  TiXmlElement* element = Element();
  if (!element) return false;
  // A name that the element does not carry still gives true; false means only that the cursor is
  // not on an element.
  if (name) element->RemoveAttribute(name);
  return true;
}

XmlAttribute* XmlNodeImpl::CreateAttributeCursor() { return new XmlAttributeImpl(); }

bool XmlNodeImpl::FirstAttribute(XmlAttribute* out) const {
  TiXmlElement* element = Element();
  return XmlAttributeImpl::Point(out, element ? element->FirstAttribute() : nullptr);
}

bool XmlNodeImpl::Point(XmlNode* out, TiXmlNode* found) {
  if (!out) return false;
  // Only m_node changes. The caller has already worked out found, so a cursor may be its own out
  // and step along a list in place.
  Impl(out)->m_node = found;
  return found != nullptr;
}

bool XmlNodeImpl::LinkEnd(TiXmlNode* parent, XmlNode* child) {
  TiXmlNode* node = NodeOf(child);
  if (!CheckLink(parent, node)) return false;
  // CheckLink has already refused documents, which TinyXML's LinkEndChild would delete instead of
  // linking.
  parent->LinkEndChild(node);
  // The tree now deletes the node. A cursor that kept its claim would later look at a node that
  // may have gone with its tree.
  Impl(child)->HandOver(node);
  return true;
}

bool XmlNodeImpl::InsertBefore(TiXmlNode* parent, XmlNode* before, XmlNode* node) {
  return Insert(parent, before, node, &XmlTreeLinks::InsertBefore);
}

bool XmlNodeImpl::InsertAfter(TiXmlNode* parent, XmlNode* after, XmlNode* node) {
  return Insert(parent, after, node, &XmlTreeLinks::InsertAfter);
}

bool XmlNodeImpl::Remove(TiXmlNode* parent, XmlNode* node) {
  if (!parent) return false;
  TiXmlNode* removed = NodeOf(node);
  const bool isChild = XmlTreeLinks::IsChildOf(removed, parent);
  VOK_ASSERT(isChild);
  if (!isChild) return false;
  XmlTreeLinks::Unlink(removed);
  // The unlinked node has no tree to delete it any more, so the cursor that named it becomes its
  // owner.
  Impl(node)->Adopt(removed);
  return true;
}

bool XmlNodeImpl::Insert(TiXmlNode* parent, XmlNode* anchor, XmlNode* node, Placement place) {
  if (!parent) return false;
  TiXmlNode* anchorNode = NodeOf(anchor);
  TiXmlNode* inserted = NodeOf(node);
  const bool anchored = XmlTreeLinks::IsChildOf(anchorNode, parent);
  VOK_ASSERT(anchored);
  // Both checks come before the first link changes, so a refused insert leaves the tree and the
  // ownership as they were.
  if (!anchored || !CheckLink(parent, inserted)) return false;
  place(anchorNode, inserted);
  Impl(node)->HandOver(inserted);
  return true;
}

TiXmlNode* XmlNodeImpl::NodeOf(const XmlNode* cursor) {
  return cursor ? static_cast<const XmlNodeImpl*>(cursor)->m_node : nullptr;
}

// Linking a node that is still in a tree, or under its own descendant, would corrupt both
// trees; it is a caller's mistake, reported and refused.
bool XmlNodeImpl::CheckLink(const TiXmlNode* parent, const TiXmlNode* node) {
  // An empty parent cursor is refused quietly, without the assertion that a node in the wrong
  // place raises.
  if (!parent) return false;
  const bool linkable = XmlTreeLinks::CanLink(parent, node);
  VOK_ASSERT(linkable);
  return linkable;
}

void XmlNodeImpl::Adopt(TiXmlNode* node) {
  // Without this comparison, adopting the node already owned would delete it just before it is
  // stored.
  if (m_owned != node) DestroyOwned();
  m_owned = node;
  m_node = node;
}

void XmlNodeImpl::HandOver(const TiXmlNode* node) {
  if (m_owned == node) m_owned = nullptr;
}

void XmlNodeImpl::DestroyOwned() {
  // A node with a parent belongs to its tree, which deletes it; deleting it here as well would
  // leave the tree with a dangling child.
  if (m_owned && !m_owned->Parent()) delete m_owned;
  m_owned = nullptr;
}

const char* XmlAttributeImpl::GetName() const { return m_attribute ? m_attribute->Name() : nullptr; }

const char* XmlAttributeImpl::GetValue() const { return m_attribute ? m_attribute->Value() : nullptr; }

bool XmlAttributeImpl::Next(XmlAttribute* out) const { return Point(out, m_attribute ? m_attribute->Next() : nullptr); }

bool XmlAttributeImpl::IsNull() const { return m_attribute == nullptr; }

bool XmlAttributeImpl::Point(XmlAttribute* out, TiXmlAttribute* found) {
  if (!out) return false;
  static_cast<XmlAttributeImpl*>(out)->m_attribute = found;
  return found != nullptr;
}
