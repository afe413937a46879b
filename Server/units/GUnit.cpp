/*
 * Runs a single unit: it takes its figures from its model, ages them each tick and keeps its place
 * on the shared grids. InitFromProperties comes first, because the level code does nothing until a
 * model record is found. Update then lifts the unit off the grids, applies modifiers, lets the AI
 * act unless the unit is frozen, moves it, counts its timers down and puts it back where it now
 * stands. Death is not carried out here but pushed as a command. The two pass maps are static,
 * shared by all units, and may be null.
 */
#include "Server/units/GUnit.h"

#include <algorithm>
#include <cstring>

#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PassMap.h"
#include "Server/net/SmartNetManager.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/GUnitTroop.h"
#include "Server/units/UnitRecords.h"
#include "Server/param/ListText.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

// The name comes from the TroopModelNum kept on the unit, so no parent troop is needed. A first
// argument that is not a GUnit gives a null string.
int GetTroopModelName(ScriptContext& context) {
  GUnit* self = context.GetObjectOf<GUnit>(0);
  if (!self) return context.PushString(nullptr);
  return context.PushString(model_catalog::NameOf(static_cast<uint32_t>(self->TroopModelNum)).c_str());
}

const ExportRow kGUnitExports[] = {
    ExportMethod("GetTroopModelName", GetTroopModelName, "const char*", "",
                 " return ModelName of troop for whom the unit is contain"),
    ExportEnd(),
};

// Null while there is no container. Callers must test for it; where they need a multiplier they
// fall back to 1.
GameRules* Rules() {
  GObjContainer* container = GObjContainer::Instance();
  return container ? &container->m_GameRules : nullptr;
}

// The ManaCost of a spell model, 0 for a model without spell figures.
float SpellManaCost(int32_t spellModel) {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container || spellModel < 0 || spellModel >= container->m_Models.GetModelCount()) return 0.0f;
  const GModelProperties* record = container->m_Models.GetModel(static_cast<uint32_t>(spellModel)).Properties;
  int32_t manaCost = 0;
  int32_t power = 0;
  if (!record || !record->GetSpellStatistics(manaCost, power)) return 0.0f;
  return static_cast<float>(manaCost);
}

// One item is added per list entry, so SubtractModels with the same list takes out as many as went
// in.
void AddModels(Repository& repository, const std::vector<int32_t>& models) {
  for (int32_t model : models) repository.AddItem(RepositoryItem(model, 1));
}

void SubtractModels(Repository& repository, const std::vector<int32_t>& models) {
  for (int32_t model : models) repository.SubtractByModel(model, 1);
}

// A status time-out counts toward 0 from either side and stops there.
void CountToZero(float& timeout, float dt) {
  // The clamp keeps a long tick from crossing zero: 0.3 with a dt of 0.5 ends at 0, not at -0.2,
  // which the next tick would count as a time-out from the other side.
  if (timeout > 0.0f) {
    timeout = std::max(timeout - dt, 0.0f);
  } else if (timeout < 0.0f) {
    timeout = std::min(timeout + dt, 0.0f);
  }
}

// The command carries 0 for lost hit points and 1 for a life run out. A destroyed unit is passed
// over, as its hp stays at or below 0 and would otherwise push the command again on every tick.
void PushDieCommand(GUnit& unit, int32_t how) {
  if (unit.m_Flags & GOBJ_DESTROYED) return;
  unit.PushCommand(GUnit::kDieCommand, GAIParam(how), GAIParam(), GAIParam());
}

}  // namespace

RT_IMPLEMENT_CLASS(GUnit, GAllocObj, kGUnitExports)

PassMap* GUnit::s_Coarse = nullptr;
PassMap* GUnit::s_Fine = nullptr;

GUnit::GUnit() {
  m_Flags |= GOBJ_VISIBLE;
  // The record is cleared as raw bytes, so its padding is zero as well as its fields.
  std::memset(static_cast<void*>(&m_LastPositionPacket), 0, sizeof(m_LastPositionPacket));
}

// The footprint was added to a map that outlives the unit, and only the unit knows what it added,
// so it must be taken off here.
GUnit::~GUnit() {
  UnmarkFootprint();
  UnlinkFromGrid();
}

Object* GUnit::Clone() const { return new GUnit(); }

// The maps are borrowed and not deleted here. While s_Fine is set it must stay valid, since even
// the destructor of a marked unit writes to it. Replacing it while units are marked would subtract
// their footprints from the wrong map.
void GUnit::SetPassMap(PassMap* grid) { s_Coarse = grid; }
void GUnit::SetFinePassMap(PassMap* grid) { s_Fine = grid; }
PassMap* GUnit::GetPassMap() { return s_Coarse; }
PassMap* GUnit::GetFinePassMap() { return s_Fine; }

int GUnit::InitFromProperties() {
  GObj::InitFromProperties();
  GObjContainer* container = GObjContainer::Instance();
  const bool known = container && m_ModelNum >= 0 && m_ModelNum < container->m_Models.GetModelCount();
  if (!known) {
    VOK_LOG(LOG_INFO, CStr("Warning: GUnit Name=") + m_Name + ". Properties undefined!");
    return 0;
  }
  const GModelEntry& model = container->m_Models.GetModel(static_cast<uint32_t>(m_ModelNum));
  SetMatrix(static_cast<uint32_t>(model.MatrixIndex));
  m_pProp = dynamic_cast<const GUnitModelProperties*>(model.Properties);
  if (!m_pProp) {
    VOK_LOG(LOG_INFO, CStr("Warning: GUnit Name=") + m_Name + ". Properties undefined!");
    return 0;
  }
  // A level of -1 tells SetPromoLevel that no level is applied yet, so it sets the figures
  // outright instead of adding differences. hp can be filled only after that call, which sets
  // maxhp.
  PromoLevel = -1;
  SetPromoLevel(0);
  hp = maxhp;
  m_EngineModelID = model.EngineModelID;
  if (m_EngineModelID != -1) m_Flags |= GOBJ_VISIBLE;
  m_ColRadius = model.Scale * m_pProp->GetLevel(0).ColRadius;
  m_Mass = m_ColRadius;
  AngleSpeed = m_pProp->GetLevel(0).AngleSpeed;
  SnapToGround();
  return 1;
}

// Null until a model and a level are set. A level beyond the model's last one gives the last
// record.
const GUnitLevelProperties* GUnit::GetLevelRecord() const {
  if (!m_pProp || PromoLevel < 0) return nullptr;
  return &m_pProp->GetLevel(std::min(PromoLevel, m_pProp->GetLevelCount() - 1));
}

// The level is held within the model's range, so asking for 7 of 3 levels gives 2. PromoLevel must
// change after the figures do, because the old level's record is needed for the differences.
void GUnit::SetPromoLevel(int32_t level) {
  if (!m_pProp) return;
  level = std::clamp(level, 0, m_pProp->GetLevelCount() - 1);
  if (PromoLevel < 0) {
    ApplyFirstLevel(m_pProp->GetLevel(level));
  } else {
    ApplyLevelChange(m_pProp->GetLevel(PromoLevel), m_pProp->GetLevel(level));
  }
  PromoLevel = level;
  UpdateMaxMana();
}

// The factor belongs to the ground at the unit's present position and is 1 without rules or a
// coarse map.
float GUnit::SpeedFactorHere() const {
  const GameRules* rules = Rules();
  return rules && s_Coarse ? rules->GetSpeedFactor(s_Coarse->GetValueAt(m_Pos.x, m_Pos.y)) : 1.0f;
}

void GUnit::ApplyFirstLevel(const GUnitLevelProperties& r) {
  const float speedFactor = SpeedFactorHere();
  MaxVelocity = speedFactor * r.WalkSpeed;
  LifeLimitedByTTL = r.LifeLimited;
  m_TTL = r.ttl;
  maxhp = r.maxhp;
  hpr = r.hpr;
  mpr = r.mpr;
  ManaTransfer = r.ManaTransfer;
  WalkSpeed = r.WalkSpeed;
  RunSpeed = r.RunSpeed;
  fov = r.fov;
  AttackRadius = CurAttackRadius = r.AttackRadius;
  Attack = r.Attack;
  CriticalHit = r.CriticalHit;
  Armor = r.Armor;
  Resist = r.Resist;
  MeleeDamage[0] = r.MeleeDamage[0];
  MeleeDamage[1] = r.MeleeDamage[1];
  ShotDist = r.ShotDist;
  AttackDelay = r.AttackDelay;
  MeleeMagicList = r.MeleeMagic.Models;
  RangeMagicList = r.RangeMagic.Models;
  AddModels(BlockedMagic, r.BlockedMagic.Models);
}

// Differences are added so that changes made by modifiers survive. With 100 maxhp at the old
// level, 130 at the new one and a bonus of 20, 120 becomes 150. hp itself is not raised.
void GUnit::ApplyLevelChange(const GUnitLevelProperties& from, const GUnitLevelProperties& to) {
  const float speedFactor = SpeedFactorHere();
  // The gain is scaled by the ground as well: walking speed from 2 to 2.5 on ground of factor 0.8
  // adds 0.4.
  MaxVelocity += (to.WalkSpeed - from.WalkSpeed) * speedFactor;
  m_TTL += to.ttl - from.ttl;
  maxhp += to.maxhp - from.maxhp;
  hpr += to.hpr - from.hpr;
  mpr += to.mpr - from.mpr;
  ManaTransfer += to.ManaTransfer - from.ManaTransfer;
  WalkSpeed += to.WalkSpeed - from.WalkSpeed;
  RunSpeed += to.RunSpeed - from.RunSpeed;
  fov += to.fov - from.fov;
  AttackRadius += to.AttackRadius - from.AttackRadius;
  Attack += to.Attack - from.Attack;
  CriticalHit += to.CriticalHit - from.CriticalHit;
  Armor += to.Armor - from.Armor;
  Resist = Resist + (to.Resist - from.Resist);
  MeleeDamage[0] += to.MeleeDamage[0] - from.MeleeDamage[0];
  MeleeDamage[1] += to.MeleeDamage[1] - from.MeleeDamage[1];
  ShotDist += to.ShotDist - from.ShotDist;
  AttackDelay += to.AttackDelay - from.AttackDelay;
  SubtractModels(BlockedMagic, from.BlockedMagic.Models);
  AddModels(BlockedMagic, to.BlockedMagic.Models);
}

// The maximum is the cost of the range spell now chosen, so it must be worked out again when that
// choice or the list changes. The empty list returns first because the clamp below would get an
// upper bound of -1, under its lower one.
void GUnit::UpdateMaxMana() {
  if (RangeMagicList.empty()) {
    MaxMana = 0.0f;
    return;
  }
  CurMagic = std::clamp(CurMagic, 0, static_cast<int32_t>(RangeMagicList.size()) - 1);
  const int32_t spell = RangeMagicList[static_cast<size_t>(CurMagic)];
  MaxMana = spell != -1 ? SpellManaCost(spell) : 0.0f;
}

GUnitTroop* GUnit::GetTroop() { return GUnitTroop::Of(GetParent()); }

// An empty parameter stands for no current command, an index past the list, or a command without
// parameters.
GAIParam GUnit::GetCommandParam1() {
  if (m_CurCommand < 0 || static_cast<size_t>(m_CurCommand) >= m_Commands.size()) return GAIParam();
  const std::vector<GAIParam>& params = m_Commands[static_cast<size_t>(m_CurCommand)].Params;
  return params.empty() ? GAIParam() : params.front();
}

// The former path is destroyed, so references to it must not be used after this call.
GPathSearch& GUnit::NewPath() {
  Path = std::make_unique<GPathSearch>();
  return *Path;
}

// Also for a hidden unit: one hidden from outside between two ticks is still on the grids.
void GUnit::LeaveGrids() {
  UnmarkFootprint();
  StepOutOfGrid();
}

// A hidden unit is unlinked and leaves no footprint. Update has called LeaveGrids before, so no
// mark from the last tick remains either.
void GUnit::EnterGrids() {
  if (m_Flags & GOBJ_HIDDEN) {
    UnlinkFromGrid();
    return;
  }
  LinkToGrid();
  MarkFootprint();
}

void GUnit::MarkFootprint() {
  if (!s_Fine || m_Marked) return;
  m_Marked = true;
  m_MarkedPriority = Priority;
  m_MarkedPos = m_Pos;
  m_MarkedSide = m_ColRadius;
  const float h = m_MarkedSide * 0.5f;
  s_Fine->AddRect(m_Pos.x - h, m_Pos.y - h, m_Pos.x + h, m_Pos.y + h, Priority);
}

// What is subtracted are the kept values: a unit marked with priority 2 takes 2 off again even if
// its priority is now 5. Using the present ones would leave a remainder on the map.
void GUnit::UnmarkFootprint() {
  if (!s_Fine || !m_Marked) return;
  m_Marked = false;
  const float h = m_MarkedSide * 0.5f;
  s_Fine->SubRect(m_MarkedPos.x - h, m_MarkedPos.y - h, m_MarkedPos.x + h, m_MarkedPos.y + h, m_MarkedPriority);
}

void GUnit::Update(float dt, int32_t kind) {
  m_JustCreated = false;
  // While the AI and the move run, the fine map does not hold this unit's own footprint.
  LeaveGrids();
  if (m_AnimationID != -1) {
    m_AnimationTime -= dt;
    if (m_AnimationTime <= 0.0f) {
      // The id is cleared before subscribers are told, so an animation one of them starts in
      // answer is not wiped out.
      m_AnimationID = -1;
      NotifySubscribers(GE_END_ANIMATION);
    }
  }
  ApplyModifiers();
  // A frozen unit with no hit points left still gets its AI step, so that the pushed die command
  // is not held up until it thaws.
  if (FreezingTimeout > 0.0f && hp > 0.0f) {
    m_ActionID = 0;
    m_Velocity = 0.0f;
  } else {
    AIAction(dt, kind, this);
  }
  UpdateStatusEffects();
  MoveStep(dt);
  UpdateState(dt);
  DrawDebugText();
  EnterGrids();
}

// The effect ids double as the record of what is shown, with -1 for nothing. An effect is
// therefore started once when its time-out turns positive and removed once when it has run out. As
// this runs before the countdown in UpdateState, an effect ending in this tick is removed in the
// next.
void GUnit::UpdateStatusEffects() {
  const GameRules* rules = Rules();
  if (!rules) return;
  const struct {
    float timeout;
    int32_t* shown;
    const EffectRef& effect;
  } statuses[] = {
      {FreezingTimeout, &FreezeEffectID, rules->Effects[GameRules::EFFECT_FROZEN]},
      {PoisoningTimeout, &PoisonEffectID, rules->Effects[GameRules::EFFECT_POISONED]},
      {SlowingTimeout, &SlowEffectID, rules->Effects[GameRules::EFFECT_SLOWED]},
  };
  for (const auto& status : statuses) {
    if (status.timeout > 0.0f && *status.shown == -1) {
      *status.shown = ShowEffect(status.effect.EffectId, 0, static_cast<uint8_t>(status.effect.Flags));
      m_Changed = true;
    } else if (status.timeout <= 0.0f && *status.shown != -1) {
      RemoveEffect(*status.shown, 0.0f);
      *status.shown = -1;
    }
  }
}

void GUnit::UpdateState(float dt) {
  GObj* troop = GetParent();
  if (hp <= 0.0f) {
    PushDieCommand(*this, 0);
    return;
  }
  // Without a parent, life time, status time-outs and mana all stand still.
  if (!troop) return;
  if (LifeLimitedByTTL) {
    m_TTL -= dt;
    if (m_TTL < 0.0f) {
      // An expired life has no killer. With -1 here, the troop's AfterMove finds no attacker for
      // this unit and keeps the one it had.
      LastAttackerID = -1;
      PushDieCommand(*this, 1);
      return;
    }
  }
  CountDownPoisoning(dt);
  CountToZero(SlowingTimeout, dt);
  CountToZero(FreezingTimeout, dt);
  if (mpr > 0.0f && Mana < MaxMana) {
    const GameRules* rules = Rules();
    // SlowingTimeout has already been counted down, so a slowing that ended in this tick no longer
    // holds mana back. With mpr 2, dt 0.5 and a multiplier of 0.5 the gain is 0.5, and 9.8 of 10
    // stops at 10.
    const float slowed = SlowingTimeout > 0.0f && rules ? rules->SlowedMult : 1.0f;
    Mana = std::min(Mana + dt * mpr * slowed, MaxMana);
  }
  UpdateLadenModel(*troop);
}

// The tick that runs past the end does no damage: 0.3 left with a dt of 0.5 gives 0 and hp is
// untouched. With 1 left, a dt of 0.25 and a multiplier of 4, hp loses 1. If that brings hp to 0,
// UpdateState pushes the die command on the next tick.
void GUnit::CountDownPoisoning(float dt) {
  if (PoisoningTimeout > 0.0f) {
    PoisoningTimeout -= dt;
    if (PoisoningTimeout < 0.0f) {
      PoisoningTimeout = 0.0f;
      return;
    }
    const GameRules* rules = Rules();
    hp -= dt * (rules ? rules->PoisonedMult : 1.0f);
    return;
  }
  CountToZero(PoisoningTimeout, dt);
}

// The laden look is used only while the troop carries goods and the level names such a model.
// Equal models return early, so the clients are not told to rebuild the unit on every tick.
void GUnit::UpdateLadenModel(GObj& troop) {
  const GUnitLevelProperties* level = GetLevelRecord();
  GObjContainer* container = GObjContainer::Instance();
  if (!level || level->LadenEngineModel == -1 || !container) return;
  Repository* goods = troop.GetRepository();
  const int32_t own = container->m_Models.GetModel(static_cast<uint32_t>(m_ModelNum)).EngineModelID;
  const int32_t wanted = (!goods || goods->IsEmpty()) ? own : level->LadenEngineModel;
  if (wanted == m_EngineModelID) return;
  SwitchEngineModel(wanted);
}

// Clients are told to destroy the unit only when no creation is pending. A second switch before
// the unit is created again just replaces the model and sends nothing.
void GUnit::SwitchEngineModel(int32_t engineModel) {
  if ((m_Flags & GOBJ_CREATE_PENDING) == 0) {
    CServerPacket destroy = EmptyRecord<CServerPacket>();
    destroy.hdr.ObjID = m_ObjID;
    destroy.hdr.Command = SRV_CMD_DESTROYUNIT;
    if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &destroy.hdr, -1);
  }
  m_EngineModelID = engineModel;
  m_Flags |= GOBJ_CREATE_PENDING;
}

// The base result is returned whatever happens here. A GMagic child is also listed once in
// m_Spells, which SaveToXML walks to write the spells inside the unit's element.
int GUnit::AddChild(GObj* child) {
  const int result = GObj::AddChild(child);
  if (!child || !child->GetClass()->IsKindOf(g_Kernel ? g_Kernel->FindClass("GMagic") : nullptr)) return result;
  if (std::find(m_Spells.begin(), m_Spells.end(), child) != m_Spells.end()) return result;
  child->m_ParentID = m_ObjID;
  child->SetBelong(m_Belong);
  m_Spells.push_back(child);
  return result;
}

void GUnit::SaveToXML(XmlDocument* document, XmlNode* element) {
  GObj::SaveToXML(document, element);
  for (GObj* spell : m_Spells) {
    ref_ptr<XmlNode> child = document->CreateNode(XML_ELEMENT, "object");
    element->LinkEndChild(child.get());
    spell->SaveToXML(document, child.get());
  }
}

// hp returns to maxhp through InitFromProperties. The destroyed flag must go too, or the troop
// would still count the unit as dead and PushDieCommand would ignore it.
void GUnit::Ressurection() {
  InitFromProperties();
  Reset();
  m_Flags &= ~static_cast<uint32_t>(GOBJ_DESTROYED);
}

// Null for a null object as well as for one that is no GUnitTroop.
GUnitTroop* GUnitTroop::Of(GObj* object) { return dynamic_cast<GUnitTroop*>(object); }

void GUnit::DrawDebugText() {
  const int32_t mode = GameServer::ConfigInt(&EngineCfg::m_UnitDebug);
  // Mode 6 has no case of its own and takes the default, which shows hp with three decimals where
  // mode 1 cuts it to a whole number.
  if (mode < 1 || mode > 6) return;
  CStr text;
  switch (mode) {
    case 1:
      text = CStr::format_("%d", static_cast<int32_t>(hp));
      break;
    case 2:
      text = GetDebugText() + CStr::format_(" %d\n BlockDelay=%.3f P=%d PN=%d Ten=%.3f MaxVel=%.3f Vel=%.3f ttl=%.3f %.3f",
                                            m_ObjID, static_cast<double>(BlockDelay), Priority, PathNum,
                                            static_cast<double>(Tension), static_cast<double>(MaxVelocity),
                                            static_cast<double>(m_Velocity), static_cast<double>(m_TTL),
                                            static_cast<double>(m_TimeOut));
      break;
    case 3:
      text = CStr::format_("%.3f BM=", static_cast<double>(hp)) + GUnit::MagicListText(BlockedMagic) +
             "MeleeMagic=" + FormatModelNumList(MeleeMagicList) + "| RangeMagic=" + FormatModelNumList(RangeMagicList);
      break;
    case 4:
      text = CStr::format_(" S=%.3f F=%.3f P=%.3f %.3f", static_cast<double>(SlowingTimeout),
                           static_cast<double>(FreezingTimeout), static_cast<double>(PoisoningTimeout),
                           static_cast<double>(hp));
      break;
    case 5:
      text = CStr::format_("%d SN=%d", m_ObjID, StrikeNumber);
      break;
    default:
      text = CStr::format_("%.3f", static_cast<double>(hp));
      break;
  }
  SendDebugText(m_Pos + CVector(0.0f, 0.0f, 2.0f), 10.0f, 0.0f, static_cast<int32_t>(0xff00ffffu), text.c_str());
}
