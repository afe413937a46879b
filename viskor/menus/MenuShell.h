#pragma once
// MenuShell: the program's game shell. From the media start-up to its shut-down it owns the
// menus and the in-game windows and answers the client's calls with them: the game menu, the
// main menu window, the player pages' events, the level table, the video list and the
// network dialogs; the game's windows (GameWindows, handed to the client as its in-game
// windows) are made with each game and go with it, with the icon table and the fade overlay
// they share.

#include <cstdint>
#include <memory>
#include <vector>

#include "viskor/client/GameShell.h"
#include "viskor/menus/MainMenuWnd.h"
#include "viskor/menus/VideoList.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class CVokaris;
class FadeWnd;
class GameMenu;
class GameWindows;
class IconTable;
class LevelTable;
class ModalWnd;
class NetShellPart;
class SaveGames;
class SaveLoadDlg;
class ProfileMenu;

class MenuShell final : public GameShell, private MainMenuHost {
 public:
  // The application outlives the shell; the shell hands itself to it and takes itself back
  // when it goes. messageBox asks the menus' questions (ShowMessageBox when none is given).
  explicit MenuShell(CVokaris& game, MessageBoxFunction messageBox = nullptr);
  ~MenuShell() override;
  MenuShell(const MenuShell&) = delete;
  MenuShell& operator=(const MenuShell&) = delete;

  // What the shell holds; null outside the media start-up and shut-down.
  GameMenu* GetGameMenu() const { return m_menu.get(); }
  MainMenuWnd* GetMainMenu() const { return m_mainMenu.get(); }
  GameWindows* GetGameWindows() const { return m_windows.get(); }
  const LevelTable* GetLevelTable() const { return m_levels.get(); }
  const VideoList& GetVideoList() const { return m_videos; }

  void InitMenus() override;
  void DoneMenus() override;

  // ---- The game's windows ----
  void CreateGameWindows() override;
  void DestroyGameWindows() override;
  bool HasWindow(ShellWindow window) override;
  int32_t RunModal(ShellWindow window) override;
  void SetMapAlert(bool on) override;
  void SetQuestAlert(bool on) override;
  void ToggleLogSize() override;
  const TroopState* PanelTroop() override;
  void ShowInventoryTroop(const TroopState* troop) override;
  void SetTown(const TownWindowContent& town) override;
  bool TownLabelShown() override;
  void CastSelectedSpell() override;
  void ActivateChat() override;

  // ---- The game menu and the main menu window ----
  std::vector<CStr> GameMenuItems() override;
  void EnableGameMenuItem(const CStr& name, bool enabled) override;
  void BuildGameMenuPage() override;
  void OpenGameMenuPage(const CStr& page) override;
  bool GameMenuIsModal() override;
  void EndGameMenuModal() override;
  void ShowMainMenu() override;
  void HideMainMenu() override;
  void RunProfileEvent(int32_t event) override;

  // ---- Videos and the level table ----
  CStr BeforeGameVideo(const CStr& levelName) override;
  CStr AfterLevelVideo(const CStr& levelName) override;
  bool LevelScreenTexts(const CStr& levelName, CStrW (&texts)[3], CStr& image) override;

  // ---- The network start and the dialogs ----
  NetLobbyOutcome RunNetLobby(SmartNetManager& net, const NetLobbyRequest& request) override;
  CStr BrowseNetGames() override;
  std::vector<LevelChoice> ListLevels(bool campaign) override;
  std::vector<LevelChoice> CampaignLevels() override;
  CStr NextCampaignLevelName(const CStr& levelName) override;
  int32_t ChooseFromList(const CStrW& caption, const std::vector<CStrW>& rows) override;
  int32_t AskText(const CStrW& caption, CStrW& text) override;
  int32_t MessageBox(const CStrW& caption, const CStrW& text, int32_t style) override;

  // ---- The save slots and their dialog ----
  int32_t SaveGame(CStr& slotName, const CStr& name) override;
  int32_t LoadGame(const CStr& name, int32_t mode, CStr& slotName) override;
  void GrabScreenshot() override;
  int32_t RunSaveLoadDialog(int32_t mode, SaveSlotChoice& choice) override;
  bool SaveToSlot(const SaveSlotChoice& choice) override;
  bool LoadFromSlot(const SaveSlotChoice& choice) override;

 private:
  // MainMenuHost.
  bool HasProfile() const override;
  void SetGameKind(GameKind kind) override;
  void ListVideos(std::vector<CStr>& files, std::vector<CStrW>& captions) const override;
  void PlayMenuVideo(const CStr& file) override;
  void Quit() override;

  // The modal window the key of the shell's window runs; null for none.
  ModalWnd* ModalOf(ShellWindow window) const;
  CStr LevelVideo(const CStr& levelName, bool beforeGame) const;

  CVokaris& m_game;
  MessageBoxFunction m_box;
  std::unique_ptr<IconTable> m_icons;
  std::unique_ptr<FadeWnd> m_fade;
  std::unique_ptr<GameWindows> m_windows;
  std::unique_ptr<GameMenu> m_menu;
  std::unique_ptr<LevelTable> m_levels;
  VideoList m_videos;
  std::unique_ptr<MainMenuWnd> m_mainMenu;
  std::unique_ptr<ProfileMenu> m_profiles;
  std::unique_ptr<NetShellPart> m_net;
  std::unique_ptr<SaveGames> m_saves;
  std::unique_ptr<SaveLoadDlg> m_slotDialog;
};
