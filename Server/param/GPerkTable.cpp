/*
 * Reads the perks under a parent element into one list and finds them by a linear search from the
 * front.
 */
#include "Server/param/GPerkTable.h"

#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

void GPerkTable::LoadFromXML(XmlDocument* document, XmlNode* parent) {
  ref_ptr<XmlNode> element = document->CreateNode(XML_NONE, nullptr);
  for (bool more = parent->FirstChild(element.get(), "Perk"); more;
       more = element->NextSibling(element.get(), "Perk")) {
    // A new perk for each element, since loading would add to the class entries of a reused one.
    GPerk perk;
    perk.LoadFromXML(document, element.get());
    m_Perks.push_back(std::move(perk));
  }
}

const GPerk* GPerkTable::FindByID(int32_t id) const {
  for (const GPerk& perk : m_Perks) {
    if (perk.ID == id) return &perk;
  }
  return nullptr;
}

const GPerk* GPerkTable::FindByName(const CStr& name) const {
  for (const GPerk& perk : m_Perks) {
    if (perk.Name == name) return &perk;
  }
  return nullptr;
}
