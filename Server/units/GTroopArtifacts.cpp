// The troop's artifacts: chests of artifact models that the troop carries over its head, at
// most four, working their spell on the troop or its units until they are taken off. Taking
// one off ends its effect; it goes back into the troop's goods or onto the ground.

#include <algorithm>

#include "Server/gameserver/ChestServices.h"
#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/GMagic.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/param/ModelCatalog.h"
#include "Server/units/GTroop.h"
#include "core/Kernel.h"

namespace {

constexpr int32_t kArtifactType = 5;
constexpr float kCarryHeight = 2.0f;
// How far from the troop's centre a dropped thing may lie.
constexpr float kDropReach = 3.0f;

// An artifact that is not a GMagic passes through untouched, so callers need not test the class
// first.
void EndEffect(GObj& artifact) {
  if (auto* magic = dynamic_cast<GMagic*>(&artifact)) magic->EndEffect();
}

bool IsOfModel(const GObj* object, const char* modelName) {
  // The sign test has to come before the cast: a model number of -1 would turn into 4294967295 as
  // an unsigned value.
  return object && object->m_ModelNum >= 0 &&
         model_catalog::NameOf(static_cast<uint32_t>(object->m_ModelNum)) == CStr(modelName);
}

GObj* FindObject(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

// The chest class is looked up by name in the kernel on each call, and classes derived from it
// count too. A null object, a missing kernel or an unknown class gives false.
bool GTroop::IsArtifactObject(GObj* object) {
  rtClass* chest = g_Kernel ? g_Kernel->FindClass("GChest") : nullptr;
  return object && chest && object->GetClass()->IsKindOf(chest);
}

// Null has two meanings here: the index is out of range, or the stored id no longer leads to an
// object. Code that walks the list must expect gaps of the second kind.
GObj* GTroop::GetArtifact(int32_t index) const {
  if (index < 0 || index >= GetArtifactCount()) return nullptr;
  return FindObject(m_Artifacts[static_cast<size_t>(index)]);
}

void GTroop::AttachArtifact(GObj& artifact) {
  // The same object is listed once at most; attaching it again changes nothing.
  if (std::find(m_Artifacts.begin(), m_Artifacts.end(), artifact.m_ObjID) != m_Artifacts.end()) return;
  artifact.SetBelong(m_Belong);
  artifact.m_ParentID = m_ObjID;
  // The list holds ids, not pointers, so each use looks the object up again through GetArtifact.
  m_Artifacts.push_back(artifact.m_ObjID);
  if (ChestServices* chests = GetChestServices()) chests->SetOffset(artifact, CVector(0.0f, 0.0f, kCarryHeight));
  ArtifactListChanged = true;
}

GObj* GTroop::CreateArtifact(int32_t modelNum) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container) return nullptr;
  const int32_t id = container->CreateNewObject(modelNum, "Artifact", m_Pos, 0.0f, m_ObjID, m_Belong);
  GObj* artifact = FindObject(id);
  if (artifact) AddChild(artifact);
  return artifact;
}

// Ends the effects but leaves the list as it is. The models come back in list order, in the form
// RecreateArtifacts takes; entries whose object is gone are left out, so the result can be shorter
// than the list.
std::vector<int32_t> GTroop::EndArtifactEffects() {
  std::vector<int32_t> models;
  for (int32_t i = 0; i < GetArtifactCount(); ++i) {
    GObj* artifact = GetArtifact(i);
    if (!artifact) continue;
    models.push_back(artifact->m_ModelNum);
    EndEffect(*artifact);
  }
  return models;
}

void GTroop::RecreateArtifacts(const std::vector<int32_t>& models) {
  // This forgets the old ids without touching their objects.
  m_Artifacts.clear();
  for (int32_t model : models) CreateArtifact(model);
}

// Gives the model number, or -1 when there is nothing to hand on. An entry whose object is gone is
// still removed from the list, although the result is -1.
int32_t GTroop::TakeOffArtifact(int32_t index) {
  if (index < 0 || index >= GetArtifactCount()) return -1;
  // The lookup must precede the erase, which moves the later entries down by one.
  GObj* artifact = GetArtifact(index);
  m_Artifacts.erase(m_Artifacts.begin() + index);
  ArtifactListChanged = true;
  if (!artifact) return -1;
  EndEffect(*artifact);
  return artifact->m_ModelNum;
}

void GTroop::EquipArtifact(int32_t index) {
  if (GetArtifactCount() >= kMaxArtifacts) return;
  // The item is copied because RemoveEmpty may discard its entry, while the model number is still
  // needed for CreateArtifact.
  const RepositoryItem item = m_Repository.GetItem(index);
  if (item.Amount < 1 || item.ResourceType != kArtifactType) return;
  m_Repository.SubtractAt(index, 1);
  m_Repository.RemoveEmpty();
  CreateArtifact(item.ModelNum);
}

void GTroop::UnequipArtifact(int32_t index) {
  const int32_t model = TakeOffArtifact(index);
  // A result of -1 adds nothing to the goods.
  if (model >= 0) m_Repository.AddItem(RepositoryItem(model, 1));
}

void GTroop::UnequipAllArtifacts() {
  // Counting down keeps the remaining indexes valid while entries are erased. With two artifacts,
  // 3 and 2 are out of range and do nothing, then 1 and 0 are taken off.
  for (int32_t index = kMaxArtifacts - 1; index >= 0; --index) UnequipArtifact(index);
}

// An artifact that finds no free place to fall stays with the troop.
void GTroop::DropArtifact(int32_t index) {
  GObjContainer* container = GObjContainer::Instance();
  CVector place;
  // Everything that can be checked beforehand is checked before TakeOffArtifact, because taking
  // off already ends the effect and shortens the list.
  if (!container || !GetArtifact(index) || !footprints::FindFreePlace(GetCenter(), kDropReach, place)) return;
  const int32_t model = TakeOffArtifact(index);
  if (model < 0) return;
  // The dropped object gets no parent and no player, unlike the artifact the troop carried.
  const int32_t id = container->CreateNewObject(model, "Thing", place, 0.0f, -1, GObj::kNoPlayer);
  GObj* thing = FindObject(id);
  if (IsArtifactObject(thing)) thing->SetProperty("Amount", GAIParam(1));
}

void GTroop::DropThing(int32_t index) {
  CVector place;
  if (!footprints::FindFreePlace(GetCenter(), kDropReach, place)) return;
  m_Repository.DropItemAt(index, place);
  m_Repository.RemoveEmpty();
}

void GTroop::RebuildArtifacts() {
  std::vector<GObj*> former;
  for (int32_t i = 0; i < GetArtifactCount(); ++i) {
    // The objects are gathered before the list is cleared, since the ids in it are the way to
    // reach them.
    if (GObj* artifact = GetArtifact(i)) former.push_back(artifact);
  }
  m_Artifacts.clear();
  for (GObj* artifact : former) CreateArtifact(artifact->m_ModelNum);
  // The former objects are given up last, because the loop before still reads their model numbers.
  for (GObj* artifact : former) artifact->SetDeletedStatus(-1);
}

bool GTroop::PrepareDrop(CVector& place) {
  // The artifacts return to the goods first, so the troop carries none when the place is handed
  // out.
  UnequipAllArtifacts();
  place = m_Pos;
  return true;
}

int GTroop::GetThingAmount(const char* modelName) {
  // A carried artifact is looked for only when GObj reports none, and it is not added to that
  // amount: the answer is then 1, even if several of the model are carried.
  if (const int amount = GObj::GetThingAmount(modelName)) return amount;
  for (int32_t i = 0; i < GetArtifactCount(); ++i) {
    if (IsOfModel(GetArtifact(i), modelName)) return 1;
  }
  return 0;
}

int GTroop::GiveUpThing(const char* modelName, int32_t amount) {
  // Artifacts are touched only when GObj gives up nothing. One at most is then taken, whatever the
  // amount: a request for 3 returns 1.
  if (const int taken = GObj::GiveUpThing(modelName, amount)) return taken;
  for (int32_t i = 0; i < GetArtifactCount(); ++i) {
    if (!IsOfModel(GetArtifact(i), modelName)) continue;
    TakeOffArtifact(i);
    // Returning at once also matters because TakeOffArtifact has shifted the indexes this loop
    // runs over.
    return 1;
  }
  return 0;
}
