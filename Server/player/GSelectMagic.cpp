/*
 * Chooses the targets of a spell that acts on objects and runs its actions on them. SelectTargets,
 * called directly or through LaunchToID, gathers the targets' ids in ObjIDs. Each Update turns
 * these ids into live objects and passes them to RunActions. Saving and loading carry the ids, so
 * a restored spell keeps its choice.
 */
#include "Server/player/GSelectMagic.h"

#include <algorithm>

#include "Server/gameserver/MagicSupport.h"
#include "Server/param/ListText.h"
#include "Server/player/GMagicScript.h"
#include "core/XmlDocument.h"

RT_IMPLEMENT_CLASS(GSelectMagic, GMagic, GSelectMagicExportTable())

namespace {

bool Contains(const std::vector<GObj*>& list, const GObj* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

GSelectMagic::GSelectMagic() { m_Flags |= GOBJ_VISIBLE; }

GSelectMagic::~GSelectMagic() = default;

Object* GSelectMagic::Clone() const { return new GSelectMagic(); }

const GMagicModelProperties& GSelectMagic::Model() const {
  // Stands in while no record is set, so the callers need no null test.
  static const GSelectMagicModelProperties kDefaults;
  return m_Properties ? *m_Properties : kDefaults;
}

int GSelectMagic::InitFromProperties() {
  // A record of another type becomes null here, and Model then answers with the defaults.
  m_Properties = dynamic_cast<const GSelectMagicModelProperties*>(InitFromModel());
  return 1;
}

void GSelectMagic::MoveTo(const CVector& pos) { GObj::MoveTo(pos); }

void GSelectMagic::AddObjID(int32_t objId) {
  if (std::find(ObjIDs.begin(), ObjIDs.end(), objId) == ObjIDs.end()) ObjIDs.push_back(objId);
}

void GSelectMagic::SelectTargets(const CVector&, const std::vector<GObj*>& objects) {
  const GMagicModelProperties& model = Model();
  const auto isTarget = [&model](const GObj* object) { return object && model.IsTargetClass(object->GetClassName()); };
  std::vector<GObj*> chosen;
  for (GObj* object : objects) {
    if (!object) continue;
    // An object may be listed twice here, for example when it was already taken as another's
    // parent; AddObjID keeps only one id.
    if (isTarget(object)) chosen.push_back(object);
    GObj* child = object->GetChild(0);
    if (isTarget(child) && !Contains(chosen, child)) chosen.push_back(child);
    GObj* parent = object->GetParent();
    if (isTarget(parent) && !Contains(chosen, parent)) chosen.push_back(parent);
  }
  for (GObj* object : chosen) {
    AddObjID(object->m_ObjID);
    if (!model.TroopExtend || !magic::IsClass(object, "GUnit")) continue;
    GObj* troop = magic::FindObject(object->m_ParentID);
    if (!magic::IsClass(troop, "GTroop")) continue;
    // All children of the troop are added without the class test, the chosen unit among them; its
    // id is already there and is not repeated.
    for (int index = 0; GObj* unit = troop->GetChild(index); ++index) AddObjID(unit->m_ObjID);
  }
  ShowStartEffects(model);
}

void GSelectMagic::LaunchToID(int32_t objId) {
  GObj* object = magic::FindObject(objId);
  // An id without an object skips this test; SelectTargets then gets an empty list and only shows
  // the start effects.
  if (object && !Model().CanAffect(StartPos, magic::FindObject(m_ParentID), object)) {
    SetDeletedStatus(-1);
    return;
  }
  std::vector<GObj*> objects;
  if (object) objects.push_back(object);
  SelectTargets(CVector(), objects);
}

void GSelectMagic::Update(float dt, int32_t) {
  const std::vector<GObj*> targets = LiveObjects(ObjIDs);
  // Targets is rebuilt each tick from the objects found, and the actions get that same list.
  Targets.clear();
  for (const GObj* target : targets) Targets.push_back(target->m_ObjID);
  RunActions(dt, targets);
}

void GSelectMagic::SaveState(XmlDocument* document, XmlNode* element) {
  GMagic::SaveState(document, element);
  if (!ObjIDs.empty()) element->SetAttribute("ObjIDs", FormatIntList(ObjIDs).c_str());
}

void GSelectMagic::LoadState(XmlDocument* document, XmlNode* element) {
  GMagic::LoadState(document, element);
  const char* text = element->GetAttribute("ObjIDs");
  if (!text) return;
  // Ids are added to those already held; negative ones are dropped.
  for (int32_t id : GAIParam(CStr(text)).GetNumList()) {
    if (id >= 0) AddObjID(id);
  }
}
