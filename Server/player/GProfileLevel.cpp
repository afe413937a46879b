// GProfile and the game: storing a level's player with its objects, applying a stored level to
// a fresh one, placing the recreated troops and listing the models a stored level needs.

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/player/GProfile.h"
#include "core/Log.h"

namespace {

// The property id of an object's repository in the game's one numbering of properties.
constexpr int32_t kRepositoryProperty = 38;
// The repository is saved under this name as text by StoreProperties, and CollectModelNames reads
// that text back.
constexpr const char* kRepositoryInfo = "Repository_Info";
constexpr const char* kModelName = "ModelName";
// Troops stand on a circle of this part of the start location's radius.
constexpr float kTroopCircle = 0.7f;

// Null until SetTroopFormationMove is called; MoveProfileObjects tests it before each use.
GProfile::TroopFormationMove g_TroopFormationMove = nullptr;

// Property changes made under it are not announced to the clients, and perks offered meanwhile
// are not taken. The object's earlier state comes back afterwards.
class QuietScope {
 public:
  // The former flag is remembered instead of assumed false, so an object that was already loading
  // is still loading when the scope ends.
  explicit QuietScope(GObj* object) : m_object(object), m_was(object->m_Loading) { m_object->m_Loading = true; }
  ~QuietScope() { m_object->m_Loading = m_was; }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

 private:
  GObj* m_object;
  bool m_was;
};

// Null without a container and for a number outside the model table, including negative ones. The
// callers then store empty texts or skip the item.
const GModelEntry* ModelOf(int32_t modelNum) {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container || modelNum < 0 || modelNum >= container->m_Models.GetModelCount()) return nullptr;
  return &container->m_Models.GetModel(static_cast<uint32_t>(modelNum));
}

GObj* FindObject(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

// "name file name file ...": the model name and model file of each item of the repository.
CStr RepositoryInfo(GObj* object) {
  CStr info;
  // An item whose model is not found is left out with both its words, so names and files stay in
  // step. Two items give, for example, "sword sword.mdl axe axe.mdl".
  for (int32_t modelNum : object->GetPropertyValue(kRepositoryProperty).GetNumList()) {
    const GModelEntry* model = ModelOf(modelNum);
    if (!model) continue;
    if (!info.empty()) info += " ";
    info += model->ModelName + " " + model->ModelFile;
  }
  return info;
}

CStr AttributeText(const GProfileObject& saved, const char* name) {
  auto found = saved.Attributes.find(CStr(name));
  return found == saved.Attributes.end() ? CStr() : found->second.ToString();
}

bool Holds(const std::vector<CStr>& names, const CStr& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The map hands the properties over in byte order of their names, not in the order they were
// stored. CreateObject skips the model name because it has already used it to choose the model;
// ApplyLevel passes it on to the player.
void SetProperties(GObj* object, const GProfileObject& saved, bool skipModelName) {
  for (const auto& [name, value] : saved.Attributes) {
    if (skipModelName && strcasecmp(name.c_str(), kModelName) == 0) continue;
    object->SetProperty(name, value);
  }
}

}  // namespace

void GProfile::SetTroopFormationMove(TroopFormationMove move) { g_TroopFormationMove = move; }

GObj* GProfile::GetCreatedObject(int32_t index) const {
  // Looking the id up on each call is what makes a vanished object come back as none. The index
  // itself stays valid until the next ApplyLevel or Clear.
  if (index < 0 || index >= GetCreatedObjectCount()) return nullptr;
  return FindObject(m_CreatedObjects[static_cast<size_t>(index)]);
}

bool GProfile::StoreLevel(GObj* player, const CStr& levelName, bool withChildren) {
  // A level seen for the first time gets its entry here. The entry is then emptied, so nothing of
  // an earlier store is mixed in; without a player it stays empty and the profile's model name and
  // file are not touched.
  GProfileObject& entry = m_Levels[levelName];
  entry = GProfileObject();
  if (!player) return true;
  const GModelEntry* model = ModelOf(player->m_ModelNum);
  m_ModelName = model ? model->ModelName : CStr();
  m_ModelFile = model ? model->ModelFile : CStr();
  return StoreObject(entry, player, withChildren);
}

bool GProfile::StoreObject(GProfileObject& target, GObj* object, bool withChildren, int32_t depth) {
  // Fills the target from the object, then calls itself for each child with depth + 1. Depth 0 is
  // the object the caller passed, the player in StoreLevel.
  const GModelEntry* model = ModelOf(object->m_ModelNum);
  target.Class = object->GetClassName();
  target.Name = object->m_Name;
  target.ModelFile = model ? model->ModelFile : CStr();
  StoreProperties(target, object);
  if (!withChildren) return true;
  GObj* first = object->GetChild(0);
  // Depths 0 to 63 are stored: at 63 the sum reaches 64, so that object is kept but its children
  // are not.
  if (first && depth + 1 >= kMaxDepth) {
    VOK_LOGF(LOG_INFO, "Error: profile objects nested deeper than %d are not stored", kMaxDepth);
    return true;
  }
  for (int index = 0; GObj* child = object->GetChild(index); ++index) {
    // Dying objects may still hang in the child list; storing them would bring them back in the
    // next mission.
    if (child->m_Flags & (GOBJ_DESTROYED | GOBJ_DELETED)) continue;
    // The child is filled in place. The recursion only grows the child's own list, so the
    // reference to the last element holds during the call.
    target.Children.emplace_back();
    StoreObject(target.Children.back(), child, true, depth + 1);
  }
  return true;
}

// The position, the owner and the facing belong to the level the object is in: never stored.
void GProfile::StoreProperties(GProfileObject& target, GObj* object) const {
  PropertyIdSet ids;
  object->CollectPropertyIds(ids);
  for (const auto& [id, unused] : ids) {
    if (id == PROP_POS || id == PROP_BELONG || id == PROP_ANGLE) continue;
    // The item models are written by name and file, because model numbers are only positions in
    // the running game's model table. The property then still goes through the flag test below
    // like the others.
    if (id == kRepositoryProperty) {
      const CStr info = RepositoryInfo(object);
      if (!info.empty()) target.Attributes[CStr(kRepositoryInfo)] = GAIParam(info);
    }
    const int32_t flag = object->GetPropertyFlag(id);
    if (flag != PROPERTY_SAVE_ALWAYS && flag != PROPERTY_SAVE_CHANGED) continue;
    const GAIParam value = object->GetPropertyValue(id);
    // Values are compared as texts, and one equal to its default is left out. The receiving object
    // then keeps whatever default it has itself.
    if (flag == PROPERTY_SAVE_CHANGED && value.ToString() == object->GetDefaultPropertyValue(id).ToString()) continue;
    const CStr name = object->GetPropertyName(id);
    if (!name.empty()) target.Attributes[name] = value;
  }
}

bool GProfile::ApplyLevel(GObj* player, const CStr& levelName, bool createChildren) {
  auto found = m_Levels.find(levelName);
  if (found == m_Levels.end() || !player) return false;
  const GProfileObject& saved = found->second;
  {
    // The scope covers only the player's own properties and ends before children are made;
    // CreateObject opens one for each child.
    QuietScope quiet(player);
    SetProperties(player, saved, false);
  }
  // Cleared even when no children are wanted, so that objects of an earlier level are not reported
  // as this one's.
  m_CreatedObjects.clear();
  if (createChildren) {
    for (const GProfileObject& child : saved.Children) CreateObject(child, player, 1);
    // Zones are made only when the whole tree exists. Parents are recorded before their children,
    // so going backwards serves children first: army, troop, unit becomes unit, troop, army, and
    // the player comes last. Each id is looked up again in case its object has gone meanwhile.
    for (auto id = m_CreatedObjects.rbegin(); id != m_CreatedObjects.rend(); ++id) {
      if (GObj* created = FindObject(*id)) created->CreateZones();
    }
  }
  player->CreateZones();
  return true;
}

GObj* GProfile::CreateObject(const GProfileObject& saved, GObj* parent, int32_t depth) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container || !parent) return nullptr;
  const CStr modelName = AttributeText(saved, kModelName);
  const int32_t modelNum = modelName.empty() ? -1 : container->m_Models.GetModelNum(modelName);
  // A missing or unknown model gives -1 and no entity is created. The new object starts at the
  // origin; troops get their place later, in MoveProfileObjects.
  const int32_t id = modelNum == -1 ? -1
                                    : container->CreateEntity(modelNum, saved.Name.c_str(), CVector(0.0f, 0.0f, 0.0f),
                                                              0.0f, parent->m_ObjID, -1);
  GObj* object = id == -1 ? nullptr : container->GetEntityByObjID(static_cast<uint32_t>(id));
  if (!object) {
    // Only this branch of the tree is lost: the callers ignore the result and go on with the next
    // sibling.
    VOK_LOG(LOG_INFO, CStr("GProfile: a saved object of model <") + modelName +
                          "> cannot be made; it is skipped with the objects under it");
    return nullptr;
  }
  {
    QuietScope quiet(object);
    // The object joins its parent before its properties are set, and both happen while it is
    // marked as loading.
    parent->AddChild(object);
    SetProperties(object, saved, true);
  }
  // Recorded before the recursion below; ApplyLevel relies on parents standing ahead of their
  // children.
  m_CreatedObjects.push_back(id);
  if (!saved.Children.empty() && depth + 1 >= kMaxDepth) {
    VOK_LOGF(LOG_INFO, "Error: profile objects nested deeper than %d are not made", kMaxDepth);
    return object;
  }
  for (const GProfileObject& child : saved.Children) CreateObject(child, object, depth + 1);
  return object;
}

void GProfile::MoveProfileObjects(GObj*, const CVector& centre, float radius) {
  std::vector<GObj*> troops;
  for (int32_t id : m_CreatedObjects) {
    GObj* object = FindObject(id);
    // The class name must match exactly, so an object of a derived class is not counted as a
    // troop.
    if (object && std::strcmp(object->GetClassName(), "GTroop") == 0) troops.push_back(object);
  }
  // Also keeps the step below from dividing by zero.
  if (troops.empty()) return;
  const float circle = radius * kTroopCircle;
  // With 4 troops and radius 10 the circle is 7 and the step a quarter turn, so the offsets are
  // (7, 0), (0, 7), (-7, 0) and (0, -7). All troops take the centre's height.
  const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(troops.size());
  float angle = 0.0f;
  for (GObj* troop : troops) {
    const CVector pos(centre.x + circle * std::cos(angle), centre.y + circle * std::sin(angle), centre.z);
    troop->MoveTo(pos);
    // Server coordinates are centred on the map: the way back to the origin faces its middle.
    if (g_TroopFormationMove) g_TroopFormationMove(troop, pos, -pos);
    angle += step;
  }
}

void GProfile::GetLevelModelNames(const CStr& levelName, std::vector<CStr>& names, std::vector<CStr>& files) const {
  auto found = m_Levels.find(levelName);
  if (found == m_Levels.end()) return;
  const GProfileObject& player = found->second;
  // The player's model comes first and is added without looking for it in the list. Both lists
  // grow together, so a name and its file share an index as long as the caller passes lists of
  // equal length.
  if (player.Attributes.count(CStr(kModelName))) {
    names.push_back(AttributeText(player, kModelName));
    files.push_back(player.ModelFile);
  }
  for (const GProfileObject& child : player.Children) CollectModelNames(child, names, files, 1);
}

void GProfile::CollectModelNames(const GProfileObject& saved, std::vector<CStr>& names, std::vector<CStr>& files,
                                 int32_t depth) const {
  // The same limit as in CreateObject: objects this deep are not made, so their models are not
  // needed.
  if (depth >= kMaxDepth) return;
  const CStr modelName = AttributeText(saved, kModelName);
  // Names the caller already had in the list count as well, so lists can be gathered over several
  // calls.
  if (!modelName.empty() && !Holds(names, modelName)) {
    names.push_back(modelName);
    files.push_back(saved.ModelFile);
  }
  auto info = saved.Attributes.find(CStr(kRepositoryInfo));
  if (info != saved.Attributes.end()) {
    // Pairs of model name and model file; a last name without its file is left out.
    const std::vector<CStr> words = info->second.GetNameList();
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
      // A repeated name is skipped together with its file, which keeps the two lists paired.
      if (words[i].empty() || Holds(names, words[i])) continue;
      names.push_back(words[i]);
      files.push_back(words[i + 1]);
    }
  }
  for (const GProfileObject& child : saved.Children) CollectModelNames(child, names, files, depth + 1);
}
