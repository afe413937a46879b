#pragma once
// MainMenuWnd: the main menu over the menu level, a plain window whose buttons come from its
// dialog file. Each button sends its command id; the window turns it into the first step of a
// local or network game (the game menu opened at the game kind's page, or at its player page
// while no profile is chosen), the options, the list of videos, the credits, or quitting. The
// deeper pages are the game menu's; the main menu only opens them and runs the menu modally.
//
// What it asks of the program (the profile, the game kind, the dialogs, the videos, the quit)
// goes through MainMenuHost, which the menu shell implements.

#include <cstdint>
#include <vector>

#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/ui/Wnd.h"
#include "viskor/client/CVokaris.h"

class GameMenu;

class MainMenuHost {
 public:
  virtual ~MainMenuHost() = default;
  // A profile is chosen: the current profile has a name.
  virtual bool HasProfile() const = 0;
  virtual void SetGameKind(GameKind kind) = 0;
  // The videos anyone may watch, then those of the levels the profile has played.
  virtual void ListVideos(std::vector<CStr>& files, std::vector<CStrW>& captions) const = 0;
  // A list dialog run modally: the row chosen, -1 when cancelled.
  virtual int32_t ChooseFromList(const CStrW& caption, const std::vector<CStrW>& rows) = 0;
  // A message box (style 2: yes and no); its answer, 1 for yes.
  virtual int32_t MessageBox(const CStrW& caption, const CStrW& text, int32_t style) = 0;
  // Stops every sound and plays the video; the main menu is back when it ends.
  virtual void PlayMenuVideo(const CStr& file) = 0;
  // Asks the application to end.
  virtual void Quit() = 0;
};

class MainMenuWnd final : public Wnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\MainMenuWnd.xml";
  static constexpr const char* kCreditsVideo = "data\\video\\credits.wmv";
  enum Command : int32_t {
    CMD_QUIT = 600100,
    CMD_LOCAL_GAME = 600101,
    CMD_NETWORK_GAME = 600102,
    CMD_OPTIONS = 600103,
    CMD_VIDEOS = 600104,
    CMD_CREDITS = 600105,
  };

  // The game menu (may be null: the game commands do nothing) and the host outlive the window.
  MainMenuWnd(const CStr& dialogFile, GameMenu* menu, MainMenuHost& host);
  MainMenuWnd(const MainMenuWnd&) = delete;
  MainMenuWnd& operator=(const MainMenuWnd&) = delete;
  ~MainMenuWnd() override = default;

  // param is the sending button's id; other values are ignored. 1.
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;

 private:
  void AskQuit();
  // The game kind's page, or its player page without a profile, run modally.
  void OpenGame(bool local);
  void RunMenuModal();
  void ChooseVideo();
  CStrW String(const char* key) const;

  GameMenu* m_menu;
  MainMenuHost& m_host;
};
