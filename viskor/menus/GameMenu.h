#pragma once
// GameMenu: the game's one menu of options and commands, a modal window that shows one page
// of its item tree at a time as a column of controls closed by "Close" (on the page it was
// opened at) or "Back" (below it). The client makes it once; in a game the menu key opens the
// root page, the main menu opens the hidden pages "Local Game", "Network Game" or "Options"
// by name, and the player pages open from there.
//
// The player page's buttons post the client's player events and leave the menu open; the
// other controls edit the settings (GameMenuSettings.cpp) or post the client's game events.

#include <cstdint>
#include <string>

#include "engine/ui/ModalWnd.h"
#include "viskor/client/UserEvents.h"
#include "viskor/menus/GameMenuItem.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class GProfile;

// The user events of the menus that the game client receives, by the menu's own names.
enum GameMenuUserEvent : int32_t {
  UM_NET_SERVER = static_cast<int32_t>(UserMessageId::UM_NET_HOST),
  UM_NET_CLIENT = static_cast<int32_t>(UserMessageId::UM_NET_JOIN),
  UM_SAVE_GAME = static_cast<int32_t>(UserMessageId::UM_SAVE_GAME),
  UM_LOAD_GAME = static_cast<int32_t>(UserMessageId::UM_LOAD_GAME),
  UM_CREATE_PLAYER = static_cast<int32_t>(UserMessageId::UM_CREATE_PLAYER),
  UM_SELECT_PLAYER = static_cast<int32_t>(UserMessageId::UM_SELECT_PLAYER),
  UM_SINGLE_LEVELS = static_cast<int32_t>(UserMessageId::UM_SINGLE_LEVELS),
  UM_CAMPAIGN = static_cast<int32_t>(UserMessageId::UM_CAMPAIGN),
  UM_EXIT_GAME = static_cast<int32_t>(UserMessageId::UM_EXIT_TO_MENU),
  UM_DELETE_PLAYER = static_cast<int32_t>(UserMessageId::UM_DELETE_PLAYER),
  UM_REPLAY_LEVEL = static_cast<int32_t>(UserMessageId::UM_REPLAY_LEVEL),
  UM_NET_CLIENT_IP = static_cast<int32_t>(UserMessageId::UM_ENTER_IP),
};

// The application event that asks the program to quit.
inline constexpr int32_t kAppQuitEvent = 1;

class GameMenu : public ModalWnd {
 public:
  // Command ids of the controls this part acts on.
  enum Command : int32_t {
    CMD_BACK = 8,
    CMD_SELECT_PLAYER = 31,
    CMD_CREATE_PLAYER = 32,
    CMD_DELETE_PLAYER = 33,
  };
  static constexpr float kWidth = 300.0f;
  static constexpr float kHeight = 700.0f;

  // The window centred in the window station, with the whole tree; without a station or when
  // the window cannot be made the tree stays empty.
  GameMenu();
  GameMenu(const GameMenu&) = delete;
  GameMenu& operator=(const GameMenu&) = delete;
  ~GameMenu() override;

  // The page of the name (see GameMenuItem::Find) becomes the current and the top page and is
  // built; false, changing nothing, when there is none or it is not a page.
  bool OpenPage(const CStr& name);
  // The player page of "Local Game" or "Network Game", with its header; its profile buttons
  // are disabled when no profile exists.
  void OpenPlayerMenu(bool local);
  // Ends the menu from whichever page.
  void Close();
  // Replaces the controls by those of the current page.
  void BuildPage();
  // Marks "Select Existing Player" and "Delete Player" of both player pages.
  void SetProfileItemsDisabled(bool disabled);

  uint32_t Draw(const DrawContext& ctx) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;
  int OnActivate(bool active) override;
  int OnInitModal() override;
  int OnCloseModal() override;
  // The settings' ranges and values as the page shows them (GameMenuSettings.cpp).
  int InitControl(Wnd* control, int id) override;

  // What the header and the profile buttons look at: the current profile (none: no name) and
  // the start folder the profiles lie under (the application's by default).
  void SetProfile(GProfile* profile) { m_Profile = profile; }
  void SetStartDir(const std::string& startDir) { m_StartDir = startDir; }
  const std::string& GetStartDir() const { return m_StartDir; }
  // Asks the confirmations (ShowMessageBox when none is given).
  void SetMessageBox(MessageBoxFunction messageBox) { m_MessageBox = messageBox; }

  GameMenuItem m_Root{CStr("Main Menu"), GameMenuItem::kPageId, GameMenuItem::CTRL_BUTTON};
  GameMenuItem* m_CurrentPage = nullptr;
  GameMenuItem* m_TopPage = nullptr;
  bool m_ShowProfileHeader = false;
  bool m_ShowVideoMode = false;
  bool m_PlayerMenuFromLocal = true;

 private:
  void BuildTree();
  void AddPlayerMenu(GameMenuItem* parent);
  void AddSettingsPages(GameMenuItem* options);
  void AddDevTweaks(GameMenuItem* root);
  // Makes the control of one item at y; the height the column advances by.
  float AddControl(const GameMenuItem& item, int32_t index, float y, float width, float buttonHeight);
  void AddCloseButton(float y, float width, float buttonHeight);
  void OpenChildPage(const Wnd* sender);
  // The parts of Back that Escape shares: the headers and the game settings of the page left.
  void LeavePage();
  CStrW HeaderText() const;
  // (GameMenuSettings.cpp) The commands of the settings and game actions; false for an id
  // that is none of them.
  bool SettingsCommand(Wnd* sender, int32_t id);
  bool ActionCommand(int32_t id);
  void ToggleDetail(Wnd* sender, int32_t id);
  void SetGammaDefault();
  void SetVolume(int32_t id, int32_t value);
  void SetLevelColorByte(int32_t id, int32_t value);
  bool Confirm(const CStrW& caption, const CStrW& text) const;
  // Closes the menu and posts the event.
  void CloseAndPost(int32_t event);

  GProfile* m_Profile = nullptr;
  std::string m_StartDir;
  MessageBoxFunction m_MessageBox = nullptr;
};
