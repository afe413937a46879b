/*
 * Lets scripts act on a player and its profile, and lets the player call script functions in turn.
 * Each binding takes the player from argument 0 and its own arguments from 1 on, then hands the
 * work to GPlayer or to the GProfile attached to it. A nil player does not raise an error here:
 * the binding answers false, 0 or a null object, or does nothing. In the other direction,
 * GPlayer::ApplyProfile ends by running the statistics' price scripts, which receive the player
 * and can call back into these bindings.
 */
#include "Server/player/GPlayerScript.h"

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/ScriptArgs.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GProfile.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"

namespace {

// Null for nil; a missing or foreign argument 0 ends the script.
GPlayer* Self(ScriptContext& context) { return context.GetObjectOf<GPlayer>(0); }

// A nil player and a player without a profile both give null, so scripts cannot tell the two apart
// by the result.
GProfile* ProfileOf(ScriptContext& context) {
  const GPlayer* self = Self(context);
  return self ? self->GetProfile() : nullptr;
}

int AddPerkByName(ScriptContext& context) {
  GPlayer* self = Self(context);
  const char* name = context.GetString(1);
  return context.PushBool(self && name && self->AddPerkByName(name));
}

int StatCost(ScriptContext& context) {
  GPlayer* self = Self(context);
  // Arguments are read before the player is tested, so a wrong one ends the script even when the
  // player is nil.
  const int32_t index = context.GetInt(1);
  const int32_t cost = context.GetInt(2);
  if (self) self->SetStatCost(index, cost);
  return 1;
}

int ApplyProfile(ScriptContext& context) {
  GPlayer* self = Self(context);
  const char* level = context.GetString(1);
  const bool withChildren = context.GetInt(2) != 0;
  return context.PushBool(self && level && self->ApplyProfile(level, withChildren));
}

int SaveProfile(ScriptContext& context) {
  GPlayer* self = Self(context);
  const char* level = context.GetString(1);
  const bool withChildren = context.GetInt(2) != 0;
  return context.PushBool(self && level && self->SaveProfile(level, withChildren));
}

int GetProfileObjCount(ScriptContext& context) {
  const GProfile* profile = ProfileOf(context);
  return context.PushInt(profile ? profile->GetCreatedObjectCount() : 0);
}

int GetProfileObject(ScriptContext& context) {
  const GProfile* profile = ProfileOf(context);
  const int32_t index = context.GetInt(1);
  return context.PushObject(profile ? profile->GetCreatedObject(index) : nullptr);
}

int MoveProfileObjects(ScriptContext& context) {
  GPlayer* self = Self(context);
  const CVector centre = *context.GetVector(1);
  const float radius = context.GetFloat(2);
  GProfile* profile = self ? self->GetProfile() : nullptr;
  // A position or radius that is not finite moves nothing, which keeps such values out of the
  // objects' positions.
  if (profile && script_args::Finite("MoveProfileObjects", centre, radius)) {
    profile->MoveProfileObjects(self, centre, radius);
  }
  return 1;
}

int GetProfileGameComplexity(ScriptContext& context) {
  const GProfile* profile = ProfileOf(context);
  return context.PushInt(profile ? profile->m_GameComplexity : 0);
}

// The table is handed out as a bare pointer without a count, so ExportEnd must stay the last row.
const ExportRow kGPlayerExports[] = {
    ExportMethod("ApplyProfile", ApplyProfile, "bool", "const char* LevelName, int WithChilds", ""),
    ExportMethod("SaveProfile", SaveProfile, "bool", "const char* LevelName, int WithChilds", ""),
    ExportMethod("GetProfileObjCount", GetProfileObjCount, "int", "", ""),
    ExportMethod("GetProfileObject", GetProfileObject, "GObj*", "int Index", ""),
    ExportMethod("MoveProfileObjects", MoveProfileObjects, "void", "CVector& Pos, float Radius", ""),
    ExportMethod("AddPerkByName", AddPerkByName, "bool", "const char* PerkName", ""),
    ExportMethod("StatCost", StatCost, "void", "int StatIndex, int StatCost", "change cost of player statistic"),
    ExportMethod("GetProfileGameComplexity", GetProfileGameComplexity, "int", "",
                 "0: hard complexity, 1: low complexity"),
    ExportEnd(),
};

}  // namespace

const ExportRow* GPlayerExportTable() { return kGPlayerExports; }

void GPlayer::RunStatScripts() {
  for (const GStatSkill& skill : Rules().PlayerStats) {
    // A statistic without a script function is passed over and keeps the price it has.
    if (!skill.expcost.empty()) CallPlayerScript(skill.expcost);
  }
}

void GPlayer::CallPlayerScript(const CStr& function) {
  vokScriptServer* server = g_Kernel ? g_Kernel->GetScriptServer() : nullptr;
  funcStack stack;
  stack.AddIn().SetObject(this);
  // A missing kernel or script server becomes an error code too, so it is logged below like a
  // failed call. Nothing is returned to the caller, and RunStatScripts goes on with the next
  // statistic.
  const int32_t code = server ? server->CallFunction(function.c_str(), stack, 0) : SCRIPT_NOT_INITIALISED;
  if (code == SCRIPT_SUCCESS) return;
  CStr error;
  FormatScriptError(error, code);
  VOK_LOGF(LOG_ERROR, "%s", error.c_str());
}
