// Two real programs on loopback: one hosts from the command line ("-host"), the other joins
// it ("-connect 127.0.0.1"); the host creates the game on the level for two in its lobby and
// starts it once the guest is in, and both load that level and run its game (the host's once
// a key ends its loading screen, the guest's once the host's game starts). Then the guest
// presses its debug keys Alt+0 to Alt+9: without "netDebug" they change nothing on the host,
// whose game goes on and whose guest keeps its player; with it they pause the host and switch
// the guest's player, which shows the keys do reach the game. Each program's input is a
// script stepped by frames; the test orders the two with the scripts' awaited files, made
// once the other program has got where the next events must follow it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineTest.h"
#include "viskor/GameFolder.h"
#include "viskor/KeyScript.h"
#include "viskor/ViskordProcess.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing_support::ReadFile;
using viskor_tests::GameFolder;
using viskor_tests::kExitTimeout;
using viskor_tests::kFixedStep;
using viskor_tests::kGameRuns;
using viskor_tests::KeyScript;
using viskor_tests::kScanConsole;
using viskor_tests::kScanEnter;
using viskor_tests::kScanLeftAlt;
using viskor_tests::kStartTimeout;
using viskor_tests::ScanOf;
using viskor_tests::ViskordProcess;

// Bounds on the wall clock for two sanitizer builds on a busy machine: to meet in the lobby,
// to load the level, and for each step of the scripts after that.
constexpr seconds kJoinTimeout{120};
constexpr seconds kLevelTimeout{180};
constexpr seconds kStepTimeout{90};
constexpr milliseconds kNetPollInterval{50};

// The lobby on the 800 by 600 screen: its first level row, the check box that lists the game
// on the internet and its create/start button (112 + 20, 84 + 76; 112 + 400, 84 + 270 and
// 112 + 550, 84 + 540 on the 1024 by 768 interface screen).
constexpr int kFirstLevelX = 240;
constexpr int kFirstLevelY = 135;
constexpr int kOnlineX = 416;
constexpr int kOnlineY = 287;
constexpr int kOkX = 560;
constexpr int kOkY = 499;
// Frames for a window to come up or a game to settle, in game milliseconds.
constexpr int kSettleMs = 2000;
constexpr int kAfterKeysMs = 3000;
// Scroll Lock, which the game binds to nothing, tried every half second of game time.
constexpr int kScanUnbound = 0x46;
constexpr int kKeyTries = 20;
constexpr int kTryEveryMs = 500;

// The level for two players of the sample data, the only one the lobby offers.
constexpr const char* kLevelLoaded = "-- Loading Level: data\\maps\\highpass.ssl --";

// The host's beacon: banner and game name of 100 bytes each, the player limit and count.
constexpr std::size_t kBeaconSize = 208;
constexpr std::size_t kBeaconCountAt = 204;

// A port of the kind nobody on this machine uses now, found by binding port 0.
uint16_t FreeNetPort(int type) {
  const int s = ::socket(AF_INET, type, 0);
  if (s < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  uint16_t port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(s);
  return port;
}

// Where the host's beacon goes: the player count it tells.
class NetBeaconEar {
 public:
  explicit NetBeaconEar(uint16_t port) : m_socket(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    m_bound = m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
              ::fcntl(m_socket, F_SETFL, O_NONBLOCK) == 0;
  }
  ~NetBeaconEar() {
    if (m_socket >= 0) ::close(m_socket);
  }
  NetBeaconEar(const NetBeaconEar&) = delete;
  NetBeaconEar& operator=(const NetBeaconEar&) = delete;

  bool Bound() const { return m_bound; }
  // The highest player count of the beacons waiting now; -1 without one.
  int32_t Players() {
    int32_t players = -1;
    unsigned char datagram[512];
    for (int n = 0; n < 64; ++n) {
      const ssize_t size = ::recv(m_socket, datagram, sizeof(datagram), 0);
      if (size < 0) break;
      if (static_cast<std::size_t>(size) != kBeaconSize) continue;
      int32_t count = 0;
      std::memcpy(&count, datagram + kBeaconCountAt, sizeof(count));
      players = std::max(players, count);
    }
    return players;
  }

 private:
  int m_socket;
  bool m_bound = false;
};

// A console line typed in a stepped script: the console opened, the line, the console closed.
KeyScript& TypeInConsole(KeyScript& keys, const std::string& line) {
  return keys.Tap(kScanConsole).Type(line).Tap(kScanConsole);
}

// The objects of a saved scene of the class, by object id: each one's attributes.
using SavedObjects = std::map<std::string, std::map<std::string, std::string>>;

SavedObjects ObjectsOfClass(const std::string& xml, const std::string& className) {
  static const std::regex kObject("<object ([^>]*)>");
  static const std::regex kAttribute("([A-Za-z_0-9]+)=\"([^\"]*)\"");
  SavedObjects objects;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kObject); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[1].str();
    std::map<std::string, std::string> fields;
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), kAttribute); a != std::sregex_iterator();
         ++a) {
      fields[(*a)[1].str()] = (*a)[2].str();
    }
    if (fields["ClassName"] == className) objects[fields["ObjectID"]] = fields;
  }
  return objects;
}

class ViskordNetworkTest : public ::testing::TestWithParam<int> {
 protected:
  ViskordNetworkTest()
      : m_gamePort(FreeNetPort(SOCK_STREAM)),
        m_beaconPort(FreeNetPort(SOCK_DGRAM)),
        m_host(Config(), ""),
        m_guest(Config(), "") {}

  std::string Config() const {
    return "vidRenderToNull=\"1\" vidWidth=\"800\" vidHeight=\"600\" vidFullScreen=\"0\" netDefaultPort=\"" +
           std::to_string(m_gamePort) + "\" netBroadcastPort=\"" + std::to_string(m_beaconPort) + "\" netDebug=\"" +
           std::to_string(GetParam()) + "\"";
  }

  static bool Start(ViskordProcess& program, const GameFolder& folder, const KeyScript& keys,
                    std::vector<std::string> arguments) {
    folder.Dir().Write("keys.txt", keys.Text());
    for (const char* option : {"-fixedStep", kFixedStep, "-console", "-inputScript", "keys.txt"}) {
      arguments.emplace_back(option);
    }
    return program.Start(VISKORD_PATH, folder.Dir().Path(), arguments);
  }

  // Lets the program's script go on past its await of the file.
  static void Release(const GameFolder& folder, const std::string& file) { folder.Dir().Write(file, "go"); }

  bool WaitForJoin(NetBeaconEar& ear) {
    const auto deadline = std::chrono::steady_clock::now() + kJoinTimeout;
    while (std::chrono::steady_clock::now() < deadline && !m_hostProgram.HasEnded() && !m_guestProgram.HasEnded()) {
      if (ear.Players() >= 2) return true;
      std::this_thread::sleep_for(kNetPollInterval);
    }
    return false;
  }

  std::string Logs() const {
    return "--- host ---\n" + m_hostProgram.Log() + "\n--- guest ---\n" + m_guestProgram.Log();
  }

  uint16_t m_gamePort;
  uint16_t m_beaconPort;
  GameFolder m_host;
  GameFolder m_guest;
  ViskordProcess m_hostProgram;
  ViskordProcess m_guestProgram;
};

TEST_P(ViskordNetworkTest, TheGuestsDebugKeysReachTheHostOnlyWithNetDebug) {
  const bool netDebug = GetParam() != 0;
  ASSERT_NE(m_gamePort, 0);
  ASSERT_NE(m_beaconPort, 0);
  NetBeaconEar ear(m_beaconPort);
  ASSERT_TRUE(ear.Bound());

  // The host picks the level, unticks the internet listing (which the command line ticks and
  // which no master server answers here), creates the game under the name offered, starts it
  // once the guest is in, saves its game once it runs and twice after the guest's keys.
  KeyScript host = KeyScript::Stepped();
  host.Wait(kSettleMs).Click(kFirstLevelX, kFirstLevelY).Click(kOnlineX, kOnlineY).Click(kOkX, kOkY);
  host.Wait(kSettleMs).Tap(kScanEnter);
  host.Await("joined").Click(kOkX, kOkY).Await("running");
  // Once every peer is there the host's loading screen waits for a key; a key without a
  // binding ends the wait whenever it comes.
  for (int i = 0; i < kKeyTries; ++i) host.Tap(kScanUnbound).Wait(kTryEveryMs);
  host.Wait(kSettleMs);
  TypeInConsole(host, "/saveScene before.xml").Await("keyed").Wait(kAfterKeysMs);
  TypeInConsole(host, "/saveScene after1.xml").Wait(kAfterKeysMs);
  TypeInConsole(host, "/saveScene after2.xml");
  // The guest presses Alt with each digit, then leaves a mark in its log.
  KeyScript guest = KeyScript::Stepped();
  guest.Await("keys");
  for (char digit : std::string("1234567890")) guest.Hold(kScanLeftAlt, ScanOf(digit), viskor_tests::kFixedStepMs);
  guest.Wait(kSettleMs);
  TypeInConsole(guest, "/saveScene mark.xml");

  ASSERT_TRUE(Start(m_hostProgram, m_host, host, {"-host", "-name", "Hostess"}));
  ASSERT_TRUE(Start(m_guestProgram, m_guest, guest, {"-connect", "127.0.0.1", "-name", "Guest"}));
  ASSERT_TRUE(WaitForJoin(ear)) << "the guest did not join the host's game\n" << Logs();
  Release(m_host, "joined");
  ASSERT_TRUE(m_hostProgram.WaitForLog(kGameRuns, kLevelTimeout)) << Logs();
  ASSERT_TRUE(m_guestProgram.WaitForLog(kGameRuns, kLevelTimeout)) << Logs();
  EXPECT_NE(m_hostProgram.Log().find(kLevelLoaded), std::string::npos) << Logs();
  EXPECT_NE(m_guestProgram.Log().find(kLevelLoaded), std::string::npos) << Logs();
  Release(m_host, "running");

  ASSERT_TRUE(m_hostProgram.WaitForLog("before.xml", kStepTimeout)) << Logs();
  Release(m_guest, "keys");
  ASSERT_TRUE(m_guestProgram.WaitForLog("mark.xml", kStepTimeout)) << Logs();
  Release(m_host, "keyed");
  ASSERT_TRUE(m_hostProgram.WaitForLog("after2.xml", kStepTimeout)) << Logs();
  m_guestProgram.Signal(SIGTERM);
  m_hostProgram.Signal(SIGTERM);
  EXPECT_EQ(m_guestProgram.WaitForExit(kExitTimeout), 0) << Logs();
  EXPECT_EQ(m_hostProgram.WaitForExit(kExitTimeout), 0) << Logs();

  const std::string before = ReadFile(m_host.Dir().File("before.xml"));
  const std::string after1 = ReadFile(m_host.Dir().File("after1.xml"));
  const std::string after2 = ReadFile(m_host.Dir().File("after2.xml"));
  ASSERT_FALSE(before.empty()) << Logs();
  ASSERT_FALSE(after2.empty()) << Logs();
  const SavedObjects playersBefore = ObjectsOfClass(before, "GPlayer");
  const SavedObjects playersAfter = ObjectsOfClass(after2, "GPlayer");
  ASSERT_EQ(playersBefore.size(), 2u) << Logs();
  ASSERT_EQ(playersAfter.size(), 2u);
  int switched = 0;
  for (const auto& [id, fields] : playersBefore) {
    const auto after = playersAfter.find(id);
    ASSERT_NE(after, playersAfter.end()) << "player " << id << " is gone";
    switched += after->second.at("Belong") != fields.at("Belong") ? 1 : 0;
  }
  // A paused game keeps its whole scene from one save to the next; one that runs does not.
  if (netDebug) {
    EXPECT_EQ(switched, 1) << "the guest's player did not switch";
    EXPECT_EQ(after1, after2) << "the host did not pause";
  } else {
    EXPECT_EQ(switched, 0);
    EXPECT_NE(after1, after2) << "the host's game stood still";
  }
}

INSTANTIATE_TEST_SUITE_P(NetDebug, ViskordNetworkTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? std::string("On") : std::string("Off"); });

}  // namespace
