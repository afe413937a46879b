/*
 * Carries out the main menu's button commands by calling the host and the game menu. Game commands
 * set the game kind first, then open a page, then run the menu modally.
 */
#include "viskor/menus/MainMenuWnd.h"

#include <cstddef>

#include "engine/ui/DialogFile.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/WndStation.h"
#include "viskor/menus/GameMenu.h"

MainMenuWnd::MainMenuWnd(const CStr& dialogFile, GameMenu* menu, MainMenuHost& host) : m_menu(menu), m_host(host) {
  LoadExistingDialog(this, dialogFile);
}

int MainMenuWnd::OnCommand(Wnd*, int32_t, int32_t param) {
  switch (param) {
    case CMD_QUIT: AskQuit(); break;
    case CMD_LOCAL_GAME:
      m_host.SetGameKind(GAME_LOCAL);
      OpenGame(true);
      break;
    case CMD_NETWORK_GAME:
      // Tested before the kind is set, so without a menu the game kind stays as it was.
      if (!m_menu) break;
      m_host.SetGameKind(GAME_NET_HOST);
      OpenGame(false);
      break;
    case CMD_OPTIONS:
      // The menu runs only if the page could be opened.
      if (m_menu && m_menu->OpenPage(CStr("Options"))) RunMenuModal();
      break;
    case CMD_VIDEOS: ChooseVideo(); break;
    case CMD_CREDITS: m_host.PlayMenuVideo(CStr(kCreditsVideo)); break;
    default: break;
  }
  return 1;
}

CStrW MainMenuWnd::String(const char* key) const {
  const WndStation* station = GetWndStation();
  return station ? station->GetString(CStr(key)) : CStrW();
}

void MainMenuWnd::AskQuit() {
  if (m_host.MessageBox(String("quitGame"), String("sure"), MessageBoxDlg::MB_YESNO) != ModalWnd::RESULT_OK) return;
  // Any answer but yes has returned by now; the window leaves its parent before the host is asked
  // to quit.
  if (Wnd* parent = GetParentWnd()) parent->RemoveChild(this);
  m_host.Quit();
}

void MainMenuWnd::OpenGame(bool local) {
  if (!m_menu) return;
  if (m_host.HasProfile()) {
    m_menu->OpenPage(CStr(local ? "Local Game" : "Network Game"));
  } else {
    m_menu->OpenPlayerMenu(local);
  }
  RunMenuModal();
}

void MainMenuWnd::RunMenuModal() {
  WndStation* station = GetWndStation();
  // A menu that is already modal is not started a second time; it just shows the page opened
  // before this call.
  if (station && !station->IsModal(m_menu)) station->DoModal(m_menu);
}

void MainMenuWnd::ChooseVideo() {
  std::vector<CStr> files;
  std::vector<CStrW> captions;
  m_host.ListVideos(files, captions);
  const int32_t row = m_host.ChooseFromList(String("SelectVideo"), captions);
  // Covers the -1 of a cancelled dialog and checks against files, the vector indexed below, rather
  // than the captions shown.
  if (row < 0 || static_cast<std::size_t>(row) >= files.size()) return;
  m_host.PlayMenuVideo(files[static_cast<std::size_t>(row)]);
}
