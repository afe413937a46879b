#pragma once
// Child elements of the game's save and data files, through the engine's XML cursors.

#include "core/ref_ptr.h"

class XmlDocument;
class XmlNode;

namespace xml_children {

// A new element of the name, appended to the parent.
ref_ptr<XmlNode> AddChild(XmlDocument* document, XmlNode* parent, const char* name);
// The first child element of the name; an empty cursor when there is none.
ref_ptr<XmlNode> FindChild(XmlDocument* document, XmlNode* parent, const char* name);

}  // namespace xml_children
