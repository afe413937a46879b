#pragma once
// ServerProfile: the named timing section of one item server. The milliseconds of each timed
// call, by the system tick count, go to both accumulators of the section (the running total
// and the current frame's).

#include <cstdint>

#include "engine/items/ItemServerHost.h"

class ServerProfile {
 public:
  // Registers the section with the host of the moment; without a host nothing is timed.
  explicit ServerProfile(const char* name);

  // Times its own lifetime into the section.
  class Scope {
   public:
    explicit Scope(const ServerProfile& profile);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Profiler* m_profiler = nullptr;
  };

  uint32_t GetId() const { return m_id; }

 private:
  uint32_t m_id = ItemServerHost::kNoProfiler;
};
