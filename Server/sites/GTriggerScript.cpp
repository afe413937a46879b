/*
 * Gives mission scripts their hold on a trigger through small functions that share one pattern.
 * Each takes the trigger from argument 0 through Self, reads its own arguments from index 1 on,
 * and works on the trigger's id list, counter, state or variables. With a nil trigger a query
 * pushes a neutral value and a command changes nothing. The table at the end binds the functions
 * to the names that scripts call.
 */
#include "Server/sites/GTriggerScript.h"

#include "Server/sites/GTrigger.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

// Null for nil; a missing or foreign argument 0 ends the script.
GTrigger* Self(ScriptContext& context) { return context.GetObjectOf<GTrigger>(0); }

int GetTriggeredObjectAmount(ScriptContext& context) {
  GTrigger* self = Self(context);
  return context.PushInt(self ? self->GetTriggeredObjectAmount() : 0);
}

// A nil trigger gives -1, the same answer as a number outside the list.
int GetTriggeredObjectID(ScriptContext& context) {
  GTrigger* self = Self(context);
  const int32_t num = context.GetInt(1);
  return context.PushInt(self ? self->GetTriggeredObjectID(num) : -1);
}

// Appends the id as it is, duplicates included, and leaves the state alone, so this does not arm
// the trigger.
int AddTriggeredObjectID(ScriptContext& context) {
  GTrigger* self = Self(context);
  const int32_t id = context.GetInt(1);
  if (self) self->AddTriggeredObjectID(id);
  return 1;
}

int GetCount(ScriptContext& context) {
  GTrigger* self = Self(context);
  return context.PushInt(self ? self->m_Count : 0);
}

int IncCount(ScriptContext& context) {
  GTrigger* self = Self(context);
  return context.PushInt(self ? self->IncCount() : 0);
}

// Waiting and armed both count as activated; TS_OFF gives 0.
int IsActivated(ScriptContext& context) {
  GTrigger* self = Self(context);
  return context.PushInt(self && self->m_State != TS_OFF ? 1 : 0);
}

int Activate(ScriptContext& context) {
  if (GTrigger* self = Self(context)) self->Activate();
  return 1;
}

int Deactivate(ScriptContext& context) {
  if (GTrigger* self = Self(context)) self->Deactivate();
  return 1;
}

// Asking for an unknown name also creates it, and SaveState then writes it with the rest.
int Var(ScriptContext& context) {
  GTrigger* self = Self(context);
  const char* name = context.GetString(1);
  return context.PushParam(self ? self->Var(CStr(name)) : GAIParam());
}

int SetVar(ScriptContext& context) {
  GTrigger* self = Self(context);
  const char* name = context.GetString(1);
  const GAIParam* value = context.GetParam(2);
  if (self && value) self->Var(CStr(name)) = *value;
  return 1;
}

}  // namespace

const ExportRow* GTriggerExportTable() {
  // Static storage keeps the rows valid after the return, since the caller gets a bare pointer.
  static const ExportRow rows[] = {
      ExportMethod("GetTriggeredObjectAmount", &GetTriggeredObjectAmount, "int", "", ""),
      ExportMethod("GetTriggeredObjectID", &GetTriggeredObjectID, "int", "int Num", ""),
      ExportMethod("AddTriggeredObjectID", &AddTriggeredObjectID, "void", "int ObjID", ""),
      ExportMethod("GetCount", &GetCount, "int", "", ""),
      ExportMethod("IncCount", &IncCount, "int", "", ""),
      ExportMethod("IsActivated", &IsActivated, "int", "", ""),
      ExportMethod("Activate", &Activate, "void", "", ""),
      ExportMethod("Deactivate", &Deactivate, "void", "", ""),
      ExportMethod("Var", &Var, "GAIParam", "const char* VarName", ""),
      ExportMethod("SetVar", &SetVar, "void", "const char* VarName, GAIParam& rValue", ""),
      ExportEnd(),
  };
  return rows;
}
