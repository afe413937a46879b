// The unit's run-time state in a save game: the fields that change while it lives, its path
// and its AI state, as attributes and children of its "Runtime" element.

#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitSaveKeys.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

// The strikes counted on one target before the unit looks for another; the handlers reset the
// count long before it.
constexpr int32_t kMaxSavedStrikes = 1000000;

constexpr uint8_t kPriorities[] = {PRIORITY_UNIT_DEAD, PRIORITY_UNIT_WALK, PRIORITY_UNIT_RUN, PRIORITY_UNIT_STAY,
                                    PRIORITY_UNIT_ATTACKRUN, PRIORITY_UNIT_ATTACK};

const char* PriorityName(uint8_t priority) {
  switch (priority) {
    case PRIORITY_UNIT_DEAD: return "PRIORITY_UNIT_DEAD";
    case PRIORITY_UNIT_WALK: return "PRIORITY_UNIT_WALK";
    case PRIORITY_UNIT_RUN: return "PRIORITY_UNIT_RUN";
    case PRIORITY_UNIT_ATTACKRUN: return "PRIORITY_UNIT_ATTACKRUN";
    case PRIORITY_UNIT_ATTACK: return "PRIORITY_UNIT_ATTACK";
    default: return "PRIORITY_UNIT_STAY";
  }
}

// The handlers set a unit's priority when they enter a state, not on every run: a fighting
// unit keeps the priority it had. A name that is none of the priorities leaves it.
void ReadPriority(XmlNode* element, uint8_t& priority) {
  CStr name;
  if (!ReadTextAttr(element, "Priority", name)) return;
  for (uint8_t known : kPriorities) {
    if (name == CStr(PriorityName(known))) priority = known;
  }
}

// A saved magic list; an absent or empty text leaves the list.
void ReadMagicList(XmlNode* element, const char* name, Repository& list) {
  CStr text;
  if (!ReadTextAttr(element, name, text) || text.empty()) return;
  list = GAIParam(text).GetRepository();
}

}  // namespace

CStr GUnit::MagicListText(const Repository& magic) {
  GAIParam value;
  value.SetRepository(magic);
  return value.ToString();
}

void GUnit::SaveState(XmlDocument* document, XmlNode* element) {
  GAllocObj::SaveState(document, element);
  WriteFloatAttr(element, "BlockDelay", BlockDelay);
  WriteFloatAttr(element, "MaxVelocity", MaxVelocity);
  WriteFloatAttr(element, "AngleSpeed", AngleSpeed);
  WriteFloatAttr(element, "StrikeDist", StrikeDist);
  WriteFloatAttr(element, "LastDamageTimeStamp", LastDamageTimeStamp);
  element->SetAttribute("Priority", PriorityName(Priority));
  WriteIntAttr(element, "PathNum", PathNum);
  if (Path) Path->Save(xml_children::AddChild(document, element, "Path").get());
  WriteFloatAttr(element, "Tension", Tension);
  element->SetAttribute("LifeLimitedByTTL", LifeLimitedByTTL ? "1" : "0");
  WriteFloatAttr(element, "TTL", m_TTL);
  WriteFloatAttr(element, "Mana", Mana);
  WriteFloatAttr(element, "MaxMana", MaxMana);
  WriteFloatAttr(element, "ManaTransfer", ManaTransfer);
  WriteFloatAttr(element, "RunSpeed", RunSpeed);
  WriteFloatAttr(element, "AttackRadius", AttackRadius);
  WriteFloatAttr(element, "Attack", Attack);
  WriteFloatAttr(element, "CriticalHit", CriticalHit);
  WriteVectorAttr(element, "Resist", Resist);
  WriteFloatAttr(element, "AttackDelay", AttackDelay);
  WriteIntAttr(element, "StrikeNumber", StrikeNumber);
  WriteIntAttr(element, "LastEnemyID", LastEnemyID);
  // The killer a dead unit names, the spell it casts and its pause after a strike.
  WriteIntAttr(element, "LastAttackerID", LastAttackerID);
  WriteIntAttr(element, "CurMagic", CurMagic);
  WriteFloatAttr(element, "ThinkDelay", ThinkDelay);
  element->SetAttribute("PromoLevel", CStr::format_("%u", static_cast<uint32_t>(PromoLevel)).c_str());
  WriteFloatAttr(element, "PoisoningTimeout", PoisoningTimeout);
  WriteFloatAttr(element, "SlowingTimeout", SlowingTimeout);
  WriteFloatAttr(element, "FreezingTimeout", FreezingTimeout);
  element->SetAttribute("BlockedMagic", MagicListText(BlockedMagic).c_str());
  element->SetAttribute("AppliedMagic", MagicListText(AppliedMagic).c_str());
  Save(document, xml_children::AddChild(document, element, "AI").get());
}

void GUnit::LoadFromXML(XmlDocument* document, XmlNode* element) {
  ref_ptr<XmlNode> state = xml_children::FindChild(document, element, "Runtime");
  if (!state->IsNull() && state->GetAttribute("PromoLevel")) {
    int32_t level = PromoLevel;
    ReadIntAttr(state.get(), "PromoLevel", level);
    SetPromoLevel(level);
  }
  GAllocObj::LoadFromXML(document, element);
}

void GUnit::LoadState(XmlDocument* document, XmlNode* element) {
  GAllocObj::LoadState(document, element);
  ReadFloatAttr(element, "BlockDelay", BlockDelay);
  ReadFloatAttr(element, "MaxVelocity", MaxVelocity);
  ReadFloatAttr(element, "AngleSpeed", AngleSpeed);
  ReadFloatAttr(element, "StrikeDist", StrikeDist);
  ReadFloatAttr(element, "LastDamageTimeStamp", LastDamageTimeStamp);
  ReadPriority(element, Priority);
  ReadIntAttr(element, "PathNum", PathNum);
  ref_ptr<XmlNode> path = xml_children::FindChild(document, element, "Path");
  if (!path->IsNull()) NewPath().Load(path.get());
  ReadFloatAttr(element, "Tension", Tension);
  ReadBoolAttr(element, "LifeLimitedByTTL", LifeLimitedByTTL);
  ReadFloatAttr(element, "TTL", m_TTL);
  ReadFloatAttr(element, "Mana", Mana);
  ReadFloatAttr(element, "MaxMana", MaxMana);
  ReadFloatAttr(element, "ManaTransfer", ManaTransfer);
  ReadFloatAttr(element, "RunSpeed", RunSpeed);
  ReadFloatAttr(element, "AttackRadius", AttackRadius);
  ReadFloatAttr(element, "Attack", Attack);
  ReadFloatAttr(element, "CriticalHit", CriticalHit);
  ReadVectorAttr(element, "Resist", Resist);
  ReadFloatAttr(element, "AttackDelay", AttackDelay);
  ReadCounterAttr(element, "StrikeNumber", StrikeNumber, 0, kMaxSavedStrikes, m_Name);
  ReadIntAttr(element, "LastEnemyID", LastEnemyID);
  ReadIntAttr(element, "LastAttackerID", LastAttackerID);
  ReadIntAttr(element, "CurMagic", CurMagic);
  ReadFloatAttr(element, "ThinkDelay", ThinkDelay);
  ReadIntAttr(element, "PromoLevel", PromoLevel);
  ClipLoadedPromoLevel();
  ReadFloatAttr(element, "PoisoningTimeout", PoisoningTimeout);
  ReadFloatAttr(element, "SlowingTimeout", SlowingTimeout);
  ReadFloatAttr(element, "FreezingTimeout", FreezingTimeout);
  ReadMagicList(element, "BlockedMagic", BlockedMagic);
  ReadMagicList(element, "AppliedMagic", AppliedMagic);
  ref_ptr<XmlNode> ai = xml_children::FindChild(document, element, "AI");
  if (!ai->IsNull()) Load(document, ai.get());
  // The unit was put on the fine grid before its priority was read.
  if (m_Marked) {
    UnmarkFootprint();
    MarkFootprint();
  }
}

// The level indexes the model's level records, so it must name one of them.
void GUnit::ClipLoadedPromoLevel() {
  if (!m_pProp) return;
  const int32_t count = m_pProp->GetLevelCount();
  if (PromoLevel >= count) {
    PromoLevel = count - 1;
    VOK_LOG(LOG_INFO, CStr("warning: not enough upgrade levels for object ") + m_Name + ". PromoLevel cliped to prototype.");
  } else if (PromoLevel < 0) {
    PromoLevel = 0;
    VOK_LOG(LOG_INFO, CStr("warning: negative upgrade level for object ") + m_Name + ". PromoLevel cliped to 0.");
  }
}
