/*
 * Registers a named section with the item server host and adds the ticks that pass during a
 * Scope's lifetime to it.
 */
#include "engine/items/ServerProfile.h"

#include "core/Profiler.h"
#include "platform/clock/Clock.h"

ServerProfile::ServerProfile(const char* name) {
  if (ItemServerHost* host = GetItemServerHost()) m_id = host->AddProfiler(CStr(name));
}

ServerProfile::Scope::Scope(const ServerProfile& profile) {
  ItemServerHost* host = GetItemServerHost();
  if (!host || profile.m_id == ItemServerHost::kNoProfiler) return;
  m_profiler = host->GetProfiler(profile.m_id);
  if (m_profiler) m_profiler->m_start = plat::TickCount();
}

ServerProfile::Scope::~Scope() {
  if (!m_profiler) return;
  // Unsigned subtraction survives a counter wrap: from 0xFFFFFFF0 to 0x10 gives 32.
  const uint32_t elapsed = plat::TickCount() - m_profiler->m_start;
  m_profiler->m_total += elapsed;
  m_profiler->m_accumulated += elapsed;
}
