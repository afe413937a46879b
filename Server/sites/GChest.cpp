/*
 * Runs a chest as a state machine on top of the spell class GMagic. A new chest lies down and then
 * plays idle animations until TakeContents empties it or SetOffset makes it a carried one. Those
 * calls only set the state; the next Update acts on it. A carried chest follows its parent and
 * works on the targets its record names, and after EndEffect it restores them until DoRestores
 * reports the end and the chest is deleted. SendState reports the chest to the peers, leaving out
 * packets that repeat the last ones.
 */
#include "Server/sites/GChest.h"

#include <cmath>
#include <cstring>

#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/net/SmartNetManager.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/units/UnitRecords.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/XmlDocument.h"

namespace {

constexpr int32_t kDebugColour = static_cast<int32_t>(0xFFA0A0FFu);
constexpr float kDebugSize = 10.0f;
constexpr float kDebugLineOffset = 11.0f;
// Save games are scenes of this version; their chests keep the amount of their properties.
constexpr int32_t kSaveSceneVersion = 2;
// An idle choice below this (of 100) keeps to the two common animations.
constexpr int32_t kCommonIdleChance = 91;
constexpr int32_t kFirstIdleChance = 51;

// Points into the container's own model table. Null without a container or for a number outside
// the table, so callers must test it.
const GModelEntry* ModelEntry(int32_t modelNum) {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container || modelNum < 0 || modelNum >= container->m_Models.GetModelCount()) return nullptr;
  return &container->m_Models.GetModel(static_cast<uint32_t>(modelNum));
}

bool IsDeleted(const GObj& object) { return (object.m_Flags & GOBJ_DELETED) != 0; }

int32_t IdDebugLevel() {
  if (!g_Kernel || !g_Kernel->m_engineCfg) return 0;
  return g_Kernel->GetEngineCfg().m_IDDebug.GetInt();
}

float TimeStep() {
  const AIServices* ai = GetAIServices();
  return ai ? ai->GetTimeStep() : 0.0f;
}

// The value truncated toward zero; false for NaN, infinities and values outside the int range.
bool ToInt(float value, int32_t& out) {
  // The negated form also refuses NaN, for which both comparisons are false. The test must come
  // before the cast, which is undefined for values an int cannot hold.
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

RT_IMPLEMENT_CLASS(GChest, GMagic, nullptr)

GChest::GChest() : m_LastChestInfo(EmptyRecord<CChestInfoPacket>()) {
  // SendState stops at id -1, so the first info it leads to differs from this record and is sent.
  m_LastChestInfo.hdr.ObjID = -1;
  m_Flags |= GOBJ_VISIBLE;
  m_ColRadius = 2.0f;
  m_Belong = kNoPlayer;
}

GChest::~GChest() = default;

Object* GChest::Clone() const { return new GChest(); }

const GMagicModelProperties* GChest::GetModelProperties() const { return m_ChestProperties; }

int GChest::InitFromProperties() {
  const GModelEntry* model = ModelEntry(m_ModelNum);
  // Only a model of exactly this class supplies the record. Without one the chest is marked
  // deleted, yet the answer is still 1.
  if (model && model->Class == CStr("GChest")) {
    m_ChestProperties = dynamic_cast<const GChestModelProperties*>(model->Properties);
  }
  if (!m_ChestProperties) {
    VOK_LOG(LOG_INFO, CStr("Warning: GChest Name=") + m_Name + ". Properties undefined!");
    SetDeletedStatus(-1);
    return 1;
  }
  m_Amount = m_ChestProperties->DefaultAmount;
  InitFromModel();
  SnapToGround();
  return 1;
}

GObjPropertyTable& GChest::ChestTable() {
  static GObjPropertyTable table;
  return table;
}

void GChest::RegisterProperties() { ChestTable().Register("Amount", PROP_CHEST_AMOUNT, PROPERTY_SAVE_CHANGED); }

bool GChest::GetPropertyById(int32_t id, GAIParam& out) {
  // Every id but the amount goes straight to GObj, without asking GMagic.
  if (id != PROP_CHEST_AMOUNT) return GObj::GetPropertyById(id, out);
  out = GAIParam(m_Amount);
  return true;
}

bool GChest::GetDefaultProperty(int32_t id, GAIParam& out) {
  if (id != PROP_CHEST_AMOUNT) return GObj::GetDefaultProperty(id, out);
  out = GAIParam(m_ChestProperties ? m_ChestProperties->DefaultAmount : 0);
  return true;
}

bool GChest::SetPropertyById(int32_t id, const GAIParam& value) {
  if (id != PROP_CHEST_AMOUNT) return GObj::SetPropertyById(id, value);
  m_Amount = value.GetInt();
  return true;
}

int32_t GChest::GetPropertyFlag(int32_t id) {
  const int32_t flag = ChestTable().GetFlag(id);
  // The amount is registered with PROPERTY_SAVE_CHANGED, so its flag is decided by GObj.
  return flag != PROPERTY_SAVE_CHANGED ? flag : GObj::GetPropertyFlag(id);
}

void GChest::CollectPropertyNames(PropertyNameMap& names) {
  ChestTable().CollectNames(names);
  GObj::CollectPropertyNames(names);
}

void GChest::CollectPropertyIds(PropertyIdSet& ids) {
  ChestTable().CollectIds(ids);
  GObj::CollectPropertyIds(ids);
}

int32_t GChest::GetPropertyId(const CStr& name) {
  const int32_t id = ChestTable().GetId(name);
  return id != GObjPropertyTable::kNoProperty ? id : GObj::GetPropertyId(name);
}

CStr GChest::GetPropertyName(int32_t id) {
  CStr name = ChestTable().GetName(id);
  return name.empty() ? GObj::GetPropertyName(id) : name;
}

// Setting the offset is also what makes the chest a carried one. It needs a parent as well: Update
// leaves a carried chest idle while m_ParentID is -1.
void GChest::SetOffset(const CVector& offset) {
  m_Offset = offset;
  m_State = CHEST_CARRIED;
}

RepositoryItem GChest::TakeContents() {
  const int32_t type = m_ChestProperties ? m_ChestProperties->ResourceType : RT_NONE;
  // The item is built before the amount is cleared. A second call before the chest is gone hands
  // out an amount of 0.
  const RepositoryItem item(m_ModelNum, type, m_Amount);
  m_Amount = 0;
  m_State = CHEST_TAKEN;
  return item;
}

void GChest::CollectTargets(std::vector<GObj*>& targets, GObj* carrier) const {
  // Without a live carrier the list is left as it was, not emptied.
  if (!carrier || IsDeleted(*carrier)) return;
  targets.clear();
  if (!m_ChestProperties) return;
  const CStr className(carrier->GetClassName());
  // The carrier itself comes first, then its units. A troop of three units gives three targets if
  // the record names only "GUnit", and four if it names "GTroop" too.
  if (m_ChestProperties->IsTargetClass(className)) targets.push_back(carrier);
  if (className != CStr("GTroop") || !m_ChestProperties->IsTargetClass("GUnit")) return;
  // A troop lists its units first among its children.
  for (int index = 0;; ++index) {
    GObj* child = carrier->GetChild(index);
    // The first child that is no unit ends the search, so this relies on the units standing at the
    // front.
    if (!child || std::strcmp(child->GetClassName(), "GUnit") != 0) break;
    targets.push_back(child);
  }
}

void GChest::DrawDebug() const {
  if (IdDebugLevel() <= 0) return;
  const GModelEntry* model = ModelEntry(m_ModelNum);
  const CStr first = CStr::format_("%d State=%d ", m_ObjID, m_State) + (model ? model->ModelName : CStr()) +
                     CStr::format_(" %d", m_Amount);
  SendDebugText(m_Pos, kDebugSize, 0.0f, kDebugColour, first.c_str());
  const float length = engine_services::AnimationLength(m_EngineModelID, m_ActionID);
  const CStr second = CStr::format_("ActionID=%d AL=%.3f t=%.3f", m_ActionID, length, m_TimeOut);
  SendDebugText(m_Pos, kDebugSize, kDebugLineOffset, kDebugColour, second.c_str());
}

// A chest lies on the ground wherever it was put: a level gives its place on the map only, and a
// chest under the ground could never be reached.
void GChest::StartLyingDown() {
  // The chest leaves the grid before its position changes and is linked again at the end, so that
  // its cells match the new place.
  UnlinkFromGrid();
  SnapToGround();
  m_State = CHEST_LYING_DOWN;
  m_ActionID = kLieDownAnimation;
  SetTimeOut(engine_services::AnimationLength(m_EngineModelID, m_ActionID));
  LinkToGrid();
}

// Draws 0 to 99 and weighs it against the animation just played. After kIdleAnimation, 0 to 50
// repeats it, 51 to 90 gives kIdleAnimation2 and 91 to 99 the rare one. After kIdleAnimation2, 0
// to 90 returns to kIdleAnimation. The rare animation is not played twice running: after it, 51 to
// 99 gives kIdleAnimation2.
void GChest::ChooseIdleAnimation() {
  const int32_t r = static_cast<int32_t>(Random::Process().Next() % 100);
  if (r < kCommonIdleChance || m_ActionID == kRareIdleAnimation) {
    m_ActionID = (r < kFirstIdleChance || m_ActionID == kIdleAnimation2) ? kIdleAnimation : kIdleAnimation2;
  } else {
    m_ActionID = kRareIdleAnimation;
  }
  SetTimeOut(engine_services::AnimationLength(m_EngineModelID, m_ActionID));
}

void GChest::Vanish() { SetDeletedStatus(-1); }

// Treats a parent marked deleted like a missing one, so no effect is worked on an object on its
// way out.
GObj* GChest::LiveCarrier() {
  GObj* carrier = GetParent();
  return carrier && !IsDeleted(*carrier) ? carrier : nullptr;
}

// Answers false once the chest has marked itself deleted for want of a carrier; the caller must
// then leave the targets alone. Otherwise position and direction are copied from the carrier
// before the targets are gathered.
bool GChest::FollowCarrier(std::vector<GObj*>& targets) {
  GObj* carrier = LiveCarrier();
  if (!carrier) {
    Vanish();
    return false;
  }
  m_Pos = carrier->m_Pos + m_Offset;
  m_Dir = carrier->m_Dir;
  CollectTargets(targets, carrier);
  return true;
}

void GChest::Update(float dt, int32_t /*kind*/) {
  DrawDebug();
  ApplyModifiers();
  std::vector<GObj*> targets;
  switch (m_State) {
    case CHEST_NEW: StartLyingDown(); break;
    case CHEST_LYING_DOWN:
      // This state lasts a single update. The lie-down animation goes on under CHEST_LYING, where
      // its timer holds back the first idle choice.
      m_State = CHEST_LYING;
      if (m_ChestProperties && m_ChestProperties->LieDownEffect.EffectId != -1) {
        ShowEffect(m_ChestProperties->LieDownEffect.EffectId, 0, EffectRef::FLAG_L);
      }
      break;
    case CHEST_LYING:
      if (UpdateTimeOut()) ChooseIdleAnimation();
      break;
    case CHEST_TAKEN:
      if (m_ChestProperties && m_ChestProperties->PickUpEffect.EffectId != -1) {
        int32_t lifeMs = 0;
        // Seconds become milliseconds, so 1.5 gives 1500. A time that no int can hold gives 0.
        if (!ToInt(m_ChestProperties->PickUpEffect.TimeOut * 1000.0f, lifeMs)) lifeMs = 0;
        ShowEffect(m_ChestProperties->PickUpEffect.EffectId, lifeMs, 0);
      }
      m_ActionID = kRareIdleAnimation;
      Vanish();
      break;
    case CHEST_CARRIED:
      // A carried chest without a parent id waits, while one whose parent is gone or deleted
      // vanishes in FollowCarrier.
      if (m_ParentID != -1 && FollowCarrier(targets)) DoActions(dt, targets);
      break;
    case CHEST_RESTORING:
      // DoRestores may need several updates; the chest stays until it answers true.
      if (FollowCarrier(targets) && DoRestores(dt, targets)) Vanish();
      break;
    default: break;
  }
}

void GChest::EndEffect() {
  // The state is set before anything can return early, so the next Update carries on. There a
  // chest without a live carrier vanishes, and an unfinished restore continues.
  m_State = CHEST_RESTORING;
  GObj* carrier = LiveCarrier();
  if (!carrier) return;
  std::vector<GObj*> targets;
  CollectTargets(targets, carrier);
  // No frame time is passed in here, so the AI's time step stands in for it, or 0 without AI
  // services.
  if (DoRestores(TimeStep(), targets)) Vanish();
}

void GChest::FillServerPacket(CServerPacket& packet) {
  GObj::FillServerPacket(packet);
  // Set after the base has filled the packet, so that the chest's class is what gets sent.
  packet.NetClass = CLASS_GCHEST;
}

void GChest::SendState() {
  if ((m_Flags & GOBJ_VISIBLE) == 0 || m_ObjID == -1) return;
  // A chest on a carrier is announced only if its model is to be shown; one on the ground is not
  // held to this.
  if (m_State == CHEST_CARRIED || m_State == CHEST_RESTORING) {
    const GModelEntry* model = ModelEntry(m_ModelNum);
    if (!model || model->ShowModel == 0) return;
  }
  CServerPacket packet = EmptyRecord<CServerPacket>();
  FillServerPacket(packet);
  m_Changed = false;
  // The packet is remembered even when no net manager exists to send it.
  if (!SameServerState(m_LastServerPacket, packet)) {
    m_LastServerPacket = packet;
    if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet.hdr, -1);
  }
  // The info has its own comparison, so a changed amount goes out even when the server packet was
  // held back as a repeat.
  if (packet.hdr.Command == SRV_CMD_UPDATEUNIT) SendChestInfo();
}

void GChest::SendChestInfo() {
  CChestInfoPacket info = EmptyRecord<CChestInfoPacket>();
  info.hdr.ObjID = m_ObjID;
  info.hdr.Command = SRV_CMD_CHESTINFO;
  // The packet's State field carries the amount as a 16-bit number, not the chest's m_State.
  info.State = static_cast<int16_t>(m_Amount);
  info.ModelNum = m_ModelNum;
  const CChestInfoPacket& last = m_LastChestInfo;
  if (last.hdr.Command == info.hdr.Command && last.hdr.ObjID == info.hdr.ObjID && last.State == info.State &&
      last.ModelNum == info.ModelNum) {
    return;
  }
  m_LastChestInfo = info;
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &info.hdr, -1);
}

int GChest::ApplyModifier(const GModifier& modifier) {
  // GMagic has the first say; only a modifier it does not take is tried as the amount. An answer
  // of 1 means the modifier was taken, even if its result could not be stored.
  if (GMagic::ApplyModifier(modifier)) return 1;
  if (modifier.PropertyName != CStr("amount")) return 0;
  float amount = static_cast<float>(m_Amount);
  modifier.ApplyToFloat(amount, m_ChestProperties ? static_cast<float>(m_ChestProperties->DefaultAmount) : 0.0f);
  // The sum is done in float and truncated: 12.7 becomes 12.
  int32_t result = 0;
  // A result no int holds leaves the amount as it was.
  if (ToInt(amount, result)) m_Amount = result;
  return 1;
}

void GChest::LoadFromXML(XmlDocument* document, XmlNode* element) {
  GMagic::LoadFromXML(document, element);
  // A resting chest starts anew, so that StartLyingDown puts it on the ground and into the grid
  // again.
  if (m_State == CHEST_LYING) m_State = CHEST_NEW;
  const GObjContainer* container = GObjContainer::Instance();
  if (container && container->m_SceneVersion == kSaveSceneVersion) return;
  ReadIntAttr(element, "Amount", m_Amount);
}

void GChest::LoadState(XmlDocument* document, XmlNode* element) {
  GMagic::LoadState(document, element);
  ReadIntAttr(element, "State", m_State);
  ReadVectorAttr(element, "Offset", m_Offset);
}

// Writes the two values LoadState reads back under the same names, so a carried chest keeps its
// place on the carrier.
void GChest::SaveState(XmlDocument* document, XmlNode* element) {
  GMagic::SaveState(document, element);
  element->SetAttribute("State", CStr::format_("%d", m_State).c_str());
  element->SetAttribute("Offset", magic::FormatVector(m_Offset).c_str());
}

void GChest::MoveTo(const CVector& pos) {
  // These are the states that follow StartLyingDown, which links the chest to the grid; in them it
  // moves as a GAllocObj, and in all others as a plain GObj.
  if (m_State == CHEST_LYING_DOWN || m_State == CHEST_LYING) {
    GAllocObj::MoveTo(pos);
  } else {
    GObj::MoveTo(pos);
  }
}
