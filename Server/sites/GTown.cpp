/*
 * Sets up a town from its model record and answers questions about its levels, troops, armies and
 * mines. Child troops and armies are held as ids and looked up anew for each query, so one that
 * has vanished drops out of counts and loops. InitFromProperties copies the levels into the town,
 * and from then on CurLevel selects the entry that the peasant, guard and engine model lookups
 * read. Ownership flows downwards: AddChild and SetBelong hand the town's owner to its children.
 */
#include "Server/sites/GTown.h"
#include "Server/sites/GTownHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/GObjContainer.h"
#include "Server/sites/GTownModelProperties.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "core/Log.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

using town_helpers::FindObject;
using town_helpers::IsClass;

constexpr float kNoMineCost = 4194304.0f;

// Resolves ids in list order, dropping those that are gone or of another class. The vector is a
// snapshot, so the id list may change while a caller walks it.
template <class T>
std::vector<T*> LiveObjects(const std::vector<int32_t>& ids) {
  std::vector<T*> objects;
  for (int32_t id : ids) {
    if (T* object = RT_DYNCAST(FindObject(id), T)) objects.push_back(object);
  }
  return objects;
}

bool Holds(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool Erase(std::vector<int32_t>& ids, int32_t id) {
  auto found = std::find(ids.begin(), ids.end(), id);
  if (found == ids.end()) return false;
  ids.erase(found);
  return true;
}

int StartQuestNative(ScriptContext& context) {
  GTown* self = context.GetObjectOf<GTown>(0);
  const int32_t questId = context.GetInt(1);
  if (self) self->StartQuest(questId);
  return 1;
}

int DeleteQuestNative(ScriptContext& context) {
  GTown* self = context.GetObjectOf<GTown>(0);
  const int32_t questId = context.GetInt(1);
  if (self) self->DeleteQuest(questId);
  return 1;
}

const ExportRow* TownExportTable() {
  static const ExportRow rows[] = {
      ExportMethod("StartQuest", &StartQuestNative, "void", "int QuestID", ""),
      ExportMethod("DeleteQuest", &DeleteQuestNative, "void", "int QuestID", ""),
      ExportEnd(),
  };
  return rows;
}

}  // namespace

RT_IMPLEMENT_CLASS(GTown, GBuilding, TownExportTable())

GTown::GTown() {
  // The fill covers the header too, so it has to come before the two header fields are set.
  std::memset(static_cast<void*>(&m_LastTownInfo), 0, sizeof(m_LastTownInfo));
  m_LastTownInfo.hdr.ObjID = -1;
  m_LastTownInfo.hdr.PackType = PACKET_TOWN_INFO;
}

GTown::~GTown() = default;

Object* GTown::Clone() const { return new GTown(); }

int GTown::InitFromProperties() {
  const int result = GBuilding::InitFromProperties();
  const GTownModelProperties* model = TownModel();
  if (!model) return result;
  // The list is copied, so changing this town's levels leaves the model's list alone.
  m_Levels = model->Levels;
  ReproductTimeOut = model->ReproductTimeOut;
  ReproductRemain = model->ReproductTimeOut;
  ProsperityRegeneration = model->ProsperityReg;
  CurLevel = 0;
  CurPopulation = 0;
  if (!m_Levels.empty() && m_Levels[0].EngineModelID != -1) m_EngineModelID = m_Levels[0].EngineModelID;
  return result;
}

const GTownModelProperties* GTown::TownModel() const {
  return dynamic_cast<const GTownModelProperties*>(m_ModelProperties);
}

GTownLevel* GTown::CurrentLevel() {
  return CurLevel >= 0 && CurLevel < GetLevelCount() ? &m_Levels[static_cast<std::size_t>(CurLevel)] : nullptr;
}

const GTownLevel* GTown::CurrentLevel() const {
  return CurLevel >= 0 && CurLevel < GetLevelCount() ? &m_Levels[static_cast<std::size_t>(CurLevel)] : nullptr;
}

void GTown::SetCurLevel(int32_t level) {
  // The max comes last so that an empty ladder, whose upper bound is -1, still gives 0;
  // CurrentLevel then returns null. Each level spans 100 points of prosperity, so level 2 is set
  // to 250, the middle of 200 to 300.
  CurLevel = std::max(std::min(level, GetLevelCount() - 1), 0);
  Prosperity = static_cast<float>(CurLevel) * 100.0f + 50.0f;
}

void GTown::Remove() {
  // Both loops walk snapshots, so a child that leaves the town's lists while it is being removed
  // does not disturb them.
  for (GTroop* troop : GetTroops()) troop->Remove();
  for (GArmy* army : GetArmies()) army->Remove();
  m_TroopIDs.clear();
  m_ArmyIDs.clear();
  GBuilding::Remove();
}

void GTown::CreateZones() {
  GBuilding::CreateZones();
  const GTownLevel* level = CurrentLevel();
  // InitFromProperties looks at level 0 only; here the model follows whichever level is current,
  // and -1 keeps the one already set.
  if (level && level->EngineModelID != -1) m_EngineModelID = level->EngineModelID;
}

GObj* GTown::GetChild(int index) {
  if (index < 0 || index >= static_cast<int>(m_TroopIDs.size())) return nullptr;
  // Only troops have an index here, and a listed troop that is gone gives null too.
  return FindObject(m_TroopIDs[static_cast<std::size_t>(index)]);
}

int GTown::AddChild(GObj* child) {
  const int result = GBuilding::AddChild(child);
  const bool troop = IsClass(child, "GTroop");
  if (!troop && !IsClass(child, "GArmy")) return result;
  std::vector<int32_t>& list = troop ? m_TroopIDs : m_ArmyIDs;
  if (Holds(list, child->m_ObjID)) return result;
  child->m_ParentID = m_ObjID;
  child->SetBelong(m_Belong);
  list.push_back(child->m_ObjID);
  return 1;
}

bool GTown::RemoveChild(GObj* child) {
  if (!child) return false;
  return GBuilding::RemoveChild(child) || Erase(m_TroopIDs, child->m_ObjID) || Erase(m_ArmyIDs, child->m_ObjID);
}

void GTown::SetBelong(int32_t playerId) {
  GBuilding::SetBelong(playerId);
  for (GTroop* troop : GetTroops()) troop->SetBelong(playerId);
  for (GArmy* army : GetArmies()) army->SetBelong(playerId);
}

void GTown::LogDebugInfo() { VOK_LOG(LOG_INFO, CStr("TownName : ") + m_Name); }

std::vector<GTroop*> GTown::GetTroops() const { return LiveObjects<GTroop>(m_TroopIDs); }

std::vector<GArmy*> GTown::GetArmies() const { return LiveObjects<GArmy>(m_ArmyIDs); }

int32_t GTown::CountTroopUnits() const {
  int32_t units = 0;
  for (const GTroop* troop : GetTroops()) units += troop->GetAmount();
  return units;
}

int32_t GTown::CountArmyUnits() const {
  int32_t units = 0;
  for (const GArmy* army : GetArmies()) units += army->GetUnitCount();
  return units;
}

GArmy* GTown::FindGuardsArmy() const {
  for (GArmy* army : GetArmies()) {
    if (army->m_Name == CStr("Guards")) return army;
  }
  return nullptr;
}

int32_t GTown::FindCheapestMine(int32_t resourceType) const {
  int32_t best = -1;
  float bestCost = kNoMineCost;
  for (const TownMineEntry& mine : m_KnownMines) {
    // The strict comparison keeps the earlier of two equally near mines.
    if (mine.ResourceType != resourceType || !(mine.Cost < bestCost)) continue;
    best = mine.ObjID;
    bestCost = mine.Cost;
  }
  return best;
}

int32_t GTown::CountChildTroops(int32_t modelNum) const {
  int32_t count = 0;
  for (const GTroop* troop : GetTroops()) count += troop->m_ModelNum == modelNum ? 1 : 0;
  return count;
}

// Works through the level's list in order, so an earlier model is filled up before a later one is
// considered. With 3 wanted and 2 alive it returns that model; with 3 alive it moves on.
int32_t GTown::NextPeasantModel() const {
  const GTownLevel* level = CurrentLevel();
  if (!level) return -1;
  for (int32_t i = 0; i < level->Peasants.GetSize(); ++i) {
    const RepositoryItem item = level->Peasants.GetItem(i);
    if (CountChildTroops(item.ModelNum) < item.Amount) return item.ModelNum;
  }
  return -1;
}

int32_t GTown::NextGuardModel() const {
  const GTownLevel* level = CurrentLevel();
  if (!level) return -1;
  const GArmy* guards = FindGuardsArmy();
  for (int32_t i = 0; i < level->Guards.GetSize(); ++i) {
    const RepositoryItem item = level->Guards.GetItem(i);
    int32_t count = 0;
    // Without a Guards army the count stays 0, so the first entry that wants at least one troop is
    // returned. Other troops of the town do not count.
    if (guards) {
      for (const GTroop* troop : guards->GetTroops()) count += troop && troop->m_ModelNum == item.ModelNum ? 1 : 0;
    }
    if (count < item.Amount) return item.ModelNum;
  }
  return -1;
}
