#pragma once
// Moving nodes between trees and cursors. TinyXML links a child only at the end of a list,
// copies a node to insert it anywhere else and deletes a node to take it out; the engine
// moves nodes without copies (cursors keep pointing at them), so it mends the links itself.

#include <tinyxml.h>

class XmlTreeLinks : public TiXmlNode {
 public:
  XmlTreeLinks() = delete;

  static bool IsChildOf(const TiXmlNode* node, const TiXmlNode* parent);
  // Only elements and documents hold children: the printer would drop any other's.
  static bool CanHoldChildren(const TiXmlNode* parent);
  // A node may be linked when it is in no tree, is not a document, and is neither parent
  // itself nor one of its ancestors (which would make a cycle).
  static bool CanLink(const TiXmlNode* parent, const TiXmlNode* node);

  // Takes a node out of its parent's list; the node keeps its own children.
  static void Unlink(TiXmlNode* node);
  static void InsertBefore(TiXmlNode* before, TiXmlNode* node);
  static void InsertAfter(TiXmlNode* after, TiXmlNode* node);

 private:
  using Link = TiXmlNode* TiXmlNode::*;
  static TiXmlNode*& At(TiXmlNode* node, Link link) { return node->*link; }
};
