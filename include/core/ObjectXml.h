#pragma once
// The generic XML form of run-time objects. An object is an element "Node" with the
// attributes "name" and "class" and one child element "Node" per saved child; an object that
// came from an extern reference is written with "name" and "extern" only. The readers and
// writers of Object (Object::ReadFromXmlNode, Object::WriteToXmlNode) use these; subclasses
// call those first and add their own attributes.
//
// Every failure is an information line in the log; the results say only whether it worked.

class Object;
class XmlDocument;
class XmlNode;

// The property of a model-bearing object that holds its item; a child answering -1 has no
// valid item and is not written.
inline constexpr int OBJECT_PROP_ITEM = 0x2000;

// How many extern references may lead through one another; deeper is taken for a loop.
inline constexpr int OBJECT_EXTERN_DEPTH_LIMIT = 16;
// How many objects one load may create through extern references: a small file whose
// references name each other many times over would otherwise ask for billions.
inline constexpr int OBJECT_EXTERN_OBJECT_LIMIT = 50000;

// One load of a file that may hold extern references: while a scope lives, each referenced
// file is parsed once and the objects made through references count against one
// OBJECT_EXTERN_OBJECT_LIMIT. Scopes nest (the outermost one counts); a reference read with
// no scope open is a load of its own.
class ExternLoadScope {
 public:
  ExternLoadScope();
  ~ExternLoadScope();
  ExternLoadScope(const ExternLoadScope&) = delete;
  ExternLoadScope& operator=(const ExternLoadScope&) = delete;
};

// Creates, reads and attaches one child of parent from its "Node" element: from the file
// named by "extern", or as a new object of the class named by "class". The child reads its
// element (its children attach to it first), is attached, and then reads its item. Null on
// failure, with nothing attached: a child that fails is destroyed with all it had read.
Object* ChildNodeFromXmlNode(Object* parent, XmlDocument* document, XmlNode* element);

// Reads one child from an extern reference "file:name": the top-level "Node" element of that
// name in the file, whose root element must be "Prefabs". The child is attached, marked as
// extern and remembers the reference; null on failure. A reference that leads back to one
// still being read (spelled in any case, with either slash) is refused, and so is a chain of
// references deeper than OBJECT_EXTERN_DEPTH_LIMIT, and every reference once the load has
// made OBJECT_EXTERN_OBJECT_LIMIT objects through references.
Object* ChildNodeFromXmlFile(Object* parent, const char* reference);

// Whether a child belongs in its parent's element: saved, and not a model-bearing object
// without an item.
bool IsWrittenWithParent(Object* child);
