/*
 * Fills the record of a lair model from its XML element and supplies the factory by which such
 * records are made for the class "GLair". The constructor takes the destroy effect from the game
 * rules, LoadFromXML then lays the element's own values over the defaults, and CheckCaps gives the
 * verdict that IsUsable later reports.
 */
#include "Server/sites/GLairModelProperties.h"

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/ListText.h"
#include "Server/param/XmlChildren.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

GLairModelProperties::GLairModelProperties() {
  if (const GObjContainer* container = GObjContainer::Instance()) {
    LairDestroyEffect = container->m_GameRules.Effects[GameRules::EFFECT_LAIR_DESTROY];
  }
}

void GLairModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  GBuildingModelProperties::LoadFromXML(document, element);
  if (!document || !element || element->IsNull()) return;
  ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
  // Without a "Properties" element the defaults stay and CheckCaps is not run, so m_usable keeps
  // its initial true.
  if (properties->IsNull()) return;
  XmlNode* node = properties.get();
  ReadTextAttr(node, "Troop", Troop);
  CStr text;
  if (ReadTextAttr(node, "MagicList", text)) ParseModelNumList(text, MagicList);
  ReadIntAttr(node, "MaxPopulation", MaxPopulation);
  ReadIntAttr(node, "MaxGuards", MaxGuards);
  ReadIntAttr(node, "MaxFighters", MaxFighters);
  ReadFloatAttr(node, "ReproductTimeOut", ReproductTimeOut);
  ReadIntAttr(node, "PlayerID", PlayerID);
  // The same text variable serves several attributes; it is emptied so that an earlier value
  // cannot pass for this one.
  text = CStr();
  if (ReadTextAttr(node, "DeadModelFile", text) && !text.empty()) {
    DeadModel = engine_services::ModelNumberByName(text.c_str());
  }
  text = CStr();
  if (ReadTextAttr(node, "LairDestroyEffect", text) && !text.empty()) LairDestroyEffect.Parse(text);
  // Has to follow the reading of the three caps, as CheckCaps looks at the members and not at the
  // XML.
  m_usable = CheckCaps(element);
}

bool GLairModelProperties::CheckCaps(XmlNode* element) const {
  const struct {
    const char* name;
    int32_t value;
  } caps[] = {{"MaxPopulation", MaxPopulation}, {"MaxGuards", MaxGuards}, {"MaxFighters", MaxFighters}};
  for (const auto& cap : caps) {
    // Both bounds are allowed: 0 and 64 pass, -1 and 65 are refused. The first cap out of range
    // ends the check, so at most one is logged.
    if (cap.value >= 0 && cap.value <= kMaxRoleCount) continue;
    const char* model = element->GetAttribute("ModelName");
    VOK_LOG(LOG_INFO, CStr("Error: lair model ") + (model ? model : "") +
                          CStr::format_(" has %s %d; a lair keeps 0 to %d troops of a role", cap.name, cap.value,
                                        kMaxRoleCount));
    return false;
  }
  return true;
}

namespace {

GModelProperties* NewLairModelProperties() { return new GLairModelProperties(); }

}  // namespace

void RegisterLairModelProperties() { RegisterModelProperties("GLair", &NewLairModelProperties); }
