/*
 * Announces a host on the local network, or collects the hosts a client hears, over one UDP
 * socket. Reset chooses the mode and opens the socket, and Update does the work of a frame. A host
 * lets a started reporter think and sends one datagram; a client empties its list and refills it
 * from the waiting datagrams. The server name, players and limit set by the owner feed both the
 * beacon and the answers to the reporter's key questions.
 */
#include "Server/net/GLanBeacon.h"

#include <cstring>

#include "core/Log.h"
#include "core/stringvok.h"

namespace {
constexpr int kDatagramRoom = 1000;
// Beacons read per update: a flood of datagrams does not hold the frame.
constexpr int kDatagramsPerUpdate = 256;
constexpr int kPlayerKey = 21;
}  // namespace

// A null reporter is replaced by a NullMasterReporter, so m_reporter can be called without a
// check. No socket is opened yet; that takes Reset or OpenSocket.
GLanBeacon::GLanBeacon(const NetSettings& settings, std::unique_ptr<IMasterReporter> reporter)
    : m_settings(settings), m_reporter(reporter ? std::move(reporter) : std::make_unique<NullMasterReporter>()) {}

GLanBeacon::~GLanBeacon() {
  // The reporter was started with a reference to this object, so it must stop while the names and
  // players it asks for still exist.
  StopReporting();
  CloseSocket();
}

void GLanBeacon::CloseSocket() {
  plat::ShutdownSocket(m_socket);
  plat::CloseSocket(m_socket);
  m_socket = plat::kNoSocket;
}

void GLanBeacon::Reset(int32_t mode) {
  CloseSocket();
  StopReporting();
  // The mode must be set before OpenSocket, which picks the port by it.
  m_mode = mode;
  m_servers.clear();
  OpenSocket();
}

uint32_t GLanBeacon::OpenSocket() {
  CloseSocket();
  m_socket = plat::OpenUdpSocket(true);
  if (m_socket == plat::kNoSocket) return plat::LastNetError();
  plat::SetSocketNoLinger(m_socket);
  // Only a client needs the known port, where beacons arrive. A host just sends, so port 0 lets
  // the system choose a free one.
  if (!plat::BindSocket(m_socket, m_mode == MODE_CLIENT ? m_settings.broadcastPort : 0)) {
    // Read at once, since the socket calls in CloseSocket could replace the last error.
    const uint32_t error = plat::LastNetError();
    VOK_LOGF(LOG_INFO, "LAN beacon: cannot bind port %u (%u)", m_mode == MODE_CLIENT ? m_settings.broadcastPort : 0,
             error);
    CloseSocket();
    return error;
  }
  return 0;
}

uint16_t GLanBeacon::GetLocalPort() const { return m_socket == plat::kNoSocket ? 0 : plat::SocketLocalPort(m_socket); }

uint32_t GLanBeacon::Update() {
  if (m_mode == MODE_HOST) {
    if (m_reporting) m_reporter->Think();
    return SendBeacon();
  }
  // The list starts anew on each update, so a host that has fallen silent drops out, and
  // references into GetServers do not outlast the call.
  m_servers.clear();
  return ListenForBeacons();
}

uint32_t GLanBeacon::SendBeacon() {
  if (m_socket == plat::kNoSocket) return 0;
  plat::NetAddress to;
  if (!plat::ParseDottedAddress(m_settings.beaconAddress.c_str(), m_settings.broadcastPort, to)) {
    VOK_LOGF(LOG_INFO, "LAN beacon: the beacon address \"%s\" is not a dotted address",
             m_settings.beaconAddress.c_str());
    return 0;
  }
  LanBeaconDatagram beacon;
  // The datagram starts zeroed and strncpy copies at most the field size. A text of 100 or more
  // characters fills its field without a terminating zero, so readers must stop at the field's
  // end.
  std::strncpy(beacon.banner, GetNetBanner(m_settings.checkVersion), sizeof(beacon.banner));
  std::strncpy(beacon.serverName, m_serverName.c_str(), sizeof(beacon.serverName));
  beacon.playerLimit = m_playerLimit;
  beacon.players = static_cast<int32_t>(m_players.size());
  const int n = plat::SendDatagram(m_socket, &beacon, sizeof(beacon), to);
  return n < 0 ? plat::LastNetError() : 0;
}

uint32_t GLanBeacon::ListenForBeacons() {
  unsigned char data[kDatagramRoom];
  for (int i = 0; i < kDatagramsPerUpdate && m_socket != plat::kNoSocket; ++i) {
    if (!plat::SocketReadable(m_socket, 0)) return 0;
    plat::NetAddress from;
    const int n = plat::ReceiveDatagram(m_socket, data, sizeof(data), from);
    if (n == plat::kNetWouldBlock) return 0;
    if (n <= 0) return plat::LastNetError();
    HearDatagram(from, data, n);
  }
  return 0;
}

bool GLanBeacon::HearDatagram(const plat::NetAddress& from, const void* data, int size) {
  // The exact size is required because the copy below takes the whole struct from the buffer.
  if (!data || size != static_cast<int>(sizeof(LanBeaconDatagram))) return false;
  LanBeaconDatagram beacon;
  std::memcpy(&beacon, data, sizeof(beacon));
  if (std::strncmp(beacon.banner, GetNetBanner(m_settings.checkVersion), sizeof(beacon.banner)) != 0) return false;
  for (LanServerEntry& e : m_servers) {
    // One entry per address: a repeated beacon updates the host's players and limit instead of
    // listing it twice.
    if (!plat::SameNetAddress(e.address, from)) continue;
    e.beacon = beacon;
    return true;
  }
  m_servers.push_back(LanServerEntry{from, beacon});
  return true;
}

int GLanBeacon::StartReporting() {
  if (m_reporting) return 0;
  const int code = m_reporter->Start(*this, m_settings.gameSpyPort);
  // On failure m_reporting stays 0, so Update does not call Think and a later StartReporting tries
  // again.
  if (code != 0) return code;
  m_reporting = 1;
  return 0;
}

void GLanBeacon::StopReporting() {
  if (m_reporting) m_reporter->Stop();
  m_reporting = 0;
}

std::string GLanBeacon::ServerKey(int key) const {
  const int players = static_cast<int>(m_players.size());
  switch (key) {
    case 1: return m_serverName;
    case 3: return "1.0";
    case 4: return std::to_string(m_settings.defaultPort);
    case 5: return m_levelName;
    case 8: return std::to_string(players);
    case 10: return std::to_string(m_playerLimit);
    // With a limit of 8, seven players answer "openwaiting" and eight "closedwaiting"; a limit of
    // 0 is closed even when empty.
    case 11: return players < m_playerLimit ? "openwaiting" : "closedwaiting";
    default: return "";
  }
}

std::string GLanBeacon::PlayerKey(int key, int index) const {
  if (key != kPlayerKey || index < 0 || index >= static_cast<int>(m_players.size())) return "";
  return m_players[static_cast<std::size_t>(index)];
}

std::string GLanBeacon::TeamKey(int, int) const { return ""; }

std::vector<int> GLanBeacon::KeyList(int kind) const {
  // These are the keys ServerKey answers; a case added there needs its number here to be
  // announced.
  if (kind == 0) return {1, 3, 4, 5, 8, 10, 11};
  if (kind == 1) return {kPlayerKey};
  return {};
}

int GLanBeacon::Count(int kind) const { return kind == 1 ? static_cast<int>(m_players.size()) : 0; }

void GLanBeacon::AddError(int code, const char* text) {
  const CStr line = CStr::format_("Error adding server: %d, %.200s", code, text ? text : "");
  VOK_LOG(LOG_INFO, line);
  if (m_errorHook) m_errorHook(line.c_str());
}
