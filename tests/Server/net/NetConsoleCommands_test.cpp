/*
 * Drives the statistics commands through a console and collects their output in a vector, first
 * with no manager set, then with one whose clock the test moves.
 */
#include "Server/net/NetConsoleCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "support/EngineTest.h"

using namespace net_tests;

namespace {

TEST(NetConsoleCommands, StartAndPrintTheStatisticsOfTheRunningManager) {
  EngineCfg cfg;
  std::vector<std::string> printed;
  NetConsoleCommands commands(*cfg.m_console, [&](const CStr& text) { printed.emplace_back(text.c_str()); });

  cfg.m_console->ExecuteLine("/netStartStats");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "Error: No active network manager available.\n");

  FakeClock clock;
  SmartNetManager net(LoopbackSettings(), clock.Function());
  net.Start(SmartNetManager::MODE_LOCAL);
  SmartNetManager::g_NetManager = &net;
  cfg.m_console->ExecuteLine("/netStartStats");
  // 1500 ms on the fake clock become the 1.50 sec in both reports below.
  clock.now += 1500;
  cfg.m_console->ExecuteLine("/netPrintStats");
  ASSERT_EQ(printed.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(printed[1].rfind("Network statistic for 1.50 sec.\n", 0), 0u);

  testing_support::TempDir dir;
  cfg.m_console->ExecuteLine(("/netPrintStats " + dir.File("stats.txt")).c_str());
  EXPECT_EQ(testing_support::ReadFile(dir.File("stats.txt")).rfind("Network statistic for 1.50 sec.\r\n---", 0), 0u);
  // Still 2: given a file name, the command writes there and prints nothing.
  EXPECT_EQ(printed.size(), 2u);
  // net is a local, so the global pointer must not outlive it.
  SmartNetManager::g_NetManager = nullptr;
}

}  // namespace
