/*
 * Ties the units to the game server through one object that joins the server's parts on
 * construction and leaves them on destruction. Its overrides forward to static functions of GUnit,
 * GTroop and UnitPathBudget. The object's own state is the console variable and whether this
 * object registered it.
 */
#include "Server/units/UnitsServerPart.h"

#include <string>

#include "Server/ai/AIManager.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitPathBudget.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"

namespace {

// Null without a kernel or engine configuration, so callers test the result.
vokConsole* Console() {
  if (!g_Kernel || !g_Kernel->m_engineCfg) return nullptr;
  return g_Kernel->GetEngineCfg().m_console;
}

}  // namespace

UnitsServerPart::UnitsServerPart() {
  AddGameServerPart(this);
  vokConsole* console = Console();
  // A setting already registered is left alone; m_registered then stays false, and the destructor
  // does not unregister another owner's variable.
  if (!console || console->FindVariable(UnitPathBudget::kSettingKey)) return;
  m_pathTickMs.Declare(UnitPathBudget::kSettingKey, std::to_string(UnitPathBudget::kDefaultTickMs).c_str(), CVAR_INT, 0);
  console->RegisterVariable(&m_pathTickMs, nullptr);
  m_registered = true;
}

UnitsServerPart::~UnitsServerPart() {
  RemoveGameServerPart(this);
  // The console was given a member's address, so the variable is unregistered before that member
  // is destroyed.
  if (vokConsole* console = Console(); console && m_registered) console->UnregisterVariable(&m_pathTickMs);
}

void UnitsServerPart::RegisterUnitClasses() {
  if (g_Kernel && !g_Kernel->FindClass("GUnit")) g_Kernel->RegisterClass(GUnit::GetClassRecord());
  if (g_Kernel && !g_Kernel->FindClass("GTroop")) g_Kernel->RegisterClass(GTroop::GetClassRecord());
  if (g_Kernel && !g_Kernel->FindClass("GArmy")) g_Kernel->RegisterClass(GArmy::GetClassRecord());
  GUnitModelProperties::Register();
  RegisterTroopModelProperties();
  GUnit::RegisterProperties();
  GTroop::RegisterProperties();
}

void UnitsServerPart::RegisterClasses() { RegisterUnitClasses(); }

void UnitsServerPart::RegisterNames() {
  // The handlers are registered on the current g_AIManager; without one, nothing happens.
  if (!g_AIManager) return;
  GUnit::RegisterAIFunctions(*g_AIManager);
  GTroop::RegisterAIFunctions(*g_AIManager);
}

void UnitsServerPart::SetPassMaps(PassMap* coarse, PassMap* fine) {
  GUnit::SetPassMap(coarse);
  GUnit::SetFinePassMap(fine);
}

void UnitsServerPart::BeginTick(float /*dt*/, int32_t /*kind*/) { UnitPathBudget::BeginTick(); }
