#pragma once
// Walking the elements of the client's XML files: text and comment nodes are stepped over.

#include <cstddef>
#include <functional>

#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "core/stringW.h"
#include "core/stringvok.h"

namespace xmlwalk {

// The first top-level element of that name; a declaration or comments before it do not count.
ref_ptr<XmlNode> TopElement(XmlDocument* document, const char* name);
// Sets cursor to the parent's first child element of that name; false when there is none.
bool FirstElement(XmlNode* parent, XmlNode* cursor, const char* name);
// Moves cursor to its next sibling element of that name; false when there is none.
bool NextElement(XmlNode* cursor, const char* name);


}  // namespace xmlwalk
