// The client's media start-up and shut-down: its variables and bindings, the loading and
// start pictures, two sounds, the cursors and the help texts, the default profile, the sound
// tables, the network switches of the command line, and then the main menu, or the level of
// the development options.
#include <string>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/ui/Cursor.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientCommands.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/EventSound.h"
#include "viskor/client/PlayerSound.h"
#include "viskor/client/ProfileName.h"

namespace {

// Brings the client's media up at start and lets it go at the end. InitMedia fills members and
// globals in a fixed order: configuration, bindings, pictures, sounds, cursors, texts, menus,
// profile and volumes. It then leaves by one of three ways: the intro videos, the development
// level or the menu action. The network switches are handled just before that choice, because a
// pending network start cancels the intro. DoneMedia closes a running game first, while the shell
// and sound tables that its cleaning uses still exist, and then releases the rest.
constexpr int32_t kCursorCount = 14;
// Index 7 has no file.
constexpr const char* kCursorFiles[kCursorCount] = {
    "data\\cursors\\arrow.cursor",     "data\\cursors\\arrow_up.cursor", "data\\cursors\\arrow_dn.cursor",
    "data\\cursors\\arrow_lf.cursor",  "data\\cursors\\arrow_rt.cursor", "data\\cursors\\rotate.cursor",
    "data\\cursors\\magic.cursor",     nullptr,                          "data\\cursors\\arrow_clk.cursor",
    "data\\cursors\\attack.cursor",    "data\\cursors\\gate.cursor",     "data\\cursors\\move.cursor",
    "data\\cursors\\take.cursor",      "data\\cursors\\not_move.cursor"};
// Indices into kCursorFiles in the order they are loaded. Index 7 must stay out, since its null
// name would be passed on as a file name; the 13 entries leave slot 7 of the 14 as a default
// Cursor.
constexpr int32_t kCursorOrder[] = {0, 8, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
constexpr const char* kHelpFile = "data\\if\\diz\\help_diz.xml";
constexpr int32_t kNetHostEvent = static_cast<int32_t>(UserMessageId::UM_NET_HOST);
constexpr int32_t kNetJoinEvent = static_cast<int32_t>(UserMessageId::UM_NET_JOIN);
constexpr int32_t kModeMenu = 5;
constexpr int32_t kSoundGroupMusic = 1;
constexpr int32_t kSoundGroupEffects = 2;

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

}  // namespace

bool CVokaris::InitMedia() {
  VOK_LOG(LOG_INFO, "--- Init Media ---");
  m_mediaStarted = g_Kernel->GetTimer()->GetRealTime();
  // Registration comes before the sound table paths of m_config are read further down.
  if (vokConsole* console = Cfg().m_console) m_config.Register(*console);
  Cfg().m_debugMode.SetValue(HasArg("-debug") ? "1" : "0");
  // Parsed this early because the fixed step applies at once, while LevelFile decides near the end
  // whether the intro or the menu is skipped.
  m_devOptions = DevLevelOptions::FromArgs(GetArgs());
  // A step of 0 means none was asked for, and the timer keeps its own pace.
  if (m_devOptions.FixedStepMs != 0) {
    g_Kernel->GetTimer()->SetFixedStep(m_devOptions.FixedStepMs);
    VOK_LOGF(LOG_INFO, "The game time steps by %u ms every frame", m_devOptions.FixedStepMs);
  }
  ResetBindings();
  SetDefaultBindings();
  LoadSplashes();
  if (Cfg().m_sndEnable.GetInt() != 0 && vokSoundManager) {
    VOK_LOG(LOG_INFO, "Loading Sound");
    g_footstepSound = vokSoundManager->AddSound(CStr("data\\sounds\\fstep1.wav"), true);
    m_state.lightningSound = vokSoundManager->AddSound(CStr("data\\sounds\\Units\\Effects\\mp_lightning.wav"), true);
  }
  LoadCursors();
  m_CursorKind = 0;
  LoadHelpTexts();
  m_commands = std::make_unique<ClientCommands>(*this);
  RegisterClientNatives();
  m_shell->InitMenus();
  SetGameMenuItems({"Advanced", "Main Menu", "Dev tweaks"});
  LoadDefaultProfile();
  // Set before PostNetworkSwitches, which can raise the flag to true; assigned after it, this line
  // would overwrite that.
  m_skipMenuLevel = Cfg().m_DoNotLoadMainmenuLevel.GetInt() != 0;
  if (Cfg().m_musEnable.GetInt() != 0 && vokSoundManager) {
    vokSoundManager->SetGroupVolume(kSoundGroupMusic, Cfg().m_musVolume.GetInt());
  }
  if (Cfg().m_sndEnable.GetInt() != 0 && vokSoundManager) {
    vokSoundManager->SetGroupVolume(kSoundGroupEffects, Cfg().m_sndVolume.GetInt());
  }
  m_eventSound = std::make_unique<EventSound>(CStr(m_config.PathToEventSound.GetText()));
  m_playerSound = std::make_unique<PlayerSound>(CStr(m_config.PathToPlayerSound.GetText()));
  // Has to run before the intro test, which reads the m_netStartPending set here.
  PostNetworkSwitches();
  // The intro's last video enters the main menu.
  if (m_devOptions.LevelFile.empty() && !m_netStartPending && StartIntroVideos()) return true;
  VOK_LOGF(LOG_INFO, "----------------------- Init media in: %u", g_Kernel->GetTimer()->GetRealTime() - m_mediaStarted);
  if (!m_devOptions.LevelFile.empty()) {
    // The result can be dropped: when the level does not load, StartDevLevel has already gone back
    // to the menu through LeaveForMenu.
    StartDevLevel();
    return true;
  }
  const int32_t data[2] = {0, 0};
  // Leads to LeaveForMenu as long as GameMode is not yet GS_MENU; in that mode OnModeAction
  // ignores a request for the menu.
  OnModeAction(kModeMenu, 1, data);
  return true;
}

void CVokaris::DoneMedia() {
  VOK_LOG(LOG_INFO, "--- Done Media ---");
  if (vokSoundManager) vokSoundManager->StopAllSound();
  if (m_gameInitialised) {
    // CleanLevel goes first because it works on m_client and m_levelGame, which GameDone destroys.
    CleanLevel(true);
    GameDone();
  }
  m_commands.reset();
  ReleaseSplashes();
  m_shell->DoneMenus();
  m_helpTexts.clear();
  m_cursors.reset();
  m_playerSound.reset();
  m_eventSound.reset();
  VOK_LOG(LOG_INFO, "--- Done Media: Ok ---");
}

// The loading screens draw these: the label at the top, the background, the symbol where no
// level picture is set, the slider; the start screen's background and its ten steps.
void CVokaris::LoadSplashes() {
  IRenderer* renderer = GetRenderer();
  if (!renderer) return;
  // Gives two texture parameters the same value; 0 leaves both as AddTexture set them, as for the
  // .dds pictures.
  auto load = [renderer](const char* file, int32_t parameter) {
    const rend::TexHandle texture = renderer->AddTexture(CStr(file), 0);
    if (parameter != 0) {
      renderer->SetTextureParameter(texture, rend::TexParam(1), parameter);
      renderer->SetTextureParameter(texture, rend::TexParam(2), parameter);
    }
    return texture;
  };
  LoadingScreenResources& screen = GetLoadingScreen();
  screen.logo = load("data\\splashes\\label.tga", 2);
  screen.background = load("data\\splashes\\loadingBg.tga", 1);
  screen.fallbackLevelPicture = load("data\\splashes\\loadingSymbol.tga", 1);
  screen.progressBar = load("data\\splashes\\loadSlider.tga", 2);
  m_secondLabel = load("data\\splashes\\label.tga", 2);
  screen.dotsRing = load("data\\splashes\\l_start_bg.dds", 0);
  for (int32_t n = 0; n < LoadingScreenResources::kDotCount; ++n) {
    // The files count from 1 and the array from 0, so l_start_1.dds lands in dots[0].
    screen.dots[n] = load(("data\\splashes\\l_start_" + std::to_string(n + 1) + ".dds").c_str(), 0);
  }
}

// A released handle becomes -1 and a handle of -1 is skipped, so a second call releases nothing.
// Without a renderer the handles keep their values.
void CVokaris::ReleaseSplashes() {
  IRenderer* renderer = GetRenderer();
  if (!renderer) return;
  auto release = [renderer](rend::TexHandle& texture) {
    if (texture != -1) renderer->ReleaseTexture(texture);
    texture = -1;
  };
  LoadingScreenResources& screen = GetLoadingScreen();
  for (rend::TexHandle* texture : {&screen.background, &screen.fallbackLevelPicture, &screen.progressBar,
                                   &screen.logo, &m_secondLabel, &screen.dotsRing}) {
    release(*texture);
  }
  for (rend::TexHandle& texture : screen.dots) release(texture);
}

void CVokaris::LoadCursors() {
  // Allocated before the renderer is tested, so GetCursor still returns default cursors when there
  // is no renderer.
  m_cursors = std::make_unique<Cursor[]>(kCursorCount);
  if (!GetRenderer()) return;
  for (const int32_t index : kCursorOrder) m_cursors[index].Load(CStr(kCursorFiles[index]));
}

const Cursor* CVokaris::GetCursor(int32_t kind) const {
  // Null before LoadCursors and after DoneMedia, and for kinds outside 0 to 13. Kind 7 passes and
  // gives the cursor that no file was loaded into.
  if (!m_cursors || kind < 0 || kind >= kCursorCount) return nullptr;
  return &m_cursors[kind];
}

void CVokaris::LoadHelpTexts() {
  CStr error;
  if (!ReadDescriptionTexts(CStr(kHelpFile), "Help", false, m_helpTexts, error)) {
    VOK_LOG(LOG_INFO, CStr("Load unit description error: ") + error);
  }
}

void CVokaris::LoadDefaultProfile() {
  const CStr name = Cfg().m_profile.GetText();
  if (name.empty()) return;
  const CStr folder = ProfileFolderPath(name);
  if (folder.empty()) {
    VOK_LOG(LOG_INFO, CStr("Error loading default profile \"") + name + "\". It is not a profile name.");
    return;
  }
  // Load takes no path, so the folder is stored in the profile beforehand. A refused name leaves
  // the profile untouched, but after a failed Load it has already been cleared.
  m_profile.m_Folder = folder;
  m_profile.Clear();
  CStr error;
  if (!m_profile.Load(&error)) {
    VOK_LOG(LOG_INFO, CStr("Error loading default profile \"") + name + "\". " + error);
  }
}

// Each switch must be a whole argument; the join request goes first.
void CVokaris::PostNetworkSwitches() {
  m_netStartPending = false;
  for (const auto& [option, event] : {std::pair{"-connect", kNetJoinEvent}, std::pair{"-host", kNetHostEvent}}) {
    if (!HasArg(option)) continue;
    m_skipMenuLevel = true;
    // The request is only posted here, so InitMedia still finishes first. With both switches
    // given, both events are posted.
    PostEvent(event, 0, 0, 0, 0);
    m_netStartPending = true;
  }
}
