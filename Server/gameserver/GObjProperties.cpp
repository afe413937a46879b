// GObj's properties (ids 0-7 and 70) and the modifiers that change them.

#include <cmath>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"

namespace {

// The Angle property is set in degrees while SetRotation takes radians: 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

// Null while no container exists. The pointer belongs to the container and is not kept by the
// helpers below.
GModelTable* Models() {
  GObjContainer* container = GObjContainer::Instance();
  return container ? &container->m_Models : nullptr;
}

// The 0 given without a container makes every model number fail the range test in ChangeModel,
// which is what lets that method use Models() without a null test.
int32_t ModelCount() {
  const GModelTable* models = Models();
  return models ? models->GetModelCount() : 0;
}

// The number is passed on unsigned, so -1 reaches the table as 4294967295.
CStr ModelName(int32_t modelNum) {
  const GModelTable* models = Models();
  return models ? models->GetModelName(static_cast<uint32_t>(modelNum)) : CStr("Unknown");
}

int32_t ModelNumber(const CStr& name) {
  const GModelTable* models = Models();
  return models ? models->GetModelNum(name) : -1;
}

GAIParam Text(const CStr& text) { return GAIParam(text); }

GAIParam Vector(const CVector& v) {
  GAIParam value;
  value.SetVector(v);
  return value;
}

GAIParam Float(float f) {
  GAIParam value;
  value.SetFloat(f);
  return value;
}

}  // namespace

// Built on first use, so registering does not depend on the order in which other statics are set
// up.
GObjPropertyTable& GObj::PropertyTable() {
  static GObjPropertyTable table;
  return table;
}

void GObj::RegisterProperty(const CStr& name, int32_t id, int32_t flag) { PropertyTable().Register(name, id, flag); }

// Must run before properties are looked up by name. Server_Pos and ModelNum are other forms of pos
// and ModelName, and only the latter pair is saved.
void GObj::RegisterProperties() {
  RegisterProperty("pos", PROP_POS, PROPERTY_SAVE_CHANGED);
  RegisterProperty("Server_Pos", PROP_SERVER_POS, PROPERTY_SAVE_NEVER);
  RegisterProperty("Belong", PROP_BELONG, PROPERTY_SAVE_CHANGED);
  RegisterProperty("ModelName", PROP_MODEL_NAME, PROPERTY_SAVE_ALWAYS);
  RegisterProperty("ModelNum", PROP_MODEL_NUM, PROPERTY_SAVE_NEVER);
  RegisterProperty("Angle", PROP_ANGLE, PROPERTY_SAVE_CHANGED);
  RegisterProperty("name", PROP_NAME, PROPERTY_SAVE_ALWAYS);
  RegisterProperty("PrevModelName", PROP_PREV_MODEL_NAME, PROPERTY_SAVE_CHANGED);
  RegisterProperty("ClassName", PROP_CLASS_NAME, PROPERTY_SAVE_ALWAYS);
}

// False means an unknown id and leaves the output untouched.
bool GObj::GetPropertyById(int32_t id, GAIParam& out) {
  switch (id) {
    case PROP_POS: out = Vector(ServerToClient(m_Pos)); return true;
    case PROP_SERVER_POS: out = Vector(m_Pos); return true;
    case PROP_BELONG: out = GAIParam(m_Belong); return true;
    case PROP_MODEL_NAME: out = Text(ModelName(m_ModelNum)); return true;
    case PROP_MODEL_NUM: out = GAIParam(m_ModelNum); return true;
    case PROP_ANGLE: out = Float(GetAngle()); return true;
    case PROP_NAME: out = Text(m_Name); return true;
    // No previous model reads as an empty text; without this test, -1 would go to the model table
    // as a number.
    case PROP_PREV_MODEL_NAME: out = Text(m_PrevModelNum == -1 ? CStr() : ModelName(m_PrevModelNum)); return true;
    case PROP_CLASS_NAME: out = Text(GetClassName()); return true;
    default: return false;
  }
}

// ClassName has no case here, so it has no default and the call returns false for it.
bool GObj::GetDefaultProperty(int32_t id, GAIParam& out) {
  switch (id) {
    case PROP_POS: out = Vector(ServerToClient(CVector())); return true;
    case PROP_SERVER_POS: out = Vector(CVector()); return true;
    case PROP_BELONG: out = GAIParam(kNoPlayer); return true;
    // The default is the object's own current model, not a fixed value.
    case PROP_MODEL_NAME: out = m_ModelNum == -1 ? GAIParam() : Text(ModelName(m_ModelNum)); return true;
    case PROP_MODEL_NUM: out = GAIParam(-1); return true;
    case PROP_ANGLE: out = Float(0.0f); return true;
    case PROP_NAME: out = GAIParam(); return true;
    case PROP_PREV_MODEL_NAME: out = Text(CStr()); return true;
    default: return false;
  }
}

int32_t GObj::GetPropertyFlag(int32_t id) { return PropertyTable().GetFlag(id); }

void GObj::CollectPropertyNames(PropertyNameMap& names) { PropertyTable().CollectNames(names); }

void GObj::CollectPropertyIds(PropertyIdSet& ids) { PropertyTable().CollectIds(ids); }

GAIParam GObj::GetProperty(const CStr& name) {
  GAIParam value;
  // An unknown name gives the id -1, which matches no case, so the caller gets the default
  // GAIParam and no error.
  GetPropertyById(GetPropertyId(name), value);
  return value;
}

GAIParam GObj::GetDefaultPropertyByName(const CStr& name) { return GetDefaultPropertyValue(GetPropertyId(name)); }

GAIParam GObj::GetDefaultPropertyValue(int32_t id) {
  GAIParam value;
  GetDefaultProperty(id, value);
  return value;
}

GAIParam GObj::GetPropertyValue(int32_t id) {
  GAIParam value;
  GetPropertyById(id, value);
  return value;
}

int32_t GObj::GetPropertyId(const CStr& name) { return PropertyTable().GetId(name); }

CStr GObj::GetPropertyName(int32_t id) { return PropertyTable().GetName(id); }

// True means the id is known, not that anything changed: ChangeModel can still refuse the number.
// ClassName can be read but not set, so it gives false.
bool GObj::SetPropertyById(int32_t id, const GAIParam& value) {
  switch (id) {
    case PROP_POS: MoveTo(ClientToServer(value.GetVector())); return true;
    case PROP_SERVER_POS: MoveTo(value.GetVector()); return true;
    case PROP_BELONG: SetBelong(value.GetInt()); return true;
    // An unknown name becomes -1, which ChangeModel turns away, so the object keeps its model.
    case PROP_MODEL_NAME: ChangeModel(ModelNumber(value.ToString())); return true;
    case PROP_MODEL_NUM: ChangeModel(value.GetInt()); return true;
    // Turns by the angle: the property does not set the absolute facing.
    case PROP_ANGLE: SetRotation(value.GetFloat() * kDegreesToRadians); return true;
    case PROP_NAME: m_Name = value.ToString(); return true;
    case PROP_PREV_MODEL_NAME: m_PrevModelNum = ModelNumber(value.ToString()); return true;
    default: return false;
  }
}

bool GObj::SetProperty(const CStr& name, const GAIParam& value) { return SetPropertyById(GetPropertyId(name), value); }

void GObj::ChangeModel(int32_t modelNum) {
  // This range test has to come before the class comparison, which looks the number up in the
  // table. Setting the current model again ends here too, so the clients are not told to destroy
  // and rebuild the object for nothing.
  if (modelNum < 0 || modelNum >= ModelCount() || modelNum == m_ModelNum) return;
  // An object becomes another class only by being made anew, never by a new model.
  if (Models()->GetClassName(modelNum) != CStr(GetClassName())) return;
  // The clients drop the old object first. The pending flag then makes FillServerPacket send the
  // next record as a create and not an update, under the same object id.
  SendDestroy();
  m_Flags |= GOBJ_CREATE_PENDING;
  m_ModelNum = modelNum;
  // Runs once the new number is in place, so that it works from the new model.
  InitFromProperties();
  m_Changed = true;
}

void GObj::SendDestroy() const {
  // Nothing is sent to the clients while the object is loading.
  if (m_Loading) return;
  CPositionPacket packet;
  packet.hdr.ObjID = m_ObjID;
  packet.hdr.Command = SRV_CMD_DESTROYUNIT;
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet.hdr, -1);
}

void GObj::AddModifier(const CStr& propertyName, const CStr& text) {
  GModifier modifier;
  modifier.PropertyName = propertyName;
  // ApplyModifier compares with lower-case names, so "Belong" has to be stored as "belong" to be
  // found.
  modifier.PropertyName.toLower();
  modifier.Parse(text);
  PushModifier(modifier);
}

// Queues the change on the receiver and marks this object as the sender. It takes effect only when
// the receiver's ApplyModifiers runs.
void GObj::Send(GObj* receiver, const CStr& propertyName, const CStr& text) {
  if (!receiver) return;
  GModifier modifier;
  modifier.PropertyName = propertyName;
  modifier.PropertyName.toLower();
  modifier.SenderID = m_ObjID;
  modifier.Parse(text);
  receiver->PushModifier(modifier);
}

void GObj::PushModifier(const GModifier& modifier) { m_Modifiers.push_back(modifier); }

void GObj::ApplyModifiers() {
  // Applying may queue new modifiers; they wait for the next call.
  std::vector<GModifier> pending;
  // The swap empties the member before the loop, so a modifier pushed while applying cannot
  // disturb the list being walked.
  pending.swap(m_Modifiers);
  for (const GModifier& modifier : pending) ApplyModifier(modifier);
}

// Returns 1 when the name is handled here, even if the value stays the same, and 0 when it is not.
int GObj::ApplyModifier(const GModifier& modifier) {
  const CStr& name = modifier.PropertyName;
  // A "pos" modifier whose value is not a vector falls through to the 0 at the end.
  if (name == CStr("pos") && modifier.Value.GetKind() == GAIPARAM_VECTOR) {
    // Works on the server position directly, with no conversion from client coordinates and no
    // MoveTo.
    modifier.ApplyToVector(m_Pos, m_Pos);
    return 1;
  }
  if (name == CStr("belong")) {
    // The owner passes through a float for the arithmetic and is cut toward zero on the way back:
    // a result of 2.9 gives owner 2.
    float belong = static_cast<float>(m_Belong);
    modifier.ApplyToFloat(belong, belong);
    // A result outside the int range stays the owner it was.
    if (std::isfinite(belong) && belong > -2147483648.0f && belong < 2147483648.0f &&
        static_cast<int32_t>(belong) != m_Belong) {
      SetBelong(static_cast<int32_t>(belong));
    }
    return 1;
  }
  if (name == CStr("modelname")) {
    ApplyModelModifier(modifier);
    return 1;
  }
  return 0;
}

void GObj::ApplyModelModifier(const GModifier& modifier) {
  int32_t modelNum = m_ModelNum;
  modifier.ApplyToIndex(modelNum, m_PrevModelNum);
  // Repeats ChangeModel's own tests, because the previous model may be recorded only when the
  // change will really happen.
  if (modelNum == m_ModelNum || modelNum < 0 || modelNum >= ModelCount()) return;
  if (Models()->GetClassName(modelNum) != CStr(GetClassName())) return;
  // Must come before ChangeModel, which overwrites m_ModelNum: going from model 4 to 9 leaves 4 as
  // the previous one.
  m_PrevModelNum = m_ModelNum;
  ChangeModel(modelNum);
}
