/*
 * Gives the transport tests their peers and their bounded waits. Sends, reads, handshakes and the
 * wait for a child process all poll through WaitUntil on the real clock, while the fixture's host
 * runs on a clock that only the test moves. No helper runs the host in the background: those that
 * need it to act call Connect, FlushPeerQueues or ReceiveCommand inside the polled step.
 */
#include "NetTestSupport.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "core/Hooks.h"
#include "platform/clock/Clock.h"

namespace net_tests {

NetSettings LoopbackSettings() {
  NetSettings s;
  s.defaultPort = 0;
  s.broadcastPort = 0;
  s.beaconAddress = "127.0.0.1";
  return s;
}

// The step runs before the time is checked, so even ms = 0 gives it one try.
bool WaitUntil(const std::function<bool()>& step, uint32_t ms) {
  const uint32_t start = plat::MillisecondClock();
  for (;;) {
    if (step()) return true;
    if (plat::MillisecondClock() - start >= ms) return false;
    plat::SleepMs(1);
  }
}

// Spreads the sequence over several fields, so that mixed-up records show: 4 gives ObjID 4, Param1
// 4, Param2 -5 and Point[0] 2.0.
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

RawPeer::RawPeer(uint16_t port, uint16_t localPort, int receiveBuffer) {
  m_socket = plat::OpenTcpSocket();
  // The result of the bind is not reported; a test that needs this very port compares LocalPort
  // afterwards.
  if (localPort != 0) plat::BindSocket(m_socket, localPort);
  // Before the connection: the window it offers follows the buffer.
  if (receiveBuffer > 0) setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
  plat::NetAddress host;
  plat::ParseDottedAddress("127.0.0.1", port, host);
  if (!plat::ConnectSocket(m_socket, host, 2000)) Close();
  // Each write goes out at once, as a test means it.
  plat::SetSocketNoDelay(m_socket);
}

RawPeer::~RawPeer() { Close(); }

void RawPeer::Close() {
  plat::CloseSocket(m_socket);
  m_socket = plat::kNoSocket;
}

void RawPeer::Reset() {
  // Linger switched on with zero seconds makes the close discard unsent data and send a reset
  // instead of the normal end of stream.
  const linger abort{1, 0};
  setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
  Close();
}

std::size_t RawPeer::SendSome(const std::vector<unsigned char>& bytes) { return SendSome(bytes.data(), bytes.size()); }

std::size_t RawPeer::SendSome(const unsigned char* bytes, std::size_t size) {
  const int n = plat::SendSocket(m_socket, bytes, size);
  // A full socket and a failed one both come out as 0 here.
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool RawPeer::Send(const std::vector<unsigned char>& bytes) {
  std::size_t sent = 0;
  return WaitUntil([&] {
    const int n = plat::SendSocket(m_socket, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) sent += static_cast<std::size_t>(n);
    // An error ends the wait early with true, which is why the size is compared once more after
    // it.
    return sent == bytes.size() || n == plat::kNetError;
  }) && sent == bytes.size();
}

std::vector<unsigned char> RawPeer::Read(std::size_t count, uint32_t ms) {
  std::vector<unsigned char> out;
  unsigned char buffer[65536];
  WaitUntil(
      [&] {
        // Never asks for more than is missing, so the bytes of a following record stay in the
        // socket for the next Read. A count of SIZE_MAX reads until the close or the time limit.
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
        // Data still on its way is read and thrown away, since the close shows only behind it.
        const int n = plat::ReceiveSocket(m_socket, buffer, sizeof(buffer), false);
        return n == 0 || n == plat::kNetError;
      },
      ms);
}

int32_t Introduce(SmartNetManager& host, RawPeer& peer, const char* name, const char* mage) {
  // The request waits in the socket until the host polls, so one thread can play both ends.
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

bool JoinClient(SmartNetManager& host, SmartNetManager& client) {
  int32_t clientId = -1;
  const uint16_t port = host.GetLocalPort();
  // The client's Connect waits for the host's answer, so it needs its own thread; clientId is read
  // only after the join.
  std::thread joiner([&] { client.Connect("127.0.0.1", port, clientId); });
  int32_t id = -1;
  WaitUntil([&] {
    int32_t out = -1;
    id = host.Connect(nullptr, 0, out);
    return id >= 0;
  });
  joiner.join();
  return id == 1 && clientId == 1;
}

Owned::~Owned() { VOK_FREE(p); }

void HostFixture::SetUp() {
  host = std::make_unique<SmartNetManager>(LoopbackSettings(), clock.Function());
  ASSERT_TRUE(host->Start(SmartNetManager::MODE_HOST));
  // The settings ask for port 0, so the real port is known only once the host has started.
  port = host->GetLocalPort();
  ASSERT_NE(port, 0);
}

std::unique_ptr<RawPeer> HostFixture::Join(int32_t expectedId) {
  auto peer = std::make_unique<RawPeer>(port);
  EXPECT_TRUE(peer->Connected());
  EXPECT_EQ(Introduce(*host, *peer), expectedId);
  return peer;
}

// Null when the wait ran out. The fake clock stands still meanwhile, so time limits counted on it
// do not advance.
SimpleNetPacket* HostFixture::NextCommand(int32_t& sender) {
  SimpleNetPacket* packet = nullptr;
  WaitUntil([&] {
    host->FlushPeerQueues();
    packet = host->ReceiveCommand(sender);
    return packet != nullptr;
  });
  return packet;
}

int HostFixture::FillUntilBlocked(int32_t id) {
  for (int sent = 0; sent < 200000;) {
    CPositionPacket p;
    p.hdr.Command = SRV_CMD_DESTROYUNIT;
    p.hdr.ObjID = sent++;
    // The count includes the record that met the full socket: if ObjID 4 blocks, the result is 5.
    if (host->Send(id, &p.hdr, -1) == SmartNetManager::RESULT_WOULD_BLOCK) return sent;
    if (sent % 1000 == 0) host->FlushPeerQueues();
  }
  return -1;
}

ForkedPeer::~ForkedPeer() { Wait(0); }

void ForkedPeer::Start(const std::function<int()>& body) {
  // Output still buffered at the fork would be copied into the child and written twice.
  std::fflush(nullptr);
  m_pid = fork();
  // Also leaves when the fork failed; Wait then answers -1.
  if (m_pid != 0) return;
  // The child never outlives a stuck test.
  alarm(30);
  const int status = body();
  std::fflush(nullptr);
  // Skips the exit handlers and static destructors the child inherited from the test program,
  // hence the flush by hand before it.
  _exit(status);
}

int ForkedPeer::Wait(uint32_t ms) {
  if (m_pid <= 0) return -1;
  int status = 0;
  const bool ended = WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, ms);
  if (!ended) {
    kill(m_pid, SIGKILL);
    // Collects the killed child, so that no zombie stays behind.
    waitpid(m_pid, &status, 0);
  }
  // Makes the destructor's Wait(0) do nothing after an explicit Wait, so a process id that may
  // since belong to another process is not killed.
  m_pid = -1;
  // A child ended by a signal, such as its own alarm, has no exit status and gives -1 too.
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace net_tests
