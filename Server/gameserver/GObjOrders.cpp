// The orders' defaults: an object with an AI state hands each order to its command queue,
// a plain object walks, hides and shows on its own.

#include "Server/gameserver/GAIStateBase.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/param/ObjectPlacer.h"
#include "Server/param/Repository.h"
#include "core/Log.h"

namespace {

// AI command ids the orders push.
constexpr int32_t kCommandWalk = 1;
// The same number as kCommandAttack. An exact GUnit is sent 2 for a walk, while 2 is also the
// default attack id, so a command number means something only together with the class that
// receives it.
constexpr int32_t kCommandUnitWalk = 2;
constexpr int32_t kCommandAttack = 2;
constexpr int32_t kCommandStop = 4;
constexpr int32_t kCommandHideShow = 5;
constexpr int32_t kCommandAttackWalk = 7;
constexpr int32_t kCommandHold = 10;
constexpr int32_t kCommandLoop = 17;

// Below this a walk takes the time to live as its time.
constexpr float kNoWalkTime = 0.001f;

}  // namespace

// False means just that the object has no AI state, and callers take it as the sign to act on
// their own. True means the command was handed over, not that it was carried out.
bool GObj::PushOrder(int32_t command, const GAIParam& param1, const GAIParam& param2) {
  GAIStateBase* ai = GetAIState();
  if (!ai) return false;
  ai->PushCommand(command, param1, param2, GAIParam());
  return true;
}

// Set the walk target before calling. With a walk time of 0 and a time to live of 5, the walk
// takes 5 seconds; a walk time of 2 is kept.
void GObj::BeginWalk() {
  m_WalkStart = m_Pos;
  if (m_WalkTime < kNoWalkTime) m_WalkTime = m_TTL;
}

// An unknown name and a missing container both become a null target, which WalkToObj treats
// differently for AI and plain objects.
void GObj::WalkToName(const CStr& name) {
  GObjContainer* container = GObjContainer::Instance();
  WalkToObj(container ? container->GetEntityByObjName(name) : nullptr);
}

// A null target is ignored by an object with an AI state, whose queue stays as it was, but ends
// the walk of a plain object through the id -1.
void GObj::WalkToObj(GObj* target) {
  if (GetAIState()) {
    if (target) PushOrder(IsExactly("GUnit") ? kCommandUnitWalk : kCommandWalk, GAIParam(target->m_ObjID), GAIParam());
    return;
  }
  WalkToID(target ? target->m_ObjID : -1);
}

// Unlike WalkToObj, this pushes the id to an AI state unchecked, even -1.
void GObj::WalkToID(int32_t id) {
  if (PushOrder(IsExactly("GUnit") ? kCommandUnitWalk : kCommandWalk, GAIParam(id), GAIParam())) return;
  BeginWalkToID(id);
}

void GObj::BeginWalkToID(int32_t id) {
  m_WalkTargetID = id;
  // -1 cancels the walk. BeginWalk must not run here, because it would replace the walk time of 0
  // with the time to live.
  if (id == -1) {
    m_WalkStart = m_Pos;
    m_WalkTime = 0.0f;
    return;
  }
  BeginWalk();
}

void GObj::WalkToPos(const CVector& pos, const CVector& lookToPos) {
  // Callers give client coordinates, while m_Pos and m_WalkTarget hold server ones.
  const CVector target = ClientToServer(pos);
  GAIParam where;
  where.SetVector(target);
  GAIParam look;
  // The look direction is a tenth of the offset between the two points as given: from (10, 0, 0)
  // to (30, 0, 0) it is (2, 0, 0). A plain object makes no use of it.
  look.SetVector((lookToPos - pos) * 0.1f);
  if (PushOrder(IsExactly("GUnit") ? kCommandUnitWalk : kCommandWalk, where, look)) return;
  m_WalkTarget = target;
  // Clears an id left from an earlier walk, so that the point is the target.
  m_WalkTargetID = -1;
  BeginWalk();
}

int32_t GObj::GetAttackCommand() const { return kCommandAttack; }

// Turns the loose parameters of an order into a target and a look direction. A vector becomes a
// server position, a float becomes an object id through GetInt, a string is looked up as an object
// name, and other kinds pass unchanged. False means the name was not found, and then the outputs
// are not to be used.
bool GObj::AttackWalkParams(const GAIParam& param1, const GAIParam& param2, GAIParam& target, GAIParam& look) {
  target = param1;
  if (param1.GetKind() == GAIPARAM_VECTOR) {
    target.SetVector(ClientToServer(param1.GetVector()));
  } else if (param1.GetKind() == GAIPARAM_FLOAT) {
    target = GAIParam(param1.GetInt());
  } else if (param1.GetKind() == GAIPARAM_STRING) {
    GObjContainer* container = GObjContainer::Instance();
    GObj* named = container ? container->GetEntityByObjName(param1.ToString()) : nullptr;
    if (!named) return false;
    target = GAIParam(named->m_ObjID);
  }
  look = GAIParam();
  // Uses the parameters as given, not the converted target, so both points are in the same
  // coordinates.
  if (param2.GetKind() == GAIPARAM_VECTOR) look.SetVector((param2.GetVector() - param1.GetVector()) * 0.1f);
  return true;
}

void GObj::AttackWalk(const GAIParam& param1, const GAIParam& param2) {
  GAIParam target;
  GAIParam look;
  // A name that names nothing cancels the whole order.
  if (!AttackWalkParams(param1, param2, target, look)) return;
  if (PushOrder(IsExactly("GUnit") ? kCommandUnitWalk : kCommandAttackWalk, target, look)) return;
  // A plain object has no command queue and so only walks: to the point, or after the object with
  // that id.
  m_WalkStart = m_Pos;
  if (target.GetKind() == GAIPARAM_VECTOR) {
    m_WalkTarget = target.GetVector();
    m_WalkTargetID = -1;
    BeginWalk();
  } else if (target.GetKind() == GAIPARAM_ID) {
    BeginWalkToID(target.GetInt());
  }
}

// PushOrder's answer is dropped, so an object without an AI state ignores attack orders.
void GObj::AttackObj(GObj* target) {
  if (target) PushOrder(GetAttackCommand(), GAIParam(target->m_ObjID), GAIParam());
}

void GObj::AttackID(int32_t id) { PushOrder(GetAttackCommand(), GAIParam(id), GAIParam()); }

void GObj::HoldPosition() { PushOrder(kCommandHold, GAIParam(), GAIParam()); }

// An exact GUnit is stopped with id 1, which is the walk id for other objects.
void GObj::Stop() { PushOrder(IsExactly("GUnit") ? kCommandWalk : kCommandStop, GAIParam(), GAIParam()); }

void GObj::Hide() {
  if (PushOrder(kCommandHideShow, GAIParam(), GAIParam())) return;
  // GOBJ_VISIBLE stays set, so SendState still sends the record that tells the clients about the
  // hidden state.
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

void GObj::StackLoop() { PushOrder(kCommandLoop, GAIParam(), GAIParam()); }

void GObj::Ressurection() {}

void GObj::SetTTL(float seconds) { m_TTL = seconds; }

// Raises the time to live so that the object does not expire during the walk, and does not lower
// it: a walk of 8 lifts 5 to 8 but leaves 10.
void GObj::SetWalkTime(float seconds) {
  m_WalkTime = seconds;
  m_WalkLeft = seconds;
  if (seconds > m_TTL) m_TTL = seconds;
}

void GObj::PlayAnimation(int32_t animationId, float seconds) {
  m_AnimationID = animationId;
  m_AnimationTime = seconds;
}

// On false the outputs are not to be relied on: the repository may already be set while the model
// is unknown.
bool GObj::FindThing(const char* modelName, Repository*& repository, int32_t& modelNum) {
  repository = GetRepository();
  GObjContainer* container = GObjContainer::Instance();
  if (!repository || !container || !modelName) return false;
  modelNum = container->m_Models.GetModelNum(modelName);
  return modelNum != -1;
}

int GObj::GetThingAmount(const char* modelName) {
  Repository* repository = nullptr;
  int32_t modelNum = -1;
  return FindThing(modelName, repository, modelNum) ? repository->GetAmountByModel(modelNum) : 0;
}

void GObj::AddThing(const char* modelName, int32_t amount) {
  Repository* repository = nullptr;
  int32_t modelNum = -1;
  if (FindThing(modelName, repository, modelNum)) repository->AddItem(RepositoryItem(modelNum, amount));
}

int GObj::GiveUpThing(const char* modelName, int32_t amount) {
  Repository* repository = nullptr;
  int32_t modelNum = -1;
  if (!FindThing(modelName, repository, modelNum)) return 0;
  const int32_t taken = repository->SubtractByModel(modelNum, amount);
  // Runs after the subtraction, which may have left entries with nothing in them.
  repository->RemoveEmpty();
  return taken;
}

// With this answer DropAll stops before it touches the repository.
bool GObj::PrepareDrop(CVector&) { return false; }

// PrepareDrop is asked before the placer is checked, so it can already have run when the things
// end up staying.
void GObj::DropAll() {
  Repository* repository = GetRepository();
  CVector place;
  if (!repository || !PrepareDrop(place)) return;
  // The drop makes new objects at free places; without a running level the things stay.
  if (!g_ObjectPlacer) {
    VOK_LOGF(LOG_INFO, "WARNING! GObj::DropAll: no level places objects; %d keeps its things", m_ObjID);
    return;
  }
  repository->DropToGround(place);
}
