#pragma once
// The records of one peer that the host refused: which of them go to the log (the first of
// each reason in a second, later lines with the count of those left out) and how many came
// within the current second, by which the manager decides to drop the peer.

#include <cstdint>
#include <map>
#include <string_view>

class PeerRefusals {
 public:
  static constexpr uint32_t PERIOD_MS = 1000;

  // Counts one refusal at now (ms, wrapping). True when its line is due; unlogged then holds
  // the refusals of that reason since its last line that were left out.
  bool Count(std::string_view reason, uint32_t now, int& unlogged);
  // Refusals counted within the current period.
  uint32_t InPeriod() const { return m_inPeriod; }

 private:
  struct Reason {
    uint32_t lastLine = 0;
    int unlogged = 0;
  };
  std::map<std::string_view, Reason> m_reasons;
  bool m_started = false;
  uint32_t m_periodStart = 0;
  uint32_t m_inPeriod = 0;
};
