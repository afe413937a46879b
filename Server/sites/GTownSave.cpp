// The town in saved games: its levels as differences from its model's, and its run-time
// state. Its troops and armies name it as their parent, so the scene writer puts them inside
// its element.

#include <strings.h>

#include <iterator>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "Server/sites/GTown.h"
#include "Server/sites/GTownModelProperties.h"
#include "core/XmlDocument.h"

namespace {

constexpr int32_t kSaveGameVersion = 2;
// The index is the state's value, so the order must follow the enum. These names are also what a
// save holds: a renamed state would load from older saves as TS_REPRODUCE_WAIT.
constexpr const char* kStateNames[] = {"TS_REPRODUCE_WAIT", "TS_REPRODUCE", "TS_DEFEND", "TS_PROMOTE",
                                       "TS_REDUCE",         "TS_DYING",     "TS_DEAD"};
constexpr int32_t kStateCount = static_cast<int32_t>(std::size(kStateNames));

// Three decimals are kept, so 12.34567 comes back as 12.346.
void SetFloat(XmlNode* element, const char* name, float value) {
  element->SetAttribute(name, CStr::format_("%.3f", value).c_str());
}

// A missing or unknown name, and the empty one SaveState writes for a state out of range, gives
// TS_REPRODUCE_WAIT.
int32_t StateByName(const char* name) {
  for (int32_t state = 0; name && state < kStateCount; ++state) {
    if (CStr(name) == CStr(kStateNames[state])) return state;
  }
  return TS_REPRODUCE_WAIT;
}

int32_t SceneVersion() {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? container->m_SceneVersion : 0;
}

}  // namespace

void GTown::SaveToXML(XmlDocument* document, XmlNode* element) {
  PropertyIdSet ids;
  CollectPropertyIds(ids);
  std::vector<std::pair<int32_t, CStr>> levelProperties;
  for (const auto& [id, unused] : ids) {
    const CStr name = GetPropertyName(id);
    if (GetPropertyFlag(id) == PROPERTY_SAVE_NEVER_LEVEL && !name.empty()) levelProperties.emplace_back(id, name);
  }
  ref_ptr<XmlNode> levels = xml_children::AddChild(document, element, "Levels");
  const int32_t current = CurLevel;
  // The property getters take just an id and answer for the level in CurLevel, so the member
  // itself is the loop counter. It must be put back before the base class saves the town.
  for (CurLevel = 0; CurLevel < GetLevelCount(); ++CurLevel) {
    ref_ptr<XmlNode> level = xml_children::AddChild(document, levels.get(), "Level");
    for (const auto& [id, name] : levelProperties) {
      const GAIParam value = GetPropertyValue(id);
      // A value equal to its default is left out. A level without differences still gets its
      // element, because loading builds one level for each element.
      if (!(value == GetDefaultPropertyValue(id))) level->SetAttribute(name.c_str(), value.ToString().c_str());
    }
  }
  CurLevel = current;
  GBuilding::SaveToXML(document, element);
}

void GTown::LoadFromXML(XmlDocument* document, XmlNode* element) {
  GBuilding::LoadFromXML(document, element);
  // With another scene version, or no container, the town stays as the base class loaded it.
  if (SceneVersion() != kSaveGameVersion) return;
  // LoadLevel moves CurLevel to each level it adds, so the loaded value is kept aside. With four
  // levels read CurLevel ends at 3, and SetCurLevel then brings back the noted one.
  const int32_t noted = CurLevel;
  ref_ptr<XmlNode> levels = xml_children::FindChild(document, element, "Levels");
  // Without the element the present levels stay; with it the whole list is rebuilt, even if that
  // leaves it empty.
  if (!levels->IsNull()) {
    CurLevel = 0;
    m_Levels.clear();
    ref_ptr<XmlNode> level = document->CreateNode(XML_NONE, nullptr);
    for (bool more = levels->FirstChild(level.get(), "Level"); more; more = level->NextSibling(level.get(), "Level")) {
      LoadLevel(level.get());
    }
  }
  SetCurLevel(noted);
}

// A level of the model's name starts as the model's; its attributes then set what changed.
void GTown::LoadLevel(XmlNode* element) {
  m_Levels.emplace_back();
  // SetPropertyById below writes to the current level, so the new one has to be current first.
  CurLevel = GetLevelCount() - 1;
  GTownLevel& level = m_Levels.back();
  ReadTextAttr(element, "Level_Name", level.Name);
  if (const GTownModelProperties* model = TownModel()) {
    // LevelDescs and Levels run in parallel, so an index found by name in one is used in the
    // other, within the shorter of the two. Without a match the level keeps its default values.
    for (std::size_t i = 0; i < model->LevelDescs.size() && i < model->Levels.size(); ++i) {
      if (model->LevelDescs[i].Name != level.Name) continue;
      level = model->Levels[i];
      break;
    }
  }
  // The attributes come after the copy; the other way round the model's values would overwrite the
  // saved differences.
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    const char* name = attribute->GetName();
    if (!name || strcasecmp(name, "Level_Name") == 0) continue;
    SetPropertyById(GetPropertyId(name), GAIParam(CStr(attribute->GetValue())));
  }
}

void GTown::SaveState(XmlDocument* document, XmlNode* element) {
  for (const TownScriptQuest& quest : m_ScriptQuests) {
    ref_ptr<XmlNode> child = xml_children::AddChild(document, element, "Quest");
    child->SetAttribute("id", CStr::format_("%d", quest.QuestID).c_str());
    child->SetAttribute("complete", CStr::format_("%d", quest.complete).c_str());
  }
  DynamicQuests.Save(document, xml_children::AddChild(document, element, "DynamicQuests").get());
  SetFloat(element, "ReproductTimeOut", ReproductTimeOut);
  SetFloat(element, "ReproductRemain", ReproductRemain);
  SetFloat(element, "NewDesireRemain", NewDesireRemain);
  m_TaskManager.Save(document, xml_children::AddChild(document, element, "TaskManager").get());
  // The state is stored by name rather than number; the range check keeps the index inside the
  // table.
  element->SetAttribute("State", m_State >= 0 && m_State < kStateCount ? kStateNames[m_State] : "");
}

void GTown::LoadState(XmlDocument* document, XmlNode* element) {
  // Quests already held are dropped, so loading replaces the list instead of adding to it.
  m_ScriptQuests.clear();
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  for (bool more = element->FirstChild(child.get(), "Quest"); more; more = child->NextSibling(child.get(), "Quest")) {
    TownScriptQuest quest;
    ReadIntAttr(child.get(), "id", quest.QuestID);
    ReadIntAttr(child.get(), "complete", quest.complete);
    m_ScriptQuests.push_back(quest);
  }
  ref_ptr<XmlNode> quests = xml_children::FindChild(document, element, "DynamicQuests");
  // Without its element the present quest list is left as it is; the task list below is treated
  // alike.
  if (!quests->IsNull()) DynamicQuests.Load(document, quests.get());
  ReadFloatAttr(element, "ReproductTimeOut", ReproductTimeOut);
  ReadFloatAttr(element, "ReproductRemain", ReproductRemain);
  ReadFloatAttr(element, "NewDesireRemain", NewDesireRemain);
  ref_ptr<XmlNode> tasks = xml_children::FindChild(document, element, "TaskManager");
  if (!tasks->IsNull()) m_TaskManager.Load(document, tasks.get());
  m_State = StateByName(element->GetAttribute("State"));
}
