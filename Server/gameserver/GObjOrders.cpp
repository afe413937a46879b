// The orders' defaults: an object with an AI state hands each order to its command queue,
// a plain object walks, hides and shows on its own.

#include "Server/gameserver/GAIStateBase.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"

namespace {

// AI command ids the orders push.
constexpr int32_t kCommandWalk = 1;
constexpr int32_t kCommandUnitWalk = 2;
constexpr int32_t kCommandHideShow = 5;

// Below this a walk takes the time to live as its time.
constexpr float kNoWalkTime = 0.001f;

}  // namespace

bool GObj::PushOrder(int32_t command, const GAIParam& param1, const GAIParam& param2) {
  GAIStateBase* ai = GetAIState();
  if (!ai) return false;
  ai->PushCommand(command, param1, param2, GAIParam());
  return true;
}

void GObj::BeginWalk() {
  m_WalkStart = m_Pos;
  if (m_WalkTime < kNoWalkTime) m_WalkTime = m_TTL;
}

void GObj::WalkToName(const CStr& name) {
  GObjContainer* container = GObjContainer::Instance();
  WalkToObj(container ? container->GetEntityByObjName(name) : nullptr);
}

void GObj::WalkToObj(GObj* target) {
  if (GetAIState()) {
    if (target) PushOrder(IsExactly("GUnit") ? kCommandUnitWalk : kCommandWalk, GAIParam(target->m_ObjID), GAIParam());
    return;
  }
  WalkToID(target ? target->m_ObjID : -1);
}

void GObj::WalkToID(int32_t id) {
  if (PushOrder(IsExactly("GUnit") ? kCommandUnitWalk : kCommandWalk, GAIParam(id), GAIParam())) return;
  m_WalkTargetID = id;
  if (id == -1) {
    m_WalkStart = m_Pos;
    m_WalkTime = 0.0f;
    return;
  }
  BeginWalk();
}

void GObj::WalkToPos(const CVector& pos, const CVector& lookToPos) {
  const CVector target = ClientToServer(pos);
  GAIParam where;
  where.SetVector(target);
  GAIParam look;
  look.SetVector((lookToPos - pos) * 0.1f);
  if (PushOrder(IsExactly("GUnit") ? kCommandUnitWalk : kCommandWalk, where, look)) return;
  m_WalkTarget = target;
  m_WalkTargetID = -1;
  BeginWalk();
}

void GObj::Hide() {
  if (PushOrder(kCommandHideShow, GAIParam(), GAIParam())) return;
  m_Flags |= GOBJ_HIDDEN;
}

void GObj::Show() {
  if (PushOrder(kCommandHideShow, GAIParam(), GAIParam())) return;
  m_Flags = (m_Flags & ~static_cast<uint32_t>(GOBJ_HIDDEN)) | GOBJ_VISIBLE;
}

void GObj::StackOpen() {
  if (GAIStateBase* ai = GetAIState()) ai->m_OpenQueue = true;
}

void GObj::StackClose() {
  if (GAIStateBase* ai = GetAIState()) ai->m_OpenQueue = false;
}

void GObj::SetTTL(float seconds) { m_TTL = seconds; }

void GObj::SetWalkTime(float seconds) {
  m_WalkTime = seconds;
  m_WalkLeft = seconds;
  if (seconds > m_TTL) m_TTL = seconds;
}

void GObj::PlayAnimation(int32_t animationId, float seconds) {
  m_AnimationID = animationId;
  m_AnimationTime = seconds;
}
