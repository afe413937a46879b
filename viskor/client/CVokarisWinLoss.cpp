// The end of a level as the player chooses it in the win and loss dialog, the dead player who
// watches a lost network game on, the campaign's closing screen; the game windows shown and
// hidden as a whole and the interface key; the loading screen's level texts, the help dialog
// and the cursor of the game view.
#include <algorithm>
#include <string>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/Codepage.h"
#include "engine/scene/vokLevel.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/DialogFile.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/FinalScreenWnd.h"

namespace {

// These three are the results of RunWinLoss that DoWinLossDlg acts on; another value is just
// handed back to the caller.
constexpr int32_t kActionMainMenu = 0;
constexpr int32_t kActionContinue = 1;
constexpr int32_t kActionReplay = 2;
// This is a mode action for OnModeAction, the same 5 that ReturnToMainMenu sends, and not a result
// of the dialog.
constexpr int32_t kModeMenu = 5;
// PlayVideo returns this when the backend could not start the file; it has not stored the
// completion then.
constexpr int32_t kVideoUnplayable = 2;
constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint32_t kSecondsPerMinute = 60;
// The main menu's version text is a separate constant in CVokarisRender.cpp, so a new version has
// to change both.
constexpr const char16_t* kVersion = u"v 1.2";
constexpr unsigned kLevelPictureFlags = 2;

void LogInfo(const std::string& line) { VOK_LOG(LOG_INFO, CStr(line.c_str())); }

// The screenshot's name: the profile's name with no way out of the working folder.
CStr ScreenshotName(const CStr& profileName) {
  std::string name = profileName.c_str();
  // Path separators and the colon become underscores: the profile "a/b:c" gives "a_b_c_win.tga".
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  return CStr((name + "_win.tga").c_str());
}

Wnd* Child(Wnd& wnd, const char* name) { return wnd.FindChildByName(CStr(name)); }

}  // namespace

// ---- The win and loss dialog ----

int CVokaris::DoWinLossDlg() {
  // A game menu that is still modal is ended first, so that the two dialogs do not run inside each
  // other.
  if (m_shell->GameMenuIsModal()) m_shell->EndGameMenuModal();
  LogInfo("WL CVokaris::DoWinLossDlg() - before modal");
  // Pausing and resuming both hang on this one value, read before the dialog, so they stay paired
  // whatever happens while it is open.
  const bool local = m_state.netMode == 0;
  if (local) PauseGame();
  ResetInputState();
  const int32_t action = m_windows->RunWinLoss();
  // The game resumes before the chosen action runs, so the menu, the next level or the replay does
  // not begin under this pause.
  if (local) ResumeGame();
  LogInfo("WL CVokaris::DoWinLossDlg() - after modal, action==" + std::to_string(action));
  if (action == kActionMainMenu) {
    LogInfo("WL DoWinLossDlg - on action 0");
    const int32_t data[2] = {0, 0};
    OnModeAction(kModeMenu, 1, data);
  } else if (action == kActionContinue && !local) {
    // The same button has two meanings: in a network game the player stays on as a watcher, while
    // in a local game GoOnAfterLevel leads on.
    EnterDeadPlayerMode();
  } else if (action == kActionContinue) {
    LogInfo("WL DoWinLossDlg - on action 1");
    GoOnAfterLevel();
  } else if (action == kActionReplay) {
    LogInfo("WL DoWinLossDlg - on action 2");
    ReplayLevel();
  }
  return action;
}

void CVokaris::GoOnAfterLevel() {
  // The flag is copied into the lambda, so the way on is settled now even if the state changes
  // while the video plays.
  const bool campaign = m_state.playingCampaign;
  const VideoCompletion next = [this, campaign] { return campaign ? m_shell->NextCampaignLevel() : ReturnToMainMenu(); };
  const vokLevel* level = GetCurrentLevel();
  const CStr name = level ? level->m_levelName : CStr();
  // Only a level the profile keeps a record of has been played to its end before.
  const CStr video = m_profile.m_Levels.count(name) ? m_shell->AfterLevelVideo(name) : CStr();
  // A video that starts takes next as its completion, and RunVideoCompletion calls it later. With
  // no video, or one that cannot be played, nothing would call it, so it runs here at once.
  if (video.empty() || PlayVideo(video, next) == kVideoUnplayable) next();
}

// Lifts the fog and stops following a troop, then tells the server. Without a net manager just the
// local changes happen. StartGame clears m_DeadPlayerLock and sets the fog back to "1" for the
// next level.
void CVokaris::EnterDeadPlayerMode() {
  m_DeadPlayerLock = 1;
  m_CameraPacketFlag = 1;
  g_Kernel->GetEngineCfg().m_FogOfWar.SetValue("0");
  if (SmartNetManager* net = SmartNetManager::g_NetManager) {
    CSimplePacket dead;
    dead.hdr.ObjID = -1;
    dead.hdr.Command = CMD_PLAYER_DIED;
    net->ClientToServer().PushCopy(&dead.hdr);
  }
  m_mirrors.RemoveTroopLabels();
  m_FollowedTroop = -1;
}

// ---- The final screen ----

void CVokaris::ShowFinalScreen() {
  FinalScreenWnd screen(*this, ScreenshotName(m_profile.m_Name));
  // If the dialog cannot be loaded, the method leaves before the server is told or the game
  // paused, and NextCampaignLevel still goes on to the main menu.
  if (!LoadExistingDialog(&screen, CStr(kFinalScreenDialog))) return;
  // Each control is optional: one that the dialog file does not have is skipped and the rest are
  // still filled.
  if (Wnd* score = Child(screen, "Score")) score->SetCaption(CStrW(g_playerState.score));
  if (Wnd* time = Child(screen, "Time")) time->SetCaption(PlayTimeText());
  // The control's own caption serves as the template, so the wording stays in the dialog file and
  // the code supplies just the name.
  if (Wnd* text = Child(screen, "Text")) text->SetCaption(NamedText(text->GetCaption()));
  if (Wnd* version = Child(screen, "Version")) version->SetCaption(CStrW(kVersion));
  CClientPacket opened;
  opened.hdr.ObjID = -1;
  opened.hdr.Command = CNT_CMD_OPENED_FINAL_SCREEN;
  PostCommand(opened);
  PauseForDialog(true);
  DoModal(&screen);
  if (m_state.netMode == 0) ResumeGame();
}

// Splits the seconds into hours, minutes and seconds without padding. For 3725 the hours are 1 and
// the rest is 125, which gives 2 minutes and 5 seconds; units that are zero are still written.
CStrW CVokaris::PlayTimeText() const {
  // A negative time from the server counts as none rather than as four billion seconds.
  const uint32_t total = static_cast<uint32_t>(std::max(0, g_playerState.elapsedTime));
  const uint32_t rest = total % kSecondsPerHour;
  const CStrW space(u" ");
  const auto number = [](uint32_t value) { return CStrW(static_cast<int>(value)); };
  return number(total / kSecondsPerHour) + space + GetString(CStr("hour")) + space + number(rest / kSecondsPerMinute) +
         space + GetString(CStr("min")) + space + number(rest % kSecondsPerMinute) + space + GetString(CStr("sec"));
}

// Puts the profile's name in place of the first percent sign: "Well done, %!" becomes "Well done,
// Ann!" for the profile Ann. Later percent signs stay, and a text without one comes back
// unchanged.
CStrW CVokaris::NamedText(const CStrW& text) const {
  const std::u16string caption = text.c_str();
  const std::size_t mark = caption.find(u'%');
  if (mark == std::u16string::npos) return text;
  CStrW name;
  // The profile name is a narrow string, so it is converted with the engine's codepage before it
  // joins the UTF-16 caption.
  name.FromCStr(m_profile.m_Name, GetEngineCodepage());
  const std::u16string named = caption.substr(0, mark) + name.c_str() + caption.substr(mark + 1);
  return CStrW(named.c_str());
}

// ---- The game windows as a whole ----

bool CVokaris::ShowGameWindows() {
  // False tells the caller that some window was missing or not yet created. The others are
  // attached all the same, and the interface counts as shown either way.
  bool all = true;
  for (Wnd* wnd : m_gameWindows.Windows()) {
    if (!wnd || !wnd->IsCreated()) {
      all = false;
      continue;
    }
    // The check keeps a second call from adding a window that is already attached.
    if (!IsDirectChild(wnd)) AddChild(wnd);
  }
  m_gameWindows.SetInterfaceShown(true);
  return all;
}

// Windows are detached from the parent but not destroyed here, so ShowGameWindows can attach the
// same ones again.
bool CVokaris::HideGameWindows() {
  for (Wnd* wnd : m_gameWindows.Windows()) {
    if (wnd && wnd->IsCreated() && IsDirectChild(wnd)) RemoveChild(wnd);
  }
  m_gameWindows.SetInterfaceShown(false);
  return true;
}

// Toggles the interface when state is nonzero; a zero state changes nothing and returns 1.
// Otherwise the result is that of the show or hide call, so showing gives 0 if a window is
// missing.
int CVokaris::OnInterfaceAction(int32_t, char state, const int32_t*) {
  if (!state) return 1;
  const bool hide = m_gameWindows.IsInterfaceShown();
  m_windows->LogAddText(GetString(CStr(hide ? "ifaceOff" : "ifaceOn")));
  m_state.interfaceHidden = hide;
  return hide ? HideGameWindows() : ShowGameWindows();
}

// ---- The loading screen, the help dialog, the cursor ----

void CVokaris::PrepareLoadingScreen(const CStr& levelName) {
  ClearScreen();
  LoadingScreenResources& screen = GetLoadingScreen();
  IRenderer* renderer = GetRenderer();
  // The old picture must be released before the next line overwrites its handle with -1, the mark
  // for no picture.
  if (renderer && screen.levelPicture != -1) renderer->ReleaseTexture(screen.levelPicture);
  screen.levelPicture = -1;
  CStrW texts[3];
  CStr image;
  if (levelName.empty() || !m_shell->LevelScreenTexts(levelName, texts, image)) {
    // A failed lookup may have filled some of these already, so all are emptied and no text of
    // another level can appear.
    texts[0] = texts[1] = texts[2] = CStrW();
    image = CStr();
  }
  screen.title = texts[0];
  screen.subtitle = texts[1];
  screen.hint = texts[2];
  if (renderer && !image.empty()) screen.levelPicture = renderer->AddTexture(image, kLevelPictureFlags);
}

// Returns false when the dialog or its "Text" control is missing. An unknown key is no failure:
// the dialog then opens with an empty text.
bool CVokaris::ShowMessageDlg(const CStr& helpKey) {
  ModalWnd dialog;
  if (!LoadExistingDialog(&dialog, CStr(kHelpDialog))) return false;
  Wnd* text = Child(dialog, "Text");
  if (!text) return false;
  const auto entry = m_helpTexts.find(helpKey.c_str());
  text->SetCaption(entry == m_helpTexts.end() ? CStrW() : entry->second);
  DoModal(&dialog);
  return true;
}

// Without a cursor for the current kind the base class decides, and its result is passed on.
int CVokaris::GetCursor(Cursor& out) {
  const Cursor* cursor = GetCursor(m_CursorKind);
  if (!cursor) return WndStation::GetCursor(out);
  out.Assign(*cursor);
  return 1;
}
