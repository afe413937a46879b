/*
 * Lets scripts launch flying and selecting spells. Each wrapper takes the spell from argument 0
 * and its launch values from the arguments after it, then calls the spell's virtual method, so a
 * derived class's override is used. The tables at the end tie the script names and signatures to
 * the wrappers, and the two accessors hand them out for class registration.
 */
#include "Server/player/GMagicScript.h"

#include "Server/gameserver/ScriptArgs.h"
#include "Server/player/GFlyMagic.h"
#include "Server/player/GSelectMagic.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

using script_args::Finite;

int FlyLaunchToName(ScriptContext& context) {
  GFlyMagic* self = context.GetObjectOf<GFlyMagic>(0);
  const CVector start = *context.GetVector(1);
  const char* name = context.GetString(2);
  // A null name becomes an empty string, so the name lookup always gets a valid CStr.
  if (self && Finite("LaunchToName", start)) self->LaunchToName(start, CStr(name ? name : ""));
  return 0;
}

int FlyLaunchToID(ScriptContext& context) {
  GFlyMagic* self = context.GetObjectOf<GFlyMagic>(0);
  const CVector start = *context.GetVector(1);
  const int32_t id = context.GetInt(2);
  if (self && Finite("LaunchToID", start)) self->LaunchToID(start, id);
  return 0;
}

int FlyLaunchToPos(ScriptContext& context) {
  GFlyMagic* self = context.GetObjectOf<GFlyMagic>(0);
  const CVector start = *context.GetVector(1);
  const CVector target = *context.GetVector(2);
  // One bad vector of the two refuses the whole launch.
  if (self && Finite("LaunchToPos", start, target)) self->LaunchToPos(start, target);
  return 0;
}

int SelectLaunchToID(ScriptContext& context) {
  GSelectMagic* self = context.GetObjectOf<GSelectMagic>(0);
  const int32_t id = context.GetInt(1);
  if (self) self->LaunchToID(id);
  return 0;
}

// The accessor returns a bare pointer without a length, so the ExportEnd row has to stay last.
const ExportRow kFlyMagicExports[] = {
    ExportMethod("LaunchToName", FlyLaunchToName, "virtual void", "const CVector& StartPos, const char* ObjName", ""),
    ExportMethod("LaunchToID", FlyLaunchToID, "virtual void", "const CVector& StartPos, int ObjID", ""),
    ExportMethod("LaunchToPos", FlyLaunchToPos, "virtual void", "const CVector& StartPos, const CVector& TargetPos",
                 ""),
    ExportEnd(),
};

const ExportRow kSelectMagicExports[] = {
    ExportMethod("LaunchToID", SelectLaunchToID, "virtual void", "int ObjID", ""),
    ExportEnd(),
};

}  // namespace

const ExportRow* GFlyMagicExportTable() { return kFlyMagicExports; }
const ExportRow* GSelectMagicExportTable() { return kSelectMagicExports; }
