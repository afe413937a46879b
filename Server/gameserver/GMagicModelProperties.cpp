/*
 * Reads a spell model's record from XML, completes it once model names can be turned into numbers,
 * and answers whether the spell may be cast on a target. LoadFromXML fills the fields and both
 * action lists; ResolveModelNames then turns the stored name texts into number lists and adds the
 * blocking pair. CanApplyTo judges by model and owner through target groups and relations, while
 * CanAffect looks at the live target and the blocks its units carry. Both depend on the numbers
 * that ResolveModelNames and the model table supply.
 */
#include "Server/gameserver/GMagicModelProperties.h"

#include <algorithm>
#include <cstring>

#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/gameserver/MagicTargetServices.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/ListText.h"
#include "Server/param/XmlChildren.h"
#include "core/XmlDocument.h"

namespace {

// The names of one field of a target mask, or all of the field's bits when the attribute is
// absent or empty. An unknown name adds nothing.
template <class Lookup>
int32_t ReadMaskField(XmlNode* element, const char* attribute, int32_t allBits, Lookup lookup) {
  CStr text;
  // An absent field puts no limit on the target, whereas a field with only unknown names yields 0
  // and so rejects a type that has a bit in that field.
  if (!ReadTextAttr(element, attribute, text) || text.empty()) return allBits;
  std::vector<CStr> names;
  ParseNameList(text, names);
  const GModelTable* models = magic::Models();
  int32_t bits = 0;
  for (const CStr& name : names) bits |= models ? lookup(*models, name) : 0;
  return bits;
}

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

GMagicModelProperties::GMagicModelProperties() = default;

GMagicModelProperties::~GMagicModelProperties() = default;

void GMagicModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  if (!document || !element) return;
  ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
  // Without a Properties child nothing at all is read, not even the ApplyGroup elements, which are
  // children of the model element itself.
  if (properties->IsNull() || !properties->IsKind(XML_ELEMENT)) return;
  ReadProperties(document, properties.get());
  ref_ptr<XmlNode> group = document->CreateNode(XML_NONE, nullptr);
  for (bool more = element->FirstChild(group.get(), "ApplyGroup"); more;
       more = group->NextSibling(group.get(), "ApplyGroup")) {
    if (group->IsKind(XML_ELEMENT)) ApplyGroups.push_back(ReadTargetMask(group.get()));
  }
  EffectRef start;
  CStr startText;
  if (ReadTextAttr(properties.get(), "StartEffect", startText)) start.Parse(startText);
  // Pushed even when the attribute is absent, so a loaded record has an entry here, if only a
  // default one.
  StartEffect.push_back(start);
  ReadActions(document, properties.get(), "Action", Action);
  ReadActions(document, properties.get(), "Restore", Restore);
}

void GMagicModelProperties::ReadProperties(XmlDocument*, XmlNode* properties) {
  ReadIntAttr(properties, "MagicSchool", MagicSchool);
  ReadIntAttr(properties, "Level", Level);
  ReadIntAttr(properties, "ManaCost", ManaCost);
  ReadIntAttr(properties, "Power", Power);
  ReadIntAttr(properties, "TroopExtend", TroopExtend);
  ReadTextAttr(properties, "RequiredMagic", RequiredMagic);
  ReadTextAttr(properties, "TargetPrototype", TargetPrototype);
  ReadTextAttr(properties, "BlockedMagic", BlockedMagic);
  CStr classes;
  // An absent or empty attribute keeps the default classes, GUnit and GPlayer.
  if (ReadTextAttr(properties, "TargetClasses", classes) && !classes.empty()) ParseNameList(classes, TargetClasses);
}

void GMagicModelProperties::ReadActions(XmlDocument* document, XmlNode* properties, const char* name,
                                        std::vector<std::unique_ptr<GActionProperties>>& list) {
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  for (bool more = properties->FirstChild(child.get(), name); more; more = child->NextSibling(child.get(), name)) {
    if (!child->IsKind(XML_ELEMENT)) continue;
    auto action = std::make_unique<GActionProperties>();
    action->LoadFromXML(document, child.get());
    list.push_back(std::move(action));
  }
}

int32_t GMagicModelProperties::ReadTargetMask(XmlNode* element) {
  // The three fields occupy separate bits, so they can be joined with |. If the race lookup gives
  // 0x4 and the other two attributes are absent, the mask is 0x4 | 0xF800 | 0xF0000 = 0xFF804.
  return ReadMaskField(element, "race", kRaceBits,
                       [](const GModelTable& t, const CStr& n) { return t.FindConstant(n); }) |
         ReadMaskField(element, "group", kGroupBits,
                       [](const GModelTable& t, const CStr& n) { return t.FindGroup(n); }) |
         ReadMaskField(element, "profession", kProfessionBits,
                       [](const GModelTable& t, const CStr& n) { return t.FindProfession(n); });
}

// Call it once per loaded record, after m_ModelNum is set: a second call would add a second
// blocking pair, and the pair carries the model number.
void GMagicModelProperties::ResolveModelNames() {
  SpawnedLP = 0;
  for (const auto& action : Action) SpawnedLP += action->GetSpawnedLP();
  for (const auto& action : Restore) SpawnedLP += action->GetSpawnedLP();
  if (!TargetPrototype.empty()) ParseModelNumList(TargetPrototype, TargetPrototypeNums);
  if (!RequiredMagic.empty()) ParseModelNumList(RequiredMagic, RequiredMagicNums);
  if (!BlockedMagic.empty()) ParseModelNumList(BlockedMagic, BlockedMagicNums);
  if (BlockedMagic.empty()) return;
  // BlockedMagicNums has to be filled by now, since the new action copies the list.
  Action.push_back(MakeBlockingAction(MO_ADD));
  // At the front, so that the marks are taken off before the model's own restores run in the same
  // pass.
  Restore.insert(Restore.begin(), MakeBlockingAction(MO_SUB));
}

std::unique_ptr<GActionProperties> GMagicModelProperties::MakeBlockingAction(int32_t operation) const {
  auto action = std::make_unique<GActionProperties>();
  action->AllTargets = true;
  // Needed because AllTargets is set: otherwise CanApplyTo would accept any owner for a spell that
  // blocks others.
  action->Targeting = false;
  GAIParam self;
  self.SetNumList({m_ModelNum});
  GAIParam blocked;
  // Both operations use the same two values, so what the add puts on a target is exactly what the
  // sub takes off.
  blocked.SetNumList(BlockedMagicNums);
  GModifier applied;
  applied.Set("appliedmagic", operation, self);
  action->AddModifier(applied);
  GModifier barred;
  barred.Set("blockedmagic", operation, blocked);
  action->AddModifier(barred);
  return action;
}

bool GMagicModelProperties::GetSpellStatistics(int32_t& manaCost, int32_t& power) const {
  manaCost = ManaCost;
  power = Power;
  return true;
}

bool GMagicModelProperties::IsTargetClass(const CStr& className) const {
  return std::find(TargetClasses.begin(), TargetClasses.end(), className) != TargetClasses.end();
}

std::vector<int32_t> GMagicModelProperties::GetApplyGroupList() const {
  return Action.empty() ? std::vector<int32_t>() : Action.front()->Relations;
}

bool GMagicModelProperties::CanApplyTo(int32_t casterBelong, int32_t targetBelong, int32_t targetModelNum) const {
  if (!PassesTargetGroups(targetModelNum)) return false;
  for (const auto* list : {&Action, &Restore}) {
    for (const auto& action : *list) {
      // One targeting action that fits is enough, from either list; a spell without targeting
      // actions can be cast on nothing.
      if (!action->Targeting) continue;
      if (action->AllTargets || magic::IsRelationIn(casterBelong, targetBelong, action->Relations)) return true;
    }
  }
  return false;
}

bool GMagicModelProperties::PassesTargetGroups(int32_t targetModelNum) const {
  const GModelTable* models = magic::Models();
  if (!models || targetModelNum < 0 || targetModelNum >= models->GetModelCount()) return false;
  MagicTargetServices* services = GetMagicTargetServices();
  int32_t modelNum = targetModelNum;
  // A troop is judged by the model of its units. If no valid unit model is found, the number stays
  // that of the troop, which then passes the test below as a model that is no unit.
  if (std::strcmp(magic::ModelClass(modelNum), "GTroop") == 0 && services) {
    const int32_t unitModel = services->GetTroopUnitModel(modelNum);
    if (unitModel >= 0 && unitModel < models->GetModelCount()) modelNum = unitModel;
  }
  if (std::strcmp(magic::ModelClass(modelNum), "GUnit") != 0) return true;
  // Prototypes are compared with the number passed in, not the unit model found above, so a troop
  // is listed under its own number.
  if (ApplyGroups.empty() || Contains(TargetPrototypeNums, targetModelNum)) return true;
  const int32_t type = services ? services->GetUnitTypeMask(modelNum) : 0;
  // A mask fits when it covers every bit of the type. Type 0x10804 passes mask 0xFF804, but with
  // 0xFF802 the common bits are 0x10800, which differ from the type, so it fails. A type of 0, as
  // used without services, fits any mask.
  return std::any_of(ApplyGroups.begin(), ApplyGroups.end(), [type](int32_t mask) { return (type & mask) == type; });
}

bool GMagicModelProperties::CanAffect(const CVector&, GObj*, GObj* target) const {
  GObj* unit = nullptr;
  if (magic::IsClass(target, "GTroop")) {
    // The first child stands for the whole troop; an empty troop leaves unit null and is accepted
    // below.
    unit = target->GetChild(0);
  } else if (magic::IsClass(target, "GUnit")) {
    unit = target;
  }
  if (!unit) return true;
  // Without TroopExtend one unit decides: the target itself or the first of the troop.
  if (!TroopExtend) return IsUnblocked(*unit);
  GObj* troop = unit->GetParent();
  if (!magic::IsClass(troop, "GTroop")) return true;
  // The walk ends at the first null child, and a single barred member protects the whole troop.
  for (int index = 0; GObj* member = troop->GetChild(index); ++index) {
    if (!IsUnblocked(*member)) return false;
  }
  return true;
}

bool GMagicModelProperties::IsUnblocked(GObj& unit) const {
  MagicTargetServices* services = GetMagicTargetServices();
  // Any amount above 0 bars the spell; without services nothing counts as barred.
  return !services || services->GetBlockedMagicAmount(unit, m_ModelNum) <= 0;
}
