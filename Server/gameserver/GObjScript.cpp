/*
 * Lets scripts act on game objects. Small adapters each fit one GObj method or field to the script
 * calling convention, and the export table at the end binds them to the names scripts use. A call
 * takes its object from argument 0, reads the other arguments, then passes on the order or pushes
 * a result. The arguments are read before the object is tested for null, so a wrong one ends the
 * script even when the object is nil. Floats and vectors must pass a Finite check before they
 * reach the object.
 */
#include "Server/gameserver/GObjScript.h"

#include <cmath>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/ScriptArgs.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

using script_args::Finite;

// The vector or number of a parameter; other kinds carry no number of the script's.
bool FiniteParam(const GAIParam& param) {
  // The kind decides which getter is valid, so it is tested before the value is read. A text
  // parameter, for instance, matches neither kind and passes through to GObj::AttackWalk as it is.
  // The label is fixed, which ties this helper to AttackWalk.
  if (param.GetKind() == GAIPARAM_VECTOR) return Finite("AttackWalk", param.GetVector());
  if (param.GetKind() == GAIPARAM_FLOAT) return Finite("AttackWalk", param.GetFloat());
  return true;
}

// Null for nil; a missing or foreign argument 0 ends the script.
GObj* Self(ScriptContext& context) { return context.GetObjectOf<GObj>(0); }

// An order without arguments.
template <void (GObj::*Order)()>
int RunOrder(ScriptContext& context) {
  // The order is a template argument, so each order in the table gets a plain function of its own
  // that fits an export row. A call through a member pointer still dispatches virtually, so a
  // subclass's override runs. For a nil object nothing happens.
  if (GObj* self = Self(context)) (self->*Order)();
  return 1;
}

int GetName(ScriptContext& context) {
  GObj* self = Self(context);
  // A nil object has no name, so a null text is pushed instead of reading through the null
  // pointer.
  return context.PushString(self ? self->m_Name.c_str() : nullptr);
}

int GetID(ScriptContext& context) {
  GObj* self = Self(context);
  // -1 stands for "no object" here, so a script can tell a nil object from one with a real id.
  return context.PushInt(self ? self->m_ObjID : -1);
}

int SetTo(ScriptContext& context) {
  GObj* self = Self(context);
  // The pointer is dereferenced without a test because a missing or wrong argument ends the script
  // inside the getter. The later arguments in this file rely on the same rule.
  const CVector position = *context.GetVector(1);
  const float scale = context.GetFloat(2);
  // Position and scale are checked together: if either is not finite, neither is applied, and the
  // object never ends up moved but unscaled.
  if (self && Finite("SetTo", position, scale)) self->SetTo(position, scale);
  return 1;
}

int SetSize(ScriptContext& context) {
  GObj* self = Self(context);
  const CVector size = *context.GetVector(1);
  if (self && Finite("SetSize", size)) self->SetSize(size);
  return 1;
}

int SetDeletedStatus(ScriptContext& context) {
  GObj* self = Self(context);
  // Read as the method's text names it, but the deletion is always the object's own.
  context.GetInt(1);
  // The script's number is read only to keep the argument mandatory. Whatever it is, -1 is passed
  // on, so a script cannot direct the deletion at another object through it.
  if (self) self->SetDeletedStatus(-1);
  return 1;
}

int SetColPos(ScriptContext& context) {
  GObj* self = Self(context);
  const CVector position = *context.GetVector(1);
  // Writes the field directly instead of going through GObj::SetTo or GObj::MoveTo, so whatever
  // else those methods do does not happen here. The label uses the lower-case spelling under which
  // scripts know the method.
  if (self && Finite("setColPos", position)) self->m_Pos = position;
  return 1;
}

int SetColRadius(ScriptContext& context) {
  GObj* self = Self(context);
  const float radius = context.GetFloat(1);
  if (self && Finite("setColRadius", radius)) self->m_ColRadius = radius;
  return 1;
}

int GetColPos(ScriptContext& context) {
  GObj* self = Self(context);
  // Reads the same m_Pos that setColPos writes, so a script gets back the position it stored. A
  // nil object yields a default-constructed vector.
  return context.PushVector(self ? self->m_Pos : CVector());
}

int GetColRadius(ScriptContext& context) {
  GObj* self = Self(context);
  return context.PushFloat(self ? self->m_ColRadius : 0.0f);
}

int MoveTo(ScriptContext& context) {
  GObj* self = Self(context);
  const CVector position = *context.GetVector(1);
  if (self && Finite("MoveTo", position)) self->MoveTo(position);
  return 1;
}

int SetRotation(ScriptContext& context) {
  GObj* self = Self(context);
  const float angle = context.GetFloat(1);
  // The angle goes through the GObj method, whereas SetAngle below computes the direction itself
  // and writes it to m_Dir.
  if (self && Finite("SetRotation", angle)) self->SetRotation(angle);
  return 1;
}

int GetAngle(ScriptContext& context) {
  GObj* self = Self(context);
  return context.PushFloat(self ? self->GetAngle() : 0.0f);
}

int SetAngle(ScriptContext& context) {
  GObj* self = Self(context);
  const float radians = context.GetFloat(1);
  if (!self || !Finite("SetAngle", radians)) return 1;
  // Turns the angle into a direction where 0 points along negative y and growing angles turn
  // toward positive x: 0 gives (0, -1) and a quarter turn, about 1.5708, gives (1, 0). Only x and
  // y are written. The finite check above matters because the sine of an infinite angle is not a
  // number, which would then sit in m_Dir.
  self->m_Dir.x = std::sin(radians);
  self->m_Dir.y = -std::cos(radians);
  return 1;
}

int SetScale(ScriptContext& context) {
  GObj* self = Self(context);
  const float scale = context.GetFloat(1);
  if (self && Finite("SetScale", scale)) self->m_Scale = scale;
  return 1;
}

int IsAlive(ScriptContext& context) {
  GObj* self = Self(context);
  // The short circuit makes a nil object count as not alive, so scripts can ask without testing
  // for nil first.
  return context.PushBool(self && self->IsAlive());
}

int GetChild(ScriptContext& context) {
  GObj* self = Self(context);
  const int32_t index = context.GetInt(1);
  // The index is handed on as the script gave it; which numbers are valid is decided by
  // GObj::GetChild.
  return context.PushObject(self ? self->GetChild(index) : nullptr);
}

int AddChild(ScriptContext& context) {
  GObj* self = Self(context);
  GObj* child = context.GetObjectOf<GObj>(1);
  // Both objects are needed, so a nil child leaves the parent as it was.
  if (self && child) self->AddChild(child);
  return 1;
}

int AddModifier(ScriptContext& context) {
  GObj* self = Self(context);
  const char* property = context.GetString(1);
  const char* modifier = context.GetString(2);
  // Both texts go on unparsed: this adapter knows neither the property names nor the modifier
  // syntax, which are left to GObj::AddModifier.
  if (self) self->AddModifier(property, modifier);
  return 1;
}

int Send(ScriptContext& context) {
  GObj* self = Self(context);
  GObj* receiver = context.GetObjectOf<GObj>(1);
  const char* property = context.GetString(2);
  const char* modifier = context.GetString(3);
  // Like AddModifier, but with a receiver between the object and the texts, so the texts move to
  // arguments 2 and 3. Without a receiver nothing is sent.
  if (self && receiver) self->Send(receiver, property, modifier);
  return 1;
}

int GetPlayer(ScriptContext& context) {
  GObj* self = Self(context);
  // A null result is pushed both for a nil object and for one whose GetPlayer returns null; the
  // script cannot tell these cases apart. GetParent and GetOwner behave the same way.
  return context.PushObject(self ? self->GetPlayer() : nullptr);
}

int GetParent(ScriptContext& context) {
  GObj* self = Self(context);
  return context.PushObject(self ? self->GetParent() : nullptr);
}

int GetOwner(ScriptContext& context) {
  GObj* self = Self(context);
  return context.PushObject(self ? self->GetOwner() : nullptr);
}

int GetBelong(ScriptContext& context) {
  GObj* self = Self(context);
  // A nil object reports kNoPlayer, so a script comparing owners needs no separate nil test.
  return context.PushInt(self ? self->m_Belong : GObj::kNoPlayer);
}

int WalkToName(ScriptContext& context) {
  GObj* self = Self(context);
  const char* name = context.GetString(1);
  if (self) self->WalkToName(name);
  return 1;
}

int WalkToObj(ScriptContext& context) {
  GObj* self = Self(context);
  GObj* target = context.GetObjectOf<GObj>(1);
  // Only the walking object is tested. A nil target goes on as null, so GObj::WalkToObj and its
  // overrides have to accept a null pointer.
  if (self) self->WalkToObj(target);
  return 1;
}

int WalkToID(ScriptContext& context) {
  GObj* self = Self(context);
  const int32_t id = context.GetInt(1);
  // The id is not resolved to an object here, so GObj::WalkToID also receives numbers that no
  // object has.
  if (self) self->WalkToID(id);
  return 1;
}

int WalkToPos(ScriptContext& context) {
  GObj* self = Self(context);
  const CVector position = *context.GetVector(1);
  const CVector lookTo = *context.GetVector(2);
  // One bad component in either vector drops the whole order, so the object keeps doing what it
  // did before.
  if (self && Finite("WalkToPos", position, lookTo)) self->WalkToPos(position, lookTo);
  return 1;
}

int AttackWalk(ScriptContext& context) {
  GObj* self = Self(context);
  const GAIParam target = *context.GetParam(1);
  const GAIParam lookTo = *context.GetParam(2);
  // The parameters go on with their kinds intact, since GObj::AttackWalk takes GAIParam rather
  // than a vector. Both must pass before the order is given.
  if (self && FiniteParam(target) && FiniteParam(lookTo)) self->AttackWalk(target, lookTo);
  return 1;
}

int AttackObj(ScriptContext& context) {
  GObj* self = Self(context);
  GObj* target = context.GetObjectOf<GObj>(1);
  // As with WalkToObj, a nil target arrives as null, and GObj::AttackObj has to cope with it.
  if (self) self->AttackObj(target);
  return 1;
}

int AttackID(ScriptContext& context) {
  GObj* self = Self(context);
  const int32_t id = context.GetInt(1);
  if (self) self->AttackID(id);
  return 1;
}

int PlayAnimation(ScriptContext& context) {
  GObj* self = Self(context);
  const int32_t animation = context.GetInt(1);
  const float seconds = context.GetFloat(2);
  // Only the time is checked for being finite, as an integer has no such values; the animation
  // number is passed on unchanged.
  if (self && Finite("PlayAnimation", seconds)) self->PlayAnimation(animation, seconds);
  return 1;
}

int GetThingAmount(ScriptContext& context) {
  GObj* self = Self(context);
  const char* model = context.GetString(1);
  // The model name is read even for a nil object, so a missing name ends the script instead of
  // quietly giving 0.
  return context.PushInt(self ? self->GetThingAmount(model) : 0);
}

int AddThing(ScriptContext& context) {
  GObj* self = Self(context);
  const char* model = context.GetString(1);
  const int32_t amount = context.GetInt(2);
  if (self) self->AddThing(model, amount);
  return 1;
}

int GiveUpThing(ScriptContext& context) {
  GObj* self = Self(context);
  const char* model = context.GetString(1);
  const int32_t amount = context.GetInt(2);
  // Pushes what GObj::GiveUpThing returns rather than the amount asked for, so scripts should go
  // by the result. A nil object gives up 0.
  return context.PushInt(self ? self->GiveUpThing(model, amount) : 0);
}

int GetType(ScriptContext& context) {
  GObj* self = Self(context);
  // Keep this as one expression: if GetType returns its text by value, that text lives only until
  // the end of the statement, which is just long enough for PushString.
  return context.PushString(self ? self->GetType().c_str() : nullptr);
}

int GetProperty(ScriptContext& context) {
  GObj* self = Self(context);
  const char* name = context.GetString(1);
  // A nil object yields a default-constructed GAIParam.
  return context.PushParam(self ? self->GetProperty(name) : GAIParam());
}

int PutEffect(ScriptContext& context) {
  GObj* self = Self(context);
  const char* text = context.GetString(1);
  if (self) self->PutEffect(text);
  return 1;
}

int PutEffectToPos(ScriptContext& context) {
  GObj* self = Self(context);
  const char* text = context.GetString(1);
  const CVector position = *context.GetVector(2);
  if (self && Finite("PutEffectToPos", position)) self->PutEffectToPos(text, position);
  return 1;
}

// Setters of one float.
template <void (GObj::*Setter)(float)>
int SetSeconds(ScriptContext& context) {
  GObj* self = Self(context);
  const float seconds = context.GetFloat(1);
  // Both instantiations share one label because the function does not know which setter it was
  // built with. A further setter added through this template would report under the same label.
  if (self && Finite("SetTTL/SetWalkTime", seconds)) (self->*Setter)(seconds);
  return 1;
}

int SetNewEngineModel(ScriptContext& context) {
  GObj* self = Self(context);
  const char* name = context.GetString(1);
  if (self) self->SetNewEngineModel(name);
  return 1;
}

// Each row joins the script name, the adapter and descriptive texts for return type, parameters
// and help. The adapters do not consult those texts, so a changed signature must be altered in
// both places. Names are matched to existing scripts by spelling, so "Ressurection" and the
// lower-case setColPos must stay as they are. ExportEnd has to remain last, as the table is handed
// out without a length.
const ExportRow kGObjExports[] = {
    ExportMethod("GetName", GetName, "const char*", "", ""),
    ExportMethod("GetID", GetID, "int", "", ""),
    ExportMethod("SetTo", SetTo, "void", "CVector ParamPos, float ParamScale", ""),
    ExportMethod("SetSize", SetSize, "void", "const CVector& ObjSize", ""),
    ExportMethod("SetDeletedStatus", SetDeletedStatus, "void", "int ObjID", "set DELETED flag"),
    ExportMethod("setColPos", SetColPos, "void", "const CVector& pos", ""),
    ExportMethod("setColRadius", SetColRadius, "void", "float radius", ""),
    ExportMethod("getColPos", GetColPos, "CVector&", "", ""),
    ExportMethod("getColRadius", GetColRadius, "float", "", ""),
    ExportMethod("Remove", RunOrder<&GObj::Remove>, "virtual void", "", ""),
    ExportMethod("MoveTo", MoveTo, "virtual void", "const CVector& NewPos", ""),
    ExportMethod("SetRotation", SetRotation, "virtual void", "float AddAngle", ""),
    ExportMethod("GetAngle", GetAngle, "float", "", ""),
    ExportMethod("SetAngle", SetAngle, "void", "float", "param in radians"),
    ExportMethod("SetScale", SetScale, "void", "float", ""),
    ExportMethod("IsAlive", IsAlive, "bool", "", "check for flags group which mean that object is alive"),
    ExportMethod("GetChild", GetChild, "virtual GObj*", "int Num", ""),
    ExportMethod("AddChild", AddChild, "virtual void", "GObj* pObj", ""),
    ExportMethod("AddModifier", AddModifier, "void", "const char* PropertyName, const char* Modifier", ""),
    ExportMethod("Send", Send, "void", "GObj* pReceiverObj, const char* PropertyName, const char* Modifier", ""),
    ExportMethod("GetPlayer", GetPlayer, "virtual GPlayer*", "",
                 "return pointer to GPlayer which owns this Object or NULL"),
    ExportMethod("GetParent", GetParent, "virtual GObj*", "", "return pointer to Parent or NULL"),
    ExportMethod("GetOwner", GetOwner, "virtual GObj*", "", "return pointer to Object which owns this Object or NULL"),
    ExportMethod("GetBelong", GetBelong, "int", "", "return belong of Object"),
    ExportMethod("WalkToName", WalkToName, "virtual void", "const char* ObjName", ""),
    ExportMethod("WalkToObj", WalkToObj, "virtual void", "GObj* pObj", ""),
    ExportMethod("WalkToID", WalkToID, "virtual void", "int ObjID", ""),
    ExportMethod("WalkToPos", WalkToPos, "virtual void", "const CVector& Pos, const CVector& LookToPos", ""),
    ExportMethod("AttackWalk", AttackWalk, "virtual void", "const GAIParam& Param1, const GAIParam& Param2", ""),
    ExportMethod("AttackObj", AttackObj, "virtual void", "GObj* pObj", ""),
    ExportMethod("AttackID", AttackID, "virtual void", "int ObjID", ""),
    ExportMethod("HoldPosition", RunOrder<&GObj::HoldPosition>, "virtual void", "", ""),
    ExportMethod("Stop", RunOrder<&GObj::Stop>, "virtual void", "", ""),
    ExportMethod("Hide", RunOrder<&GObj::Hide>, "virtual void", "", ""),
    ExportMethod("Show", RunOrder<&GObj::Show>, "virtual void", "", ""),
    ExportMethod("StackOpen", RunOrder<&GObj::StackOpen>, "virtual void", "", "Open queue of command for object"),
    ExportMethod("StackClose", RunOrder<&GObj::StackClose>, "virtual void", "", "Close queue of command for object"),
    ExportMethod("StackLoop", RunOrder<&GObj::StackLoop>, "virtual void", "", "Place a loop command to queue"),
    ExportMethod("Ressurection", RunOrder<&GObj::Ressurection>, "virtual void", "", "Raising from the dead"),
    ExportMethod("PlayAnimation", PlayAnimation, "virtual void", "int AnimationID, float TimeOut", ""),
    ExportMethod("GetThingAmount", GetThingAmount, "virtual int", "const char* ModelName", ""),
    ExportMethod("AddThing", AddThing, "virtual void", "const char* ModelName, int Amount", ""),
    ExportMethod("GiveUpThing", GiveUpThing, "virtual int", "const char* ModelName, int Amount", ""),
    ExportMethod("DropAll", RunOrder<&GObj::DropAll>, "virtual void", "", ""),
    ExportMethod("GetType", GetType, "const char*", "", "return race of the object"),
    ExportMethod("GetProperty", GetProperty, "virtual GAIParam", "const char* PropertyName", ""),
    ExportMethod("PutEffect", PutEffect, "void", "const char* Str", ""),
    ExportMethod("PutEffectToPos", PutEffectToPos, "void", "const char* Str, const CVector& Pos", ""),
    ExportMethod("SetTTL", SetSeconds<&GObj::SetTTL>, "virtual void", "float TimeOut", ""),
    ExportMethod("SetWalkTime", SetSeconds<&GObj::SetWalkTime>, "virtual void", "float TimeOut", ""),
    ExportMethod("SetNewEngineModel", SetNewEngineModel, "virtual void", "const char* ModelName", ""),
    ExportMethod("SetToMap", RunOrder<&GObj::SetToMap>, "void", "", ""),
    ExportEnd(),
};

}  // namespace

// The table has static storage, so the pointer stays valid for the whole run and the caller must
// not free it.
const ExportRow* GObjExportTable() { return kGObjExports; }

