#pragma once
// UnitPathBudget: the time the units' path searches may take in one server tick. Beside the
// count of searches per tick (GPathSearch::TickCounters), no search starts once the searches
// of the tick have taken the setting "unitPathTickMs" (8 ms by default); a handler that finds
// the time spent asks again next tick, as it does when the count is spent. A search that has
// started keeps its own budget (kSearchMs) and ends its path, so a tick spends at most the
// setting plus one search.

#include <cstdint>

#include "core/Timer.h"

class UnitPathBudget {
 public:
  static constexpr uint32_t kDefaultTickMs = 8;
  static constexpr const char* kSettingKey = "unitPathTickMs";
  // What one grid search is given.
  static constexpr uint32_t kSearchMs = 32;

  // A new tick: nothing spent; the limit is read from the setting when there is one (a value
  // that is not a positive whole number gives the default).
  static void BeginTick();
  static void SetTickMs(uint32_t ms) { s_TickMs = ms; }
  static uint32_t GetTickMs() { return s_TickMs; }
  // The clock the spent time is read from; an empty one restores the Kernel timer's real time.
  static void SetClock(MsClock clock);

  // Milliseconds left in this tick (0 when spent).
  static uint32_t Remaining();
  // Reads the clock before a search, and adds the time since to the tick's spent time after it.
  static uint32_t Now();
  static void Spend(uint32_t startMs);
  // Milliseconds the searches of this tick have taken so far.
  static uint32_t GetSpentMs() { return s_SpentMs; }

 private:
  static uint32_t s_TickMs;
  static uint32_t s_SpentMs;
};
