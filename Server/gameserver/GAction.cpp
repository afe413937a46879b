/*
 * Runs the periodic firing of one spell action. Execute counts two timers down, and on each firing
 * calls the description's script, if it has one, and then the handler that matches the
 * description's type. The handlers differ in which objects they reach and which tests those must
 * pass. Property changes go through Stamped, which marks a modifier with its origin before it is
 * queued on a receiver. Spawning goes through the object container instead and uses modifiers just
 * for their model numbers.
 */
#include "Server/gameserver/GAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/ContainerScriptServices.h"
#include "Server/gameserver/GActionProperties.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/gameserver/MagicTargetServices.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/net/SmartNetManager.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "script/ScriptError.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"

namespace {

// A spawn's facing from the spell's direction: atan2(x, -y) in degrees.
constexpr float kDegreesPerRadian = 57.295776f;
// The message "not enough leadership" of the message-box texts.
constexpr int32_t kLowLPText = 9905;
constexpr int32_t kLogBox = 3;
// The player sound "LOW_LP".
constexpr uint8_t kLowLPSound = 1;

constexpr uint32_t kHiddenDeadDeleted = GOBJ_HIDDEN | GOBJ_DESTROYED | GOBJ_DELETED;

// The player hears that a troop does not fit its leadership: a server record of no object
// with the sound number in the action byte.
void SendLowLPWarning(GObj& player) {
  CServerPacket packet;
  // Cleared before InitPacket, whose work a later clearing would undo; fields that nothing below
  // sets go out as 0.
  std::memset(static_cast<void*>(&packet), 0, sizeof(packet));
  InitPacket(&packet, sizeof(packet), PACKET_SERVER);
  packet.hdr.ObjID = -1;
  packet.hdr.Command = SRV_CMD_PLAYER_SOUND;
  packet.ModelNum = 0xFFFF;
  packet.EngineModel = 0xFFFF;
  packet.ParentID = -1;
  packet.Action = kLowLPSound;
  ContainerScriptServices* services = GetContainerScriptServices();
  const int32_t peer = services ? services->GetPlayerPeer(&player) : -1;
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(peer, &packet.hdr, -1);
}

// The bounds of an explosion's modifier: a float is the amount at the centre (0 at the rim),
// a range gives the rim's and the centre's amounts. False for any other value.
bool ExplosionBounds(const GModifier& modifier, float& rim, float& centre) {
  if (modifier.Value.GetKind() == GAIPARAM_FLOAT) {
    rim = 0.0f;
    centre = modifier.Value.GetFloat();
    return true;
  }
  if (modifier.Value.GetKind() == GAIPARAM_RANGE) {
    const CVector bounds = modifier.Value.GetVector();
    rim = bounds.x;
    centre = bounds.y;
    return true;
  }
  return false;
}

// The amount at the distance, held between the bounds: a target the grid found beyond the
// radius (its own sphere reaches in) gets the rim's amount, not one past it.
float ExplosionAmount(float rim, float centre, float distance, float radius) {
  // With rim 10, centre 50 and radius 20, a target 5 away has share 0.75 and gets 40; one 30 away
  // would get -10 and is held at 10. Without a radius the centre's amount applies.
  const float share = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  const float amount = rim + share * (centre - rim);
  // The rim may be the larger bound, and std::clamp needs its limits in order.
  return std::clamp(amount, std::min(rim, centre), std::max(rim, centre));
}

}  // namespace

// Keeps a pointer to the description, which must therefore outlive the action.
GAction::GAction(const GActionProperties& properties) : m_Properties(&properties), TimeOut(properties.timeout) {}

int GAction::Execute(float dt, const std::vector<GObj*>& targets, GObj& spell) {
  // Tested before the countdown, so the call that takes TimeOut below 0 can still fire and the
  // next one reports the end. With time-out 1, period 0.5 and ticks of 0.5, calls one to three
  // fire and the fourth returns 1.
  if (TimeOut < 0.0f) return 1;
  TimeOut -= dt;
  Period -= dt;
  if (Period > 0.0f) return 0;
  // What of dt lies beyond the firing point is dropped.
  Period = m_Properties->period;
  // The script comes first, so the handler sees what the script did to the spell. A script error
  // is logged and does not stop the firing.
  CallScript(spell);
  Fire(targets, spell);
  return 0;
}

void GAction::CallScript(GObj& spell) const {
  if (m_Properties->script.empty()) return;
  vokScriptServer* scripts = g_Kernel ? g_Kernel->GetScriptServer() : nullptr;
  if (!scripts) return;
  funcStack stack;
  stack.AddIn().SetObject(&spell);
  const int32_t code = scripts->CallFunction(m_Properties->script.c_str(), stack, 0);
  if (code == SCRIPT_SUCCESS) return;
  CStr text;
  FormatScriptError(text, code);
  VOK_LOG(LOG_ERROR, text.c_str());
}

void GAction::Fire(const std::vector<GObj*>& targets, GObj& spell) const {
  const CStr& type = m_Properties->type;
  if (type == "Immediate") {
    Immediate(targets, spell);
  } else if (type == "toCreator") {
    ToCreator(spell);
  } else if (type == "toPlayer") {
    ToPlayer(targets, spell);
  } else if (type == "Explosion") {
    Explosion(targets, spell);
  } else if (type == "Spawn") {
    Spawn(spell);
  } else if (type == "Dispel") {
    Dispel(targets, spell);
  }
}

void GAction::Immediate(const std::vector<GObj*>& targets, GObj& spell) const {
  for (GObj* target : targets) {
    if (!IsAlive(*target) || !PassesRelation(*target, spell)) continue;
    QueueModifiers(*target, spell);
    ShowEffectsOnCharacter(*target);
  }
}

void GAction::ToCreator(GObj& spell) const {
  // When the creator is not found the firing does nothing more; when it is, it takes the modifiers
  // without the flag and relation tests.
  GObj* creator = magic::FindObject(spell.m_ParentID);
  if (!creator) return;
  QueueModifiers(*creator, spell);
  ShowEffectsOnCharacter(*creator);
}

void GAction::ToPlayer(const std::vector<GObj*>& targets, GObj& spell) const {
  for (GObj* target : targets) {
    // Neither the target's state nor its relation matters here, and two targets of one player
    // queue the modifiers on that player twice.
    GObj* player = target->GetPlayer();
    if (!player) continue;
    QueueModifiers(*player, spell);
    ShowEffects(*player);
  }
}

void GAction::Explosion(const std::vector<GObj*>& targets, GObj& spell) const {
  ShowEffects(spell);
  for (const GModifier& modifier : m_Properties->Modifiers) {
    float rim = 0.0f;
    float centre = 0.0f;
    if (!ExplosionBounds(modifier, rim, centre)) {
      VOK_LOGF(LOG_INFO, "Inapplicable  Modifier %s", modifier.PropertyName.c_str());
      continue;
    }
    for (GObj* target : targets) {
      if (!IsAlive(*target) || !PassesRelation(*target, spell)) continue;
      const float distance = (target->m_Pos - spell.m_Pos).length();
      GAIParam amount;
      amount.SetFloat(ExplosionAmount(rim, centre, distance, spell.m_ColRadius));
      GModifier share;
      share.Set(modifier.PropertyName, modifier.Operation, amount);
      target->PushModifier(Stamped(share, spell));
    }
  }
}

void GAction::Spawn(GObj& spell) const {
  GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  // Direction (0, -1) gives 0 degrees and (1, 0) gives 90.
  const float facing = std::atan2(spell.m_Dir.x, -spell.m_Dir.y) * kDegreesPerRadian;
  for (const GModifier& modifier : m_Properties->Modifiers) {
    if (modifier.PropertyName != "modelname") continue;
    const std::vector<int32_t> models = modifier.Value.GetNumList();
    // Only the first number of the list is used; an empty list or -1 names no model and is passed
    // over.
    if (models.empty() || models.front() == -1) continue;
    const int32_t modelNum = models.front();
    if (std::strcmp(magic::ModelClass(modelNum), "GTroop") == 0) {
      // A refused troop ends this firing; the next one tries again.
      if (!SpawnTroop(modelNum, facing, spell)) return;
      continue;
    }
    const int32_t id =
        container->CreateNewObject(modelNum, "Spawn", spell.m_Pos, facing, spell.m_ParentID, spell.m_Belong);
    if (GObj* spawned = magic::FindObject(id)) ShowEffects(*spawned);
  }
}

bool GAction::SpawnTroop(int32_t modelNum, float facing, GObj& spell) const {
  GObjContainer* container = GObjContainer::Instance();
  GObj* player = container->GetPlayer(spell.m_Belong);
  // An owner of another class gets no troop, yet true lets the remaining modifiers go on; false is
  // kept for a refusal by lp.
  if (!magic::IsClass(player, "GPlayer")) return true;
  MagicTargetServices* services = GetMagicTargetServices();
  const int32_t cost = services ? services->GetTroopLP(modelNum) : 0;
  const int32_t used = services ? services->GetUsedLP(*player) : 0;
  const int32_t limit = services ? services->GetLP(*player) : 0;
  // An exact fit is allowed: with limit 100 and 80 used, a cost of 20 passes and 21 is refused.
  // Without services all three are 0 and the troop passes.
  if (used + cost > limit) {
    container->MessageBox(kLogBox, kLowLPText, player);
    SendLowLPWarning(*player);
    return false;
  }
  const int32_t id =
      container->CreateNewObject(modelNum, "Spawn", spell.m_Pos, facing, spell.m_ParentID, spell.m_Belong);
  GObj* troop = magic::FindObject(id);
  if (!troop) return true;
  // Once on the new troop: the clients attach it there.
  ShowEffects(*troop);
  player->AddChild(troop);
  return true;
}

void GAction::Dispel(const std::vector<GObj*>& targets, GObj& spell) const {
  for (GObj* target : targets) {
    // No IsAlive test here, so hidden or destroyed targets are dispelled too.
    if (!PassesRelation(*target, spell)) continue;
    target->SetDeletedStatus(-1);
    ShowEffects(*target);
  }
}

bool GAction::IsAlive(const GObj& target) const { return (target.m_Flags & kHiddenDeadDeleted) == 0; }

bool GAction::PassesRelation(const GObj& target, const GObj& spell) const {
  return m_Properties->AllTargets || magic::IsRelationIn(target.m_Belong, spell.m_Belong, m_Properties->Relations);
}

GModifier GAction::Stamped(const GModifier& modifier, const GObj& spell) {
  // The description's modifiers are shared, so the origin is written into a copy.
  GModifier copy(modifier);
  copy.SenderID = spell.m_ParentID;
  copy.MagicModelNum = spell.m_ModelNum;
  return copy;
}

void GAction::QueueModifiers(GObj& receiver, const GObj& spell) const {
  for (const GModifier& modifier : m_Properties->Modifiers) receiver.PushModifier(Stamped(modifier, spell));
}

void GAction::ShowEffects(GObj& object) const { magic::ShowEffects(object, m_Properties->Effects); }

void GAction::ShowEffectsOnCharacter(GObj& object) const {
  if (magic::IsClass(&object, "GUnit") || magic::IsClass(&object, "GPlayer")) ShowEffects(object);
}

void GAction::Load(XmlDocument*, XmlNode* element) {
  ReadFloatAttr(element, "TimeOut", TimeOut);
  ReadFloatAttr(element, "Period", Period);
}

void GAction::Save(XmlDocument*, XmlNode* element) const {
  // Both timers are kept to a thousandth of a second, so a loaded action resumes within its
  // period. The description is not written.
  element->SetAttribute("TimeOut", CStr::format_("%.3f", static_cast<double>(TimeOut)).c_str());
  element->SetAttribute("Period", CStr::format_("%.3f", static_cast<double>(Period)).c_str());
}
