/*
 * Builds the menu's item tree, turns the current page into a column of controls and routes their
 * commands. m_CurrentPage is the page shown and m_TopPage the one the menu was opened at; stepping
 * into a child page moves the current one alone. BuildPage replaces the controls and leaves in
 * their m_userData the item's index, by which OpenChildPage finds the page a button stands for.
 * Back and Escape go through CloseModal to OnCloseModal, which steps up to the parent page or lets
 * the menu end. The header flags follow the page and are read while drawing.
 */
#include "viskor/menus/GameMenu.h"

#include <vector>

#include "Server/player/GProfile.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/Codepage.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"
#include "viskor/menus/ProfileFiles.h"

namespace {

constexpr uint32_t kMenuStyle = 0xCE08;
constexpr int32_t kMenuId = 3;
constexpr uint32_t kDisabledStyle = 0xE02;
constexpr uint32_t kSpacerStyle = 0x40;
constexpr uint32_t kLabelStyle = 0xF40;
constexpr float kTop = 50.0f;
constexpr float kMargin = 10.0f;
constexpr float kCloseGap = 35.0f;
// Shares of the button height: with buttons 30 high a spacer is 10 high and the gap under a
// control is 7.5.
constexpr float kSpacerShare = 0.33333334f;
constexpr float kGapShare = 0.25f;
constexpr float kHeaderY = 20.0f;
constexpr float kHeaderPad = 23.0f;
constexpr uint32_t kHeaderState = 7;

// The rectangle is made from its edges, not its size: Box(10, 50, 280, 30) passes 10, 50, 290, 80.
CRect Box(float x, float y, float width, float height) { return CRect(x, y, x + width, y + height); }

// The class name the kernel makes the control by; labels and spacers take the default, a plain
// window told apart by its style.
const char* ControlClass(int32_t control) {
  switch (control) {
    case GameMenuItem::CTRL_BUTTON:
      return "ButtonWnd";
    case GameMenuItem::CTRL_CHECK:
      return "CheckWnd";
    case GameMenuItem::CTRL_SLIDER:
      return "SliderWnd";
    default:
      return "Wnd";
  }
}

// The caption of an item: the UI string of its name; unnamed items (sliders, spacers) have
// none rather than a missing key.
CStrW Caption(const CStr& name) {
  WndStation* station = GetWndStation();
  if (name.empty() || !station) return CStrW();
  return station->GetString(name);
}

bool IsGamePage(const GameMenuItem* page) {
  return page && (page->IsNamed("Local Game") || page->IsNamed("Network Game"));
}

bool IsProfilePage(const GameMenuItem* page) { return IsGamePage(page) || (page && page->IsNamed("Player Menu")); }

// Asks the configuration variable, not m_Profile, so the two can differ.
bool ProfileSelected() { return *g_Kernel->GetEngineCfg().m_profile.GetText() != '\0'; }

}  // namespace

GameMenu::GameMenu() {
  if (vokApplication* app = GetApplication()) m_StartDir = app->GetStartDir().c_str() ? app->GetStartDir().c_str() : "";
  if (m_StartDir.empty()) m_StartDir = ".";
  // Set before the tree is built, so both pages are valid even when BuildTree returns early and
  // m_Root stays without children.
  m_CurrentPage = m_TopPage = &m_Root;
  BuildTree();
}

GameMenu::~GameMenu() = default;

void GameMenu::BuildTree() {
  m_ShowProfileHeader = false;
  m_ShowVideoMode = false;
  m_PlayerMenuFromLocal = true;
  WndStation* station = GetWndStation();
  if (!station) return;
  const CRect screen = station->GetRect();
  // Centred: on a 1024 by 768 station the window's corner is at 362, 34.
  const CRect rect = Box((screen.w - kWidth) * 0.5f, (screen.h - kHeight) * 0.5f, kWidth, kHeight);
  if (!Create(CStrW(), kMenuStyle, rect, kMenuId)) return;
  // The ids given to items here are the numbers SettingsCommand and ActionCommand switch on, so a
  // change must be made in SettingId too. The order of adding is the order shown.
  m_Root.AddButton("Save Game", 26);
  m_Root.AddButton("Load Game", 27);
  m_Root.AddButton("Replay Mission", 28);
  GameMenuItem* network = m_Root.AddPage("Network Game");
  // BuildPage passes over a hidden page, but Find still returns it, so it can be opened by name.
  network->m_Visible = false;
  network->AddButton("Server", 10);
  network->AddButton("Client", 11);
  network->AddButton("Client_IP", 12);
  AddPlayerMenu(network);
  GameMenuItem* local = m_Root.AddPage("Local Game");
  local->m_Visible = false;
  local->AddButton("Campaign", 30);
  AddPlayerMenu(local);
  local->AddButton("Single Levels", 29);
  local->AddButton("Load Game", 27);
  AddSettingsPages(m_Root.AddPage("Options"));
  // Read once, while the tree is built; changing the variable later neither adds nor removes the
  // page.
  if (g_Kernel->GetEngineCfg().m_debugMode.GetInt() != 0) AddDevTweaks(&m_Root);
  m_Root.AddButton("Quit to Main Menu", 34);
  m_Root.AddButton("Quit to Windows", 35);
}

// Both game pages get a page of this name, and a search from the root meets the network one first.
// Callers that want a certain one must search below its game page, as OpenPlayerMenu does.
void GameMenu::AddPlayerMenu(GameMenuItem* parent) {
  GameMenuItem* player = parent->AddPage("Player Menu");
  player->AddButton("Select Existing Player", CMD_SELECT_PLAYER);
  player->AddButton("Create New Player", CMD_CREATE_PLAYER);
  player->AddButton("Delete Player", CMD_DELETE_PLAYER);
}

void GameMenu::AddSettingsPages(GameMenuItem* options) {
  GameMenuItem* game = options->AddPage("Game settings");
  game->AddCheck("DialogPause", 59);
  game->AddCheck("LowGameComplexity", 60);
  GameMenuItem* video = options->AddPage("Video settings");
  // Ids run from 2 for "Windowed" to 7 for "1600x1200"; from 3 on they also pick the command line
  // in kModeLines, so the two lists must keep the same order.
  int32_t id = 2;
  for (const char* mode : {"Windowed", "800x600", "1024x768", "1152x864", "1280x960", "1600x1200"}) {
    video->AddButton(mode, id++);
  }
  GameMenuItem* detail = options->AddPage("Detail options");
  detail->AddCheck("Static scene shadow", 13);
  detail->AddCheck("Dynamic scene shadow", 14);
  detail->AddSpacer();
  detail->AddLabel("Far dist");
  detail->AddSlider(15);
  detail->AddSpacer();
  detail->AddCheck("Water reflection", 16);
  for (int i = 0; i < 4; ++i) detail->AddSpacer();
  GameMenuItem* display = options->AddPage("Display settings");
  display->AddLabel("Gamma");
  display->AddSlider(17);
  display->AddLabel("Brightness");
  display->AddSlider(18);
  display->AddLabel("Contrast");
  display->AddSlider(19);
  display->AddButton("Default", 20);
  GameMenuItem* audio = options->AddPage("Audio settings");
  audio->AddLabel("Fx vol");
  audio->AddSlider(21);
  audio->AddSpacer();
  audio->AddLabel("Music vol");
  audio->AddSlider(22);
  GameMenuItem* net = options->AddPage("Net settings");
  net->AddLabel("NetConQuality");
  net->AddSlider(23);
}

void GameMenu::AddDevTweaks(GameMenuItem* root) {
  struct SliderPage {
    const char* name;
    std::vector<const char*> labels;
    int32_t firstId;
  };
  // Sliders take consecutive ids from firstId, so the order of the labels decides which value a
  // slider edits: "LsDiff Red" is fourth after 42 and gets 45. The sun's 49 and 50 fill the space
  // between the landscape and fog ids.
  const SliderPage pages[] = {
      {"Models illumination",
       {"Ambient Red", "Ambient Green", "Ambient Blue", "Diffuse Red", "Diffuse Green", "Diffuse Blue"},
       36},
      {"Landscape illumination", {"Red", "Green", "Blue", "LsDiff Red", "LsDiff Green", "LsDiff Blue", "TFactor"}, 42},
      {"Fog color", {"Far color Red", "Far color Green", "Far color Blue"}, 51},
      {"Sky color", {"Red", "Green", "Blue"}, 54},
      {"Misc", {"Demo playback speed"}, 57},
      {"Sun Settings", {"Sun Ascention", "Sun Azimuth"}, 49},
  };
  GameMenuItem* tweaks = root->AddPage("Dev tweaks");
  for (const SliderPage& page : pages) {
    GameMenuItem* item = tweaks->AddPage(page.name);
    int32_t id = page.firstId;
    for (const char* label : page.labels) {
      item->AddLabel(label);
      item->AddSlider(id++);
    }
  }
  tweaks->AddButton("Save level settings", 58);
}

bool GameMenu::OpenPage(const CStr& name) {
  GameMenuItem* page = m_Root.Find(name);
  if (!page || !page->IsPage()) return false;
  // With both pages equal, the last button reads "Close" and a Back ends the menu instead of going
  // to the page's parent in the tree.
  m_CurrentPage = m_TopPage = page;
  BuildPage();
  return true;
}

void GameMenu::OpenPlayerMenu(bool local) {
  GameMenuItem* game = m_Root.Find(local ? "Local Game" : "Network Game");
  GameMenuItem* player = game ? game->Find("Player Menu") : nullptr;
  if (!player) return;
  m_CurrentPage = m_TopPage = player;
  BuildPage();
  m_ShowProfileHeader = true;
  std::vector<CStr> profiles;
  EnumProfiles(m_StartDir, profiles);
  SetProfileItemsDisabled(profiles.empty());
}

// Sets flags in the tree only. AddControl reads them when it makes a control, so buttons already
// on screen keep their look until the next BuildPage.
void GameMenu::SetProfileItemsDisabled(bool disabled) {
  for (const char* game : {"Local Game", "Network Game"}) {
    GameMenuItem* page = m_Root.Find(game);
    GameMenuItem* player = page ? page->Find("Player Menu") : nullptr;
    if (!player) continue;
    for (const char* name : {"Select Existing Player", "Delete Player"}) {
      if (GameMenuItem* item = player->Find(name)) item->m_Disabled = disabled;
    }
  }
}

void GameMenu::Close() {
  // Makes OnCloseModal see the top page; otherwise a close from a page below it would only step up
  // to the parent.
  m_CurrentPage = m_TopPage;
  CloseModal(RESULT_NONE);
}

void GameMenu::BuildPage() {
  // The old controls are destroyed here, possibly including the sender of the command being
  // handled, so callers must take what they need from it beforehand.
  while (Wnd* child = GetFirstChildWnd()) {
    RemoveChild(child);
    delete child;
  }
  GfxServer* server = GetGfxServer();
  const float buttonHeight = server ? static_cast<float>(server->btnHeight) : 30.0f;
  const float width = m_rect.w - 2.0f * kMargin;
  float y = kTop;
  const auto& items = m_CurrentPage->m_Children;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i]->m_Visible) continue;
    // The index is the item's place among all children, hidden ones counted, because OpenChildPage
    // looks it up in m_Children and not in the visible column.
    y += AddControl(*items[i], static_cast<int32_t>(i), y, width, buttonHeight);
  }
  if (!items.empty()) y += kCloseGap;
  AddCloseButton(y, width, buttonHeight);
}

float GameMenu::AddControl(const GameMenuItem& item, int32_t index, float y, float width, float buttonHeight) {
  Wnd* control = dynamic_cast<Wnd*>(g_Kernel->New(ControlClass(item.m_Control)));
  // A control that cannot be made still takes a button's place, so the rest of the column does not
  // move.
  if (!control) return buttonHeight * kGapShare + buttonHeight;
  const CStrW caption = Caption(item.m_Name);
  float height = buttonHeight;
  uint32_t style = item.m_Disabled ? kDisabledStyle : 0;
  float x = kMargin;
  float controlWidth = width;
  if (item.m_Control == GameMenuItem::CTRL_SPACER) {
    height = buttonHeight * kSpacerShare;
    style = kSpacerStyle;
  }
  if (item.m_Control == GameMenuItem::CTRL_LABEL) {
    style |= kLabelStyle;
    GfxServer* server = GetGfxServer();
    const CVector2 size = server ? server->MeasureText(caption, control->m_font, control->m_wrap,
                                                       static_cast<int32_t>(width), false, false)
                                 : CVector2(0.0f, 0.0f);
    // The label is centred by its measured text: 80 wide in a column of 280 starts at 110 and gets
    // a width of 82.
    x = (width - size.x) * 0.5f + kMargin;
    controlWidth = size.x + 2.0f;
    height = size.y;
  }
  if (item.m_Control == GameMenuItem::CTRL_SLIDER) {
    GfxServer* server = GetGfxServer();
    height = server ? static_cast<float>(server->sliderHeight) : buttonHeight;
  }
  control->Create(caption, style, Box(x, y, controlWidth, height), item.m_Id);
  // Page items share one id, so the index is what tells their buttons apart.
  control->m_userData = index;
  // Needs the created control; it fills in the range and value of a slider or the state of a
  // check.
  InitControl(control, item.m_Id);
  AddChild(control);
  // The gap depends on the button height, not the control's own: with 30, a button advances the
  // column by 37.5 and a spacer by 17.5.
  return buttonHeight * kGapShare + height;
}

void GameMenu::AddCloseButton(float y, float width, float buttonHeight) {
  Wnd* button = dynamic_cast<Wnd*>(g_Kernel->New("ButtonWnd"));
  if (!button) return;
  // Both captions send the same command; OnCloseModal decides between closing and stepping up by
  // the same comparison.
  button->Create(Caption(m_CurrentPage == m_TopPage ? "Close" : "Back"), 0, Box(kMargin, y, width, buttonHeight),
                 CMD_BACK);
  AddChild(button);
}

int GameMenu::OnCommand(Wnd* sender, int32_t, int32_t param) {
  if (param == CMD_BACK) {
    CloseModal(RESULT_NONE);
    LeavePage();
    if (m_CurrentPage->IsNamed("Player Menu") && !ProfileSelected()) m_TopPage = m_CurrentPage;
    return 1;
  }
  // Takes the page id 1, the labels' and spacers' 0 and the numbers in the range that no item
  // uses. OpenChildPage ignores a sender that does not stand for a page.
  if (param < 2 || param > 60 || param == 9 || param == 24 || param == 25) {
    OpenChildPage(sender);
    return 1;
  }
  if (SettingsCommand(sender, param) || ActionCommand(param)) return 1;
  vokApplication* app = GetApplication();
  if (!app) return 1;
  switch (param) {
    case CMD_SELECT_PLAYER:
    case CMD_CREATE_PLAYER:
      // Both player pages send the same ids, so the parent's name is noted before the event goes
      // out.
      m_PlayerMenuFromLocal = m_CurrentPage->m_Parent && m_CurrentPage->m_Parent->IsNamed("Local Game");
      app->PostEvent(param == CMD_SELECT_PLAYER ? UM_SELECT_PLAYER : UM_CREATE_PLAYER, 0, 0, 0, 0);
      return 1;
    case CMD_DELETE_PLAYER:
      app->PostEvent(UM_DELETE_PLAYER, 0, 0, 0, 0);
      return 1;
    default:
      return 1;
  }
}

void GameMenu::OpenChildPage(const Wnd* sender) {
  const int32_t index = sender ? sender->m_userData : -1;
  const auto& items = m_CurrentPage->m_Children;
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= items.size() || !items[index]->IsPage()) return;
  m_CurrentPage = items[index].get();
  BuildPage();
  m_ShowVideoMode = m_CurrentPage->IsNamed("Video settings");
  m_ShowProfileHeader = IsProfilePage(m_CurrentPage);
}

void GameMenu::LeavePage() {
  m_ShowProfileHeader = IsGamePage(m_TopPage);
  m_ShowVideoMode = false;
  if (m_CurrentPage->IsNamed("Game settings") && m_Profile) m_Profile->SaveGameSettings();
}

int GameMenu::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  if (code != KEY_ESCAPE) return ModalWnd::OnKey(code, scanCode, pressed);
  // The release of Escape is consumed as well, but only the press acts.
  if (!pressed) return 1;
  // Goes before CloseModal, which may move m_CurrentPage to the parent, while LeavePage tests the
  // name of the page being left.
  LeavePage();
  CloseModal(RESULT_NONE);
  return 1;
}

int GameMenu::OnActivate(bool active) {
  ModalWnd::OnActivate(active);
  if (WndStation* station = GetWndStation()) station->SetFocus(active ? this : nullptr);
  return 1;
}

int GameMenu::OnInitModal() {
  // Built anew whenever the menu is shown, so the controls carry the present settings and disabled
  // flags.
  BuildPage();
  m_ShowProfileHeader = IsGamePage(m_CurrentPage);
  return 1;
}

// Returns 1 to let the close go on and 0 to keep the menu open. With "Options" as top page and
// "Audio settings" shown, the first close shows "Options" and gives 0, the second gives 1.
int GameMenu::OnCloseModal() {
  if (m_CurrentPage == m_TopPage || !m_CurrentPage->m_Parent) return 1;
  m_CurrentPage = m_CurrentPage->m_Parent;
  BuildPage();
  return 0;
}

CStrW GameMenu::HeaderText() const {
  if (m_ShowProfileHeader) {
    // The profile header wins over the video mode: without a name the text is empty, even if the
    // other flag is set.
    if (!m_Profile || m_Profile->m_Name.empty()) return CStrW();
    return CStrW().FromCStr(m_Profile->m_Name, GetEngineCodepage());
  }
  if (!m_ShowVideoMode) return CStrW();
  const EngineCfg& cfg = g_Kernel->GetEngineCfg();
  CStrW text;
  text.Format(u"%d x %d", cfg.m_vidWidth.GetInt(), cfg.m_vidHeight.GetInt());
  return text;
}

uint32_t GameMenu::Draw(const DrawContext& ctx) {
  // The window is drawn first, so the header lies on top of it.
  const uint32_t result = ModalWnd::Draw(ctx);
  const CStrW text = HeaderText();
  GfxServer* server = GetGfxServer();
  if (text.empty() || !server) return result;
  const CVector2 size = server->MeasureText(text, m_font, m_wrap, static_cast<int32_t>(m_rect.w), false, false);
  const float x = (m_rect.w - size.x) * 0.5f;
  // The frame reaches 23 past the text on both sides: text 100 wide in the window of 300 starts at
  // 100, its frame at 77 with a width of 146.
  server->DrawFrame(ctx, Box(x - kHeaderPad, kHeaderY, size.x + 2.0f * kHeaderPad, size.y), kHeaderState,
                    m_paneFlags, CStr("wnd31"), 0);
  server->DrawText(ctx, CVector2(x, kHeaderY), text, m_font, m_wrap, false, false);
  return result;
}
