/*
 * Checks where the transport's settings come from: the defaults of NetSettings, the engine
 * configuration and the console variables. FromConfig finds the configuration through g_Kernel, so
 * both tests that call it put their own EngineCfg there and restore the previous one at the end.
 */
#include "Server/net/NetSettings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Server/net/NetConsoleCommands.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"

namespace {

TEST(NetSettings, ComeFromTheConfigurationWithTheBeaconOnLoopbackByDefault) {
  EXPECT_EQ(NetSettings().beaconAddress, "127.0.0.1");
  CVar beacon(kBeaconAddressKey, "127.0.0.9", CVAR_STRING, 0);
  EngineCfg cfg;
  EngineCfg* previous = g_Kernel->m_engineCfg;
  g_Kernel->m_engineCfg = &cfg;
  cfg.m_netDefaultPort.SetValue("23456");
  cfg.m_netCheckVersion.SetValue("0");
  NetSettings s = NetSettings::FromConfig();
  EXPECT_EQ(s.defaultPort, 23456);
  EXPECT_EQ(s.broadcastPort, 12345);
  EXPECT_EQ(s.gameSpyPort, 22210);
  EXPECT_FALSE(s.checkVersion);
  EXPECT_EQ(s.beaconAddress, "127.0.0.1");
  cfg.m_console->RegisterVariable(&beacon, nullptr);
  EXPECT_EQ(NetSettings::FromConfig().beaconAddress, "127.0.0.9");
  // The console was given the address of a local, so it is taken out again before the test ends.
  cfg.m_console->UnregisterVariable(&beacon);
  g_Kernel->m_engineCfg = previous;
}

TEST(NetSettings, TheTransportsLimitsComeFromItsConsoleVariables) {
  EngineCfg cfg;
  EngineCfg* previous = g_Kernel->m_engineCfg;
  g_Kernel->m_engineCfg = &cfg;
  const NetSettings defaults;
  EXPECT_EQ(defaults.stallDropMs, 10000u);
  {
    // The limits' console variables live as long as this object; the inner scope ends it while cfg
    // is still in use.
    NetConsoleCommands commands(*cfg.m_console, [](const CStr&) {});
    ASSERT_NE(cfg.m_console->FindVariable("netStallDropMs"), nullptr);
    EXPECT_STREQ(cfg.m_console->FindVariable("netStallDropMs")->GetText(), "10000");
    cfg.m_console->ExecuteLine("/netStallDropMs 2500");
    cfg.m_console->ExecuteLine("/netFrameRecords 64");
    cfg.m_console->ExecuteLine("/netFrameReadMs 3");
    cfg.m_console->ExecuteLine("/netRefusedPerSecond 5");
    // Not a positive number: the default stays.
    cfg.m_console->ExecuteLine("/netQueueLimit -4");
    const NetSettings s = NetSettings::FromConfig();
    EXPECT_EQ(s.stallDropMs, 2500u);
    EXPECT_EQ(s.frameRecords, 64u);
    EXPECT_EQ(s.frameReadMs, 3u);
    EXPECT_EQ(s.refusedPerSecond, 5u);
    EXPECT_EQ(s.queueLimit, defaults.queueLimit);
  }
  EXPECT_EQ(cfg.m_console->FindVariable("netStallDropMs"), nullptr);
  // With the variable gone, the 2500 set above no longer counts and the default of 10000 is back.
  EXPECT_EQ(NetSettings::FromConfig().stallDropMs, defaults.stallDropMs);
  g_Kernel->m_engineCfg = previous;
}

TEST(NetSettings, TheBannerFollowsVersionChecking) {
  EXPECT_STREQ(GetNetBanner(false), "Ostragar");
  const char* release = GetNetBanner(true);
  // 29 is the length of the text up to and including the bracket, so what stands inside the
  // brackets may vary.
  EXPECT_EQ(std::strncmp(release, "Ostragar release build v1.2 (", 29), 0);
  EXPECT_EQ(release[std::strlen(release) - 1], ')');
  EXPECT_LT(std::strlen(release), 100u);
}

}  // namespace
