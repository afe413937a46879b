#pragma once
// The TCP layer under the net manager: on a host a listening socket and one connected socket
// per client, on a client the one connection to the host. No call waits for a socket (the
// client's connect waits at most CONNECT_TIMEOUT_MS): a socket that is not ready answers
// "not ready" and the caller tries again on a later frame. Every connection gets a number of
// its own, never reused, by which the manager reads, writes and closes it: an address and
// port may come back on a new connection while a record of the old one is still kept. The
// calls by address serve the first connection with that address.

#include <cstdint>
#include <vector>

#include "platform/net/Socket.h"

class GNetSocket {
 public:
  enum Mode : int32_t { MODE_CLOSED = 0, MODE_HOST = 1, MODE_CLIENT = 2 };
  // Results besides byte counts.
  static constexpr int RESULT_ERROR = -1;
  static constexpr int RESULT_NO_PEER = -2;
  static constexpr int RESULT_NOT_READY = -3;
  // Recv: the peer closed the connection in order.
  static constexpr int RESULT_CLOSED = -4;
  static constexpr int CONNECT_TIMEOUT_MS = 2000;
  static constexpr int BUFFER_BYTES = 100000;
  static constexpr int LISTEN_BACKLOG = 10;

  struct Entry {
    plat::SocketHandle socket = plat::kNoSocket;  // none on a client, which uses the main socket
    plat::NetAddress address;
    uint32_t connection = 0;
  };

  GNetSocket() = default;
  ~GNetSocket();
  GNetSocket(const GNetSocket&) = delete;
  GNetSocket& operator=(const GNetSocket&) = delete;

  // Host (1) listens on port; a client (2) binds a port of the platform's choice.
  bool Open(int32_t mode, uint16_t port);
  int Close();
  // The host takes nobody in any more; its clients stay.
  void StopListening();
  // Client: connects to the address (once). Host: accepts one waiting connection. The
  // entry's address, or null; connection, when given, gets the new connection's number.
  const plat::NetAddress* AcceptOrConnect(const plat::NetAddress* address, uint32_t* connection = nullptr);
  // A read from the first client with data (round robin on a host), or from the one given
  // by a non-zero address; the address read is written back. Bytes read, 0 when nothing
  // waits, RESULT_ERROR, or RESULT_CLOSED when the peer closed its side.
  int Recv(void* buffer, int size, plat::NetAddress* address, bool consume);
  // Bytes sent, RESULT_ERROR, RESULT_NO_PEER or RESULT_NOT_READY.
  int SendData(const void* data, int length, const plat::NetAddress& address);
  // The buffers in order with one system call, with the results of SendData.
  int SendGather(const plat::NetBuffer* buffers, int count, const plat::NetAddress& address);
  // Shuts down, closes and forgets the connection of that peer; false when there is none.
  bool RemoveClient(const plat::NetAddress& address);

  // The same on one connection, by its number: a read of that connection only, with the
  // results of Recv; a gathered send with the results of SendData (RESULT_NO_PEER when the
  // connection is gone); the close.
  int ReceiveOn(uint32_t connection, void* buffer, int size);
  int SendGatherOn(uint32_t connection, const plat::NetBuffer* buffers, int count);
  bool RemoveConnection(uint32_t connection);

  int32_t GetMode() const { return m_mode; }
  uint32_t GetLastError() const { return m_lastError; }
  uint16_t GetLocalPort() const;
  const std::vector<Entry>& GetClients() const { return m_clients; }
  // Start-ups of the socket library that are not released yet, process-wide.
  static int GetStartupCount();

 private:
  // The socket that carries the entry's stream, or kNoSocket with result set.
  plat::SocketHandle SocketOf(const Entry* entry, int& result) const;
  int SendOn(const Entry* entry, const plat::NetBuffer* buffers, int count);
  int ReadEntry(std::size_t index, void* buffer, int size, plat::NetAddress* address, bool consume);
  // The index of the first entry with that address or connection, or -1.
  int FindAddress(const plat::NetAddress& address) const;
  int FindConnection(uint32_t connection) const;

  plat::SocketHandle m_main = plat::kNoSocket;
  int32_t m_mode = MODE_CLOSED;
  uint32_t m_lastError = 0;
  uint8_t m_open = 0;
  std::vector<Entry> m_clients;
  // The host reads its clients in turn: the first entry the next read looks at.
  std::size_t m_nextRead = 0;
  uint32_t m_nextConnection = 1;
};
