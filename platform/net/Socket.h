#pragma once
// Sockets of the platform, in the shape the transport needs: IPv4 TCP and UDP, every socket
// non-blocking, readiness asked with a poll of a given (usually zero) time-out, and sends
// that never raise SIGPIPE on a connection the other side closed.

#include <cstddef>
#include <cstdint>

namespace plat {

// The platform's IPv4 socket address, 16 bytes: family, port in network order, address in
// network order, eight zero bytes.
struct NetAddress {
  uint16_t family = 0;
  uint16_t port = 0;
  uint32_t addr = 0;
  uint8_t zero[8] = {};
};
static_assert(sizeof(NetAddress) == 16);

using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;

// Results of the transfers below besides a byte count.
constexpr int kNetError = -1;
constexpr int kNetWouldBlock = -3;

// One piece of a gathered send.
struct NetBuffer {
  const void* data;
  std::size_t size;
};

// An AF_INET address; hostOrderAddr and port in host order.
NetAddress MakeNetAddress(uint32_t hostOrderAddr, uint16_t port);
// The dotted form (four numbers) without any lookup; false for anything else.
bool ParseDottedAddress(const char* text, uint16_t port, NetAddress& out);
// A dotted address as it stands, any other name through the resolver (its first IPv4 address).
bool ResolveHost(const char* name, uint16_t port, NetAddress& out);
// Family, port and address equal.
bool SameNetAddress(const NetAddress& a, const NetAddress& b);
bool IsZeroAddress(const NetAddress& a);
uint16_t NetAddressPort(const NetAddress& a);
// The address in host order.
uint32_t NetAddressHost(const NetAddress& a);

// The last socket error of the calling thread (errno).
uint32_t LastNetError();

SocketHandle OpenTcpSocket();
// broadcast: the socket may send to broadcast addresses.
SocketHandle OpenUdpSocket(bool broadcast);
// Binds to any local address; port 0 lets the platform choose.
bool BindSocket(SocketHandle s, uint16_t port);
bool ListenSocket(SocketHandle s, int backlog);
// kNoSocket when nobody is waiting or on an error.
SocketHandle AcceptSocket(SocketHandle s, NetAddress& peer);
// Waits at most timeoutMs for the connection to be made or refused.
bool ConnectSocket(SocketHandle s, const NetAddress& to, int timeoutMs);
// Readiness within timeoutMs (0: an answer at once). An error or a hang-up counts as ready
// for reading, so that the read reports it.
bool SocketReadable(SocketHandle s, int timeoutMs);
bool SocketWritable(SocketHandle s, int timeoutMs);

// Bytes read; 0 when the other side closed the connection in order; kNetWouldBlock when
// nothing is there; kNetError on an error. peek leaves the bytes in the socket.
int ReceiveSocket(SocketHandle s, void* buffer, std::size_t size, bool peek);
// Bytes sent (possibly fewer than asked), kNetWouldBlock or kNetError.
int SendSocket(SocketHandle s, const void* data, std::size_t size);
// The buffers in order with one system call; the same results as SendSocket.
int SendSocketGather(SocketHandle s, const NetBuffer* buffers, int count);
int SendDatagram(SocketHandle s, const void* data, std::size_t size, const NetAddress& to);
// One datagram, at most size bytes; kNetWouldBlock when none waits.
int ReceiveDatagram(SocketHandle s, void* buffer, std::size_t size, NetAddress& from);

void ShutdownSocket(SocketHandle s);
void CloseSocket(SocketHandle s);
void SetSocketBuffers(SocketHandle s, int bytes);
// Close at once, without lingering over unsent data.
void SetSocketNoLinger(SocketHandle s);
// Small records go out without waiting to be joined by later ones.
void SetSocketNoDelay(SocketHandle s);
// The port the socket is bound to, in host order; 0 when unknown.
uint16_t SocketLocalPort(SocketHandle s);

}  // namespace plat
