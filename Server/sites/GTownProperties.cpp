// The town's properties: its stock, level and prosperity, and the fields of its current level.

#include "Server/sites/GTown.h"
#include "Server/sites/GTownModelProperties.h"
#include "Server/sites/SitesXml.h"

namespace {

GAIParam RepositoryValue(const Repository& repository) {
  GAIParam value;
  value.SetRepository(repository);
  return value;
}

GAIParam FloatValue(float f) {
  GAIParam value;
  value.SetFloat(f);
  return value;
}

// A value that is not finite is refused with a log line: prosperity is compared every tick.
void SetFinite(const char* name, const CStr& town, float& field, const GAIParam& value) {
  // The value is tested in a local copy, so a refused one leaves the field as it was.
  const float f = value.GetFloat();
  if (sites_xml::FiniteValue((CStr("GTown::SetProperty ") + name).c_str(), town, f)) field = f;
}

// Relies on the level ids being numbered without gaps between these two. An id added inside the
// range is treated as a level field and needs its own case in the switches below.
bool IsLevelProperty(int32_t id) { return id >= PROP_TOWN_LEVEL_NAME && id <= PROP_TOWN_LEVEL_PRODUCTION; }

// The list field of a level that the property names; null for the other ids.
template <class Level>
auto* LevelList(Level& level, int32_t id) {
  // As a template it serves both reading and writing: a const level gives a pointer to a const
  // list, a mutable one a pointer that can be assigned through.
  switch (id) {
    case PROP_TOWN_LEVEL_NEED_RESOURCE: return &level.NeedResource;
    case PROP_TOWN_LEVEL_PEASANTS: return &level.Peasants;
    case PROP_TOWN_LEVEL_GUARDS: return &level.Guards;
    case PROP_TOWN_LEVEL_CARAVANS: return &level.Caravans;
    case PROP_TOWN_LEVEL_SELL_LIST: return &level.SellList;
    case PROP_TOWN_LEVEL_CONSUMPTION: return &level.Consumption;
    case PROP_TOWN_LEVEL_PRODUCTION: return &level.Production;
    // The cast gives this branch the same pointer type as the others, which the deduced return
    // type requires.
    default: return static_cast<decltype(&level.NeedResource)>(nullptr);
  }
}

// The description's text of the same list.
const GAIParam* DescList(const GTownLevelDesc& desc, int32_t id) {
  // Must list the same ids as LevelList, or a list would have a value but no default.
  switch (id) {
    case PROP_TOWN_LEVEL_NEED_RESOURCE: return &desc.NeedResource;
    case PROP_TOWN_LEVEL_PEASANTS: return &desc.Peasants;
    case PROP_TOWN_LEVEL_GUARDS: return &desc.Guards;
    case PROP_TOWN_LEVEL_CARAVANS: return &desc.Caravans;
    case PROP_TOWN_LEVEL_SELL_LIST: return &desc.SellList;
    case PROP_TOWN_LEVEL_CONSUMPTION: return &desc.Consumption;
    case PROP_TOWN_LEVEL_PRODUCTION: return &desc.Production;
    default: return nullptr;
  }
}

bool GetLevelProperty(const GTownLevel& level, int32_t id, GAIParam& out) {
  switch (id) {
    case PROP_TOWN_LEVEL_NAME: out = GAIParam(level.Name); return true;
    case PROP_TOWN_LEVEL_POPULATION: out = GAIParam(level.Population); return true;
    case PROP_TOWN_LEVEL_MAX_POPULATION: out = GAIParam(level.MaxPopulation); return true;
    case PROP_TOWN_LEVEL_ENGINE_MODEL_ID: out = GAIParam(level.EngineModelID); return true;
    case PROP_TOWN_LEVEL_ENGINE_MODEL_NAME: out = GAIParam(level.EngineModelName); return true;
    // The cases above take the fields that are not lists, so the id left here has to be one
    // LevelList knows: its result is dereferenced without a test. Callers therefore check
    // IsLevelProperty first.
    default: out = RepositoryValue(*LevelList(level, id)); return true;
  }
}

}  // namespace

// The table is shared by all towns and created on the first call, so it exists whenever
// registration or a lookup asks for it.
GObjPropertyTable& GTown::TownTable() {
  static GObjPropertyTable table;
  return table;
}

// Fills the table that the lookups at the end of the file consult before GBuilding. A new property
// needs an entry here as well as its cases in the getter, the default and the setter.
void GTown::RegisterProperties() {
  GObjPropertyTable& table = TownTable();
  table.Register("Repository", PROP_TOWN_REPOSITORY, PROPERTY_SAVE_CHANGED);
  table.Register("CurLevel", PROP_TOWN_CUR_LEVEL, PROPERTY_SAVE_CHANGED);
  table.Register("Level_Name", PROP_TOWN_LEVEL_NAME, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_Population", PROP_TOWN_LEVEL_POPULATION, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_MaxPopulation", PROP_TOWN_LEVEL_MAX_POPULATION, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_NeedResource", PROP_TOWN_LEVEL_NEED_RESOURCE, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_Peasants", PROP_TOWN_LEVEL_PEASANTS, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_Guards", PROP_TOWN_LEVEL_GUARDS, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_Caravans", PROP_TOWN_LEVEL_CARAVANS, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_SellList", PROP_TOWN_LEVEL_SELL_LIST, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_EngineModelID", PROP_TOWN_LEVEL_ENGINE_MODEL_ID, PROPERTY_SAVE_NEVER);
  table.Register("Level_EngineModelName", PROP_TOWN_LEVEL_ENGINE_MODEL_NAME, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_Consumption", PROP_TOWN_LEVEL_CONSUMPTION, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("Level_Production", PROP_TOWN_LEVEL_PRODUCTION, PROPERTY_SAVE_NEVER_LEVEL);
  table.Register("CurPopulation", PROP_TOWN_CUR_POPULATION, PROPERTY_SAVE_CHANGED);
  table.Register("Prosperity", PROP_TOWN_PROSPERITY, PROPERTY_SAVE_CHANGED);
  table.Register("ProsperityRegeneration", PROP_TOWN_PROSPERITY_REGENERATION, PROPERTY_SAVE_CHANGED);
}

// A town's level can be changed through its properties, so defaults come from the model's
// description with the same name. Once Level_Name is set to a name no description has, this gives
// null and most level defaults become empty values.
const GTownLevelDesc* GTown::CurrentLevelDesc() const {
  const GTownModelProperties* model = TownModel();
  const GTownLevel* level = CurrentLevel();
  return model && level ? model->FindLevelDesc(level->Name) : nullptr;
}

bool GTown::GetPropertyById(int32_t id, GAIParam& out) {
  // Level ids are settled before the switch. A town without a current level still answers true
  // with an empty value, so the id isn't passed on to GBuilding.
  if (IsLevelProperty(id)) {
    const GTownLevel* level = CurrentLevel();
    if (!level) {
      out = GAIParam();
      return true;
    }
    return GetLevelProperty(*level, id, out);
  }
  switch (id) {
    case PROP_TOWN_REPOSITORY: out = RepositoryValue(m_Repository); return true;
    case PROP_TOWN_CUR_LEVEL: out = GAIParam(CurLevel); return true;
    case PROP_TOWN_PROSPERITY: out = FloatValue(Prosperity); return true;
    case PROP_TOWN_PROSPERITY_REGENERATION: out = FloatValue(ProsperityRegeneration); return true;
    case PROP_TOWN_CUR_POPULATION: out = GAIParam(CurPopulation); return true;
    default: return GBuilding::GetPropertyById(id, out);
  }
}

bool GTown::GetDefaultProperty(int32_t id, GAIParam& out) {
  // Level_Name and Level_EngineModelID lie inside the level range but are answered here with an
  // empty value, before the description is looked up.
  switch (id) {
    case PROP_TOWN_REPOSITORY:
    case PROP_TOWN_PROSPERITY:
    case PROP_TOWN_CUR_POPULATION:
    case PROP_TOWN_LEVEL_NAME:
    case PROP_TOWN_LEVEL_ENGINE_MODEL_ID: out = GAIParam(); return true;
    case PROP_TOWN_CUR_LEVEL: out = GAIParam(0); return true;
    case PROP_TOWN_PROSPERITY_REGENERATION: {
      // The default rate comes from the town's model, so it can differ between towns; without a
      // model it is an empty value.
      const GTownModelProperties* model = TownModel();
      out = model ? FloatValue(model->ProsperityReg) : GAIParam();
      return true;
    }
    default: break;
  }
  if (!IsLevelProperty(id)) return GBuilding::GetDefaultProperty(id, out);
  out = GAIParam();
  const GTownLevelDesc* desc = CurrentLevelDesc();
  // Answered before the test for a missing description, so the default is then an empty string and
  // not an empty value.
  if (id == PROP_TOWN_LEVEL_ENGINE_MODEL_NAME) {
    out = GAIParam(desc ? desc->ModelFile : CStr());
    return true;
  }
  if (!desc) return true;
  if (id == PROP_TOWN_LEVEL_POPULATION) out = GAIParam(desc->Population);
  // The current level can be dereferenced because a description is found only through it. The
  // population comes from the description but the troops from the town's own level: 20 described
  // inhabitants and 40 units in the present lists give 60.
  if (id == PROP_TOWN_LEVEL_MAX_POPULATION) out = GAIParam(MaxPopulationOf(desc->Population, *CurrentLevel()));
  // A list's default is the model's text read as a repository, so that an unchanged list
  // equals it item by item.
  if (const GAIParam* text = DescList(*desc, id)) out.SetRepository(text->GetRepository());
  return true;
}

bool GTown::SetPropertyById(int32_t id, const GAIParam& value) {
  if (IsLevelProperty(id)) {
    // The write goes to whichever level is current at this moment, so CurLevel has to be set
    // before fields meant for another level. With no level the value is dropped, yet the id counts
    // as handled.
    GTownLevel* level = CurrentLevel();
    return level ? SetLevelProperty(*level, id, value) : true;
  }
  switch (id) {
    case PROP_TOWN_REPOSITORY: m_Repository = value.GetRepository(); return true;
    case PROP_TOWN_CUR_LEVEL: SetCurLevel(value.GetInt()); return true;
    case PROP_TOWN_PROSPERITY: SetFinite("Prosperity", m_Name, Prosperity, value); return true;
    case PROP_TOWN_PROSPERITY_REGENERATION: SetFinite("ProsperityRegeneration", m_Name, ProsperityRegeneration, value); return true;
    case PROP_TOWN_CUR_POPULATION: CurPopulation = value.GetInt(); return true;
    default: return GBuilding::SetPropertyById(id, value);
  }
}

bool GTown::SetLevelProperty(GTownLevel& level, int32_t id, const GAIParam& value) {
  switch (id) {
    case PROP_TOWN_LEVEL_NAME: level.Name = value.ToString(); return true;
    case PROP_TOWN_LEVEL_POPULATION: level.Population = value.GetInt(); return true;
    // Stored as given: writing the population or a troop list doesn't recompute it.
    case PROP_TOWN_LEVEL_MAX_POPULATION: level.MaxPopulation = value.GetInt(); return true;
    case PROP_TOWN_LEVEL_ENGINE_MODEL_ID: level.EngineModelID = value.GetInt(); return true;
    case PROP_TOWN_LEVEL_ENGINE_MODEL_NAME:
      level.EngineModelName = value.ToString();
      // The number follows from the name, so a new name must renew it; an empty name gives -1. The
      // case above sets the number alone and leaves the name unchanged.
      level.EngineModelID = TownEngineModelOf(level.EngineModelName);
      return true;
    default: *LevelList(level, id) = value.GetRepository(); return true;
  }
}

// A flag other than PROPERTY_SAVE_CHANGED is final. That one flag hands the question to GBuilding,
// even for ids the town registered with it, such as Prosperity.
int32_t GTown::GetPropertyFlag(int32_t id) {
  const int32_t flag = TownTable().GetFlag(id);
  return flag != PROPERTY_SAVE_CHANGED ? flag : GBuilding::GetPropertyFlag(id);
}

// Both tables contribute, the town's first, so a caller sees inherited properties too.
void GTown::CollectPropertyNames(PropertyNameMap& names) {
  TownTable().CollectNames(names);
  GBuilding::CollectPropertyNames(names);
}

void GTown::CollectPropertyIds(PropertyIdSet& ids) {
  TownTable().CollectIds(ids);
  GBuilding::CollectPropertyIds(ids);
}

int32_t GTown::GetPropertyId(const CStr& name) {
  // The town's table is asked first, so its entry wins over a GBuilding property of the same name.
  const int32_t id = TownTable().GetId(name);
  return id != GObjPropertyTable::kNoProperty ? id : GBuilding::GetPropertyId(name);
}

CStr GTown::GetPropertyName(int32_t id) {
  // An empty name means the id is not in the town's table.
  const CStr name = TownTable().GetName(id);
  return !name.empty() ? name : GBuilding::GetPropertyName(id);
}
