// The player's state in save games and level files, and the profile it applies at a mission's
// start and stores at its end.

#include <algorithm>
#include <cstring>

#include "Server/gameserver/GMagic.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/ListText.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"
#include "Server/player/GProfile.h"
#include "core/XmlDocument.h"

namespace {

// Save games carry this scene version; level files an older one.
constexpr int32_t kSaveGameVersion = 2;

// With no container the answer is false, so LoadFromXML then takes the level file's path.
bool ReadingSaveGame() {
  const GObjContainer* container = GObjContainer::Instance();
  return container && container->m_SceneVersion == kSaveGameVersion;
}

const char* Flag(int32_t value) { return value ? "1" : "0"; }

// The charges as the save holds them, one per maximum: missing ones full, extra ones dropped.
std::vector<float> SavedCharges(XmlNode* element, const char* name, const std::vector<float>& maxima) {
  std::vector<float> charges;
  CStr text;
  if (ReadTextAttr(element, name, text)) ParseFloatList(text, charges);
  const std::size_t kept = std::min(charges.size(), maxima.size());
  charges.resize(kept);
  charges.insert(charges.end(), maxima.begin() + static_cast<std::ptrdiff_t>(kept), maxima.end());
  return charges;
}

// Costs keep the order of the spells, so charge i, maximum i and spell i belong together;
// GrowCharges pairs them by index alone.
std::vector<float> ManaCosts(const std::vector<int32_t>& spells) {
  std::vector<float> costs;
  costs.reserve(spells.size());
  for (int32_t spell : spells) costs.push_back(SpellManaCost(spell));
  return costs;
}

// An element without the attribute gives an empty list, which replaces the caller's old list
// instead of keeping it.
std::vector<int32_t> ModelList(XmlNode* element, const char* name) {
  std::vector<int32_t> modelNums;
  CStr text;
  if (ReadTextAttr(element, name, text)) ParseModelNumList(text, modelNums);
  return modelNums;
}

}  // namespace

void GPlayer::EndSpellEffect(GObj& spell) {
  if (GMagic* magic = RT_DYNCAST(&spell, GMagic)) magic->EndEffect();
}

// Records just the perks held at the time of the call, so m_Perks must be filled first; IDs
// recorded earlier stay.
void GPlayer::TakePerksAsApplied() {
  for (const GPerk& perk : m_Perks) m_AppliedPerks.insert(perk.ID);
}

// The armies and spell objects name the player as their parent, so the scene writer puts them
// inside the player's element (and the loader gives them back through AddChild).
void GPlayer::SaveToXML(XmlDocument* document, XmlNode* element) {
  GAllocObj::SaveToXML(document, element);
  // Only the current charges are written. LoadSavedCharges works out the maxima again from the
  // spells' mana costs.
  element->SetAttribute("QuickChargeList", FormatFloatList(m_QuickCharges).c_str());
  element->SetAttribute("CommonChargeList", FormatFloatList(m_CommonCharges).c_str());
}

void GPlayer::SaveState(XmlDocument* document, XmlNode* element) {
  GAllocObj::SaveState(document, element);
  element->SetAttribute("mprMult", CStr::format_("%.3f", mprMult).c_str());
  element->SetAttribute("tpv", Flag(tpv));
  element->SetAttribute("prev_tpv", Flag(prev_tpv));
  element->SetAttribute("MusicState", MusicState == kMusicTravel ? "fly" : "attack");
  element->SetAttribute("UnderAttackNotificationTimeOut", CStr::format_("%.3f", UnderAttackNotificationTimeOut).c_str());
}

void GPlayer::LoadState(XmlDocument* document, XmlNode* element) {
  GAllocObj::LoadState(document, element);
  ReadFloatAttr(element, "mprMult", mprMult);
  int32_t view = 0;
  ReadIntAttr(element, "tpv", view);
  tpv = view != 0 ? 1 : 0;
  // The view just read is the fallback for an element without prev_tpv.
  view = tpv;
  ReadIntAttr(element, "prev_tpv", view);
  prev_tpv = view != 0 ? 1 : 0;
  CStr music;
  // Only the exact word "attack" restores the fight state; a missing or different word means
  // travel.
  MusicState = ReadTextAttr(element, "MusicState", music) && music == "attack" ? kMusicFight : kMusicTravel;
  ReadFloatAttr(element, "UnderAttackNotificationTimeOut", UnderAttackNotificationTimeOut);
}

void GPlayer::LoadFromXML(XmlDocument* document, XmlNode* element) {
  // A level file's new quick slots start empty, so the charges from before the properties count.
  const std::vector<float> charges = m_QuickCharges;
  GAllocObj::LoadFromXML(document, element);
  if (ReadingSaveGame()) {
    TakePerksAsApplied();
    LoadSavedCharges(element);
  } else {
    LoadLevelValues(element, charges);
  }
}

void GPlayer::LoadSavedCharges(XmlNode* element) {
  // A negative size counts as 0, since cast directly to size_t it would become a huge length. The
  // cut comes before ManaCosts, so that maxima and charges are measured on the list it leaves.
  CutQuickBar(static_cast<std::size_t>(std::max(QuickSpell_Size, 0)));
  m_QuickMaxCharges = ManaCosts(MagicList);
  m_QuickCharges = SavedCharges(element, "QuickChargeList", m_QuickMaxCharges);
  // The common spells come from the model, not from the save, so a save with fewer or more charges
  // than the model now has spells is filled up or trimmed.
  m_CommonMaxCharges = ManaCosts(ModelValues().CommonSpells);
  m_CommonCharges = SavedCharges(element, "CommonChargeList", m_CommonMaxCharges);
}

void GPlayer::LoadLevelValues(XmlNode* element, const std::vector<float>& charges) {
  ReadFloatAttr(element, "mana", Mana);
  ReadFloatAttr(element, "mpr", mpr);
  ReadFloatAttr(element, "maxmana", MaxMana);
  ReadIntAttr(element, "magic_skill", Magic_Skill);
  ReadIntAttr(element, "quickspell_size", QuickSpell_Size);
  ReadIntAttr(element, "school_rank", School_Rank);
  ReadFloatAttr(element, "cur_exp", Cur_Exp);
  ReadFloatAttr(element, "cur_score", Cur_Score);
  ReadIntAttr(element, "lp", LP);
  ReadIntAttr(element, "gold", Gold);
  MagicList = ModelList(element, "MagicList");
  // QuickSpell_Size must have been read by now. The comparison is signed, so a negative size
  // empties the list: five spells with size 3 keep the first three, with size -1 none.
  if (static_cast<int64_t>(MagicList.size()) > QuickSpell_Size) MagicList.resize(static_cast<std::size_t>(std::max(QuickSpell_Size, 0)));
  m_QuickMaxCharges = ManaCosts(MagicList);
  m_QuickCharges = charges;
  // Unlike in a save game, slots without a charge start at zero: old charges 10 and 20 with three
  // spells become 10, 20, 0.
  m_QuickCharges.resize(MagicList.size(), 0.0f);
  Spells = ModelList(element, "Spells");
}

bool GPlayer::ApplyProfile(const CStr& levelName, bool withChildren) {
  if (!m_Profile || !m_Profile->ApplyLevel(this, levelName, withChildren)) return false;
  TakePerksAsApplied();
  const GObjContainer* container = GObjContainer::Instance();
  const GObj* start = container ? container->GetEntityByObjName("StartLocation") : nullptr;
  // The class name must match exactly. Without such a start location the objects are not moved,
  // and the profile still counts as applied.
  if (start && std::strcmp(start->GetClassName(), "GLocation") == 0) {
    m_Profile->MoveProfileObjects(this, start->m_Pos, start->m_ColRadius);
  }
  RunStatScripts();
  m_ForceChargeSend = true;
  return true;
}

bool GPlayer::SaveProfile(const CStr& levelName, bool withChildren) {
  // Ending an effect may change the spells' list.
  for (GObj* spell : std::vector<GObj*>(m_MagicObjects)) EndSpellEffect(*spell);
  // Modifiers wait on their objects until applied, so they are applied to every object after the
  // effects end and before StoreLevel reads the state. Both steps run even when no profile is
  // attached. The list is copied so that a change to the container's list cannot upset the loop.
  if (GObjContainer* container = GObjContainer::Instance()) {
    for (GObj* object : std::vector<GObj*>(container->GetObjects())) object->ApplyModifiers();
  }
  if (!m_Profile || !m_Profile->StoreLevel(this, levelName, withChildren)) return false;
  return m_Profile->Save();
}

void GPlayer::SetModelPlayerId(int32_t playerId) {
  const GObjContainer* container = GObjContainer::Instance();
  // The model number is signed, so the negative test must come before the cast to unsigned below.
  if (!container || m_ModelNum < 0 || m_ModelNum >= container->m_Models.GetModelCount()) return;
  auto* record = dynamic_cast<GPlayerModelProperties*>(container->m_Models.GetModel(static_cast<uint32_t>(m_ModelNum)).Properties);
  // This writes to the model table's record, so whatever else uses the same model number sees the
  // new id too.
  if (record) record->PlayerID = playerId;
}
