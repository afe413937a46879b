#pragma once
// The XML document interface: a parsed document, cursors on its nodes and attributes.
// Every object is reference counted (0 after creation, destroyed when DecRef brings the
// count to zero) and held through ref_ptr. The order of the virtual operations is binding:
// objects cross the plug-in boundary and are called through these tables.
//
// A cursor does not keep its document alive: release cursors before their document.
// A cursor that created a node (CreateNode) or took one out of a tree (RemoveChild) owns it
// until the node is linked into a tree; an owned node is destroyed with its cursor. Moving
// such a cursor elsewhere keeps the ownership; a cursor owns one free node at a time.
//
// Text is 8-bit and kept exactly as written: white space is never condensed.

#include <cstdint>

#include "core/RefIface.h"
#include "core/ref_ptr.h"
#include "core/stringvok.h"

namespace cmn {
class FileStream;
}

class XmlNode;
class XmlAttribute;

// Node kinds. XML_NONE asks CreateNode for an empty cursor.
enum XmlNodeKind : int {
  XML_NONE = 0,
  XML_DOCUMENT = 1,
  XML_ELEMENT = 2,
  XML_COMMENT = 3,
  XML_UNKNOWN = 4,  // a construct kept unparsed, such as a DOCTYPE
  XML_TEXT = 5,
  XML_DECLARATION = 6,
};

// The declaration added to documents that lack one.
inline constexpr const char* XML_DEFAULT_VERSION = "1.0";
inline constexpr const char* XML_DEFAULT_ENCODING = "windows-1251";
inline constexpr const char* XML_DEFAULT_STANDALONE = "yes";

class XmlDocument : public RefIface {
 public:
  // Parses the whole stream after the nodes already held; false on a parse error. Load a
  // document once, fresh from its factory. The caller closes the stream.
  virtual bool Load(cmn::FileStream* stream) = 0;
  // Writes the declaration (added when missing) and the top-level nodes up to and including
  // the root element. False, with nothing written, when the document holds a parse error;
  // false when the stream takes fewer bytes than given.
  virtual bool Save(cmn::FileStream* stream) = 0;
  // Why the last load failed; null after a successful one.
  virtual const char* GetError() const = 0;
  // An owning cursor on a new node of the kind (element and text take the value, comment and
  // unknown start empty), an empty cursor for XML_NONE, null for any other kind.
  virtual XmlNode* CreateNode(int kind, const char* value) = 0;
  // Top-level navigation; a name picks nodes whose value equals it (case-sensitive). The
  // cursor is set to what was found, or emptied; the result says whether a node was found.
  virtual bool FirstChild(XmlNode* cursor, const char* name) = 0;
  virtual bool LastChild(XmlNode* cursor, const char* name) = 0;
  // Linking hands the node over to the tree. The node must be free (created, or removed from
  // a tree) and must not be an ancestor of its new parent; otherwise an assertion is reported
  // and nothing changes.
  virtual bool LinkEndChild(XmlNode* child) = 0;
  virtual bool InsertBeforeChild(XmlNode* before, XmlNode* node) = 0;
  virtual bool InsertAfterChild(XmlNode* after, XmlNode* node) = 0;
  // Unlinks a top-level node; its cursor owns it afterwards.
  virtual bool RemoveChild(XmlNode* node) = 0;
  // Adds the default declaration when missing. Empty values leave their out strings alone.
  virtual void GetDeclaration(CStr* version, CStr* encoding, CStr* standalone) = 0;
  // Adds the default declaration when missing, then sets every value that is not null.
  virtual void SetDeclaration(const char* version, const char* encoding, const char* standalone) = 0;

 protected:
  ~XmlDocument() = default;
};

class XmlNode : public RefIface {
 public:
  virtual bool IsKind(int kind) const = 0;
  virtual bool IsNull() const = 0;
  // A child, or an element with at least one attribute.
  virtual bool HasContent() const = 0;
  // Navigation sets out (which may be this cursor) to what was found, or empties it. Without
  // a name every kind of node counts, text and comments included.
  virtual bool Parent(XmlNode* out) const = 0;
  virtual bool NextSibling(XmlNode* out, const char* name) const = 0;
  virtual bool PreviousSibling(XmlNode* out, const char* name) const = 0;
  virtual bool FirstChild(XmlNode* out, const char* name) const = 0;
  virtual bool LastChild(XmlNode* out, const char* name) const = 0;
  // As the document's operations, under this cursor's node.
  virtual bool LinkEndChild(XmlNode* child) = 0;
  virtual bool InsertBeforeChild(XmlNode* before, XmlNode* node) = 0;
  virtual bool InsertAfterChild(XmlNode* after, XmlNode* node) = 0;
  virtual bool RemoveChild(XmlNode* node) = 0;
  // Element name, text content or comment text; null when empty or for an empty cursor.
  virtual const char* GetValue() const = 0;
  virtual void SetValue(const char* text) = 0;
  // Null when the node is not an element or has no such attribute.
  virtual const char* GetAttribute(const char* name) const = 0;
  // A new buffer from the Kernel allocator (the caller frees it) holding the value and its
  // terminator; length counts the characters. A missing attribute gives an empty string.
  virtual void GetAttributeCopy(const char* name, char** buffer, int* length) const = 0;
  // Sets or adds (a null value is empty); false for other nodes than elements and for an
  // empty or null name.
  virtual bool SetAttribute(const char* name, const char* value) = 0;
  // True for elements, whether or not the attribute was there.
  virtual bool RemoveAttribute(const char* name) = 0;
  virtual XmlAttribute* CreateAttributeCursor() = 0;
  virtual bool FirstAttribute(XmlAttribute* out) const = 0;

 protected:
  ~XmlNode() = default;
};

// A cursor on one attribute of an element; it never owns the attribute.
class XmlAttribute : public RefIface {
 public:
  // Null for an empty cursor.
  virtual const char* GetName() const = 0;
  virtual const char* GetValue() const = 0;
  // Sets out (which may be this cursor) to the next attribute, or empties it.
  virtual bool Next(XmlAttribute* out) const = 0;
  virtual bool IsNull() const = 0;

 protected:
  ~XmlAttribute() = default;
};

// A new, empty document (count 0). Behind Kernel::CreateXmlDocument.
XmlDocument* NewXmlDocument();

// Opens the name through the file system and parses it. On failure the result is null and
// error (when given) says "ReadXmlFile: Cannot open file <name>" or "... Cannot parse file
// <name>"; nothing is logged, the caller decides.
ref_ptr<XmlDocument> ReadXmlFile(const char* name, CStr* error);

// False for an empty cursor or a missing attribute; otherwise out takes the value.
bool GetXmlAttribute(CStr& out, XmlNode* node, const char* name);
