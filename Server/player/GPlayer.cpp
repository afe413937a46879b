// The player's construction from its model and its properties by name and id.

#include "Server/player/GPlayer.h"

#include <algorithm>
#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/param/ListText.h"
#include "Server/player/GPlayerModelProperties.h"
#include "Server/player/GPlayerScript.h"
#include "Server/units/GArmy.h"
#include "core/Log.h"

RT_IMPLEMENT_CLASS(GPlayer, GAllocObj, GPlayerExportTable())

namespace {

GModelTable* Models() {
  GObjContainer* container = GObjContainer::Instance();
  return container ? &container->m_Models : nullptr;
}

// Null stands for a missing container, a number outside the table or a model without a record. The
// negative test precedes the cast because -1 would become 4294967295 as an index. The record still
// belongs to the table.
const GModelProperties* RecordOf(int32_t modelNum) {
  const GModelTable* models = Models();
  if (!models || modelNum < 0 || modelNum >= models->GetModelCount()) return nullptr;
  return models->GetModel(static_cast<uint32_t>(modelNum)).Properties;
}

GAIParam Float(float value) {
  GAIParam param;
  param.SetFloat(value);
  return param;
}

GAIParam ModelNames(const std::vector<int32_t>& modelNums) { return GAIParam(FormatModelNumList(modelNums)); }

// Values that scripts, modifiers and saves hand in reach the packets' integer fields.
bool FiniteValue(int32_t id, float value) {
  if (std::isfinite(value)) return true;
  VOK_LOGF(LOG_INFO, "Warning: GPlayer: property %d refuses a value that is not finite", id);
  return false;
}

}  // namespace

// Serves as the full charge of a spell slot. A model that is unknown or has no spell statistics
// costs 0, so its slot gets a maximum of 0.
float SpellManaCost(int32_t modelNum) {
  const GModelProperties* record = RecordOf(modelNum);
  int32_t manaCost = 0;
  int32_t power = 0;
  if (!record || !record->GetSpellStatistics(manaCost, power)) return 0.0f;
  return static_cast<float>(manaCost);
}

int32_t SpellMagicSchool(int32_t modelNum) {
  const GModelProperties* record = RecordOf(modelNum);
  return record ? record->GetMagicSchool() : -1;
}

GPlayer::GPlayer()
    : m_LastInfo(NewPacket<CPlayerInfoPacket>(-1, 0)),
      m_LastCharge(NewPacket<CPlayerChargePacket>(-1, 0)),
      m_LastResource(NewPacket<CPlayerResourcePacket>(-1, 0)) {
  m_Flags |= GOBJ_VISIBLE;
  const GObjContainer* container = GObjContainer::Instance();
  // Takes one cost per player stat, sized from the rules as they stand at construction; without a
  // container the list stays empty.
  if (container) m_StatCosts.assign(container->m_GameRules.PlayerStats.size(), 0);
}

GPlayer::~GPlayer() = default;

Object* GPlayer::Clone() const { return new GPlayer(); }

// A static inside the function is built on first use, so registration does not depend on the order
// in which globals are initialised. All players share the table.
GObjPropertyTable& GPlayer::PlayerPropertyTable() {
  static GObjPropertyTable table;
  return table;
}

// Has to run before properties are looked up by name. A new property needs a row here and a case
// in the switches that read and set it, plus one in GetDefaultProperty when it has a default.
void GPlayer::RegisterProperties() {
  static const std::pair<const char*, int32_t> kNames[] = {
      {"Mana", PLAYER_PROP_MANA},
      {"MaxMana", PLAYER_PROP_MAX_MANA},
      {"mpr", PLAYER_PROP_MPR},
      {"MagicList", PLAYER_PROP_MAGIC_LIST},
      {"Spells", PLAYER_PROP_SPELLS},
      {"Magic_Skill", PLAYER_PROP_MAGIC_SKILL},
      {"QuickSpell_Size", PLAYER_PROP_QUICK_SPELL_SIZE},
      {"School_Rank", PLAYER_PROP_SCHOOL_RANK},
      {"Combat_Skill", PLAYER_PROP_COMBAT_SKILL},
      {"LP", PLAYER_PROP_LP},
      {"Gold", PLAYER_PROP_GOLD},
      {"Cur_Exp", PLAYER_PROP_CUR_EXP},
      {"Cur_Score", PLAYER_PROP_CUR_SCORE},
      {"ElapsedTime", PLAYER_PROP_ELAPSED_TIME},
      {"ManaFOV", PLAYER_PROP_MANA_FOV},
      {"FlySpeed", PLAYER_PROP_FLY_SPEED},
      {"Exp_Mult", PLAYER_PROP_EXP_MULT},
      {"Perks", PLAYER_PROP_PERKS},
  };
  for (const auto& [name, id] : kNames) PlayerPropertyTable().Register(name, id, PROPERTY_SAVE_CHANGED);
}

const GameRules& GPlayer::Rules() {
  static const GameRules kDefaults;
  const GObjContainer* container = GObjContainer::Instance();
  return container ? container->m_GameRules : kDefaults;
}

uint32_t GPlayer::ClockMs() {
  const GameServer* server = GameServer::Instance();
  return server ? server->GetClockMs() : 0;
}

// Converting a float outside the int32_t range is undefined in C++, so such values are clamped
// first: 3e9 gives INT32_MAX, and -2.7 gives -2. The upper bound is written as 2^31 because
// INT32_MAX itself has no exact float.
int32_t GPlayer::Truncated(float value, int32_t ifNaN) {
  if (std::isnan(value)) return ifNaN;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

const GPlayerModelProperties& GPlayer::ModelValues() const {
  static const GPlayerModelProperties kDefaults;
  return m_Props ? *m_Props : kDefaults;
}

// Keeps both lists parallel to the spells, entry i belonging to spell i. Costs of 10 and 25 give
// maxima 10 and 25, with charges of the same values when full and of 0 otherwise.
void GPlayer::ResetCharges(std::vector<float>& maxima, std::vector<float>& charges, const std::vector<int32_t>& spells,
                           bool full) const {
  maxima.assign(spells.size(), 0.0f);
  for (std::size_t i = 0; i < spells.size(); ++i) maxima[i] = SpellManaCost(spells[i]);
  charges = full ? maxima : std::vector<float>(spells.size(), 0.0f);
}

// Fills the player's starting values from its model record. Without a record of the player class
// it warns and returns early, leaving the values as they were and registering no player id.
int GPlayer::InitFromProperties() {
  GAllocObj::InitFromProperties();
  const GModelProperties* record = RecordOf(m_ModelNum);
  m_Props = dynamic_cast<const GPlayerModelProperties*>(record);
  if (!m_Props) {
    VOK_LOGF(LOG_INFO, "Warning: GPlayer Name=%s. Properties undefined!", m_Name.c_str());
    return 1;
  }
  Mana = m_Props->mana;
  MaxMana = m_Props->maxmana;
  mpr = m_Props->mpr;
  m_ScanTimer = 0.0f;
  Magic_Skill = m_Props->magic_skill;
  QuickSpell_Size = m_Props->quickspell_size;
  School_Rank = m_Props->school_rank;
  Combat_Skill = m_Props->combat_skill;
  LP = m_Props->lp;
  MagicList = m_Props->MagicList;
  // The bar has at most five slots at the start.
  const int32_t bar = std::min(QuickSpell_Size, 5);
  // With QuickSpell_Size 8 and seven spells, bar is 5 and the last two are dropped. The comparison
  // is signed so that a negative size counts as smaller than an empty list, and max then turns it
  // into 0.
  if (static_cast<int64_t>(MagicList.size()) > bar) MagicList.resize(static_cast<std::size_t>(std::max(bar, 0)));
  // Follows the cut so that the charge lists get the bar's final length. The common spells are
  // taken from the model at full length.
  ResetCharges(m_QuickMaxCharges, m_QuickCharges, MagicList, true);
  ResetCharges(m_CommonMaxCharges, m_CommonCharges, m_Props->CommonSpells, true);
  Spells = m_Props->Spells;
  m_School = 0;
  m_SpellBookOpen = false;
  Gold = m_Props->gold;
  Cur_Exp = m_Props->cur_exp;
  // The model's values hold no perk.
  m_AppliedPerks.clear();
  m_CrossEffect = engine_services::ModelNumberByName("ET_CROSS");
  if (const GModelTable* models = Models()) {
    // The number needs no range test here: m_Props is set, so RecordOf has already found it inside
    // the table.
    m_EngineModelID = models->GetModel(static_cast<uint32_t>(m_ModelNum)).EngineModelID;
    m_ArmyModelNum = models->GetModelNum("Army");
  }
  // Only records ownership and asks for a rebuild, so it can follow the clearing of the applied
  // perks without changing any of the values set above.
  TakeModelPerks();
  if (GameServer* server = GameServer::Instance()) server->AddPlayerId(m_Props->PlayerID);
  // Starts the time count at the present clock, so the time before this call is not counted as
  // elapsed.
  m_LastTimeMark = ClockMs();
  return 1;
}

// Reads the current values. Spell lists go out through FormatModelNumList, while perks go out as a
// list of their ids; ids not handled here pass to the base class.
bool GPlayer::GetPropertyById(int32_t id, GAIParam& out) {
  switch (id) {
    case PLAYER_PROP_MANA: out = Float(Mana); return true;
    case PLAYER_PROP_MAX_MANA: out = Float(MaxMana); return true;
    case PLAYER_PROP_MPR: out = Float(mpr); return true;
    case PLAYER_PROP_MAGIC_LIST: out = ModelNames(MagicList); return true;
    case PLAYER_PROP_SPELLS: out = ModelNames(Spells); return true;
    case PLAYER_PROP_MAGIC_SKILL: out = GAIParam(Magic_Skill); return true;
    case PLAYER_PROP_QUICK_SPELL_SIZE: out = GAIParam(QuickSpell_Size); return true;
    case PLAYER_PROP_SCHOOL_RANK: out = GAIParam(School_Rank); return true;
    case PLAYER_PROP_COMBAT_SKILL: out = GAIParam(Combat_Skill); return true;
    case PLAYER_PROP_LP: out = GAIParam(LP); return true;
    case PLAYER_PROP_GOLD: out = GAIParam(Gold); return true;
    case PLAYER_PROP_CUR_EXP: out = Float(Cur_Exp); return true;
    case PLAYER_PROP_CUR_SCORE: out = Float(Cur_Score); return true;
    case PLAYER_PROP_ELAPSED_TIME: out = GAIParam(ElapsedTime); return true;
    case PLAYER_PROP_MANA_FOV: out = Float(ManaFOV); return true;
    case PLAYER_PROP_FLY_SPEED: out = Float(FlySpeed); return true;
    case PLAYER_PROP_EXP_MULT: out = Float(Exp_Mult); return true;
    case PLAYER_PROP_PERKS: {
      std::vector<int32_t> ids;
      for (const GPerk& perk : m_Perks) ids.push_back(perk.ID);
      out = GAIParam(FormatIntList(ids));
      return true;
    }
    default: return GAllocObj::GetPropertyById(id, out);
  }
}

// Answers in three stages: fixed defaults first, then the base class for ids outside the Mana to
// Gold range, and last the model record for ids inside it.
bool GPlayer::GetDefaultProperty(int32_t id, GAIParam& out) {
  switch (id) {
    case PLAYER_PROP_MANA_FOV: out = Float(50.0f); return true;
    case PLAYER_PROP_FLY_SPEED:
    case PLAYER_PROP_EXP_MULT: out = Float(1.0f); return true;
    // Perks have no default to compare with or fall back to, so the caller is told there is none.
    case PLAYER_PROP_PERKS: return false;
    default: break;
  }
  if (id < PLAYER_PROP_MANA || id > PLAYER_PROP_GOLD) return GAllocObj::GetDefaultProperty(id, out);
  // Without a model record the remaining properties have no default either, and out is left
  // untouched.
  if (!m_Props) return false;
  switch (id) {
    case PLAYER_PROP_MANA: out = Float(m_Props->mana); return true;
    case PLAYER_PROP_MAX_MANA: out = Float(m_Props->maxmana); return true;
    case PLAYER_PROP_MPR: out = Float(m_Props->mpr); return true;
    case PLAYER_PROP_MAGIC_LIST: out = ModelNames(m_Props->MagicList); return true;
    case PLAYER_PROP_SPELLS: out = ModelNames(m_Props->Spells); return true;
    case PLAYER_PROP_MAGIC_SKILL: out = GAIParam(m_Props->magic_skill); return true;
    case PLAYER_PROP_QUICK_SPELL_SIZE: out = GAIParam(m_Props->quickspell_size); return true;
    case PLAYER_PROP_SCHOOL_RANK: out = GAIParam(m_Props->school_rank); return true;
    case PLAYER_PROP_COMBAT_SKILL: out = GAIParam(m_Props->combat_skill); return true;
    case PLAYER_PROP_LP: out = GAIParam(m_Props->lp); return true;
    // Reached by Gold, the upper end of the range tested above. An id inserted between Mana and
    // Gold in the enumeration needs its own case, or it would be answered with the gold value.
    default: out = GAIParam(m_Props->gold); return true;
  }
}

void GPlayer::CollectPropertyNames(PropertyNameMap& names) {
  PlayerPropertyTable().CollectNames(names);
  GAllocObj::CollectPropertyNames(names);
}

void GPlayer::CollectPropertyIds(PropertyIdSet& ids) {
  PlayerPropertyTable().CollectIds(ids);
  GAllocObj::CollectPropertyIds(ids);
}

int32_t GPlayer::GetPropertyId(const CStr& name) {
  const int32_t id = PlayerPropertyTable().GetId(name);
  // The player's table is asked first, so a name found in both tables resolves to the player's
  // property.
  return id != GObjPropertyTable::kNoProperty ? id : GAllocObj::GetPropertyId(name);
}

CStr GPlayer::GetPropertyName(int32_t id) {
  CStr name = PlayerPropertyTable().GetName(id);
  // An empty name is taken as not found and sends the lookup on to the base class.
  return name.empty() ? GAllocObj::GetPropertyName(id) : name;
}

// Whole numbers and lists are stored directly in the first switch. The float properties only pick
// their target in the second, so that one finiteness test at the end covers all eight.
bool GPlayer::SetPropertyById(int32_t id, const GAIParam& value) {
  switch (id) {
    case PLAYER_PROP_MAGIC_LIST: SetMagicList(value.GetNumList()); return true;
    case PLAYER_PROP_SPELLS: Spells = value.GetNumList(); return true;
    case PLAYER_PROP_MAGIC_SKILL: Magic_Skill = value.GetInt(); return true;
    case PLAYER_PROP_QUICK_SPELL_SIZE:
      QuickSpell_Size = value.GetInt();
      // A negative size is cut to 0 first, since the cast would make it a huge length and leave
      // the bar uncut. Setting 3 on a bar of five keeps the first three spells; setting a larger
      // size adds no slots.
      CutQuickBar(static_cast<std::size_t>(std::max(QuickSpell_Size, 0)));
      return true;
    case PLAYER_PROP_SCHOOL_RANK: School_Rank = value.GetInt(); return true;
    case PLAYER_PROP_COMBAT_SKILL: Combat_Skill = value.GetInt(); return true;
    case PLAYER_PROP_LP: LP = value.GetInt(); return true;
    case PLAYER_PROP_GOLD: Gold = value.GetInt(); return true;
    case PLAYER_PROP_ELAPSED_TIME: ElapsedTime = value.GetInt(); return true;
    case PLAYER_PROP_PERKS: SetPerks(value); return true;
    default: break;
  }
  float* target = nullptr;
  switch (id) {
    case PLAYER_PROP_MANA: target = &Mana; break;
    case PLAYER_PROP_MAX_MANA: target = &MaxMana; break;
    case PLAYER_PROP_MPR: target = &mpr; break;
    case PLAYER_PROP_CUR_EXP: target = &Cur_Exp; break;
    case PLAYER_PROP_CUR_SCORE: target = &Cur_Score; break;
    case PLAYER_PROP_MANA_FOV: target = &ManaFOV; break;
    case PLAYER_PROP_FLY_SPEED: target = &FlySpeed; break;
    case PLAYER_PROP_EXP_MULT: target = &Exp_Mult; break;
    default: return GAllocObj::SetPropertyById(id, value);
  }
  const float number = value.GetFloat();
  // A refused number leaves the property as it was, yet the result is still true because the id
  // was recognised.
  if (FiniteValue(id, number)) *target = number;
  return true;
}

void GPlayer::CutQuickBar(std::size_t length) {
  // Only ever shortens: resizing a shorter list up to length would add slots holding model 0.
  if (MagicList.size() < length) return;
  MagicList.resize(length);
  // The charge lists may be shorter than the spell list, and min keeps resize from padding them
  // with zeros.
  m_QuickMaxCharges.resize(std::min(m_QuickMaxCharges.size(), length));
  m_QuickCharges.resize(std::min(m_QuickCharges.size(), length));
}

// Spells without a record keep the maximum they had (0 for a new slot); new slots start full.
void GPlayer::SetMagicList(const std::vector<int32_t>& spells) {
  MagicList = spells;
  // The maxima are settled before the charges because new slots copy theirs from here.
  m_QuickMaxCharges.resize(spells.size(), 0.0f);
  for (std::size_t i = 0; i < spells.size(); ++i) {
    if (RecordOf(spells[i])) m_QuickMaxCharges[i] = SpellManaCost(spells[i]);
  }
  // Charges stay with the slot, not with the spell. Charges 5 and 8 with new maxima 10, 20 and 30
  // become 5, 8 and 30: two slots are kept and the third starts full.
  const std::size_t kept = std::min(m_QuickCharges.size(), spells.size());
  m_QuickCharges.resize(kept);
  for (std::size_t i = kept; i < spells.size(); ++i) m_QuickCharges.push_back(m_QuickMaxCharges[i]);
}

// The model's perks are owned from the start and applied by the first send, which applies
// every owned perk: applied here as well, their modifiers would count twice.
void GPlayer::TakeModelPerks() {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  // Reads m_Props without a test, so it may be called only once the model record is known to
  // exist, as InitFromProperties ensures.
  for (int32_t id : m_Props->Perks) {
    const GPerk* perk = container->m_Perks.FindByID(id);
    // Skips ids missing from the container's perk list and those already owned, which also covers
    // an id that the model lists twice.
    if (!perk || Owns(id)) continue;
    m_Perks.push_back(*perk);
    m_RebuildPending = true;
  }
}

// Compares ids only, because m_Perks holds copies of the container's perks and not the same
// objects.
bool GPlayer::Owns(int32_t perkId) const {
  return std::any_of(m_Perks.begin(), m_Perks.end(), [perkId](const GPerk& perk) { return perk.ID == perkId; });
}

// No experience is charged and no modifier applied here: a loading player applies its perks
// on its first send, a running one only tells its client.
void GPlayer::SetPerks(const GAIParam& value) {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  // Only adds: owned perks missing from the list stay. With perk 3 owned, the list 3, 7, 7 adds 7
  // once, since the second 7 is checked after the first was stored.
  for (int32_t id : value.GetNumList()) {
    // An owned perk is never owned twice: saves would grow with every load.
    const GPerk* perk = Owns(id) ? nullptr : container->m_Perks.FindByID(id);
    if (!perk) continue;
    m_Perks.push_back(*perk);
    if (m_Loading) {
      m_RebuildPending = true;
    } else {
      SendPerkPacket(-1, id);
    }
  }
}

// The children are the player's armies, by their position in m_Armies. The sign is tested before
// the cast to an unsigned index, and any position outside the list gives null.
GObj* GPlayer::GetChild(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_Armies.size()) return nullptr;
  return m_Armies[static_cast<std::size_t>(index)];
}
