#pragma once
// NetLobbyDlg: the modal window in which the players of a network game meet before the level
// starts. The host (mode 1) names the game, fixes its level, advertises it with the LAN beacon
// and starts it once it is full; a joining player (mode 2) connects to the host, mirrors the
// host's player list and level and waits for the start. Both chat. Everything runs in the
// window's frame update through the net manager, which the creator owns and starts.
//
// Every lobby message is outside input. The host takes from its players only chat lines and
// their own leaving; the host-only messages (a player row, the level, the start) count only
// when they come from the host. A chat line the host passes on carries the real sender's name,
// and no text of a peer keeps colour codes or line separators. Connecting never waits for the
// host inside a frame.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Server/net/GLanBeacon.h"
#include "Server/net/NetSettings.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"
#include "platform/net/Socket.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class SmartNetManager;
class StringsListBoxWnd;
class EditWnd;
class CheckWnd;

// One level the lobby offers, in the order of the level list's rows.
struct LobbyMapEntry {
  CStrW caption;
  CStr name;
  CStrW description;
  int32_t maxPlayers = 0;
};

class NetLobbyDlg : public ModalWnd {
 public:
  enum Mode : int32_t { MODE_SERVER = 1, MODE_CLIENT = 2 };
  enum Command : int32_t { CMD_OK = 500201, CMD_LEAVE = 500202, CMD_LEVELS = 500203, CMD_ONLINE = 500204 };
  enum Result : int32_t { RESULT_START = 1, RESULT_LEFT = 3 };
  // Chat lines kept in the chat box; older ones drop off.
  static constexpr int kChatLines = 64;
  // Lobby messages handled per frame at most.
  static constexpr int kMessagesPerFrame = 256;

  using NameAsker = std::function<CStrW(const CStrW& caption, const CStrW& initial, int32_t* result)>;

  // settings: the ports and the beacon's address (the configuration's unless given); box and
  // askName stand for the message box and the input box (tests).
  explicit NetLobbyDlg(const CStr& dialogFile, const NetSettings& settings = NetSettings::FromConfig(),
                       MessageBoxFunction box = nullptr, NameAsker askName = nullptr);
  ~NetLobbyDlg() override;
  NetLobbyDlg(const NetLobbyDlg&) = delete;
  NetLobbyDlg& operator=(const NetLobbyDlg&) = delete;

  // A level row and its entry; before Init.
  void AddLevel(const LobbyMapEntry& level);
  // After the levels; net is started in the mode by the creator. 1.
  int Init(SmartNetManager* net, int32_t mode, const CStr& host, const CStr& playerName, const CStr& mageName);

  int Update(uint32_t time, uint32_t elapsed) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;
  void OnReportingError(const char* text);

  void AddChatLine(const CStrW& text);
  void ShowLevel(int32_t index);
  void UpdateStartButton();
  // The row of the level list that is selected, -1 for none.
  int32_t SelectedLevel() const;
  // One lobby message of size bytes from the peer; false when it is the last the lobby takes
  // (the lobby closes).
  bool HandleMessage(const SimpleNetPacket& packet, int size, int32_t sender);
  // The result the lobby closes with, 0 while it stays open.
  int32_t ClosingResult() const { return m_Closing; }

  int32_t m_Mode = MODE_SERVER;
  CStr m_HostAddress;
  SmartNetManager* m_Net = nullptr;
  CStr m_LocalName;
  CStr m_MageName;
  GLanBeacon m_Beacon;
  bool m_GameCreated = false;
  bool m_Joined = false;
  std::vector<plat::NetAddress> m_PeerAddresses;
  std::vector<LobbyMapEntry> m_Levels;
  CStr m_GameName;
  CStr m_SelectedLevel;
  bool m_ServerClosed = false;
  bool m_ReportOnline = false;
  // The current profile's name and model, preset by the creator: the names used when Init is
  // given none.
  CStr m_ProfileName;
  CStr m_ProfileModel;

  StringsListBoxWnd* m_LevelsBox = nullptr;
  StringsListBoxWnd* m_PlayersBox = nullptr;
  Wnd* m_ChatBox = nullptr;
  EditWnd* m_ChatEditBox = nullptr;
  Wnd* m_Ok = nullptr;
  Wnd* m_MapName = nullptr;
  Wnd* m_MiniMap = nullptr;
  Wnd* m_MapDiz = nullptr;
  CheckWnd* m_OnlineCheck = nullptr;

 private:
  void CreateGame();
  void StartGame();
  void Leave();
  void SendChat();
  void StepNetwork();
  void DrainMessages();
  void Welcome(int32_t peerId);
  bool FromHost(int32_t sender);
  void IgnoreMessage(const SimpleNetPacket& packet, int32_t sender, const char* why);
  void OnChatMessage(const CTextPacket& packet, int32_t sender);
  void OnAddUser(const CTextPacket& packet);
  bool OnDeleteUser(CTextPacket packet, int32_t sender);
  void OnSelectLevel(const CTextPacket& packet);
  void BeginLevel();
  void AddPlayerRow(const CStrW& row);
  void RemovePlayer(const plat::NetAddress& address);
  void SendText(uint8_t command, const std::string& text, const plat::NetAddress* address, int32_t target,
                int32_t excluded);
  void SetDisabled(Wnd* wnd, bool disabled);
  void Close(int32_t result);

  NetSettings m_Settings;
  MessageBoxFunction m_Box;
  NameAsker m_AskName;
  std::vector<std::string> m_BeaconPlayers;
  int m_IgnoredLogged = 0;
  int32_t m_Closing = 0;
};
