/*
 * Turns the attributes of an action element into the fields of its record and adds up the lp that
 * its troop spawns bring. LoadFromXML walks the attributes in document order and hands each to
 * ReadAttribute, which sets a field, appends an effect or falls back to a property modifier.
 * GetSpawnedLP reads those modifiers back, so it gives a useful sum only once the record is
 * loaded.
 */
#include "Server/gameserver/GActionProperties.h"

#include <cstring>

#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/gameserver/MagicTargetServices.h"
#include "Server/param/ListText.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

void GActionProperties::LoadFromXML(XmlDocument*, XmlNode* element) {
  if (!element) return;
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    ReadAttribute(attribute->GetName(), attribute->GetValue());
  }
}

void GActionProperties::ReadAttribute(const char* name, const char* value) {
  const CStr text(value ? value : "");
  if (std::strcmp(name, "type") == 0) {
    type = text;
  } else if (std::strcmp(name, "timeout") == 0) {
    timeout = TextToFloat(text.c_str());
  } else if (std::strcmp(name, "period") == 0) {
    period = TextToFloat(text.c_str());
    // The negated test catches NaN as well as zero and negative numbers; period <= 0.0f would let
    // NaN through.
    if (!(period > 0.0f)) period = 1.0f;
  } else if (std::strcmp(name, "target") == 0) {
    ReadTargets(text);
  } else if (std::strcmp(name, "Effect") == 0) {
    EffectRef effect;
    effect.Parse(text);
    Effects.push_back(effect);
  } else if (std::strcmp(name, "script") == 0) {
    script = text;
  } else {
    GModifier modifier;
    modifier.Set(CStr(name), MO_ADD, GAIParam());
    modifier.Parse(text);
    Modifiers.push_back(modifier);
  }
}

void GActionProperties::ReadTargets(const CStr& text) {
  // An empty attribute means all targets, but an absent one never gets here and leaves AllTargets
  // false with no relations.
  if (text.empty() || text == "all") {
    AllTargets = true;
    return;
  }
  std::vector<CStr> names;
  ParseNameList(text, names);
  for (const CStr& name : names) Relations.push_back(magic::Relations().GetLevelByName(name));
}

int32_t GActionProperties::GetSpawnedLP() const {
  if (type != "Spawn") return 0;
  MagicTargetServices* services = GetMagicTargetServices();
  int32_t lp = 0;
  for (const GModifier& modifier : Modifiers) {
    if (modifier.PropertyName != "modelname") continue;
    const std::vector<int32_t> models = modifier.Value.GetNumList();
    // Just the first number of a list counts: lists {12, 13} and {15} add the lp of models 12 and
    // 15 if both are of class GTroop.
    if (models.empty() || models.front() == -1) continue;
    if (std::strcmp(magic::ModelClass(models.front()), "GTroop") != 0) continue;
    if (services) lp += services->GetTroopLP(models.front());
  }
  return lp;
}
