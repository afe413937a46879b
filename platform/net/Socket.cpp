/*
 * Wraps the system's IPv4 socket calls for the transport. Handles made by OpenSocket or
 * AcceptSocket are non-blocking, so waiting happens in WaitFor, and the sends and receives pass
 * through TransferResult, which tells "nothing now" from a real error. Failures leave their cause
 * in errno, which LastNetError reads, so ask for it before making another system call.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Port and address are already in network order and are copied without swapping. The family is
// AF_INET whatever a.family holds.
sockaddr_in ToSockaddr(const NetAddress& a) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_port = a.port;
  out.sin_addr.s_addr = a.addr;
  return out;
}

NetAddress FromSockaddr(const sockaddr_in& in) {
  NetAddress out;
  out.family = AF_INET;
  out.port = in.sin_port;
  out.addr = in.sin_addr.s_addr;
  return out;
}

bool SetNonBlocking(SocketHandle s) {
  const int flags = fcntl(s, F_GETFL, 0);
  return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Returns a non-blocking handle that is not inherited across exec, or kNoSocket. If the mode
// cannot be set, the descriptor is closed here, since the caller never learns its number.
SocketHandle OpenSocket(int type) {
  const SocketHandle s = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (s < 0) return kNoSocket;
  if (!SetNonBlocking(s)) {
    close(s);
    return kNoSocket;
  }
  return s;
}

bool WaitFor(SocketHandle s, short events, int timeoutMs) {
  if (s < 0) return false;
  pollfd p{s, events, 0};
  int r;
  do {
    // A signal can interrupt poll before anything happened; it is asked again so that the
    // interruption is not taken for a time-out.
    r = poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  // poll reports the three error bits without being asked. Counting them as ready lets the
  // caller's next transfer fetch the actual error.
  return r > 0 && (p.revents & (events | POLLERR | POLLHUP | POLLNVAL)) != 0;
}

// Has to be given the system call's result directly, because it reads errno, which another call
// could change. Zero passes through unchanged.
int TransferResult(ssize_t n) {
  if (n >= 0) return static_cast<int>(n);
  return (errno == EAGAIN || errno == EWOULDBLOCK) ? kNetWouldBlock : kNetError;
}

}  // namespace

// Address 0x7F000001 and port 80 are stored as the bytes 7F 00 00 01 and 00 50, whatever the
// machine's byte order.
NetAddress MakeNetAddress(uint32_t hostOrderAddr, uint16_t port) {
  NetAddress a;
  a.family = AF_INET;
  a.port = htons(port);
  a.addr = htonl(hostOrderAddr);
  return a;
}

bool ParseDottedAddress(const char* text, uint16_t port, NetAddress& out) {
  in_addr addr{};
  if (!text || inet_pton(AF_INET, text, &addr) != 1) return false;
  // MakeNetAddress swaps to network order, so the parsed address is first turned back to host
  // order. On failure out is left untouched.
  out = MakeNetAddress(ntohl(addr.s_addr), port);
  return true;
}

bool ResolveHost(const char* name, uint16_t port, NetAddress& out) {
  if (!name || !*name) return false;
  if (ParseDottedAddress(name, port, out)) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Asking for one socket type keeps the resolver from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  sockaddr_in first{};
  // The address is copied out because freeaddrinfo releases the list that found points into.
  std::memcpy(&first, found->ai_addr, std::min<std::size_t>(sizeof(first), found->ai_addrlen));
  freeaddrinfo(found);
  out = FromSockaddr(first);
  // The resolver was given no service name, so the port has to be filled in here.
  out.port = htons(port);
  return true;
}

bool SameNetAddress(const NetAddress& a, const NetAddress& b) {
  return a.family == b.family && a.port == b.port && a.addr == b.addr;
}

bool IsZeroAddress(const NetAddress& a) { return a.family == 0 && a.port == 0 && a.addr == 0; }

uint16_t NetAddressPort(const NetAddress& a) { return ntohs(a.port); }

uint32_t NetAddressHost(const NetAddress& a) { return ntohl(a.addr); }

uint32_t LastNetError() { return static_cast<uint32_t>(errno); }

SocketHandle OpenTcpSocket() { return OpenSocket(SOCK_STREAM); }

SocketHandle OpenUdpSocket(bool broadcast) {
  const SocketHandle s = OpenSocket(SOCK_DGRAM);
  if (s == kNoSocket || !broadcast) return s;
  const int on = 1;
  setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
  return s;
}

bool BindSocket(SocketHandle s, uint16_t port) {
  const int on = 1;
  // Must come before bind to have an effect: it lets a restarted listener take its port again
  // while old connections are still in TIME_WAIT.
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  const sockaddr_in a = ToSockaddr(MakeNetAddress(INADDR_ANY, port));
  return bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
}

bool ListenSocket(SocketHandle s, int backlog) { return listen(s, backlog) == 0; }

SocketHandle AcceptSocket(SocketHandle s, NetAddress& peer) {
  sockaddr_in from{};
  socklen_t len = sizeof(from);
  // The flags are given again because an accepted socket does not inherit non-blocking mode from
  // the listener on Linux.
  const SocketHandle c = accept4(s, reinterpret_cast<sockaddr*>(&from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (c < 0) return kNoSocket;
  peer = FromSockaddr(from);
  return c;
}

bool ConnectSocket(SocketHandle s, const NetAddress& to, int timeoutMs) {
  const sockaddr_in a = ToSockaddr(to);
  if (connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0) return true;
  // EINPROGRESS is the normal answer of a non-blocking connect; anything else has already failed.
  if (errno != EINPROGRESS) return false;
  if (!WaitFor(s, POLLOUT, timeoutMs)) {
    errno = ETIMEDOUT;
    return false;
  }
  // A refused connection also makes the socket writable, so SO_ERROR has to tell the outcome. It
  // is copied into errno for LastNetError.
  int error = 0;
  socklen_t len = sizeof(error);
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return false;
  errno = error;
  return error == 0;
}

bool SocketReadable(SocketHandle s, int timeoutMs) { return WaitFor(s, POLLIN, timeoutMs); }

bool SocketWritable(SocketHandle s, int timeoutMs) { return WaitFor(s, POLLOUT, timeoutMs); }

int ReceiveSocket(SocketHandle s, void* buffer, std::size_t size, bool peek) {
  return TransferResult(recv(s, buffer, size, peek ? MSG_PEEK : 0));
}

int SendSocket(SocketHandle s, const void* data, std::size_t size) {
  return TransferResult(send(s, data, size, MSG_NOSIGNAL));
}

int SendSocketGather(SocketHandle s, const NetBuffer* buffers, int count) {
  iovec vec[64];
  // At most 64 buffers go into one call. With 70 buffers of 10 bytes the result is at most 640, so
  // the caller must carry on from the returned byte count.
  const int n = std::min(count, static_cast<int>(sizeof(vec) / sizeof(vec[0])));
  for (int i = 0; i < n; ++i) {
    vec[i].iov_base = const_cast<void*>(buffers[i].data);
    vec[i].iov_len = buffers[i].size;
  }
  msghdr msg{};
  msg.msg_iov = vec;
  msg.msg_iovlen = static_cast<std::size_t>(n);
  return TransferResult(sendmsg(s, &msg, MSG_NOSIGNAL));
}

int SendDatagram(SocketHandle s, const void* data, std::size_t size, const NetAddress& to) {
  const sockaddr_in a = ToSockaddr(to);
  return TransferResult(sendto(s, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof(a)));
}

int ReceiveDatagram(SocketHandle s, void* buffer, std::size_t size, NetAddress& from) {
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  // MSG_TRUNC makes the result the datagram's full length: 1500 for a 1500-byte datagram read into
  // 512 bytes, of which only 512 are stored. A result above size therefore marks a cut datagram,
  // and 0 is an empty one.
  const int n = TransferResult(recvfrom(s, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len));
  if (n >= 0) from = FromSockaddr(a);
  return n;
}

// Ends both directions but keeps the descriptor, so CloseSocket is still needed.
void ShutdownSocket(SocketHandle s) {
  if (s >= 0) shutdown(s, SHUT_RDWR);
}

void CloseSocket(SocketHandle s) {
  if (s >= 0) close(s);
}

void SetSocketBuffers(SocketHandle s, int bytes) {
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes));
}

void SetSocketNoLinger(SocketHandle s) {
  // A zeroed linger turns the option off: close returns at once and the system goes on sending
  // what is queued.
  linger off{};
  setsockopt(s, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
}

void SetSocketNoDelay(SocketHandle s) {
  const int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// After BindSocket with port 0 this tells which port the platform chose.
uint16_t SocketLocalPort(SocketHandle s) {
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

}  // namespace plat
