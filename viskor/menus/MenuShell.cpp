/*
 * Forwards the client's shell calls to parts that exist between InitMenus and DoneMenus. Outside
 * that span the part pointers are null, and the calls fall back to an empty value, false, 0 or -1,
 * or do nothing. The parts hold raw pointers and references to one another, so InitMenus builds
 * them in dependency order and DoneMenus drops users before what they use. CreateGameWindows and
 * DestroyGameWindows fill and empty the GameWindows object once per game, while the object itself
 * stays. The private MainMenuHost half answers the main menu window through the same game object.
 */
#include "viskor/menus/MenuShell.h"

#include "core/IRenderer.h"
#include "viskor/client/CVokaris.h"
#include "viskor/menus/GameMenu.h"
#include "viskor/menus/LevelTable.h"
#include "viskor/menus/NetShellPart.h"
#include "viskor/menus/ProfileMenu.h"
#include "viskor/menus/SaveGames.h"
#include "viskor/menus/SaveLoadDlg.h"
#include "viskor/ui_game/FadeWnd.h"
#include "viskor/ui_game/GameWindows.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/InvWnd.h"
#include "viskor/ui_game/LogMenu.h"
#include "viskor/ui_game/PlayerWnd.h"
#include "viskor/ui_game/QuestLog.h"
#include "viskor/ui_game/SpellBook.h"
#include "viskor/ui_game/TownWnd.h"

// Only registers the shell; the parts stay null until InitMenus runs.
MenuShell::MenuShell(CVokaris& game, MessageBoxFunction messageBox) : m_game(game), m_box(messageBox) {
  m_game.SetGameShell(this);
}

// DoneMenus may already have run: its steps check for null or reset an empty pointer, so a second
// pass does nothing. The game's shell pointer is cleared only while it still names this object, so
// a shell registered later keeps its place.
MenuShell::~MenuShell() {
  DoneMenus();
  if (&m_game.GetGameShell() == this) m_game.SetGameShell(nullptr);
}

// ---- The media start-up and shut-down ----

void MenuShell::InitMenus() {
  // Without a renderer m_icons stays null, and the windows and the profile menu are then handed a
  // null icon table.
  if (IRenderer* renderer = m_game.GetRenderer()) m_icons = std::make_unique<IconTable>(*renderer, m_box);
  // Made before the windows, which receive it as a raw pointer in SetFadeOverlay and again in
  // CreateWinLoss.
  m_fade = std::make_unique<FadeWnd>(m_game, m_game.GetState(), m_game.GetConfig().cinematicFadePeriod);
  m_windows = std::make_unique<GameWindows>(m_game);
  m_windows->SetFadeOverlay(m_fade.get());
  // The game gets a raw pointer and the shell stays the owner, so DoneMenus has to take it back
  // before the windows go.
  m_game.SetInGameWindows(m_windows.get());
  // The game's windows wait off the station until a game shows them: a level of the
  // development options plays without them, as before the windows existed.
  m_game.HideGameWindows();
  // The game menu comes before the level table, the main menu window and the profile menu: the
  // last two are given it directly, and the level table's callback reaches it through
  // EnableGameMenuItem, which does nothing while m_menu is null.
  m_menu = std::make_unique<GameMenu>();
  m_menu->SetProfile(&m_game.GetProfile());
  m_menu->SetMessageBox(m_box);
  m_levels = std::make_unique<LevelTable>(m_box);
  m_levels->SetProfile(&m_game.GetProfile());
  m_levels->LoadLevels([this] { EnableGameMenuItem(CStr("Single Levels"), false); });
  m_videos.Load();
  // MainMenuHost is a private base, so the conversion has to happen here inside the class;
  // make_unique could not do it from the outside.
  MainMenuHost& host = *this;
  m_mainMenu = std::make_unique<MainMenuWnd>(CStr(MainMenuWnd::kDialogFile), m_menu.get(), host);
  m_profiles = std::make_unique<ProfileMenu>(*m_menu, m_game.GetProfile(), m_menu->GetStartDir(), m_icons.get(), m_box);
  m_net = std::make_unique<NetShellPart>(*m_levels, m_game.GetProfile(), m_box);
  m_saves = std::make_unique<SaveGames>(m_game);
  m_slotDialog = std::make_unique<SaveLoadDlg>(*m_saves, m_levels.get(), m_box);
}

// Keep this order when adding a part: the slot dialog goes before the saves it refers to, the
// network part before the level table, the main menu window and profile menu before the game menu,
// and the windows before the icons and the fade overlay.
void MenuShell::DoneMenus() {
  HideMainMenu();
  DestroyGameWindows();
  m_slotDialog.reset();
  m_saves.reset();
  // Done while the object still exists, so the game is never left with a pointer to destroyed
  // windows. Without m_windows nothing was registered and nothing is cleared.
  if (m_windows) m_game.SetInGameWindows(nullptr);
  m_windows.reset();
  m_net.reset();
  m_profiles.reset();
  m_mainMenu.reset();
  m_menu.reset();
  m_icons.reset();
  m_levels.reset();
  m_fade.reset();
}

// ---- The game's windows ----

void MenuShell::CreateGameWindows() {
  // Without InitMenus there is no container to fill, and a game then runs without these windows.
  if (!m_windows) return;
  const IconTable* icons = m_icons.get();
  m_windows->RemakeMessageWindows();
  m_windows->SetMapIcons(icons);
  m_windows->MakePlayerPanels(icons);
  m_windows->CreateQuestAndTownWindows(icons, m_box);
  m_windows->CreateSpellBook(CStr(SpellBook::kDialogFile), icons, m_box);
  m_windows->CreateTroopWindows(icons, m_box);
  m_windows->CreateChat();
  m_windows->CreateWinLoss(icons, m_fade.get());
}

void MenuShell::DestroyGameWindows() {
  if (!m_windows) return;
  m_windows->DestroyPlayerPanels();
  m_windows->DestroyTroopWindows();
  m_windows->DestroyQuestAndTownWindows();
  m_windows->DestroySpellBook();
  // The log, the fading lines and the maps stay until the next game remakes them: off the
  // station, so the menu shows without them.
  m_game.HideGameWindows();
  m_windows->DestroyChat();
  m_windows->DestroyWinLoss();
}

// Maps a window key to its object. The game menu is tested first because it belongs to the shell
// and does not need m_windows. Chat has no case here and gives null, so HasWindow asks for it
// separately. The map is returned by address and is therefore present whenever m_windows is, while
// the other windows may be null.
ModalWnd* MenuShell::ModalOf(ShellWindow window) const {
  if (window == ShellWindow::GameMenu) return m_menu.get();
  if (!m_windows) return nullptr;
  switch (window) {
    case ShellWindow::Map: return &m_windows->GetFullMap();
    case ShellWindow::QuestLog: return m_windows->GetQuestLog();
    case ShellWindow::Perks: return m_windows->GetPlayerWnd();
    case ShellWindow::SpellBook: return m_windows->GetSpellBook();
    case ShellWindow::Inventory: return m_windows->GetInventory();
    case ShellWindow::Town: return m_windows->GetTownWnd();
    default: return nullptr;
  }
}

bool MenuShell::HasWindow(ShellWindow window) {
  if (window == ShellWindow::Chat) return m_windows && m_windows->GetChat();
  return ModalOf(window) != nullptr;
}

int32_t MenuShell::RunModal(ShellWindow window) {
  // The inventory has its own run method in GameWindows and skips the checks below. Without
  // m_windows it falls through, ModalOf gives null and the result is 0.
  if (window == ShellWindow::Inventory && m_windows) return m_windows->RunInventory();
  ModalWnd* modal = ModalOf(window);
  // A window that is already modal is not entered a second time; the caller gets 0, the same as
  // for a missing window.
  if (!modal || m_game.IsModal(modal)) return 0;
  return m_game.DoModal(modal);
}

void MenuShell::SetMapAlert(bool on) {
  if (m_windows) m_windows->SetMapAlert(on);
}

void MenuShell::SetQuestAlert(bool on) {
  if (m_windows) m_windows->SetQuestAlert(on);
}

void MenuShell::ToggleLogSize() {
  if (m_windows) m_windows->GetLogMenu().ToggleSize();
}

const TroopState* MenuShell::PanelTroop() { return m_windows ? m_windows->PanelTroop() : nullptr; }

void MenuShell::ShowInventoryTroop(const TroopState* troop) {
  if (m_windows) m_windows->ShowInventoryTroop(troop);
}

void MenuShell::SetTown(const TownWindowContent& town) {
  if (m_windows) m_windows->SetTown(town);
}

bool MenuShell::TownLabelShown() {
  return m_windows && m_windows->IsCommandLabelShown(COMMAND_LABEL_TALK_WITH_TOWN);
}

void MenuShell::CastSelectedSpell() {
  if (SpellBook* book = m_windows ? m_windows->GetSpellBook() : nullptr) book->CastSelected();
}

void MenuShell::ActivateChat() {
  if (m_windows) m_windows->ActivateChat();
}

// ---- The game menu and the main menu window ----

std::vector<CStr> MenuShell::GameMenuItems() {
  // Lists the root's direct children only; items nested deeper are not included.
  std::vector<CStr> names;
  if (!m_menu) return names;
  for (const auto& item : m_menu->m_Root.m_Children) names.push_back(item->m_Name);
  return names;
}

// Matches the exact name among the root's direct children and does not stop at the first hit, so
// items sharing a name change together. An unknown name changes nothing.
void MenuShell::EnableGameMenuItem(const CStr& name, bool enabled) {
  if (!m_menu) return;
  for (const auto& item : m_menu->m_Root.m_Children) {
    if (item->m_Name == name) item->m_Disabled = !enabled;
  }
}

void MenuShell::BuildGameMenuPage() {
  if (m_menu) m_menu->BuildPage();
}

void MenuShell::OpenGameMenuPage(const CStr& page) {
  if (m_menu) m_menu->OpenPage(page);
}

bool MenuShell::GameMenuIsModal() { return m_menu && m_game.IsModal(m_menu.get()); }

void MenuShell::EndGameMenuModal() {
  // GameMenuIsModal is true only with a menu present, so m_menu needs no further check.
  if (GameMenuIsModal()) m_menu->Close();
}

// The menu shows without the game's windows, also those that stay between two games.
void MenuShell::ShowMainMenu() {
  m_game.HideGameWindows();
  // The IsDirectChild test makes repeated calls harmless: the window is added once. It is a
  // borrowed child, still owned by m_mainMenu.
  if (m_mainMenu && m_mainMenu->IsCreated() && !m_game.IsDirectChild(m_mainMenu.get())) m_game.AddChild(m_mainMenu.get());
}

// Detaches the window without destroying it, so ShowMainMenu can add it again. DoneMenus relies on
// this to take it off the game before deleting it.
void MenuShell::HideMainMenu() {
  if (m_mainMenu && m_game.IsDirectChild(m_mainMenu.get())) m_game.RemoveChild(m_mainMenu.get());
}

void MenuShell::RunProfileEvent(int32_t event) {
  if (m_profiles) m_profiles->HandleUserEvent(event);
}

// ---- Videos and the level table ----

CStr MenuShell::LevelVideo(const CStr& levelName, bool beforeGame) const {
  // A missing entry becomes an empty string, which callers read as no video.
  const VideoEntry* entry = m_videos.FindLevelVideo(levelName, beforeGame);
  return entry ? entry->file : CStr();
}

CStr MenuShell::BeforeGameVideo(const CStr& levelName) { return LevelVideo(levelName, true); }

CStr MenuShell::AfterLevelVideo(const CStr& levelName) { return LevelVideo(levelName, false); }

// When the level is unknown the result is false and texts and image keep what the caller had in
// them.
bool MenuShell::LevelScreenTexts(const CStr& levelName, CStrW (&texts)[3], CStr& image) {
  const LevelDesc* level = m_levels ? m_levels->FindByName(levelName) : nullptr;
  if (!level) return false;
  texts[0] = level->diz0;
  texts[1] = level->diz1;
  texts[2] = level->diz2;
  image = level->image;
  return true;
}

// ---- The network start and the dialogs ----

NetLobbyOutcome MenuShell::RunNetLobby(SmartNetManager& net, const NetLobbyRequest& request) {
  return m_net ? m_net->RunNetLobby(net, request) : NetLobbyOutcome();
}

CStr MenuShell::BrowseNetGames() { return m_net ? m_net->BrowseNetGames() : CStr(); }

std::vector<LevelChoice> MenuShell::ListLevels(bool campaign) {
  return m_net ? m_net->ListLevels(campaign) : std::vector<LevelChoice>();
}

std::vector<LevelChoice> MenuShell::CampaignLevels() {
  return m_net ? m_net->CampaignLevels() : std::vector<LevelChoice>();
}

CStr MenuShell::NextCampaignLevelName(const CStr& levelName) {
  return m_net ? m_net->NextCampaignLevelName(levelName) : CStr();
}

// Falls back to -1 without the network part, unlike AskText and MessageBox, which fall back to 0.
int32_t MenuShell::ChooseFromList(const CStrW& caption, const std::vector<CStrW>& rows) {
  return m_net ? m_net->ChooseFromList(caption, rows) : -1;
}

int32_t MenuShell::AskText(const CStrW& caption, CStrW& text) { return m_net ? m_net->AskText(caption, text) : 0; }

int32_t MenuShell::MessageBox(const CStrW& caption, const CStrW& text, int32_t style) {
  return m_net ? m_net->MessageBox(caption, text, style) : 0;
}

// ---- What the main menu window asks ----

bool MenuShell::HasProfile() const { return !m_game.GetProfile().m_Name.empty(); }

// Only records the kind in the game state; no network session is started here.
void MenuShell::SetGameKind(GameKind kind) { m_game.GetState().netMode = kind; }

// Both calls get the same two lists, the common videos first and the current profile's second.
void MenuShell::ListVideos(std::vector<CStr>& files, std::vector<CStrW>& captions) const {
  m_videos.ListCommon(files, captions);
  m_videos.ListProfile(&m_game.GetProfile(), files, captions);
}

void MenuShell::PlayMenuVideo(const CStr& file) { m_game.PlayMenuVideo(file); }

// Posts an event instead of ending the program here, so the main menu window that asked can finish
// its own call first.
void MenuShell::Quit() { m_game.PostEvent(kAppQuitEvent, 0, 0, 0, 0); }

// ---- The save slots and their dialog ----

int32_t MenuShell::SaveGame(CStr& slotName, const CStr& name) { return m_saves ? m_saves->SaveGame(slotName, name) : 0; }

int32_t MenuShell::LoadGame(const CStr& name, int32_t mode, CStr& slotName) {
  return m_saves ? m_saves->LoadGame(name, mode, slotName) : 0;
}

void MenuShell::GrabScreenshot() {
  if (m_saves) m_saves->GrabScreenshot();
}

// Gives -1 when there is no dialog, while SaveGame and LoadGame give 0 without the save part.
int32_t MenuShell::RunSaveLoadDialog(int32_t mode, SaveSlotChoice& choice) {
  return m_slotDialog ? m_slotDialog->Run(mode, choice) : -1;
}

bool MenuShell::SaveToSlot(const SaveSlotChoice& choice) { return m_saves && m_saves->SaveToSlot(choice); }

bool MenuShell::LoadFromSlot(const SaveSlotChoice& choice) { return m_saves && m_saves->LoadFromSlot(choice); }
