/*
 * Gives the profile tests objects with a small, known set of properties, in a level that can be
 * replaced in the middle of a test. TestHolder answers for the properties in one static table and
 * passes other ids on to GObj, so its own and the base properties are reached the same way. SetUp
 * installs a local net manager and a container as globals; NewLevel swaps the container and
 * TearDown clears both. The Describe functions turn a saved and a live tree into the same text, so
 * a test can compare them as strings.
 */
#include "ProfileTestSupport.h"

#include "core/Hooks.h"

namespace {

// Built by the lambda on the first call and shared by all holders: names and save flags belong to
// the class, the values to the objects.
GObjPropertyTable& Table() {
  static GObjPropertyTable table = [] {
    GObjPropertyTable names;
    names.Register("Hp", TestHolder::PROP_HP, PROPERTY_SAVE_CHANGED);
    names.Register("Rank", TestHolder::PROP_RANK, PROPERTY_SAVE_ALWAYS);
    names.Register("Secret", TestHolder::PROP_SECRET, PROPERTY_SAVE_NEVER);
    names.Register("Repository", TestHolder::PROP_REPOSITORY, PROPERTY_SAVE_CHANGED);
    return names;
  }();
  return table;
}

void AddModel(GObjContainer& container, const char* name, const char* cls, const char* file) {
  GModelEntry entry;
  entry.ModelName = name;
  entry.Class = cls;
  entry.ModelFile = file;
  entry.Scale = 1.0f;
  entry.EngineModelID = 0x2000;
  container.m_Models.AddModel(entry);
}

}  // namespace

int32_t TestHolder::GetPropertyId(const CStr& name) {
  const int32_t id = Table().GetId(name);
  return id != GObjPropertyTable::kNoProperty ? id : GObj::GetPropertyId(name);
}

CStr TestHolder::GetPropertyName(int32_t id) {
  const CStr name = Table().GetName(id);
  // An empty name marks an id the table does not hold; GetPropertyFlag uses the same test to
  // choose between the table and GObj.
  return name.empty() ? GObj::GetPropertyName(id) : name;
}

int32_t TestHolder::GetPropertyFlag(int32_t id) {
  return Table().GetName(id).empty() ? GObj::GetPropertyFlag(id) : Table().GetFlag(id);
}

void TestHolder::CollectPropertyIds(PropertyIdSet& ids) {
  Table().CollectIds(ids);
  GObj::CollectPropertyIds(ids);
}

bool TestHolder::GetPropertyById(int32_t id, GAIParam& out) {
  switch (id) {
    case PROP_HP: out.SetFloat(m_Hp); return true;
    case PROP_RANK: out = GAIParam(m_Rank); return true;
    case PROP_SECRET: out = GAIParam(m_Secret); return true;
    case PROP_REPOSITORY: out.SetRepository(m_Repository); return true;
    default: return GObj::GetPropertyById(id, out);
  }
}

// These must equal the member initialisers in the header (10 for Hp, 0 for Rank and Secret, an
// empty repository). Otherwise an untouched object would differ from its defaults, and the
// properties saved on change would count as changed.
bool TestHolder::GetDefaultProperty(int32_t id, GAIParam& out) {
  switch (id) {
    case PROP_HP: out.SetFloat(10.0f); return true;
    case PROP_RANK:
    case PROP_SECRET: out = GAIParam(0); return true;
    case PROP_REPOSITORY: out.SetRepository(Repository()); return true;
    default: return GObj::GetDefaultProperty(id, out);
  }
}

bool TestHolder::SetPropertyById(int32_t id, const GAIParam& value) {
  // Noted ahead of the switch, so sets that GObj handles are recorded too, in call order.
  m_QuietSets.push_back(m_Loading);
  switch (id) {
    case PROP_HP: m_Hp = value.GetFloat(); return true;
    case PROP_RANK: m_Rank = value.GetInt(); return true;
    case PROP_SECRET: m_Secret = value.GetInt(); return true;
    case PROP_REPOSITORY: m_Repository = value.GetRepository(); return true;
    default: return GObj::SetPropertyById(id, value);
  }
}

GObj* TestHolder::GetChild(int index) {
  // Null past the end is what stops the loop in DescribeLive.
  if (index < 0 || index >= static_cast<int>(m_Children.size())) return nullptr;
  const GObjContainer* container = GObjContainer::Instance();
  // Children are kept as ids and looked up in the current container on each call.
  return container->GetEntityByObjID(static_cast<uint32_t>(m_Children[static_cast<size_t>(index)]));
}

int TestHolder::AddChild(GObj* child) {
  GObj::AddChild(child);
  child->m_ParentID = m_ObjID;
  // The order of adding is the index order that GetChild and the described trees show.
  m_Children.push_back(child->m_ObjID);
  return 1;
}

bool TestHolder::RemoveChild(GObj* child) {
  // An id that is not in the list changes nothing and the result is still true; the child's
  // m_ParentID stays as it was.
  std::erase(m_Children, child->m_ObjID);
  return true;
}

std::vector<int32_t>& TestHolder::ZoneOrder() {
  static std::vector<int32_t> order;
  return order;
}

void ProfileTest::SetUp() {
  RegisterGameServerClasses();
  UseTestClasses({TestPlayer::GetClassRecord(), TestArmy::GetClassRecord(), TestTroop::GetClassRecord(),
                  TestUnit::GetClassRecord()});
  m_engine.Level.LevelSize = 4;
  ASSERT_TRUE(m_net.Start(SmartNetManager::MODE_LOCAL));
  SmartNetManager::g_NetManager = &m_net;
  NewLevel();
}

// The formation move, the zone order and both instances outlive a test, so they are reset here,
// while the manager and container they point to still exist.
void ProfileTest::TearDown() {
  GProfile::SetTroopFormationMove(nullptr);
  TestHolder::ZoneOrder().clear();
  SmartNetManager::g_NetManager = nullptr;
  GObjContainer::SetInstance(nullptr);
}

void ProfileTest::NewLevel() {
  auto container = std::make_unique<GObjContainer>();
  AddModel(*container, "Mage", "GPlayer", "MageBody");
  AddModel(*container, "Archmage", "GPlayer", "ArchmageBody");
  AddModel(*container, "Host", kArmyClass, "Banner");
  AddModel(*container, "Swordsmen", "GTroop", "Soldier");
  AddModel(*container, "Archers", "GTroop", "Bowman");
  AddModel(*container, "Swordsman", "GUnit", "Soldier");
  AddModel(*container, "Archer", "GUnit", "Bowman");
  AddModel(*container, "Sword", "GObj", "SwordItem");
  AddModel(*container, "Shield", "GObj", "ShieldItem");
  // The new container becomes the instance before the assignment below destroys the old one, so
  // the global does not point at a deleted container.
  GObjContainer::SetInstance(container.get());
  m_container = std::move(container);
  TestHolder::ZoneOrder().clear();
}

TestHolder* ProfileTest::Make(const char* model, const char* name, TestHolder* parent) {
  const int32_t id = m_container->CreateEntity(Model(model), name, CVector(), 0.0f, parent ? parent->m_ObjID : -1, -1);
  TestHolder* object = Find(id);
  // The parent's id alone does not fill its m_Children; this call does.
  if (object && parent) parent->AddChild(object);
  return object;
}

TestHolder* ProfileTest::Find(int32_t id) const {
  // An object that is no TestHolder, such as one of the plain GObj models Sword and Shield, gives
  // null here, and Make then neither returns it nor adds it to the parent.
  return dynamic_cast<TestHolder*>(m_container->GetEntityByObjID(static_cast<uint32_t>(id)));
}

std::vector<uint8_t> ProfileTest::TakeCommands() {
  std::vector<uint8_t> commands;
  // Emptying the queue means the next call reports only later packets; each one is freed once its
  // command is noted.
  while (!m_net.ServerToClient().Empty()) {
    SimpleNetPacket* packet = m_net.ServerToClient().Pop();
    commands.push_back(packet->Command);
    VOK_FREE(packet);
  }
  return commands;
}

namespace {

std::string Attribute(const GProfileObject& saved, const char* name) {
  auto found = saved.Attributes.find(CStr(name));
  // A missing attribute reads as an empty string, so it shows up as a gap in the description and
  // not as a failure.
  return found == saved.Attributes.end() ? std::string() : found->second.ToString().c_str();
}

}  // namespace

// A host named h with one troop a gives HostArmy Host 'h' [GTroop Archers 'a' [] ], with a space
// after each child.
std::string DescribeSaved(const GProfileObject& saved) {
  std::string text = std::string(saved.Class.c_str()) + " " + Attribute(saved, "ModelName") + " '" +
                     Attribute(saved, "name") + "' [";
  for (const GProfileObject& child : saved.Children) text += DescribeSaved(child) + " ";
  return text + "]";
}

// Must keep the exact format of DescribeSaved, spaces included, since the two texts are compared.
std::string DescribeLive(GObj* object) {
  std::string text = std::string(object->GetClassName()) + " " + object->GetProperty("ModelName").ToString().c_str() +
                     " '" + object->m_Name.c_str() + "' [";
  // The first null child ends the loop, so any children after it would be left out.
  for (int index = 0; GObj* child = object->GetChild(index); ++index) text += DescribeLive(child) + " ";
  return text + "]";
}

std::string DescribeAttributes(const GProfileObject& saved) {
  std::string text;
  for (const auto& [name, value] : saved.Attributes) {
    text += std::string(text.empty() ? "" : " ") + name.c_str() + "=" + value.ToString().c_str();
  }
  return text;
}
