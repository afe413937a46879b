// A damaged block stops the program through the breakpoint trap, whose handler (the crash
// reporter) writes a report and may allocate while doing so. The heap must not be locked then.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <ostream>
#include <string>

#include "engine/core/MemoryManager.h"

namespace {

constexpr int kReportAllocated = 0;
constexpr int kReportGotNothing = 3;
// A handler stuck on the heap's lock is ended by the alarm, failing the expected exit code.
constexpr unsigned kWatchdogSeconds = 10;

MemoryManager* g_reportHeap = nullptr;

void AllocatingReporter(int) {
  void* report = g_reportHeap->Alloc(200, "CrashReport.cpp", 1);
  _exit(report ? kReportAllocated : kReportGotNothing);
}

using Damage = void (*)(MemoryManager& heap);

struct ReportCase {
  const char* name;
  Damage damage;
};

unsigned char* DamagedBlock(MemoryManager& heap, int offset) {
  auto* block = static_cast<unsigned char*>(heap.Alloc(40, "damaged.cpp", 9));
  block[40 + offset] ^= 0xFF;
  return block;
}

const ReportCase kReportCases[] = {
    {"EndGuardOnFree", [](MemoryManager& heap) { heap.Free(DamagedBlock(heap, 0)); }},
    {"StartGuardOnFree", [](MemoryManager& heap) { heap.Free(DamagedBlock(heap, -41)); }},
    {"EndGuardOnRealloc", [](MemoryManager& heap) { heap.Realloc(DamagedBlock(heap, 1), 90, nullptr, 0); }},
    {"BlockCheck", [](MemoryManager& heap) {
       DamagedBlock(heap, 2);
       heap.CheckBlocks("memory.log");
     }},
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class MemoryReportDeathTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(MemoryReportDeathTest, TheTrapHandlerCanAllocate) {
  auto run = [] {
    alarm(kWatchdogSeconds);
    MemoryManager heap;
    g_reportHeap = &heap;
    std::signal(SIGTRAP, AllocatingReporter);
    GetParam().damage(heap);
    _exit(kReportGotNothing);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(kReportAllocated), "");
}

INSTANTIATE_TEST_SUITE_P(Damages, MemoryReportDeathTest, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
