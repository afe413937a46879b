// Start-up and shutdown of the application, in the engine's fixed order.

#include <cstdio>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/app/ClipboardText.h"
#include "engine/app/Codepage.h"
#include "engine/app/ConsoleDrawHost.h"
#include "engine/app/DataServer.h"
#include "engine/app/InputReplay.h"
#include "engine/app/ItemServerFactory.h"
#include "engine/app/ScriptConsoleHost.h"
#include "engine/app/vokApplication.h"
#include "engine/video/VideoPlayer.h"
#include "platform/crash/CrashReporter.h"
#include "platform/sound/CVOKSoundManager.h"
#include "platform/window/Desktop.h"
#include "platform/window/MessagePump.h"
#include "platform/window/Window.h"
#include "script/ScriptServerSetup.h"

namespace {

constexpr const char* kWindowClass = "Vokaris";
constexpr int32_t kDefaultWidth = 800;
constexpr int32_t kDefaultHeight = 600;
constexpr unsigned kDynamicUsage = 0x200;
// The byte size is the same for all stream buffers, so the vertex capacity varies with the layout:
// 131072 / 16 gives 8192 vertices, 131072 / 40 gives 3276.
constexpr int32_t kStreamBytes = 131072;
constexpr const char* kCoreScriptLine = "/conScript data\\scripts\\core.lua";

struct StreamVbLayout {
  rend::VertexType type;
  // Bytes per vertex. It divides kStreamBytes, so it must not be zero and has to agree with the
  // layout that type names.
  int32_t vertexSize;
};

// In creation order; each buffer holds 128 KB of its vertices.
constexpr StreamVbLayout kStreamVbs[vokApplication::kStreamVbCount] = {
    {rend::VT_PC, 16},   {rend::VT_PNC, 28},  {rend::VT_PCT, 24},
    {rend::VT_PNT, 32},  {rend::VT_PNT2, 40}, {rend::VT_TRANSFORMED, 28},
};

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

}  // namespace

// The three stages run in order and the first failure skips the rest. A failed start goes through
// the same ReleaseEngine as a normal shutdown, which therefore has to cope with an engine built
// only part of the way. The configuration is not saved on that path.
bool vokApplication::init(const CStr& configPath, wnd::Window* hostWindow, const CStr& logName,
                          const CStr& commandLine) {
  const uint32_t startTime = g_Kernel->GetTimer()->GetTime();
  if (!StartCore(configPath, logName, commandLine) || !StartDevices(hostWindow) || !StartContent()) {
    ReleaseEngine();
    return false;
  }
  VOK_LOG(LOG_INFO, CStr("----------------------- Engine inited in: ") +
                        CStr(static_cast<unsigned>(g_Kernel->GetTimer()->GetTime() - startTime)));
  return true;
}

// The log is opened first because the later steps report to it; a failure to open it can only go
// to stderr. The command line is split before HasArg is asked about a switch.
bool vokApplication::StartCore(const CStr& configPath, const CStr& logName, const CStr& commandLine) {
  if (!g_Kernel->OpenLog(logName.c_str())) {
    std::fprintf(stderr, "ERROR! vokApplication::init -- cannot open the log %s\n", logName.c_str());
    return false;
  }
  VOK_LOG(LOG_INFO, BuildBanner());
  m_commandLine = commandLine;
  m_args = SplitCommandLine(commandLine);
  m_consoleAllowed = HasArg("-console") ? 1 : 0;
  plat::CrashReporter::Install(1, true, 0);
  m_configPath = configPath;
  if (!LogSystemInfo()) return false;
  if (!Cfg().Load(configPath.c_str())) {
    VOK_LOG(LOG_INFO, CStr("ERROR! vokApplication::init -- cannot open cfg: ") + configPath);
    return false;
  }
  SetCodepage();
  // The remembered detail settings are written back at quit: they start as the user's.
  m_settings.Load();
  return true;
}

bool vokApplication::StartDevices(wnd::Window* hostWindow) {
  if (!CreateRenderer()) return false;
  if (!m_renderer->Create(RendererLogCallback, g_Kernel)) {
    VOK_LOG(LOG_INFO, "ERROR! vokApplication::init -- cannot create device");
    return false;
  }
  RegisterCommands();
  // The order matters: InitDevice shows and sizes the window that InitWindow stored. The result is
  // kept instead of returned at once, so the module refresh below also runs after a failure.
  const bool started = InitWindow(hostWindow) && InitDevice() && InitInput(hostWindow);
  // The crash reports name the plug-ins' functions too.
  plat::CrashReporter::RefreshModules();
  return started;
}

bool vokApplication::StartContent() {
  CreateStreamVbs();
  InitSound();
  WndStation::Create(Cfg().m_pathToResource.GetText(), Cfg().m_pathToSchema.GetText());
  if (!CreateServers()) {
    VOK_LOG(LOG_INFO, "ERROR! vokApplication::init -- cannot create item servers");
    return false;
  }
  if (!InitMedia()) return false;
  // Set only after InitMedia succeeds, since ReleaseEngine uses it to decide whether DoneMedia is
  // called.
  m_mediaReady = true;
  // Only a game whose media loaded hears of device resets.
  m_renderer->RegisterBeforeRstCallback(BeforeRstCallback);
  m_renderer->RegisterAfterRstCallback(AfterRstCallback);
  Cfg().m_console->ExecuteLine(kCoreScriptLine);
  // The loading screen shows this name as the title when a level has none of its own.
  Cfg().m_levFileName.SetValue("Empty");
  return true;
}

// The configuration is written while the engine is still up. An empty path means StartCore never
// got as far as storing it, and then nothing is saved.
void vokApplication::Shutdown() {
  if (!m_configPath.empty()) Cfg().Save(m_configPath.c_str());
  ReleaseEngine();
}

// With a host window the application just borrows it: m_window stays empty, so ReleaseWindow later
// leaves the host's window alone. Without one it creates its own and owns it through m_window.
bool vokApplication::InitWindow(wnd::Window* hostWindow) {
  Cfg().m_mainWnd = hostWindow;
  if (!hostWindow) {
    wnd::RegisterWindowClass(kWindowClass);
    int32_t width = Cfg().m_vidWidth.GetInt();
    int32_t height = Cfg().m_vidHeight.GetInt();
    // One bad dimension replaces both: a configured 1024 by 0 opens as 800 by 600, not 1024 by
    // 600.
    if (width <= 0 || height <= 0) {
      VOK_LOG(LOG_INFO, "WARNING! vokApplication::init -- zero window rect, expanding");
      width = kDefaultWidth;
      height = kDefaultHeight;
    }
    // If the video system does not start, m_window stays null, so the check below covers both
    // failures.
    if (wnd::VideoSystem::Start()) m_window.reset(wnd::Window::Create(BuildBanner(), width, height, false));
    if (!m_window) {
      VOK_LOG(LOG_INFO, "ERROR! vokApplication::init -- cannot create window");
      return false;
    }
    wnd::AttachWindow(*m_window, WindowProc);
    wnd::RefuseScreenSaver();
    wnd::ShowSystemCursor(false);
    Cfg().m_mainWnd = m_window.get();
  }
  m_windowRect = wnd::GetWindowRect(*GetMainWindow());
  m_clientRect = wnd::GetClientRect(*GetMainWindow());
  // In windowed mode the configured size becomes the real client size before the device is
  // created. Right and bottom serve as width and height, which relies on a client rectangle that
  // starts at 0, 0.
  if (Cfg().m_vidFullScreen.GetInt() == 0) {
    Cfg().m_vidWidth.SetInt(m_clientRect.right);
    Cfg().m_vidHeight.SetInt(m_clientRect.bottom);
  }
  return true;
}

bool vokApplication::InitDevice() {
  if (!m_renderer->CreateDevice()) {
    wnd::ShowErrorBox("error", "cannot initialize 3d");
    VOK_LOG(LOG_INFO, "ERROR! vokApplication::init -- cannot initialize 3d");
    return false;
  }
  if (Cfg().m_vidFullScreen.GetInt() == 0) wnd::ShowWindowAt(*GetMainWindow(), m_windowRect);
  // The console takes its size from the viewport, so this has to follow CreateDevice.
  const rend::Viewport viewport = m_renderer->GetViewport();
  Cfg().m_console->Init(static_cast<int32_t>(viewport.Width), static_cast<int32_t>(viewport.Height));
  InstallConsoleDrawHost(*g_Kernel);
  Cfg().m_console->SetClipboardReader(ReadClipboardText);
  const CStr deviceTest = ArgAfter("-deviceTest");
  if (!deviceTest.empty()) ApplyDeviceTestOptions(deviceTest.c_str());
  return true;
}

// A hosted application reports success without creating input, and -inputScript is ignored.
// PollInput returns early when there is no input object, so the main loop still runs.
bool vokApplication::InitInput(wnd::Window* hostWindow) {
  if (hostWindow) {
    VOK_LOG(LOG_INFO, "NOTE! vokApplication::init -- input module was not inited deliberately");
    return true;
  }
  if (!CreateInput()) {
    VOK_LOG(LOG_INFO, "ERROR! vokApplication::init -- cannot initialize input");
    return false;
  }
  LoadKeyTables();
  const CStr script = ArgAfter("-inputScript");
  if (!script.empty()) LoadInputScript(script.c_str());
  return true;
}

void vokApplication::CreateStreamVbs() {
  for (int32_t i = 0; i < kStreamVbCount; ++i) {
    // The division rounds down: a 28-byte vertex gives 4681 vertices and leaves 4 bytes of the
    // 131072 unused.
    m_streamVbs[i] = m_renderer->AddVb(kStreamVbs[i].type, kStreamBytes / kStreamVbs[i].vertexSize, kDynamicUsage);
  }
}

// Created in this order, which is not the order they are kept in.
bool vokApplication::CreateServers() {
  ItemServerFactory* factory = GetItemServerFactory();
  if (!factory) return false;
  for (ItemServerSlot slot : kServerCreationOrder) {
    m_servers[slot] = factory->Create(slot, *this);
    // Servers made before the failure stay in their slots; ReleaseServers deletes them when init
    // unwinds.
    if (!m_servers[slot]) return false;
  }
  // A second pass, so that all servers already exist when the first Init runs.
  for (ItemServerSlot slot : kServerCreationOrder) m_servers[slot]->Init();
  return true;
}

// Servers are deleted in creation order, not in reverse. Empty slots are harmless to delete, and
// clearing each one lets the reset callbacks skip it.
void vokApplication::ReleaseServers() {
  for (ItemServerSlot slot : kServerCreationOrder) {
    delete m_servers[slot];
    m_servers[slot] = nullptr;
  }
  if (ItemServerFactory* factory = GetItemServerFactory()) factory->Released();
}

void vokApplication::ReleaseSound() {
  delete vokSoundManager;
  vokSoundManager = nullptr;
  if (m_videoPlayer) m_videoPlayer->Close();
  m_videoPlayer.reset();
}

// The window goes after the renderer: the renderer's context is made on it.
void vokApplication::ReleaseWindow() {
  if (!m_window) return;
  // The configuration must not keep a pointer to the window about to be destroyed, but a different
  // main window is left in place.
  if (GetMainWindow() == m_window.get()) Cfg().m_mainWnd = nullptr;
  wnd::DetachWindow(*m_window);
  m_window.reset();
}

// Reached from Shutdown and from a failed init, so steps check what exists. Media, servers and
// vertex buffers go while the renderer is still there, and the crash reporter goes last so that it
// covers the teardown.
void vokApplication::ReleaseEngine() {
  m_inputReplay.reset();
  if (m_mediaReady) DoneMedia();
  m_mediaReady = false;
  ReleaseServers();
  if (m_renderer) {
    for (rend::VbHandle& vb : m_streamVbs) {
      if (vb != rend::INVALID_HANDLE) m_renderer->ReleaseVb(vb);
    }
  }
  ReleaseQuadIndices();
  // The console outlives the application: no command may reach it once it is gone.
  if (vokConsole* console = Cfg().m_console) console->UnregisterCommands(this);
  RemoveConsoleDrawHost(*g_Kernel);
  if (IsCreated()) WndStation::Destroy();
  ReleaseSound();
  ReleaseInput();
  ReleaseRenderer();
  ReleaseWindow();
  plat::CrashReporter::Uninstall();
}

// A script server that already runs (started by whoever made the Kernel) is used as it is
// and left running.
void vokApplication::StartScripting() {
  // m_scripting records that the server was started here; StopScripting stops it only in that
  // case.
  if (!g_Kernel->m_scriptServer) m_scripting = StartScriptServer(*g_Kernel) != nullptr;
  if (g_Kernel->m_scriptServer) InstallScriptConsoleHost(*g_Kernel);
}

void vokApplication::StopScripting() {
  // The console host is removed before the server can stop, and also when the server is someone
  // else's and keeps running.
  RemoveScriptConsoleHost(*g_Kernel);
  if (m_scripting) StopScriptServer(*g_Kernel);
  m_scripting = false;
}

// The renderer calls this without an application pointer, so it is looked up and may be null.
// Slots can be empty too, because servers are released before the renderer.
void vokApplication::BeforeRstCallback() {
  vokApplication* app = GetApplication();
  if (!app) return;
  for (ItemServerSlot slot : {SERVER_STATIC_MODELS, SERVER_LIGHTS, SERVER_SPRITES, SERVER_PARTICLES, SERVER_SOUNDS}) {
    if (app->m_servers[slot]) app->m_servers[slot]->BeforeReset();
  }
}

void vokApplication::AfterRstCallback() {
  // Done ahead of the null check, so the console picture is forgotten even when there is no
  // application.
  ForgetConsolePicture();
  vokApplication* app = GetApplication();
  if (!app) return;
  for (ItemServerSlot slot : {SERVER_STATIC_MODELS, SERVER_LIGHTS, SERVER_SPRITES, SERVER_PARTICLES, SERVER_SOUNDS}) {
    if (app->m_servers[slot]) app->m_servers[slot]->AfterReset();
  }
}
