/*
 * Checks how a host announces itself on the local network and how a client lists what it hears.
 * Two tests send real datagrams over loopback, and one hands datagrams straight to the client to
 * test its filter without a network. The last test covers the numbered keys a host answers for a
 * master server, and the failure reported when no listing service exists.
 */
#include "Server/net/GLanBeacon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "support/EngineTest.h"

using namespace net_tests;

namespace {

// A listening client and a host whose beacon goes to it over loopback.
struct BeaconPair {
  // Members are built in the order they are declared, so client has to stay declared before host:
  // HostSettings already uses it.
  BeaconPair() : client(LoopbackSettings()), host(HostSettings(client)) {}

  static NetSettings HostSettings(GLanBeacon& listener) {
    // The client has to be listening before its port is read, because the host's beacons are aimed
    // at that port.
    listener.Reset(GLanBeacon::MODE_CLIENT);
    NetSettings s = LoopbackSettings();
    s.broadcastPort = listener.GetLocalPort();
    return s;
  }

  // Refreshes the client until it lists count hosts (at most 5 s).
  bool Hears(std::size_t count) {
    // A refresh does not keep earlier hosts, so all the expected ones must be heard within a
    // single Update.
    return WaitUntil([&] {
      client.Update();
      return client.GetServers().size() >= count;
    });
  }

  GLanBeacon client;
  GLanBeacon host;
};

TEST(GLanBeacon, TheBeaconIsHeardOnLoopback) {
  BeaconPair pair;
  ASSERT_NE(pair.client.GetLocalPort(), 0);
  pair.host.Reset(GLanBeacon::MODE_HOST);
  pair.host.SetServerName("Greenvale");
  pair.host.SetPlayers({"Ilse", "Bran"});
  pair.host.SetPlayerLimit(4);
  // The setters come first because this one Update sends the beacon that the client is to hear.
  EXPECT_EQ(pair.host.Update(), 0u);
  ASSERT_TRUE(pair.Hears(1));
  const LanServerEntry& entry = pair.client.GetServers()[0];
  EXPECT_STREQ(entry.beacon.serverName, "Greenvale");
  EXPECT_STREQ(entry.beacon.banner, GetNetBanner(true));
  EXPECT_EQ(entry.beacon.playerLimit, 4);
  EXPECT_EQ(entry.beacon.players, 2);
  // 0x7F000001 is 127.0.0.1.
  EXPECT_EQ(plat::NetAddressHost(entry.address), 0x7F000001u);
  // A refresh that hears nothing leaves the list empty.
  pair.client.Update();
  EXPECT_TRUE(pair.client.GetServers().empty());
}

TEST(GLanBeacon, OnlyWholeBeaconsOfThisBuildAreListedOncePerSender) {
  GLanBeacon client(LoopbackSettings());
  const plat::NetAddress one = plat::MakeNetAddress(0x7F000001, 5000);
  const plat::NetAddress two = plat::MakeNetAddress(0x7F000001, 5001);
  LanBeaconDatagram beacon;
  std::strcpy(beacon.banner, GetNetBanner(true));
  beacon.players = 1;
  // One spare byte keeps the 209-byte call inside the buffer. A length of 207 is one short and 209
  // one over, so only 208 is accepted.
  std::vector<unsigned char> bytes(sizeof(beacon) + 1);
  std::memcpy(bytes.data(), &beacon, sizeof(beacon));
  EXPECT_FALSE(client.HearDatagram(one, bytes.data(), 207));
  EXPECT_FALSE(client.HearDatagram(one, bytes.data(), 209));
  EXPECT_TRUE(client.HearDatagram(one, bytes.data(), 208));
  beacon.players = 3;
  // The same sender again replaces its entry, so its player count goes from 1 to 3. The other
  // address differs only in its port, yet counts as a second sender: three accepted datagrams make
  // two entries.
  EXPECT_TRUE(client.HearDatagram(one, &beacon, 208));
  EXPECT_TRUE(client.HearDatagram(two, &beacon, 208));
  ASSERT_EQ(client.GetServers().size(), 2u);
  EXPECT_EQ(client.GetServers()[0].beacon.players, 3);
  // The size is still right here, so the foreign banner alone gets the datagram refused.
  std::strcpy(beacon.banner, "Ostragar");
  EXPECT_FALSE(client.HearDatagram(one, &beacon, 208));
}

TEST(GLanBeacon, DatagramsOfOtherSizesAreIgnoredOnTheWire) {
  BeaconPair pair;
  plat::NetAddress to;
  ASSERT_TRUE(plat::ParseDottedAddress("127.0.0.1", pair.client.GetLocalPort(), to));
  const plat::SocketHandle s = plat::OpenUdpSocket(false);
  LanBeaconDatagram beacon;
  std::strcpy(beacon.banner, GetNetBanner(true));
  std::vector<unsigned char> bytes(209, 0);
  std::memcpy(bytes.data(), &beacon, sizeof(beacon));
  // The results only show that the bytes left the socket; the size is judged by the receiving
  // client.
  EXPECT_EQ(plat::SendDatagram(s, bytes.data(), 207, to), 207);
  EXPECT_EQ(plat::SendDatagram(s, bytes.data(), 209, to), 209);
  EXPECT_EQ(plat::SendDatagram(s, bytes.data(), 208, to), 208);
  ASSERT_TRUE(pair.Hears(1));
  EXPECT_EQ(pair.client.GetServers().size(), 1u);
  plat::CloseSocket(s);
}

TEST(GLanBeacon, MasterServerKeysAndTheNullReporter) {
  GLanBeacon host(LoopbackSettings());
  host.SetServerName("Greenvale");
  host.SetLevelName("maps\\greenvale");
  host.SetPlayers({"Ilse", "Bran"});
  host.SetPlayerLimit(4);
  EXPECT_EQ(host.ServerKey(1), "Greenvale");
  EXPECT_EQ(host.ServerKey(3), "1.0");
  EXPECT_EQ(host.ServerKey(4), "0");
  EXPECT_EQ(host.ServerKey(5), "maps\\greenvale");
  EXPECT_EQ(host.ServerKey(8), "2");
  // Two players under a limit of four leave the game open. Filling all four places below turns the
  // same key to closedwaiting.
  EXPECT_EQ(host.ServerKey(11), "openwaiting");
  // A key without an answer gives an empty string, and 2 is also absent from the key list below.
  EXPECT_EQ(host.ServerKey(2), "");
  // Player indexes start at 0, so 1 is the second name and 2 is past the end.
  EXPECT_EQ(host.PlayerKey(21, 1), "Bran");
  EXPECT_EQ(host.PlayerKey(21, 2), "");
  EXPECT_EQ(host.KeyList(0), (std::vector<int>{1, 3, 4, 5, 8, 10, 11}));
  host.SetPlayers({"a", "b", "c", "d"});
  EXPECT_EQ(host.ServerKey(11), "closedwaiting");

  testing_support::LogCapture log;
  std::string hooked;
  // The hook must be set before StartReporting, which calls it with the error's code and text.
  host.SetErrorHook([&](const char* text) { hooked = text; });
  EXPECT_EQ(host.StartReporting(), NullMasterReporter::NO_SERVICE);
  EXPECT_FALSE(host.IsReporting());
  EXPECT_EQ(hooked, "Error adding server: 3, a DNS lookup (for the master server) failed");
  EXPECT_TRUE(log.Contains("Master server reporting is not available: no listing service is configured (port 22210)"));
  EXPECT_STREQ(GetReportingErrorText(5),
               "no challenge was received from the master - either the master is down, or a firewall is blocking UDP");
  EXPECT_STREQ(GetReportingErrorText(6), "");
}

}  // namespace
