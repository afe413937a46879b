/*
 * Stores the models in a vector whose index is the model number, beside separate lookups for
 * display texts and named constants. Entries are only added or dropped at the end, so the numbers
 * already given out stay valid until Clear. Each entry's Properties record is deleted here, by
 * DropLastModel or Clear. Queries out of range give a neutral answer, and some of them report an
 * assertion as well.
 */
#include "Server/gameserver/GModelTable.h"

#include "Server/gameserver/GModelProperties.h"
#include "core/Assert.h"
#include "core/Log.h"

namespace {

// The asking side's texts, so that a report names the check the caller broke.
constexpr const char* kModelInRange = "m_Models.size() > modelNum";
constexpr const char* kClassModelInRange = "m_Models.size() > (uint)modelNum";

// The display names start with room for this many models.
constexpr std::size_t kDisplayNameBuckets = 100;

struct NamedConstant {
  const char* Name;
  int32_t Value;
};

// The three tables use separate bits, so one value can join a type, a group and a profession: 0x2
// | 0x4000 | 0x20000 = 0x24002.
constexpr NamedConstant kTypes[] = {
    {"TYPE_DECOR", 0x1},    {"TYPE_ORC", 0x2},     {"TYPE_MAN", 0x4},     {"TYPE_ELF", 0x8},
    {"TYPE_GOBLIN", 0x10},  {"TYPE_DWARF", 0x20},  {"TYPE_UNDEAD", 0x40}, {"TYPE_ANIMAL", 0x80},
    {"TYPE_CHAOS", 0x100},  {"TYPE_ENERGY", 0x200}, {"TYPE_NATURE", 0x400},
};
constexpr NamedConstant kGroups[] = {
    {"GROUP_WALKABLE", 0x800}, {"GROUP_HOVER", 0x1000},      {"GROUP_FLY", 0x2000},
    {"GROUP_CAVALERY", 0x4000}, {"GROUP_MECHANICAL", 0x8000},
};
constexpr NamedConstant kProfessions[] = {
    {"PROF_CIVILIAN", 0x10000}, {"PROF_MELEE", 0x20000}, {"PROF_RANGE", 0x40000}, {"PROF_MAGE", 0x80000}};

int32_t Lookup(const std::map<CStr, int32_t>& constants, const CStr& name) {
  auto found = constants.find(name);
  return found == constants.end() ? 0 : found->second;
}

}  // namespace

GModelTable::GModelTable() : m_displayNames(kDisplayNameBuckets) {}

GModelTable::~GModelTable() { Clear(); }

// A model number of -1 arrives here as 4294967295 and so takes the assertion path.
const GModelEntry& GModelTable::GetModel(uint32_t modelNum) const {
  if (modelNum < m_Models.size()) return m_Models[modelNum];
  vok::AssertFailed(kModelInRange, __FILE__, __LINE__);
  // Static, so that the returned reference outlives the call; its Properties is null and its
  // ModelName empty.
  static const GModelEntry kNone;
  return kNone;
}

// The push may move the vector's storage, so a reference from an earlier GetModel must not be kept
// across it. With 5 entries present, the new model gets number 5.
int32_t GModelTable::AddModel(const GModelEntry& entry) {
  m_Models.push_back(entry);
  return static_cast<int32_t>(m_Models.size()) - 1;
}

void GModelTable::DropLastModel() {
  if (m_Models.empty()) return;
  delete m_Models.back().Properties;
  m_Models.pop_back();
}

CStr GModelTable::GetModelName(uint32_t modelNum) const {
  return modelNum < m_Models.size() ? m_Models[modelNum].ModelName : CStr("Unknown");
}

// Searches from the front, so of two models with the same name the lower number is found.
int32_t GModelTable::GetModelNum(const CStr& name) const {
  for (std::size_t i = 0; i < m_Models.size(); ++i) {
    if (m_Models[i].ModelName == name) return static_cast<int32_t>(i);
  }
  VOK_LOG(LOG_INFO, CStr("Error: No model <") + name + "> registered");
  return -1;
}

CStr GModelTable::GetClassName(int32_t modelNum) const {
  if (modelNum >= 0 && static_cast<std::size_t>(modelNum) < m_Models.size()) return m_Models[modelNum].Class;
  vok::AssertFailed(kClassModelInRange, __FILE__, __LINE__);
  return CStr();
}

// A bad number and a model without a record both give -1 with no assertion, the same answer as a
// model that is no chest.
int32_t GModelTable::GetChestResourceType(int32_t modelNum) const {
  if (modelNum < 0 || static_cast<std::size_t>(modelNum) >= m_Models.size()) return -1;
  const GModelProperties* record = m_Models[modelNum].Properties;
  return record ? record->GetChestResourceType() : -1;
}

int32_t GModelTable::GetMatrixIndex(uint32_t modelNum) const {
  return modelNum < m_Models.size() ? m_Models[modelNum].MatrixIndex : GModelEntry::kNoMatrix;
}

// An empty stored text counts as missing. The fallback converts the model name from the system's
// ANSI code page.
CStrW GModelTable::GetDisplayName(const CStr& modelName) const {
  auto found = m_displayNames.find(modelName);
  if (found != m_displayNames.end() && !found->second.empty()) return found->second;
  CStrW text;
  return text.FromCStr(modelName, plat::CP_ACP);
}

// A number out of range is looked up as "Unknown" first; without a text for that name, GetModel
// reports the assertion.
CStrW GModelTable::GetDisplayNameByNum(uint32_t modelNum) const {
  auto found = m_displayNames.find(GetModelName(modelNum));
  if (found != m_displayNames.end() && !found->second.empty()) return found->second;
  CStrW text;
  return text.FromCStr(GetModel(modelNum).ModelName, plat::CP_ACP);
}

void GModelTable::SetDisplayName(const CStr& modelName, const CStrW& text) { m_displayNames[modelName] = text; }

void GModelTable::SetConstant(const CStr& name, int32_t value) {
  // A constant of value 0 counts as absent and is appended again; the game's are all bits.
  if (FindConstant(name) != 0) {
    for (auto& constant : m_constants) {
      if (constant.first == name) {
        constant.second = value;
        return;
      }
    }
  }
  m_constants.emplace_back(name, value);
}

int32_t GModelTable::FindConstant(const CStr& name) const {
  for (const auto& constant : m_constants) {
    if (constant.first == name) return constant.second;
  }
  return 0;
}

// Compares whole values, not bits: 0x2 gives "TYPE_ORC", but 0x6 gives "Undefined" although both
// of its bits have names.
CStr GModelTable::GetConstantName(int32_t value) const {
  for (const auto& constant : m_constants) {
    if (constant.second == value) return constant.first;
  }
  return "Undefined";
}

int32_t GModelTable::FindGroup(const CStr& name) const { return Lookup(m_groups, name); }

int32_t GModelTable::FindProfession(const CStr& name) const { return Lookup(m_professions, name); }

// Can run again without duplicates, since each setter replaces an existing name. After Clear it
// must run again before names resolve.
void GModelTable::DefineGameConstants() {
  for (const NamedConstant& type : kTypes) SetConstant(type.Name, type.Value);
  for (const NamedConstant& group : kGroups) SetGroup(group.Name, group.Value);
  for (const NamedConstant& profession : kProfessions) SetProfession(profession.Name, profession.Value);
}

// A copy of an entry taken earlier still points to its deleted record after this, so such copies
// must not outlive the call.
void GModelTable::Clear() {
  m_displayNames.clear();
  m_constants.clear();
  m_groups.clear();
  m_professions.clear();
  for (GModelEntry& entry : m_Models) {
    delete entry.Properties;
    entry.Properties = nullptr;
  }
  m_Models.clear();
}
