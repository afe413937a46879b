/*
 * Carries out the player events of the menu: creating, selecting and deleting a profile. A dialog
 * gives a name, the profile file functions do the disk work, and failures to create or delete are
 * told in message boxes. Creating and selecting both go on to ChooseProfile, which loads the
 * profile, stores its name in the engine's profile variable and opens the game page. Both then
 * bring the menu back, whatever came of them, while deleting only refreshes its items.
 */
#include "viskor/menus/ProfileMenu.h"

#include "Server/player/GProfile.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/Codepage.h"
#include "engine/ui/ListBoxDlg.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/WndStation.h"
#include "viskor/menus/GameMenu.h"
#include "viskor/menus/ProfileFiles.h"
#include "viskor/ui_game/SelectPlayerDlg.h"

namespace {

constexpr float kListWidth = 450.0f;
constexpr float kListHeight = 256.0f;
constexpr int32_t kOkBox = MessageBoxDlg::MB_OK;
constexpr int32_t kYesNoBox = MessageBoxDlg::MB_YESNO;

CVar& ProfileVariable() { return g_Kernel->GetEngineCfg().m_profile; }

// Reads the bytes in the engine's codepage, the same one OnCreatePlayer uses to turn the typed
// name into bytes, so a name survives the round trip.
CStrW Wide(const CStr& text) { return CStrW().FromCStr(text, GetEngineCodepage()); }
CStrW Wide(const std::string& text) { return Wide(CStr(text.c_str())); }

}  // namespace

// The menu and the profile are held by reference and must outlive this object.
ProfileMenu::ProfileMenu(GameMenu& menu, GProfile& profile, std::string startDir, const IconTable* icons,
                         MessageBoxFunction messageBox)
    : m_Menu(menu),
      m_Profile(profile),
      m_StartDir(std::move(startDir)),
      m_Icons(icons),
      m_MessageBox(messageBox ? messageBox : &ShowMessageBox) {}

// True means that the event was one of these three, not that it succeeded: a cancelled dialog
// gives true too.
bool ProfileMenu::HandleUserEvent(int32_t type) {
  switch (type) {
    case UM_CREATE_PLAYER:
      OnCreatePlayer();
      return true;
    case UM_SELECT_PLAYER:
      OnSelectPlayer();
      return true;
    case UM_DELETE_PLAYER:
      DeletePlayer();
      return true;
    default:
      return false;
  }
}

CStrW ProfileMenu::String(const char* key) const {
  WndStation* station = GetWndStation();
  return station ? station->GetString(key) : CStrW();
}

void ProfileMenu::OnCreatePlayer() {
  WndStation* station = GetWndStation();
  if (!station) return;
  {
    // The block destroys the dialog before ShowMenu may run the menu.
    SelectPlayerDlg dialog(m_DialogFile, m_Icons, m_MessageBox);
    if (station->DoModal(&dialog) == ModalWnd::RESULT_OK) {
      const CStr name = dialog.m_PlayerName.ToCStr(GetEngineCodepage());
      if (CreateProfile(name, dialog.m_ModelName)) ChooseProfile(name);
    }
  }
  ShowMenu();
}

bool ProfileMenu::CreateProfile(const CStr& name, const CStr& modelName) {
  const ProfileCreateResult result = CreateProfileFiles(m_StartDir, name, modelName);
  switch (result.error) {
    case ProfileCreateError::NONE:
      return true;
    case ProfileCreateError::EXISTS:
      m_MessageBox(CStrW(), String("ProfileExists"), kOkBox);
      return false;
    case ProfileCreateError::BAD_NAME:
      // The refused name may hold markup: it is not shown.
      m_MessageBox(String("error"), String("ErrorProfile") + CStrW(u":\r\n") + String("BadProfileName"), kOkBox);
      return false;
    case ProfileCreateError::FOLDER:
      // The name can be shown here, unlike above: a name that fails the check has already come
      // back as BAD_NAME.
      m_MessageBox(String("error"), String("ErrorProfile") + Wide(name) + CStrW(u":\r\n") + Wide(result.detail), kOkBox);
      return false;
    case ProfileCreateError::FILE_CREATE:
      m_MessageBox(String("error"), String("ErrorFileCreate") + CStrW(u" ") + Wide(result.detail), kOkBox);
      return false;
  }
  return false;
}

// The folder is set before the load. If the load fails, the profile has already been cleared, but
// the variable and the menu stay as they were.
bool ProfileMenu::ChooseProfile(const CStr& name) {
  m_Profile.m_Folder = CStr(kProfilesFolder) + "\\" + name;
  m_Profile.Clear();
  if (!m_Profile.Load(nullptr)) return false;
  // The folder's name, which passed the name check, rather than whatever the file says.
  ProfileVariable().SetValue(name.c_str());
  m_Menu.OpenPage(m_Menu.m_PlayerMenuFromLocal ? "Local Game" : "Network Game");
  m_Menu.m_ShowProfileHeader = true;
  m_Menu.SetProfileItemsDisabled(false);
  // Built last, so that the page takes in the header flag and the enabled items set above.
  m_Menu.BuildPage();
  return true;
}

// The rows keep the order of the names, so the selected index serves both. The result is empty
// when there is no station or dialog, on cancel, and for an index outside the list, such as -1.
CStr ProfileMenu::PickProfile(const std::vector<CStr>& names) const {
  WndStation* station = GetWndStation();
  if (!station) return {};
  std::vector<CStrW> items;
  for (const CStr& name : names) items.push_back(Wide(name));
  ListBoxDlg list;
  if (!list.Create(String("SelectPlayer"), CRect(0.0f, 0.0f, kListWidth, kListHeight), ListBoxDlg::LB_CENTER, items)) {
    return {};
  }
  if (station->DoModal(&list) != ModalWnd::RESULT_OK) return {};
  const int32_t index = list.m_selectedIndex;
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return {};
  return names[static_cast<std::size_t>(index)];
}

void ProfileMenu::OnSelectPlayer() {
  std::vector<CStr> names;
  EnumProfiles(m_StartDir, names);
  const CStr name = PickProfile(names);
  if (!name.empty()) ChooseProfile(name);
  ShowMenu();
}

// Two questions must both be confirmed before anything is deleted. The result is true on each
// path, cancelled and failed ones included.
bool ProfileMenu::DeletePlayer() {
  std::vector<CStr> names;
  EnumProfiles(m_StartDir, names);
  const CStr name = PickProfile(names);
  if (name.empty()) return true;
  if (m_MessageBox(CStrW(), String("DeleteProfile"), kYesNoBox) != ModalWnd::RESULT_OK) return true;
  if (m_MessageBox(CStrW(), String("DeleteProfileSure"), kYesNoBox) != ModalWnd::RESULT_OK) return true;
  if (!DeleteDirectoryTree(ProfileFolder(m_StartDir, name))) {
    m_MessageBox(String("error"), String("ErrorDelete") + CStrW(u" ") + Wide(name), kOkBox);
  } else if (name == CStr(ProfileVariable().GetText())) {
    // The deleted profile was the current one, so the loaded data and the stored name go with it.
    // After a failed deletion both are kept.
    m_Profile.Clear();
    ProfileVariable().SetValue("");
  }
  // Runs after a failed deletion too, since part of the folder may be gone and the profile no
  // longer listed.
  RefreshProfileItems();
  return true;
}

// With no profile left, or no profiles folder, the list is empty and the items that need a profile
// are disabled.
void ProfileMenu::RefreshProfileItems() {
  std::vector<CStr> names;
  EnumProfiles(m_StartDir, names);
  m_Menu.SetProfileItemsDisabled(names.empty());
  m_Menu.BuildPage();
}

void ProfileMenu::ShowMenu() {
  WndStation* station = GetWndStation();
  // The menu may still be running modally under the dialog just closed; it must not be started a
  // second time.
  if (station && !station->IsModal(&m_Menu)) station->DoModal(&m_Menu);
}
