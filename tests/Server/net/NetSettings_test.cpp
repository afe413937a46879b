#include "Server/net/NetSettings.h"

#include <gtest/gtest.h>

#include <cstring>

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
  cfg.m_console->UnregisterVariable(&beacon);
  g_Kernel->m_engineCfg = previous;
}

TEST(NetSettings, TheBannerFollowsVersionChecking) {
  EXPECT_STREQ(GetNetBanner(false), "Ostragar");
  const char* release = GetNetBanner(true);
  EXPECT_EQ(std::strncmp(release, "Ostragar release build v1.2 (", 29), 0);
  EXPECT_EQ(release[std::strlen(release) - 1], ')');
  EXPECT_LT(std::strlen(release), 100u);
}

}  // namespace
