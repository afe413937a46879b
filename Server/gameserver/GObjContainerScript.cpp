/*
 * Connects the container's script methods to their C++ counterparts. A wrapper takes the container
 * from argument 0 and its own arguments from 1 up, calls the container and hands the result back
 * through the script context. Arguments are read before the container is tested, so a bad argument
 * is reported even when no container is there. Without a container, or with a float that fails the
 * Finite test, the container is not called and a query answers -1, 0, a null object or an empty
 * parameter. The tolerance wrappers go to the relationship object of the services instead, and the
 * table at the end ties script names to wrappers.
 */
#include "Server/gameserver/GObjContainerScript.h"

#include "Server/gameserver/ContainerScriptServices.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/ScriptArgs.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

using script_args::Finite;

// The object a method is called on is argument 0, which is why the wrappers count their own
// arguments from 1. The result can be null, so test it before use.
GObjContainer* Self(ScriptContext& context) { return context.GetObjectOf<GObjContainer>(0); }

// Null for nil or an argument left out; any other value must be a text.
const char* OptionalString(ScriptContext& context, int32_t i) {
  // The count is tested first, so GetString is reached only for an argument that is present and
  // not nil.
  return i < context.GetArgCount() && context.IsArgNotNil(i) ? context.GetString(i) : nullptr;
}

// Null for nil or an argument left out; any other value must be a game object.
GObj* OptionalObject(ScriptContext& context, int32_t i) {
  // Only the count is tested here: a nil that was passed goes on to GetObjectOf.
  return i < context.GetArgCount() ? context.GetObjectOf<GObj>(i) : nullptr;
}

// Looked up again on each call and not kept, so callers must be ready for null each time.
GRelationship* Relations() {
  ContainerScriptServices* services = GetContainerScriptServices();
  return services ? services->GetRelations() : nullptr;
}

int CreateDummy(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const char* model = context.GetString(1);
  const char* name = context.GetString(2);
  // Dereferenced without a null test: this relies on GetVector ending the script when the vector
  // is missing or of the wrong type.
  const CVector position = *context.GetVector(3);
  const float angle = context.GetFloat(4);
  const float scale = context.GetFloat(5);
  const int32_t parent = context.GetInt(6);
  const int32_t belong = context.GetInt(7);
  const float ttl = context.GetFloat(8);
  const bool erase = context.GetBool(9);
  // One NaN or infinity among the position, angle, scale and time to live is enough to create
  // nothing and return -1.
  return context.PushInt(self && Finite("CreateDummy", position, angle, scale, ttl) ? self->CreateDummy(model, name, position, angle, scale, parent, belong, ttl, erase)
                              : -1);
}

// The arguments CreateEntity and CreateNewObject share, positions 1 to 5.
struct EntityArgs {
  int32_t model;
  const char* name;
  CVector position;
  float angle;
  int32_t parent;
};

// The 0.0f and -1 in the initializer are placeholders that the reads below replace. The reads run
// in the order of the positions, so the first bad argument is the one reported.
EntityArgs ReadEntityArgs(ScriptContext& context) {
  EntityArgs args{context.GetInt(1), context.GetString(2), CVector(), 0.0f, -1};
  args.position = *context.GetVector(3);
  args.angle = context.GetFloat(4);
  args.parent = context.GetInt(5);
  return args;
}

int CreateEntity(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const EntityArgs a = ReadEntityArgs(context);
  // A sixth argument is not read: a script never chooses the id.
  return context.PushInt(self && Finite("CreateEntity", a.position, a.angle) ? self->CreateEntity(a.model, a.name, a.position, a.angle, a.parent, -1) : -1);
}

// Takes the same first five arguments as CreateEntity, but here the sixth is read: it is the owner
// and not an id.
int CreateNewObject(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const EntityArgs a = ReadEntityArgs(context);
  const int32_t belong = context.GetInt(6);
  return context.PushInt(self && Finite("CreateNewObject", a.position, a.angle) ? self->CreateNewObject(a.model, a.name, a.position, a.angle, a.parent, belong) : -1);
}

int GetSize(ScriptContext& context) {
  GObjContainer* self = Self(context);
  return context.PushInt(self ? static_cast<int32_t>(self->GetObjects().size()) : 0);
}

// The id arrives signed and is looked up unsigned, so -1 from a script is searched for as
// 4294967295.
int GetEntityByObjID(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const int32_t id = context.GetInt(1);
  return context.PushObject(self ? self->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr);
}

int GetEntityByObjName(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const char* name = context.GetString(1);
  return context.PushObject(self ? self->GetEntityByObjName(name) : nullptr);
}

// Gives -1 without a container, the same number GObj::FindThing takes to mean an unknown model.
int GetModelNum(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const char* name = context.GetString(1);
  return context.PushInt(self ? self->m_Models.GetModelNum(name) : -1);
}

// A null class name is passed on as it is. Without a container, or with a centre or radius that is
// not finite, the script gets a default GAIParam.
int GetObjList(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const char* className = OptionalString(context, 1);
  const CVector centre = *context.GetVector(2);
  const float radius = context.GetFloat(3);
  return context.PushParam(self && Finite("GetObjList", centre, radius) ? self->GetObjList(className, centre, radius) : GAIParam());
}

int MessageBox(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const int32_t kind = context.GetInt(1);
  const int32_t textId = context.GetInt(2);
  GObj* player = OptionalObject(context, 3);
  if (self) self->MessageBox(kind, textId, player);
  return 1;
}

// The optional second text sits in the middle, so a script that has none must still pass nil at
// position 3: in (1, "a", nil, 5) the 5 is read as the number. Only the player at the end can
// simply be left off.
int CounterBox(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const int32_t show = context.GetInt(1);
  const char* text = context.GetString(2);
  const char* secondText = OptionalString(context, 3);
  const int32_t number = context.GetInt(4);
  GObj* player = OptionalObject(context, 5);
  if (self) self->CounterBox(show, text, secondText, number, player);
  return 1;
}

// SetTolerance and IncTolerance: (a, b, value) set or added.
template <void (GRelationship::*Change)(int32_t, int32_t, float)>
int ChangeTolerance(ScriptContext& context) {
  const int32_t a = context.GetInt(1);
  const int32_t b = context.GetInt(2);
  const float value = context.GetFloat(3);
  // The container only decides whether the call goes ahead; the tolerances themselves live in the
  // relationship object.
  GRelationship* relations = Self(context) ? Relations() : nullptr;
  // Change is fixed at compile time by the table row, so one body serves both methods and the
  // Finite label names both.
  if (relations && Finite("SetTolerance/IncTolerance", value)) (relations->*Change)(a, b, value);
  return 1;
}

// Returns 0 when there is no relationship object, which a script cannot tell from a stored
// tolerance of 0.
int GetTolerance(ScriptContext& context) {
  const int32_t a = context.GetInt(1);
  const int32_t b = context.GetInt(2);
  GRelationship* relations = Self(context) ? Relations() : nullptr;
  return context.PushFloat(relations ? relations->GetTolerance(a, b) : 0.0f);
}

int UnitsStatistic(ScriptContext& context) {
  if (GObjContainer* self = Self(context)) self->UnitsStatistic();
  return 1;
}

int GetPlayer(ScriptContext& context) {
  GObjContainer* self = Self(context);
  const int32_t playerId = context.GetInt(1);
  return context.PushObject(self ? self->GetPlayer(playerId) : nullptr);
}

// The end row closes the table, so new rows go before it. The type and parameter texts are plain
// strings that the compiler does not compare with what a wrapper reads.
const ExportRow kContainerExports[] = {
    ExportMethod("CreateDummy", CreateDummy, "int",
                 "const char* EngineModelName, const char* Name, const CVector& Pos, float Angle, float Scale, "
                 "int ParentID, int BelongID, float TTL, bool EraseAfterTTL",
                 ""),
    ExportMethod("CreateEntity", CreateEntity, "int",
                 "int ModelNum, const char* Name, const CVector& Pos, float Angle, int ParentID, int ID",
                 "return ObjID of created Object"),
    ExportMethod("CreateNewObject", CreateNewObject, "int",
                 "int ModelNum, const char* Name, const CVector& Pos, float Angle, int ParentID, int BelongID",
                 "creates Object with all Childs and return ObjID of created Object"),
    ExportMethod("GetSize", GetSize, "uint", "", ""),
    ExportMethod("GetEntityByObjID", GetEntityByObjID, "virtual GObj*", "uint ObjID", ""),
    ExportMethod("GetEntityByObjName", GetEntityByObjName, "GObj*", "const CStr& Name", ""),
    ExportMethod("GetModelNum", GetModelNum, "int", "const CStr& ModelName", ""),
    ExportMethod("GetObjList", GetObjList, "GAIParam", "const char * ClassName, const CVector& Pos, float Radius",
                 "return ObjID list of objects which are intersected with circle. ClassName filters objects by it "
                 "class, if ClassName is empty return all objects"),
    ExportMethod("MessageBox", MessageBox, "void", "int Command, int TextID, GObj* pPlayer", ""),
    ExportMethod("CounterBox", CounterBox, "void", "int show, const char* text, int number, GObj* pPlayer", ""),
    ExportMethod("SetTolerance", ChangeTolerance<&GRelationship::SetTolerance>, "void",
                 "int PlayerID1, int PlayerID2, float Tolerance", ""),
    ExportMethod("GetTolerance", GetTolerance, "float", "int PlayerID1, int PlayerID2", ""),
    ExportMethod("IncTolerance", ChangeTolerance<&GRelationship::IncTolerance>, "void",
                 "int PlayerID1, int PlayerID2, float IncTolerance", ""),
    ExportMethod("UnitsStatistic", UnitsStatistic, "void", "", ""),
    ExportMethod("GetPlayer", GetPlayer, "GObj*", "int PlayerID", ""),
    ExportEnd(),
};

}  // namespace

// Points at a static array: it stays valid for the whole run and the caller must not free it.
const ExportRow* GObjContainerExportTable() { return kContainerExports; }
