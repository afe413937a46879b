/*
 * Builds a level row from the attributes of one XML element and joins its two short texts into
 * list captions. Wide texts are read narrow first, then converted from the engine's code page.
 */
#include "viskor/menus/LevelDesc.h"

#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/app/Codepage.h"

namespace {

// A null from GetAttribute becomes empty text, so callers can't tell an absent attribute from an
// empty one.
CStr Attribute(XmlNode* element, const char* name) {
  const char* value = element->GetAttribute(name);
  return CStr(value ? value : "");
}

CStrW WideAttribute(XmlNode* element, const char* name) {
  CStrW text;
  text.FromCStr(Attribute(element, name), GetEngineCodepage());
  return text;
}

}  // namespace

CStrW LevelDesc::FlatCaption() const { return diz0 + CStrW(u" : ") + diz1; }

CStrW LevelDesc::NetCaption() const { return diz0 + CStrW(u" ") + diz1; }

LevelDesc LevelDesc::FromElement(XmlNode* element) {
  LevelDesc row;
  row.name = Attribute(element, "name");
  row.file = Attribute(element, "file");
  row.diz0 = WideAttribute(element, "diz0");
  row.diz1 = WideAttribute(element, "diz1");
  row.diz2 = WideAttribute(element, "diz2");
  row.image = Attribute(element, "image");
  ReadXmlIntAttr(&row.camp, element, "camp");
  ReadXmlIntAttr(&row.PlayersNumber, element, "PlayersNumber");
  return row;
}
