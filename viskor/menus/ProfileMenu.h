#pragma once
// ProfileMenu: the player events of the game menu's player pages: making a new player in the
// new-player dialog, choosing an existing one from the list, and deleting one after two
// questions. It keeps the current profile and the configuration value "profile" (the current
// profile's name, empty when none is chosen) in step, and turns the menu to the game page once
// a profile is chosen. The game client hands it the three user events.

#include <cstdint>
#include <string>
#include <vector>

#include "core/stringW.h"
#include "core/stringvok.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class GameMenu;
class GProfile;
class IconTable;

class ProfileMenu {
 public:
  // The menu, the current profile and the start folder the profiles lie under; icons for the
  // new-player dialog's portraits (may be none); messageBox says what went wrong and asks the
  // questions (ShowMessageBox when none is given).
  ProfileMenu(GameMenu& menu, GProfile& profile, std::string startDir, const IconTable* icons,
              MessageBoxFunction messageBox = nullptr);

  // UM_CREATE_PLAYER, UM_SELECT_PLAYER or UM_DELETE_PLAYER: true when it was one of them.
  bool HandleUserEvent(int32_t type);

  void OnCreatePlayer();
  void OnSelectPlayer();
  // Always true.
  bool DeletePlayer();
  // Makes the profile's folder and file; false after saying why.
  bool CreateProfile(const CStr& name, const CStr& modelName);

  CStr m_DialogFile{"data\\if\\dialogs\\selectplayer.xml"};

 private:
  // Loads the profile of the name as the current one; on success the game page follows.
  bool ChooseProfile(const CStr& name);
  // The list dialog over the profiles; the chosen name, empty when none was chosen.
  CStr PickProfile(const std::vector<CStr>& names) const;
  void ShowMenu();
  void RefreshProfileItems();
  CStrW String(const char* key) const;

  GameMenu& m_Menu;
  GProfile& m_Profile;
  std::string m_StartDir;
  const IconTable* m_Icons;
  MessageBoxFunction m_MessageBox;
};
