#include "viskor/ui_game/XmlElements.h"

#include "engine/app/Codepage.h"

namespace xmlwalk {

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

bool ReadDescriptions(const CStr& path, const char* root, std::size_t maxItems, const DescriptionSink& sink) {
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), nullptr);
  if (!document) return false;
  ref_ptr<XmlNode> top = TopElement(document.get(), root);
  if (!top) return true;
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  std::size_t seen = 0;
  for (bool found = FirstElement(top.get(), item.get(), "Item"); found && seen < maxItems;
       found = NextElement(item.get(), "Item"), ++seen) {
    const char* id = item->GetAttribute("id");
    const char* text = item->GetAttribute("diz");
    if (id) sink(CStr(id), CStrW().FromCStr(CStr(text ? text : ""), GetEngineCodepage()));
  }
  return true;
}

}  // namespace xmlwalk
