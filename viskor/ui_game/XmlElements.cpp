/*
 * Wraps the document's sibling walk so that callers meet only elements. One cursor node serves as
 * both the start and the result of each step.
 */
#include "viskor/ui_game/XmlElements.h"

#include "engine/app/Codepage.h"

namespace xmlwalk {

// The cursor starts as an empty node for FirstChild to fill; with no match the returned pointer is
// null.
ref_ptr<XmlNode> TopElement(XmlDocument* document, const char* name) {
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  bool found = document->FirstChild(cursor.get(), name);
  while (found && !cursor->IsKind(XML_ELEMENT)) found = cursor->NextSibling(cursor.get(), name);
  if (!found) return {};
  return cursor;
}

bool FirstElement(XmlNode* parent, XmlNode* cursor, const char* name) {
  bool found = parent->FirstChild(cursor, name);
  while (found && !cursor->IsKind(XML_ELEMENT)) found = cursor->NextSibling(cursor, name);
  return found;
}

bool NextElement(XmlNode* cursor, const char* name) {
  bool found = cursor->NextSibling(cursor, name);
  while (found && !cursor->IsKind(XML_ELEMENT)) found = cursor->NextSibling(cursor, name);
  return found;
}

}  // namespace xmlwalk
