#pragma once
// Helpers of the transport tests: a clock the test moves, settings for loopback, a raw TCP
// peer that says exactly what a test wants (hostile or not), bounded waits, and a second
// process for the tests that need two.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Server/net/NetSettings.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "platform/net/Socket.h"

namespace net_tests {

struct FakeClock {
  uint32_t now = 1000;
  SmartNetManager::Clock Function() {
    return [this] { return now; };
  }
};

// Every port chosen by the platform; the beacon on loopback.
NetSettings LoopbackSettings();

// Repeats step until it returns true or ms of real time passed; true when it did.
bool WaitUntil(const std::function<bool()>& step, uint32_t ms = 5000);

template <class Record>
std::vector<unsigned char> BytesOf(const Record& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(&r);
  return std::vector<unsigned char>(p, p + sizeof(Record));
}

CClientPacket Command(uint8_t command, int32_t sequence);
CTextPacket ConnectRequest(const char* banner, const char* name, const char* mage);

// A TCP connection to 127.0.0.1 driven byte by byte by the test.
class RawPeer {
 public:
  // localPort 0: a port of the platform's choice; receiveBuffer 0: the platform's size.
  explicit RawPeer(uint16_t port, uint16_t localPort = 0, int receiveBuffer = 0);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool Connected() const { return m_socket != plat::kNoSocket; }
  // Writes all bytes, waiting at most 5 s; false when they did not go.
  bool Send(const std::vector<unsigned char>& bytes);
  // Writes what the socket takes now; the bytes written.
  std::size_t SendSome(const std::vector<unsigned char>& bytes);
  std::size_t SendSome(const unsigned char* bytes, std::size_t size);
  // Reads until count bytes came, the connection closed or ms passed.
  std::vector<unsigned char> Read(std::size_t count, uint32_t ms = 5000);
  // True when the host closed the connection within ms.
  bool SeesClose(uint32_t ms = 5000);
  void Close();
  // Closes with a reset: the host's next write fails, and the port is free at once.
  void Reset();
  uint16_t LocalPort() const { return plat::SocketLocalPort(m_socket); }

 private:
  plat::SocketHandle m_socket = plat::kNoSocket;
};

// Takes a raw peer through the handshake; its peer id, or -1.
int32_t Introduce(SmartNetManager& host, RawPeer& peer, const char* name = "raw", const char* mage = "Player1");

// A started client manager joins a started host manager (the host answers from this thread);
// true when both ends know each other as peer 1.
bool JoinClient(SmartNetManager& host, SmartNetManager& client);

// A packet taken from the manager, freed at the end of the scope.
struct Owned {
  SimpleNetPacket* p;
  ~Owned();
};

// A host on loopback with a clock the test moves, and raw peers that join it.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  std::unique_ptr<RawPeer> Join(int32_t expectedId);
  // Frames of the host until a command came, at most 5 s; it is the caller's.
  SimpleNetPacket* NextCommand(int32_t& sender);
  // Sends position records (ObjID 0, 1, 2 ...) to a peer that does not read until the host
  // has to hold them; the count sent, or -1 when the socket never filled.
  int FillUntilBlocked(int32_t id);

  FakeClock clock;
  std::unique_ptr<SmartNetManager> host;
  uint16_t port = 0;
};

// A function run in a child process; its result is the child's exit status.
class ForkedPeer {
 public:
  ForkedPeer() = default;
  ~ForkedPeer();
  ForkedPeer(const ForkedPeer&) = delete;
  ForkedPeer& operator=(const ForkedPeer&) = delete;

  void Start(const std::function<int()>& body);
  // The exit status, or -1 when the child did not end within ms (it is then killed).
  int Wait(uint32_t ms);

 private:
  pid_t m_pid = -1;
};

}  // namespace net_tests
