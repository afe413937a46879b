/*
 * Keeps a tally of search milliseconds that BeginTick clears, Spend adds to and Remaining holds
 * against the limit. The state is static and unlocked, shared by all units' searches.
 */
#include "Server/units/UnitPathBudget.h"

#include <chrono>
#include <utility>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"

namespace {

MsClock g_Clock;

uint32_t KernelRealTime() {
  if (g_Kernel && g_Kernel->GetTimer()) return g_Kernel->GetTimer()->GetRealTime();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

uint32_t UnitPathBudget::s_TickMs = UnitPathBudget::kDefaultTickMs;
uint32_t UnitPathBudget::s_SpentMs = 0;

void UnitPathBudget::BeginTick() {
  s_SpentMs = 0;
  if (!g_Kernel || !g_Kernel->m_engineCfg) return;
  const vokConsole* console = g_Kernel->GetEngineCfg().m_console;
  const CVar* var = console ? console->FindVariable(kSettingKey) : nullptr;
  if (var) s_TickMs = var->GetInt() > 0 ? static_cast<uint32_t>(var->GetInt()) : kDefaultTickMs;
}

void UnitPathBudget::SetClock(MsClock clock) { g_Clock = std::move(clock); }

// The last search may overrun the limit: 30 spent of 8 gives 0, where a bare unsigned subtraction
// would wrap to a huge remainder.
uint32_t UnitPathBudget::Remaining() { return s_SpentMs < s_TickMs ? s_TickMs - s_SpentMs : 0; }

uint32_t UnitPathBudget::Now() { return g_Clock ? g_Clock() : KernelRealTime(); }

// Unsigned subtraction survives a clock wrap: from 0xFFFFFFFE to 3 is 5.
void UnitPathBudget::Spend(uint32_t startMs) { s_SpentMs += Now() - startMs; }
