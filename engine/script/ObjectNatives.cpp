/*
 * Lets scripts read an engine object's reference count and class name, and hangs the table of
 * these natives on Object's class record. Each takes its object as argument 0 and pushes one
 * result.
 */
#include "engine/script/ObjectNatives.h"

#include "core/Object.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace vok::script {

namespace {

int GetRefCountNative(ScriptContext& context) {
  Object* self = context.GetObject(0, "Object");
  // Null means the argument was nil, and the script gets no result; a missing or unsuitable one
  // has already raised an error in GetObject.
  if (!self) return 0;
  return context.PushInt(self->GetRefCount());
}

int GetClassNameNative(ScriptContext& context) {
  Object* self = context.GetObject(0, "Object");
  if (!self) return 0;
  return context.PushString(self->GetClassName());
}

const ExportRow kObjectExports[] = {
    ExportMethod("GetRefCount", GetRefCountNative, "int", "",
                 "return the number of references held against this instance"),
    ExportMethod("GetClassName", GetClassNameNative, "void", "", "get object's class name"),
    ExportEnd(),
};

}  // namespace

const ExportRow* ObjectExports() { return kObjectExports; }

void AttachObjectExports() {
  rtClass* record = Object::GetClassRecord();
  if (!record->m_exports) record->m_exports = kObjectExports;
}

}  // namespace vok::script
