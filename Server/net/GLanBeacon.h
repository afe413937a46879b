#pragma once
// The LAN beacon: a host open for players sends a 208-byte datagram every lobby frame to
// the beacon address (a setting, loopback by default) on netBroadcastPort; a client listens
// on that port and lists the hosts it hears. The host side also answers a master-server
// reporter's questions.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Server/net/MasterReporter.h"
#include "Server/net/NetSettings.h"
#include "platform/net/Socket.h"

#pragma pack(push, 1)
struct LanBeaconDatagram {
  char banner[100] = {};
  char serverName[100] = {};
  int32_t playerLimit = 0;
  int32_t players = 0;
};
#pragma pack(pop)
static_assert(sizeof(LanBeaconDatagram) == 208);

struct LanServerEntry {
  plat::NetAddress address;
  LanBeaconDatagram beacon;
};

class GLanBeacon final : public IMasterQueryHost {
 public:
  enum Mode : int32_t { MODE_HOST = 1, MODE_CLIENT = 2 };
  using ErrorHook = std::function<void(const char* text)>;

  explicit GLanBeacon(const NetSettings& settings = NetSettings::FromConfig(),
                      std::unique_ptr<IMasterReporter> reporter = std::make_unique<NullMasterReporter>());
  ~GLanBeacon() override;
  GLanBeacon(const GLanBeacon&) = delete;
  GLanBeacon& operator=(const GLanBeacon&) = delete;

  void Reset(int32_t mode);
  // The platform's last error (0 when the socket is open).
  uint32_t OpenSocket();
  // Host: one beacon. Client: the list holds what was heard since the last update.
  uint32_t Update();
  int StartReporting();
  void StopReporting();
  bool IsReporting() const { return m_reporting != 0; }

  void SetServerName(const char* name) { m_serverName = name ? name : ""; }
  void SetLevelName(const char* name) { m_levelName = name ? name : ""; }
  void SetPlayers(std::vector<std::string> players) { m_players = std::move(players); }
  void SetPlayerLimit(int32_t limit) { m_playerLimit = limit; }
  void SetErrorHook(ErrorHook hook) { m_errorHook = std::move(hook); }
  const std::vector<LanServerEntry>& GetServers() const { return m_servers; }
  // Takes one received datagram into the server list: only 208 bytes with this build's
  // banner count. False when it is ignored.
  bool HearDatagram(const plat::NetAddress& from, const void* data, int size);
  // The port the socket is bound to (a client's is netBroadcastPort).
  uint16_t GetLocalPort() const;

  // Master-server questions.
  std::string ServerKey(int key) const override;
  std::string PlayerKey(int key, int index) const override;
  std::string TeamKey(int key, int index) const override;
  std::vector<int> KeyList(int kind) const override;
  int Count(int kind) const override;
  void AddError(int code, const char* text) override;

 private:
  void CloseSocket();
  uint32_t SendBeacon();
  uint32_t ListenForBeacons();

  NetSettings m_settings;
  std::unique_ptr<IMasterReporter> m_reporter;
  plat::SocketHandle m_socket = plat::kNoSocket;
  int32_t m_mode = MODE_HOST;
  uint8_t m_reporting = 0;
  std::string m_serverName;
  std::string m_levelName;
  std::vector<std::string> m_players;
  int32_t m_playerLimit = 0;
  ErrorHook m_errorHook;
  std::vector<LanServerEntry> m_servers;
};
