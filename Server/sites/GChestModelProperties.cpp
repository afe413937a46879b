/*
 * Turns the "Properties" element of a chest model into a typed record. The spell part is loaded by
 * the base class first, and the chest's own attributes are laid over it. An effect the model does
 * not name comes from the game rules, while a missing number keeps the field's default.
 */
#include "Server/sites/GChestModelProperties.h"

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameRules.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "core/XmlDocument.h"

namespace {

struct ResourceName {
  const char* name;
  int32_t value;
};

constexpr ResourceName kResourceNames[] = {
    {"RT_GOLD", RT_GOLD},         {"RT_STONE", RT_STONE},   {"RT_FOOD", RT_FOOD},   {"RT_WOOD", RT_WOOD},
    {"RT_ARTIFACT", RT_ARTIFACT}, {"RT_WEAPON", RT_WEAPON}, {"RT_BANNER", RT_BANNER}, {"RT_ARMOUR", RT_ARMOUR},
    {"RT_MISC", RT_MISC},         {"RT_POTION", RT_POTION},
};

GModelProperties* NewChestRecord() { return new GChestModelProperties(); }

// Without a container the effect comes from a default-built GameRules. It is returned by value, so
// it outlives that temporary.
EffectRef RulesEffect(GameRules::Effect effect) {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? container->m_GameRules.Effects[effect] : GameRules().Effects[effect];
}

// The rules' effect, replaced by the attribute's when it is given and not empty.
void ReadEffect(XmlNode* properties, const char* attribute, GameRules::Effect fallback, EffectRef& out) {
  out = RulesEffect(fallback);
  CStr text;
  if (ReadTextAttr(properties, attribute, text) && !text.empty()) out.Parse(text);
}

}  // namespace

// "RT_WOOD" gives 3, while "rt_wood" or an empty name gives RT_NONE (-1).
int32_t GChestModelProperties::ResourceTypeOf(const CStr& name) {
  for (const ResourceName& entry : kResourceNames) {
    if (name == CStr(entry.name)) return entry.value;
  }
  return RT_NONE;
}

void GChestModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  GMagicModelProperties::LoadFromXML(document, element);
  if (!document || !element || element->IsNull()) return;
  ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
  if (properties->IsNull()) return;
  // The raw pointer is good only while the ref_ptr above holds the element.
  XmlNode* node = properties.get();
  ReadIntAttr(node, "DefaultAmount", DefaultAmount);
  ReadFloatAttr(node, "InfluenceRadius", InfluenceRadius);
  ReadIntAttr(node, "PlayerPickUp", PlayerPickUp);
  ReadEffect(node, "PickUpEffect", GameRules::EFFECT_PICK_UP, PickUpEffect);
  ReadEffect(node, "LieDownEffect", GameRules::EFFECT_LIE_DOWN, LieDownEffect);
  CStr resource;
  // A given but unknown name overwrites the type with RT_NONE; a missing attribute leaves it
  // alone.
  if (ReadTextAttr(node, "ResourceType", resource)) ResourceType = ResourceTypeOf(resource);
}

void RegisterChestModelProperties() { RegisterModelProperties("GChest", &NewChestRecord); }
