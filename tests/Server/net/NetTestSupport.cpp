#include "NetTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/clock/Clock.h"

namespace net_tests {

NetSettings LoopbackSettings() {
  NetSettings s;
  s.defaultPort = 0;
  s.broadcastPort = 0;
  s.beaconAddress = "127.0.0.1";
  return s;
}

bool WaitUntil(const std::function<bool()>& step, uint32_t ms) {
  const uint32_t start = plat::MillisecondClock();
  for (;;) {
    if (step()) return true;
    if (plat::MillisecondClock() - start >= ms) return false;
    plat::SleepMs(1);
  }
}

CClientPacket Command(uint8_t command, int32_t sequence) {
  CClientPacket p;
  p.hdr.Command = command;
  p.hdr.ObjID = sequence;
  p.Param1 = sequence;
  p.Param2 = ~sequence;
  p.Point[0] = static_cast<float>(sequence) * 0.5f;
  return p;
}

CTextPacket ConnectRequest(const char* banner, const char* name, const char* mage) {
  CTextPacket p;
  p.hdr.Command = CMD_CONNECT;
  WritePacketText(p.Text1, banner);
  WritePacketTextPair(p.Text2, name, mage);
  return p;
}

RawPeer::RawPeer(uint16_t port) {
  m_socket = plat::OpenTcpSocket();
  plat::NetAddress host;
  plat::ParseDottedAddress("127.0.0.1", port, host);
  if (!plat::ConnectSocket(m_socket, host, 2000)) Close();
}

RawPeer::~RawPeer() { Close(); }

void RawPeer::Close() {
  plat::CloseSocket(m_socket);
  m_socket = plat::kNoSocket;
}

std::size_t RawPeer::SendSome(const std::vector<unsigned char>& bytes) {
  const int n = plat::SendSocket(m_socket, bytes.data(), bytes.size());
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool RawPeer::Send(const std::vector<unsigned char>& bytes) {
  std::size_t sent = 0;
  return WaitUntil([&] {
    const int n = plat::SendSocket(m_socket, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) sent += static_cast<std::size_t>(n);
    return sent == bytes.size() || n == plat::kNetError;
  }) && sent == bytes.size();
}

std::vector<unsigned char> RawPeer::Read(std::size_t count, uint32_t ms) {
  std::vector<unsigned char> out;
  unsigned char buffer[65536];
  WaitUntil(
      [&] {
        const std::size_t want = std::min(sizeof(buffer), count - out.size());
        const int n = plat::ReceiveSocket(m_socket, buffer, want, false);
        if (n > 0) out.insert(out.end(), buffer, buffer + n);
        return out.size() >= count || n == 0 || n == plat::kNetError;
      },
      ms);
  return out;
}

bool RawPeer::SeesClose(uint32_t ms) {
  unsigned char buffer[4096];
  return WaitUntil(
      [&] {
        const int n = plat::ReceiveSocket(m_socket, buffer, sizeof(buffer), false);
        return n == 0 || n == plat::kNetError;
      },
      ms);
}

int32_t Introduce(SmartNetManager& host, RawPeer& peer, const char* name, const char* mage) {
  if (!peer.Send(BytesOf(ConnectRequest(GetNetBanner(true), name, mage)))) return -1;
  int32_t id = -1;
  WaitUntil([&] {
    int32_t out = -1;
    id = host.Connect(nullptr, 0, out);
    return id >= 0;
  });
  // The host's reply.
  peer.Read(sizeof(CTextPacket));
  return id;
}

ForkedPeer::~ForkedPeer() { Wait(0); }

void ForkedPeer::Start(const std::function<int()>& body) {
  std::fflush(nullptr);
  m_pid = fork();
  if (m_pid != 0) return;
  // The child never outlives a stuck test.
  alarm(30);
  const int status = body();
  std::fflush(nullptr);
  _exit(status);
}

int ForkedPeer::Wait(uint32_t ms) {
  if (m_pid <= 0) return -1;
  int status = 0;
  const bool ended = WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, ms);
  if (!ended) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
  }
  m_pid = -1;
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace net_tests
