/*
 * Rewires the parent, sibling and end-of-list pointers of TinyXML nodes in place. IsChildOf and
 * CanLink are the checks to run first, since the functions that change links test nothing: Unlink
 * needs a node with a parent, and the inserts need an anchor with a parent and a node with none.
 */
#include "engine/file/XmlTreeLinks.h"

bool XmlTreeLinks::IsChildOf(const TiXmlNode* node, const TiXmlNode* parent) {
  return node && parent && node->Parent() == parent;
}

bool XmlTreeLinks::CanHoldChildren(const TiXmlNode* parent) {
  return parent && (parent->ToElement() || parent->ToDocument());
}

bool XmlTreeLinks::CanLink(const TiXmlNode* parent, const TiXmlNode* node) {
  if (!node || node->Parent() || node->ToDocument() || !CanHoldChildren(parent)) return false;
  // The walk starts at parent itself, so linking a node under itself is refused along with linking
  // it under a descendant.
  for (const TiXmlNode* up = parent; up; up = up->Parent()) {
    if (up == node) return false;
  }
  return true;
}

void XmlTreeLinks::Unlink(TiXmlNode* node) {
  TiXmlNode* up = At(node, &XmlTreeLinks::parent);
  TiXmlNode* before = At(node, &XmlTreeLinks::prev);
  TiXmlNode* after = At(node, &XmlTreeLinks::next);
  // A node with no previous sibling is the first child, so the parent's own pointer has to move
  // instead; the last child is handled the same way.
  if (before) {
    At(before, &XmlTreeLinks::next) = after;
  } else {
    At(up, &XmlTreeLinks::firstChild) = after;
  }
  if (after) {
    At(after, &XmlTreeLinks::prev) = before;
  } else {
    At(up, &XmlTreeLinks::lastChild) = before;
  }
  // A null parent is what marks a node as free; CanLink would refuse the node later if this stayed
  // set.
  At(node, &XmlTreeLinks::parent) = nullptr;
  At(node, &XmlTreeLinks::prev) = nullptr;
  At(node, &XmlTreeLinks::next) = nullptr;
}

void XmlTreeLinks::InsertBefore(TiXmlNode* before, TiXmlNode* node) {
  TiXmlNode* up = At(before, &XmlTreeLinks::parent);
  TiXmlNode* previous = At(before, &XmlTreeLinks::prev);
  At(node, &XmlTreeLinks::parent) = up;
  At(node, &XmlTreeLinks::prev) = previous;
  At(node, &XmlTreeLinks::next) = before;
  // Inserting X before B in A, B makes A point to X; before A, the parent's first child becomes X.
  if (previous) {
    At(previous, &XmlTreeLinks::next) = node;
  } else {
    At(up, &XmlTreeLinks::firstChild) = node;
  }
  At(before, &XmlTreeLinks::prev) = node;
}

void XmlTreeLinks::InsertAfter(TiXmlNode* after, TiXmlNode* node) {
  TiXmlNode* up = At(after, &XmlTreeLinks::parent);
  TiXmlNode* following = At(after, &XmlTreeLinks::next);
  At(node, &XmlTreeLinks::parent) = up;
  At(node, &XmlTreeLinks::prev) = after;
  At(node, &XmlTreeLinks::next) = following;
  if (following) {
    At(following, &XmlTreeLinks::prev) = node;
  } else {
    // TinyXML appends at lastChild, so a stale value here would make the next append lose this
    // node.
    At(up, &XmlTreeLinks::lastChild) = node;
  }
  At(after, &XmlTreeLinks::next) = node;
}
