/*
 * Builds the record of a town model in two passes. Loading reads the attributes and appends one
 * text description for each level element, in file order; ResolveModelNames then turns the
 * descriptions into working levels and has to run after loading. The order of the elements
 * matters, because a level can take values from the description just before it.
 */
#include "Server/sites/GTownModelProperties.h"

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "core/XmlDocument.h"

namespace {

constexpr int32_t kFirstLevelPopulation = 20;

GModelProperties* NewTownRecord() { return new GTownModelProperties(); }

// A list attribute: its text, or the fallback when it is absent or empty.
void ReadList(XmlNode* element, const char* name, GAIParam& out, const GAIParam& fallback) {
  // Absent and empty are treated alike, so an empty attribute can't clear a list carried over from
  // the level before.
  CStr text;
  if (ReadTextAttr(element, name, text) && !text.empty()) {
    out.SetString(text);
    return;
  }
  out = fallback;
}

}  // namespace

GTownModelProperties::GTownModelProperties() {
  // Without a container the effect keeps its own default.
  if (const GObjContainer* container = GObjContainer::Instance()) {
    TownLevelUpEffect = container->m_GameRules.Effects[GameRules::EFFECT_TOWN_LEVEL_UP];
  }
}

void GTownModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  if (!document || !element || element->IsNull()) return;
  GBuildingModelProperties::LoadFromXML(document, element);
  ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
  if (properties->IsNull()) return;
  XmlNode* node = properties.get();
  ReadFloatAttr(node, "fov", fov);
  ReadFloatAttr(node, "ReproductTimeOut", ReproductTimeOut);
  ReadFloatAttr(node, "ProsperityReg", ProsperityReg);
  CStr effect;
  // An empty attribute leaves the effect chosen by the constructor.
  if (ReadTextAttr(node, "TownLevelUpEffect", effect) && !effect.empty()) TownLevelUpEffect.Parse(effect);
  // One node serves as the cursor of the loop and is overwritten at each step, so ReadLevel copies
  // what it needs.
  ref_ptr<XmlNode> level = document->CreateNode(XML_NONE, nullptr);
  for (bool found = node->FirstChild(level.get(), "Level"); found; found = level->NextSibling(level.get(), "Level")) {
    if (level->IsKind(XML_ELEMENT)) ReadLevel(level.get());
  }
}

// Population, Consumption and Production carry over from the level before; the rest belongs to
// its own level.
void GTownModelProperties::ReadLevel(XmlNode* element) {
  GTownLevelDesc desc;
  // Points into LevelDescs, so it must not be used after the push_back below, which may move the
  // elements.
  const GTownLevelDesc* previous = LevelDescs.empty() ? nullptr : &LevelDescs.back();
  ReadTextAttr(element, "Name", desc.Name);
  // If the first level gives no population it gets 20; if it gives 35 and the second gives none,
  // the second gets 35 as well.
  desc.Population = previous ? previous->Population : kFirstLevelPopulation;
  CStr population;
  if (ReadTextAttr(element, "Population", population) && !population.empty()) {
    ReadIntAttr(element, "Population", desc.Population);
  }
  const GAIParam empty{CStr()};
  ReadList(element, "Peasants", desc.Peasants, empty);
  ReadList(element, "Guards", desc.Guards, empty);
  ReadList(element, "Caravans", desc.Caravans, empty);
  ReadList(element, "Consumption", desc.Consumption, previous ? previous->Consumption : empty);
  ReadList(element, "Production", desc.Production, previous ? previous->Production : empty);
  ReadList(element, "NeedResource", desc.NeedResource, empty);
  ReadList(element, "SellList", desc.SellList, empty);
  ReadTextAttr(element, "ModelFile", desc.ModelFile);
  LevelDescs.push_back(desc);
}

void GTownModelProperties::ResolveModelNames() {
  // Clearing first lets a repeated call rebuild the levels instead of doubling them; index i of
  // Levels matches index i of LevelDescs.
  Levels.clear();
  Levels.reserve(LevelDescs.size());
  for (const GTownLevelDesc& desc : LevelDescs) Levels.push_back(GTownLevel::Resolve(desc));
}

const GTownLevelDesc* GTownModelProperties::FindLevelDesc(const CStr& name) const {
  for (const GTownLevelDesc& desc : LevelDescs) {
    if (desc.Name == name) return &desc;
  }
  return nullptr;
}

void RegisterTownModelProperties() { RegisterModelProperties("GTown", &NewTownRecord); }
