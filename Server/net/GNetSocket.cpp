/*
 * Carries TCP traffic either as a host, with a listening socket and one socket per accepted
 * client, or as a client whose only connection is the main socket itself. Open sets the role,
 * AcceptOrConnect fills m_clients, and the send and receive methods find their entry there by
 * address or by connection number. Sockets are polled with a timeout of 0 before a transfer, so a
 * quiet or busy peer gives 0 or RESULT_NOT_READY at once; only connecting is given time,
 * CONNECT_TIMEOUT_MS. Close undoes everything and can be repeated.
 */
#include "Server/net/GNetSocket.h"

namespace {
// The number of GNetSocket objects in the process whose mode is not MODE_CLOSED: Open adds one,
// Close takes it back.
int g_startups = 0;
}  // namespace

GNetSocket::~GNetSocket() { Close(); }

int GNetSocket::GetStartupCount() { return g_startups; }

bool GNetSocket::Open(int32_t mode, uint16_t port) {
  if (m_mode != MODE_CLOSED) Close();
  // Counted before anything can fail. The mode is stored before the first failure exit, so the
  // Close on those paths takes this count back.
  if (mode != MODE_CLOSED) ++g_startups;
  m_main = plat::OpenTcpSocket();
  m_mode = mode;
  if (m_main == plat::kNoSocket) {
    // The error is saved before Close, whose own socket calls could replace it.
    m_lastError = plat::LastNetError();
    Close();
    return false;
  }
  // Only a host needs the given port; a client binds to 0 and gets a free one from the system.
  if (!plat::BindSocket(m_main, mode == MODE_HOST ? port : 0)) {
    m_lastError = plat::LastNetError();
    Close();
    return false;
  }
  if (mode == MODE_HOST && !plat::ListenSocket(m_main, LISTEN_BACKLOG)) {
    m_lastError = plat::LastNetError();
    Close();
    return false;
  }
  m_open = 1;
  m_lastError = 0;
  return true;
}

int GNetSocket::Close() {
  plat::ShutdownSocket(m_main);
  plat::CloseSocket(m_main);
  m_main = plat::kNoSocket;
  // These are a host's accepted sockets. A client's one entry holds kNoSocket, its connection
  // being the main socket closed above.
  for (const Entry& e : m_clients) {
    plat::ShutdownSocket(e.socket);
    plat::CloseSocket(e.socket);
  }
  m_clients.clear();
  m_nextRead = 0;
  m_open = 0;
  // Tested before the mode is reset, so a second Close, or the destructor after a Close, does not
  // lower the count again.
  if (m_mode != MODE_CLOSED) --g_startups;
  m_mode = MODE_CLOSED;
  return 0;
}

// Ends accepting but not the session: a host stays in MODE_HOST with its accepted clients, so
// sending and receiving go on. In client mode the main socket is kept, because it carries the
// connection, and only further connects are refused.
void GNetSocket::StopListening() {
  m_open = 0;
  if (m_mode != MODE_HOST) return;
  plat::ShutdownSocket(m_main);
  plat::CloseSocket(m_main);
  m_main = plat::kNoSocket;
}

uint16_t GNetSocket::GetLocalPort() const { return m_main == plat::kNoSocket ? 0 : plat::SocketLocalPort(m_main); }

const plat::NetAddress* GNetSocket::AcceptOrConnect(const plat::NetAddress* address, uint32_t* connection) {
  if (!m_open) return nullptr;
  if (m_mode == MODE_CLIENT) {
    // A client holds one connection at most; RemoveConnection or Close must clear it before the
    // next connect.
    if (!m_clients.empty() || !address) return nullptr;
    const bool connected = plat::ConnectSocket(m_main, *address, CONNECT_TIMEOUT_MS);
    m_lastError = connected ? 0 : plat::LastNetError();
    if (!connected) return nullptr;
    plat::SetSocketNoDelay(m_main);
    // The entry carries kNoSocket because the connection lives in m_main; ReadEntry and SocketOf
    // choose that socket by mode. Close does not reset m_nextConnection, so a number kept from an
    // earlier session does not match a new connection.
    m_clients.push_back(Entry{plat::kNoSocket, *address, m_nextConnection++});
    if (connection) *connection = m_clients.back().connection;
    return &m_clients.back().address;
  }
  if (m_mode != MODE_HOST || m_main == plat::kNoSocket) return nullptr;
  // A call accepts one client at most and does not wait; with nobody pending it returns null.
  if (!plat::SocketReadable(m_main, 0)) return nullptr;
  plat::NetAddress peer;
  const plat::SocketHandle s = plat::AcceptSocket(m_main, peer);
  if (s == plat::kNoSocket) {
    m_lastError = plat::LastNetError();
    return nullptr;
  }
  plat::SetSocketBuffers(s, BUFFER_BYTES);
  plat::SetSocketNoLinger(s);
  plat::SetSocketNoDelay(s);
  m_clients.push_back(Entry{s, peer, m_nextConnection++});
  if (connection) *connection = m_clients.back().connection;
  // The address lies inside m_clients, so the pointer must not be kept past a change of that list;
  // the connection number can be.
  return &m_clients.back().address;
}

int GNetSocket::ReadEntry(std::size_t index, void* buffer, int size, plat::NetAddress* address, bool consume) {
  const Entry& e = m_clients[index];
  const plat::SocketHandle s = m_mode == MODE_CLIENT ? m_main : e.socket;
  if (!plat::SocketReadable(s, 0)) return 0;
  // Filled in before the read, so the caller also learns which peer closed or failed.
  if (address) *address = e.address;
  const int n = plat::ReceiveSocket(s, buffer, static_cast<std::size_t>(size), !consume);
  m_lastError = n < 0 ? plat::LastNetError() : 0;
  // A readable TCP socket that delivers 0 bytes has been closed by the peer. It gets its own code,
  // because 0 from this method means no data yet.
  if (n == 0) return RESULT_CLOSED;
  if (n == plat::kNetWouldBlock) return 0;
  return n < 0 ? RESULT_ERROR : n;
}

int GNetSocket::Recv(void* buffer, int size, plat::NetAddress* address, bool consume) {
  if (size <= 0 || m_clients.empty()) return 0;
  // Decided once, before ReadEntry writes the sender into address. Otherwise a zero address, which
  // asks for any peer, would turn into a filter halfway through the loop.
  const bool any = !address || plat::IsZeroAddress(*address);
  if (m_mode == MODE_CLIENT) {
    if (!any && !plat::SameNetAddress(*address, m_clients[0].address)) return 0;
    return ReadEntry(0, buffer, size, address, consume);
  }
  if (m_mode != MODE_HOST) return 0;
  const std::size_t count = m_clients.size();
  for (std::size_t k = 0; k < count; ++k) {
    // Takes turns so that a busy client cannot starve the others. With three clients and
    // m_nextRead at 2 the order is 2, 0, 1; if client 0 delivers, the next call starts at 1.
    const std::size_t i = (m_nextRead + k) % count;
    const Entry& e = m_clients[i];
    if (e.socket == plat::kNoSocket) continue;
    if (!any && !plat::SameNetAddress(*address, e.address)) continue;
    const int n = ReadEntry(i, buffer, size, address, consume);
    if (n == 0) continue;
    m_nextRead = (i + 1) % count;
    return n;
  }
  return 0;
}

int GNetSocket::FindAddress(const plat::NetAddress& address) const {
  for (std::size_t i = 0; i < m_clients.size(); ++i) {
    if (plat::SameNetAddress(m_clients[i].address, address)) return static_cast<int>(i);
  }
  return -1;
}

int GNetSocket::FindConnection(uint32_t connection) const {
  for (std::size_t i = 0; i < m_clients.size(); ++i) {
    if (m_clients[i].connection == connection) return static_cast<int>(i);
  }
  return -1;
}

// Chooses the socket by role: a host uses the entry's own, a client the main one. When it returns
// kNoSocket, result holds the code SendOn passes on: RESULT_NO_PEER for a host without an entry,
// RESULT_NOT_READY for a socket that is gone, RESULT_ERROR for a client without its connection or
// a closed object.
plat::SocketHandle GNetSocket::SocketOf(const Entry* entry, int& result) const {
  result = 0;
  if (m_mode == MODE_HOST) {
    if (!entry) {
      result = RESULT_NO_PEER;
      return plat::kNoSocket;
    }
    if (entry->socket == plat::kNoSocket) result = RESULT_NOT_READY;
    return entry->socket;
  }
  if (m_mode == MODE_CLIENT) {
    if (m_clients.size() != 1 || !entry) {
      result = RESULT_ERROR;
      return plat::kNoSocket;
    }
    if (m_main == plat::kNoSocket) result = RESULT_NOT_READY;
    return m_main;
  }
  result = RESULT_ERROR;
  return plat::kNoSocket;
}

int GNetSocket::SendData(const void* data, int length, const plat::NetAddress& address) {
  // A negative length becomes 0, since the cast to size_t would turn it into a huge one.
  const plat::NetBuffer piece{data, static_cast<std::size_t>(length > 0 ? length : 0)};
  return SendGather(&piece, 1, address);
}

int GNetSocket::SendGather(const plat::NetBuffer* buffers, int count, const plat::NetAddress& address) {
  const int index = FindAddress(address);
  // A client sends to its one server whatever the address.
  const bool any = m_mode == MODE_CLIENT && !m_clients.empty();
  return SendOn(index >= 0 ? &m_clients[static_cast<std::size_t>(index)] : any ? &m_clients[0] : nullptr, buffers,
                count);
}

int GNetSocket::SendGatherOn(uint32_t connection, const plat::NetBuffer* buffers, int count) {
  const int index = FindConnection(connection);
  // The same codes SocketOf gives for a null entry, so sending by number and by address fail
  // alike.
  if (index < 0) return m_mode == MODE_CLIENT ? RESULT_ERROR : RESULT_NO_PEER;
  return SendOn(&m_clients[static_cast<std::size_t>(index)], buffers, count);
}

int GNetSocket::SendOn(const Entry* entry, const plat::NetBuffer* buffers, int count) {
  int result = 0;
  const plat::SocketHandle s = SocketOf(entry, result);
  if (s == plat::kNoSocket) return result;
  // A socket that cannot take data now is reported instead of waited for; the caller has to try
  // again later.
  if (!plat::SocketWritable(s, 0)) return RESULT_NOT_READY;
  const int n = plat::SendSocketGather(s, buffers, count);
  m_lastError = n < 0 ? plat::LastNetError() : 0;
  if (n == plat::kNetWouldBlock) return RESULT_NOT_READY;
  return n < 0 ? RESULT_ERROR : n;
}

int GNetSocket::ReceiveOn(uint32_t connection, void* buffer, int size) {
  const int index = FindConnection(connection);
  // An unknown connection answers 0, the same as one with nothing to read.
  if (size <= 0 || index < 0) return 0;
  if (m_mode == MODE_HOST && m_clients[static_cast<std::size_t>(index)].socket == plat::kNoSocket) return 0;
  if (m_mode != MODE_HOST && m_mode != MODE_CLIENT) return 0;
  return ReadEntry(static_cast<std::size_t>(index), buffer, size, nullptr, true);
}

bool GNetSocket::RemoveClient(const plat::NetAddress& address) {
  const int index = FindAddress(address);
  // The address is resolved to its connection number, so both ways of removal share the code
  // below.
  return index >= 0 && RemoveConnection(m_clients[static_cast<std::size_t>(index)].connection);
}

bool GNetSocket::RemoveConnection(uint32_t connection) {
  const int found = FindConnection(connection);
  if (found < 0) return false;
  const std::size_t i = static_cast<std::size_t>(found);
  if (m_mode == MODE_CLIENT) {
    // The connection is the main socket: a fresh one can connect again later.
    plat::ShutdownSocket(m_main);
    plat::CloseSocket(m_main);
    m_clients.clear();
    m_main = plat::OpenTcpSocket();
    if (m_main != plat::kNoSocket && !plat::BindSocket(m_main, 0)) {
      plat::CloseSocket(m_main);
      m_main = plat::kNoSocket;
    }
    return true;
  }
  plat::ShutdownSocket(m_clients[i].socket);
  plat::CloseSocket(m_clients[i].socket);
  m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(i));
  // Erasing moves the later entries down by one. With m_nextRead at 2 and entry 0 removed it
  // becomes 1 and still means the same client. If it then lies past the end, reading starts over
  // at 0, which also covers an emptied list.
  if (m_nextRead > i) --m_nextRead;
  if (m_nextRead >= m_clients.size()) m_nextRead = 0;
  return true;
}
