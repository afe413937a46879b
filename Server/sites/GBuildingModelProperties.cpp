/*
 * Reads a building model's zones from its XML element into the record, in document order, and
 * leaves the record as it is when there is no "Properties" element.
 */
#include "Server/sites/GBuildingModelProperties.h"

#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "core/XmlDocument.h"

void GBuildingModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  if (!document || !element || element->IsNull()) return;
  ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
  if (properties->IsNull()) return;
  ref_ptr<XmlNode> zone = document->CreateNode(XML_NONE, nullptr);
  // One node serves as cursor: it receives each sibling and is the start of the next search.
  for (bool found = properties->FirstChild(zone.get(), "zone"); found; found = zone->NextSibling(zone.get(), "zone")) {
    if (!zone->IsKind(XML_ELEMENT)) continue;
    // A fresh entry for each element keeps one zone's values from reaching the next.
    BuildingZone entry;
    ReadTextAttr(zone.get(), "action", entry.action);
    ReadVectorAttr(zone.get(), "offset", entry.offset);
    ReadFloatAttr(zone.get(), "radius", entry.radius);
    zones.push_back(entry);
  }
}
