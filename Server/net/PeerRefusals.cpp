/*
 * Counts refusals in one-second periods and limits the log lines separately for each reason.
 */
#include "Server/net/PeerRefusals.h"

bool PeerRefusals::Count(std::string_view reason, uint32_t now, int& unlogged) {
  unlogged = 0;
  if (!m_started || now - m_periodStart >= PERIOD_MS) {
    m_started = true;
    m_periodStart = now;
    m_inPeriod = 0;
  }
  ++m_inPeriod;
  // The map keeps a view, not a copy, so the text behind reason must outlive this object.
  auto [it, fresh] = m_reasons.try_emplace(reason, Reason{now, 0});
  if (fresh) return true;
  Reason& r = it->second;
  if (now - r.lastLine < PERIOD_MS) {
    ++r.unlogged;
    return false;
  }
  unlogged = r.unlogged;
  r = Reason{now, 0};
  return true;
}
