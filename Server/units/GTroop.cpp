/*
 * Builds a troop from its model record and keeps its units, level, experience and goods together.
 * InitFromProperties must find the record first, since creation, levels and spacing depend on it;
 * CreateChildren then makes the units on formation slots. AttachUnit is where units enter the
 * list, and it refreshes the troop's speed and radius, a change of speed being passed on to the
 * army. Levels flow from the troop to its units, while experience arrives as modifiers and may be
 * shared with other troops of the same player.
 */
#include "Server/units/GTroop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroopFormation.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitRecords.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/param/ListText.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

constexpr float kRadiansToDegrees = 57.295776f;
// With the full 0.2 a giving troop keeps three fifths of its gain, because ApplyExperience takes
// off twice the share.
constexpr float kMaxExpTransfer = 0.2f;
constexpr uint8_t kUpgradeSound = 5;

int GetDefaultAmount(ScriptContext& context) {
  GTroop* self = context.GetObjectOf<GTroop>(0);
  // A script call without a valid troop answers 0.
  return context.PushInt(self ? self->GetDefaultAmount() : 0);
}

int GetAmount(ScriptContext& context) {
  GTroop* self = context.GetObjectOf<GTroop>(0);
  return context.PushInt(self ? self->GetAmount() : 0);
}

const ExportRow kGTroopExports[] = {
    ExportMethod("GetDefaultAmount", GetDefaultAmount, "int", "", "return Amount of units in full Troop"),
    ExportMethod("GetAmount", GetAmount, "int", "", "return Amount of units in Troop"),
    ExportEnd(),
};

// The field must hold NET_TEXT_SIZE bytes. strncpy writes no terminator when the text fills its
// limit, so the last byte is set by hand and longer texts are cut.
void CopyText(char* field, const CStr& text) {
  std::strncpy(field, text.c_str(), NET_TEXT_SIZE - 1);
  field[NET_TEXT_SIZE - 1] = '\0';
}

}  // namespace

RT_IMPLEMENT_CLASS(GTroop, GObj, kGTroopExports)

GTroop::GTroop() { m_Flags |= GOBJ_VISIBLE; }

GTroop::~GTroop() { EndArtifactEffects(); }

Object* GTroop::Clone() const { return new GTroop(); }

const GUnitModelProperties* GTroop::UnitModel() const {
  const GObjContainer* container = GObjContainer::Instance();
  // The number is checked against the model table before the cast to unsigned. A null answer tells
  // callers that no units can be made, and CreateUnit relies on them having asked first.
  if (!m_pProp || !container || m_pProp->UnitModelNum < 0 || m_pProp->UnitModelNum >= container->m_Models.GetModelCount()) {
    return nullptr;
  }
  const GModelEntry& model = container->m_Models.GetModel(static_cast<uint32_t>(m_pProp->UnitModelNum));
  if (model.Class != CStr("GUnit")) return nullptr;
  return dynamic_cast<const GUnitModelProperties*>(model.Properties);
}

int GTroop::InitFromProperties() {
  GObj::InitFromProperties();
  GObjContainer* container = GObjContainer::Instance();
  const bool known = container && m_ModelNum >= 0 && m_ModelNum < container->m_Models.GetModelCount();
  const GModelEntry* model = known ? &container->m_Models.GetModel(static_cast<uint32_t>(m_ModelNum)) : nullptr;
  m_pProp = model ? dynamic_cast<const GTroopModelProperties*>(model->Properties) : nullptr;
  if (!m_pProp) {
    VOK_LOG(LOG_INFO, CStr("Warning: GTroop Name=") + m_Name + ". Properties undefined!");
    // The record stays null after this failure, which is why the other methods test m_pProp before
    // reading it.
    return 0;
  }
  // Reset before SetPromoLevel(0) below, so that setting the first level is no rise and no "nextL"
  // line is sent.
  PromoLevel = 0;
  Cur_Exp = 0.0f;
  ExpMult = 1.0f;
  ExpTransfer = 0.0f;
  lp = m_pProp->lp;
  DisbandAllow = m_pProp->DisbandAllow;
  // Works on a copy, because the model record is const and serves other troops of this model too.
  Repository goods = m_pProp->Repository;
  m_Repository.TakeAll(goods);
  m_DotMarker = engine_services::ModelNumberByName("ET_DOT");
  m_CrossMarker = engine_services::ModelNumberByName("ET_CROSS");
  m_EngineModelID = model->EngineModelID;
  SetMatrix(static_cast<uint32_t>(model->MatrixIndex));
  SetPromoLevel(0);
  return 1;
}

// Without units, the radius the units will have: their model's, scaled as the container
// scales a new unit.
float GTroop::GetSpacing() const {
  const float rankDist = m_pProp ? m_pProp->RANK_dist : 0.0f;
  // A unit radius of 0.5 and a RANK_dist of 1 give a spacing of 2.
  if (!m_Units.empty()) return 2.0f * m_Units.front().Unit->m_ColRadius + rankDist;
  const GUnitModelProperties* unitModel = UnitModel();
  const GObjContainer* container = GObjContainer::Instance();
  const float scale = unitModel && container ? container->m_Models.GetModel(static_cast<uint32_t>(m_pProp->UnitModelNum)).Scale : 0.0f;
  return 2.0f * (unitModel ? scale * unitModel->GetLevel(0).ColRadius : 0.0f) + rankDist;
}

GUnit* GTroop::CreateUnit(int32_t index, int32_t amount, float spacing) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container || !m_pProp) return nullptr;
  const CVector slot = GTroopFormation::GetFormationSlot(index, amount, spacing, m_Pos, m_Dir);
  // Degrees counted from the direction (0, -1): that facing gives 0, (1, 0) gives 90 and (0, 1)
  // gives 180.
  const float angle = std::atan2(m_Dir.x, -m_Dir.y) * kRadiansToDegrees;
  // The container's next object id ends the name, so units of one model can be told apart.
  const CStr name = container->m_Models.GetModelName(static_cast<uint32_t>(m_pProp->UnitModelNum)) +
                    CStr::format_("%d", container->m_NextObjID);
  const int32_t id = container->CreateEntity(m_pProp->UnitModelNum, name.c_str(), slot, angle, m_ObjID, -1);
  auto* unit = dynamic_cast<GUnit*>(id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr);
  if (!unit) return nullptr;
  CVector free;
  // Without a free place the unit stays on its slot.
  if (unit->FindFreePosition(slot, free)) unit->MoveTo(free);
  // A unit that is already listed is not added twice, so this also holds when the creation has
  // attached it through AddChild.
  AttachUnit(unit);
  return unit;
}

void GTroop::CreateChildren() {
  if (!UnitModel()) return;
  // One spacing for every slot, taken before the first unit exists.
  const float spacing = GetSpacing();
  // A unit that could not be made is skipped, so the troop may end up with fewer than Amount.
  for (int32_t i = 0; i < m_pProp->Amount; ++i) CreateUnit(i, m_pProp->Amount, spacing);
  // Comes after the units, because path numbers, strength, speed and radius are worked out for the
  // finished list.
  CreateZones();
}

void GTroop::AddNewUnits(int32_t count) {
  // Tested before the artifacts are taken off; a return after that point would lose them.
  if (!UnitModel()) return;
  // The artifacts are made anew afterwards, so that they act on the new units too.
  const std::vector<int32_t> artifacts = EndArtifactEffects();
  const int32_t present = GetAmount();
  const float spacing = GetSpacing();
  for (int32_t k = 0; k < count; ++k) {
    // The slots continue behind the units present, in a formation of the full Amount. A troop with
    // 4 of 9 units that gets 2 more fills slots 4 and 5 of 9.
    GUnit* unit = CreateUnit(present + k, m_pProp->Amount, spacing);
    if (!unit) continue;
    unit->SetPromoLevel(PromoLevel);
    OfferPlayerPerks(*unit);
    // Select marks only the units listed at that time, so a newcomer to a selected troop needs the
    // flag here.
    if (m_Flags & GOBJ_SELECTED) unit->m_Flags |= GOBJ_SELECTED;
  }
  RecreateArtifacts(artifacts);
}

void GTroop::AttachUnit(GUnit* unit) {
  if (!unit) return;
  // Attaching the same unit again changes neither its owner nor its path number; it only refreshes
  // the speed and radius.
  const bool known = std::any_of(m_Units.begin(), m_Units.end(), [unit](const UnitEntry& e) { return e.Unit == unit; });
  if (!known) {
    unit->SetBelong(m_Belong);
    unit->TroopModelNum = m_ModelNum;
    unit->m_ParentID = m_ObjID;
    m_Units.push_back({unit, 0});
  }
  UpdateSpeedAndRadius();
}

void GTroop::UpdateSpeedAndRadius() {
  if (m_Units.empty()) return;
  // The walking speed: a unit's MaxVelocity is its pace of the moment (0 while it rests).
  float speed = m_Units.front().Unit->WalkSpeed;
  for (const UnitEntry& entry : m_Units) speed = std::min(speed, entry.Unit->WalkSpeed);
  // Compared before the new value is stored. Differences up to 0.01 are kept by the troop but not
  // reported to the army.
  const bool changed = std::fabs(speed - MaxVelocity) > 0.01f;
  MaxVelocity = speed;
  // MaxVelocity is already stored at this point, since the army takes its pace from the troops'
  // values.
  if (GArmy* army = changed ? GetArmy() : nullptr) army->UpdateSpeed();
  const float r = m_Units.front().Unit->m_ColRadius;
  const float rankDist = m_pProp ? m_pProp->RANK_dist : 0.0f;
  const int32_t side = footprints::CeilSqrt(static_cast<int32_t>(m_Units.size()));
  // Half the side of a square formation plus one unit radius. Nine units give a side of 3; with r
  // = 0.5 and rankDist = 1 the radius is 0.5 + 2 * 2 * 0.5 = 2.5.
  m_ColRadius = r + (2.0f * r + rankDist) * static_cast<float>(side - 1) * 0.5f;
}

void GTroop::RemoveLastUnits(int32_t count) {
  // A negative count removes nothing and one that is too large removes all units.
  count = std::clamp(count, 0, GetAmount());
  for (int32_t k = 0; k < count; ++k) {
    GUnit* unit = m_Units.back().Unit;
    // Taken off the list before its removal, so the troop no longer names a unit that is going
    // away.
    m_Units.pop_back();
    unit->Remove();
  }
  // A troop does not outlive its last unit; its own removal drops the goods.
  if (m_Units.empty()) Remove();
}

std::vector<GUnit*> GTroop::TakeUnits() {
  std::vector<GUnit*> units;
  units.reserve(m_Units.size());
  for (const UnitEntry& entry : m_Units) units.push_back(entry.Unit);
  // The units still carry this troop's id as their parent until another troop attaches them.
  m_Units.clear();
  return units;
}

int GTroop::AddChild(GObj* child) {
  const int result = GObj::AddChild(child);
  if (auto* unit = dynamic_cast<GUnit*>(child)) {
    AttachUnit(unit);
    // A unit that joins while the game runs (the army of a profile made anew) stands at the
    // troop's level before its own values are set; a loaded one keeps its saved level.
    if (!m_Loading) unit->SetPromoLevel(PromoLevel);
  } else if (IsArtifactObject(child)) {
    AttachArtifact(*child);
  }
  return result;
}

GObj* GTroop::GetChild(int index) {
  if (index < 0) return nullptr;
  // Units come first and artifacts follow: with 5 units, index 6 is artifact 1. SaveToXML walks
  // the children in this order.
  if (index < GetAmount()) return m_Units[static_cast<size_t>(index)].Unit;
  return GetArtifact(index - GetAmount());
}

void GTroop::SetBelong(int32_t playerId) {
  GObj::SetBelong(playerId);
  for (const UnitEntry& entry : m_Units) entry.Unit->SetBelong(playerId);
}

void GTroop::Remove() {
  Deselect();
  for (const UnitEntry& entry : m_Units) entry.Unit->Remove();
  m_Units.clear();
  // Must come before the goods are dropped: the artifacts go back into the goods and so fall to
  // the ground with them.
  UnequipAllArtifacts();
  m_Repository.DropToGround(m_Pos);
  GObj::Remove();
}

void GTroop::Select() {
  m_Flags |= GOBJ_SELECTED;
  for (const UnitEntry& entry : m_Units) entry.Unit->m_Flags |= GOBJ_SELECTED;
}

void GTroop::Deselect() {
  m_Flags &= ~static_cast<uint32_t>(GOBJ_SELECTED);
  for (const UnitEntry& entry : m_Units) entry.Unit->m_Flags &= ~static_cast<uint32_t>(GOBJ_SELECTED);
}

bool GTroop::HasActiveUnits() const {
  if (m_Units.empty() || (m_Flags & GOBJ_HIDDEN)) return false;
  // One unit that is neither destroyed, hidden nor deleted is enough.
  return std::any_of(m_Units.begin(), m_Units.end(), [](const UnitEntry& e) {
    return (e.Unit->m_Flags & (GOBJ_DESTROYED | GOBJ_HIDDEN | GOBJ_DELETED)) == 0;
  });
}

int32_t GTroop::GetDefaultAmount() const { return m_pProp ? m_pProp->Amount : 0; }

bool GTroop::CanUpgrade() const {
  if (!m_pProp) return false;
  const size_t next = static_cast<size_t>(PromoLevel) + 1;
  // Each entry is the experience needed for its level. With entries 0, 100 and 300 a troop of
  // level 1 needs 300, and at level 2 there is no next entry.
  return PromoLevel >= 0 && next < m_pProp->UpgradeLevels.size() && Cur_Exp >= static_cast<float>(m_pProp->UpgradeLevels[next]);
}

void GTroop::SetPromoLevel(int32_t level) {
  if (!m_pProp) return;
  // The record must have at least one level, because std::clamp requires an upper bound that is
  // not below the lower one.
  level = std::clamp(level, 0, static_cast<int32_t>(m_pProp->UpgradeLevels.size()) - 1);
  if (level > PromoLevel && !m_Loading) SendLogStat("nextL");
  PromoLevel = level;
  // Runs even when the level is unchanged, which brings units of another level into line.
  for (const UnitEntry& entry : m_Units) entry.Unit->SetPromoLevel(level);
  // Strength depends on the new level, and speed and radius on the units' new values, so both
  // follow the loop above.
  UpdateStrength();
  UpdateSpeedAndRadius();
}

bool GTroop::Upgrade() {
  // Asks only whether a higher level exists. The experience is tested by CanUpgrade, and Cur_Exp
  // is not reduced.
  if (!m_pProp || static_cast<size_t>(PromoLevel) + 1 >= m_pProp->UpgradeLevels.size()) return false;
  SetPromoLevel(PromoLevel + 1);
  if (GetPlayer()) {
    const CServerPacket sound = SoundRecord(-1, SRV_CMD_EVENT_SOUND, kUpgradeSound);
    SendToPlayer(sound.hdr);
  }
  return true;
}

void GTroop::UpdateStrength() {
  const GUnitModelProperties* unitModel = UnitModel();
  // Counts the full troop, not the units left: a combat value of 10 and a default of 9 units give
  // 90 even after losses.
  m_Strength = unitModel ? unitModel->GetCombatValue(PromoLevel) * static_cast<float>(GetDefaultAmount()) : 0.0f;
}

void GTroop::SendToPlayer(const SimpleNetPacket& packet) { SendToPlayerOf(*this, packet); }

void GTroop::SendLogStat(const char* what) {
  if (!GetPlayer()) return;
  CTextPacket text = EmptyRecord<CTextPacket>();
  text.hdr.ObjID = -1;
  text.hdr.Command = SRV_CMD_LOG_STAT;
  const GObjContainer* container = GObjContainer::Instance();
  CopyText(text.Text1, container ? container->m_Models.GetModelName(static_cast<uint32_t>(m_ModelNum)) : CStr());
  CopyText(text.Text2, what);
  SendToPlayer(text.hdr);
}

void GTroop::CreateZones() {
  if (!m_UnitPathText.empty()) {
    std::vector<int32_t> numbers;
    ParseWordIntList(m_UnitPathText, numbers);
    // Numbers and units are paired by position, and a surplus on either side is ignored. Two
    // numbers for five units set the first two.
    for (size_t i = 0; i < numbers.size() && i < m_Units.size(); ++i) m_Units[i].PathNum = numbers[i];
  }
  UpdateStrength();
  UpdateSpeedAndRadius();
}

void GTroop::SaveToXML(XmlDocument* document, XmlNode* element) {
  GObj::SaveToXML(document, element);
  // Units first, then artifacts.
  for (int32_t i = 0; i < GetAmount() + GetArtifactCount(); ++i) {
    GObj* child = GetChild(i);
    // An artifact in the list may be gone, in which case there is no child to write.
    if (!child) continue;
    ref_ptr<XmlNode> saved = document->CreateNode(XML_ELEMENT, "object");
    child->SaveToXML(document, saved.get());
    element->LinkEndChild(saved.get());
  }
}

int GTroop::ApplyModifier(const GModifier& modifier) {
  // The base class has the first say; the names below are reached only when it did not take the
  // modifier.
  if (GObj::ApplyModifier(modifier)) return 1;
  const CStr& name = modifier.PropertyName;
  if (name == CStr("rank")) {
    float v = static_cast<float>(PromoLevel);
    modifier.ApplyToFloat(v, v);
    // A result outside the levels is dropped, not clamped, while a fraction is cut off: 2.9 sets
    // level 2.
    if (m_pProp && v >= 0.0f && v < static_cast<float>(m_pProp->UpgradeLevels.size())) SetPromoLevel(static_cast<int32_t>(v));
    return 1;
  }
  if (name == CStr("lp") || name == CStr("disbandallow")) {
    const bool isLp = name == CStr("lp");
    int32_t& field = isLp ? lp : DisbandAllow;
    // The modifier gets the record's value as its base, not the current one, unless there is no
    // record.
    const int32_t base = m_pProp ? (isLp ? m_pProp->lp : m_pProp->DisbandAllow) : field;
    float v = static_cast<float>(field);
    modifier.ApplyToFloat(v, static_cast<float>(base));
    // Infinite, undefined or huge results leave the old value, because casting them to int32_t
    // would be undefined.
    if (std::isfinite(v) && std::fabs(v) < 2.0e9f) field = static_cast<int32_t>(v);
    return 1;
  }
  if (name == CStr("exp_transfer")) {
    modifier.ApplyToFloat(ExpTransfer, 1.0f);
    ExpTransfer = std::min(ExpTransfer, kMaxExpTransfer);
    return 1;
  }
  if (name == CStr("exp_mult")) {
    modifier.ApplyToFloat(ExpMult, 1.0f);
    return 1;
  }
  if (name == CStr("cur_exp") || name == CStr("cur_exp_notrans")) {
    ApplyExperience(modifier, name == CStr("cur_exp"));
    return 1;
  }
  if (name == CStr("curmagic")) {
    for (const UnitEntry& entry : m_Units) entry.Unit->PushModifier(modifier);
    return 1;
  }
  return 0;
}

// A gain of "cur_exp" passes a share on to the player's other troops; what they receive comes
// as "cur_exp_notrans" and stays with them.
void GTroop::ApplyExperience(const GModifier& modifier, bool transfer) {
  const float old = Cur_Exp;
  float v = old;
  modifier.ApplyToFloat(v, old);
  // The multiplier acts on the change, not on the total: from 100 to 110 with ExpMult 1.5 gives
  // 115. Losses are scaled in the same way.
  v = (v - old) * ExpMult + old;
  if (transfer && ExpTransfer > 0.01f && v > old) {
    const float share = (v - old) * ExpTransfer;
    // A gain of 15 with a transfer of 0.2 makes a share of 3; the troop keeps 15 - 6 = 9 and
    // passes 3 on.
    v -= 2.0f * share;
    PassExperienceOn(share);
  }
  Cur_Exp = v;
}

void GTroop::PassExperienceOn(float share) {
  GObj* player = GetPlayer();
  const GObjContainer* container = GObjContainer::Instance();
  if (!player || !container) return;
  // The share travels as modifier text with three decimals, so 3 becomes "+ 3.000".
  const CStr text = CStr::format_("+ %.3f", static_cast<double>(share));
  for (GObj* object : container->GetObjects()) {
    auto* troop = dynamic_cast<GTroop*>(object);
    if (!troop || troop == this || troop->GetPlayer() != player) continue;
    const GObj* army = troop->GetParent();
    // Only troops inside an army receive it, and each gets the whole share; it is not divided
    // among them.
    if (army && army->GetClassName() == CStr("GArmy")) troop->AddModifier("cur_exp_notrans", text);
  }
}
