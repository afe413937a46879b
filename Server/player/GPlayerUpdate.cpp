// The player's tick: modifiers, the once-a-second mana field and music, mana and charges, the
// time played, the warning of attacks out of sight and the avatar's animation.

#include <algorithm>
#include <cmath>

#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/player/GPlayer.h"
#include "Server/units/GArmy.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Random.h"

namespace {

constexpr float kScanPeriod = 1.0f;
// The mana field blends into the trickle over this many units past ManaFOV.
constexpr float kFieldEdge = 2.0f;
constexpr float kWarningPeriod = 10.0f;
constexpr float kWarningMargin = 5.0f;
constexpr float kMovingSpeed = 0.01f;
constexpr int32_t kDebugPassMapLevel = 3;
constexpr float kDebugPassMapRadius = 40.0f;
constexpr int32_t kDebugPassMapColour = static_cast<int32_t>(0xff404040u);

enum AvatarAction : int32_t { ACTION_IDLE = 0, ACTION_IDLE_VARIANT = 1, ACTION_MOVING = 2 };

int32_t Relation(int32_t a, int32_t b) {
  const GRelationship* relations = GameServer::GetRelationship();
  if (relations) return relations->GetRelation(a, b);
  return a == b ? GRelationship::LEVEL_OWN : GRelationship::LEVEL_ENEMY;
}

std::vector<const rtClass*> FieldClasses() {
  std::vector<const rtClass*> classes;
  if (!g_Kernel) return classes;
  for (const char* name : {"GUnit", "GTown", "GLair"}) {
    if (const rtClass* record = g_Kernel->FindClass(name)) classes.push_back(record);
  }
  return classes;
}

int32_t PlayerDebugLevel() {
  if (!g_Kernel || !g_Kernel->m_engineCfg) return 0;
  return g_Kernel->GetEngineCfg().m_PlayerDebug.GetInt();
}

}  // namespace

void GPlayer::Update(float dt, int32_t) {
  ApplyModifiers();
  m_ScanTimer += dt;
  if (m_ScanTimer > kScanPeriod) {
    m_ScanTimer = 0.0f;
    ScanManaField();
    UpdateMusic();
  }
  if (UnderAttackNotificationTimeOut > 0.0f) UnderAttackNotificationTimeOut -= dt;
  const GameServer* server = GameServer::Instance();
  if (!server || !server->IsCinematicMode()) {
    Mana = std::clamp(Mana + dt * mprMult, 0.0f, std::max(MaxMana, 0.0f));
    // Charges grow at the regeneration rate, and stand still while mana drains.
    if (mprMult >= 0.0f) GrowCharges(dt * mpr);
  }
  CountElapsedTime();
  if (PlayerDebugLevel() > kDebugPassMapLevel && server && server->GetFineMap()) {
    SendDebugPassMap(*server->GetFineMap(), m_Pos, kDebugPassMapRadius, kDebugPassMapColour);
  }
  MoveStep(dt);
}

// The nearest own or allied unit, town or lair within ManaFOV gives full regeneration; from
// there the rate blends over kFieldEdge units into the trickle.
void GPlayer::ScanManaField() {
  float nearest = ManaFOV + kFieldEdge;
  if (const GSpatialGrid* grid = GSpatialGrid::GetInstance()) {
    std::vector<GAllocObj*> found;
    grid->QueryRadiusByClass(found, m_Pos, ManaFOV + kFieldEdge, FieldClasses());
    for (const GAllocObj* object : found) {
      if (object == this) continue;
      const int32_t relation = Relation(m_Belong, object->m_Belong);
      if (relation != GRelationship::LEVEL_ALLY && relation != GRelationship::LEVEL_OWN) continue;
      nearest = std::min(nearest, (object->m_Pos - m_Pos).length());
    }
  }
  const float trickle = -Rules().ManaTricklingMult;
  if (nearest < ManaFOV) {
    mprMult = mpr;
  } else if (nearest < ManaFOV + kFieldEdge) {
    mprMult = mpr + (trickle - mpr) * (nearest - ManaFOV) * 0.5f;
  } else {
    mprMult = trickle;
  }
}

void GPlayer::UpdateMusic() {
  const bool fighting =
      std::any_of(m_Armies.begin(), m_Armies.end(), [](const GArmy* army) { return army->IsInCombat(); });
  if (MusicState == kMusicFight && !fighting) {
    SendMusic(kMusicTravel);
    MusicState = kMusicTravel;
  } else if (MusicState == kMusicTravel && fighting) {
    SendMusic(kMusicFight);
    MusicState = kMusicFight;
  }
}

void GPlayer::GrowCharges(float amount) {
  const auto grow = [amount](std::vector<float>& charges, const std::vector<float>& maxima) {
    for (std::size_t i = 0; i < charges.size() && i < maxima.size(); ++i) {
      charges[i] = std::min(charges[i] + amount, maxima[i]);
    }
  };
  grow(m_QuickCharges, m_QuickMaxCharges);
  grow(m_CommonCharges, m_CommonMaxCharges);
}

// Whole seconds only; the rest of a second waits for the next step.
void GPlayer::CountElapsedTime() {
  const uint32_t now = ClockMs();
  const uint32_t seconds = (now - m_LastTimeMark) / 1000u;
  if (seconds < 1) return;
  // A saved time near the largest int32 stops there.
  ElapsedTime = static_cast<int32_t>(std::min<int64_t>(int64_t{ElapsedTime} + seconds, INT32_MAX));
  m_LastTimeMark = now;
}

int GPlayer::OnEvent(const GAIEvent& event) {
  const int result = GAllocObj::OnEvent(event);
  switch (event.EventID) {
    case GE_GAME_START:
      AdoptTroops();
      return 1;
    case GE_OBJECT_DIE:
      m_Armies.erase(std::remove_if(m_Armies.begin(), m_Armies.end(),
                                    [&event](GObj* army) { return army->m_ObjID == event.SenderID; }),
                     m_Armies.end());
      return result;
    case GE_UNDER_ATTACK:
      OnUnderAttack(event.SenderID);
      return result;
    default:
      return result;
  }
}

// Only attacks out of the mage's sight are worth a warning, and at most one in ten seconds.
void GPlayer::OnUnderAttack(int32_t senderId) {
  const GObjContainer* container = GObjContainer::Instance();
  const GObj* sender = container ? container->GetEntityByObjID(static_cast<uint32_t>(senderId)) : nullptr;
  if (!sender || UnderAttackNotificationTimeOut > 0.0f) return;
  const float dx = sender->m_Pos.x - m_Pos.x;
  const float dy = sender->m_Pos.y - m_Pos.y;
  if (!(std::sqrt(dx * dx + dy * dy) > ManaFOV + kWarningMargin)) return;
  UnderAttackNotificationTimeOut = kWarningPeriod;
  SendUnderAttackSound();
}

void GPlayer::MoveStep(float) {
  const auto animate = [this](int32_t action) {
    m_ActionID = action;
    SetTimeOut(engine_services::AnimationLength(m_EngineModelID, action));
  };
  switch (m_ActionID) {
    case ACTION_IDLE:
      if (m_Velocity > kMovingSpeed) {
        m_ActionID = ACTION_MOVING;
      } else if (UpdateTimeOut()) {
        // Now and then the idle avatar plays its other idle animation.
        animate(Random::Process().Next() % 100 > 90 ? ACTION_IDLE_VARIANT : ACTION_IDLE);
      }
      return;
    case 1:
    case 4:
    case 5:
      if (UpdateTimeOut()) m_ActionID = ACTION_IDLE;
      return;
    case ACTION_MOVING:
      m_TimeOut = -1.0f;
      m_Flags &= ~static_cast<uint32_t>(GOBJ_TIMEOUT_RUNNING);
      if (m_Velocity <= kMovingSpeed) m_ActionID = ACTION_IDLE;
      return;
    default:
      m_ActionID = ACTION_IDLE;
      return;
  }
}
