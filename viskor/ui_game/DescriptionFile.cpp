/*
 * Walks the "Item" elements under the root with one reused node as cursor and passes each id, with
 * its text decoded from the engine's code page, to the callback.
 */
#include "viskor/ui_game/DescriptionFile.h"

#include "core/XmlDocument.h"
#include "engine/app/Codepage.h"
#include "viskor/ui_game/XmlElements.h"

bool ReadDescriptionItems(const CStr& file, const char* root,
                          const std::function<void(const CStr& id, const CStrW& text)>& take) {
  ref_ptr<XmlDocument> document = ReadXmlFile(file.c_str(), nullptr);
  if (!document) return false;
  ref_ptr<XmlNode> top = xmlwalk::TopElement(document.get(), root);
  if (!top) return true;
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  std::size_t seen = 0;
  // Items without an id count as well, so the limit bounds the elements visited, not the calls of
  // take.
  for (bool found = xmlwalk::FirstElement(top.get(), item.get(), "Item"); found && seen < kMaxDescriptionItems;
       found = xmlwalk::NextElement(item.get(), "Item"), ++seen) {
    const char* id = item->GetAttribute("id");
    const char* text = item->GetAttribute("diz");
    if (id) take(CStr(id), CStrW().FromCStr(CStr(text ? text : ""), GetEngineCodepage()));
  }
  return true;
}
