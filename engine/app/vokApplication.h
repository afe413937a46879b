#pragma once
// vokApplication: the one application object. It starts the engine (log, configuration,
// code page, the renderer and input plug-ins, the main window, the stream vertex buffers,
// sound, the user interface and the item servers), runs the main loop with its event ring
// and shuts everything down in order. It is at the same time the console handler of its own
// commands, the engine's first event sink and the window station (its three bases).
//
// The game derives its application class from it and supplies the five pure operations.
// The program's entry: construct, init, and only when init succeeds Run and Shutdown.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/AppEvent.h"
#include "core/ConsoleHandler.h"
#include "core/IRenderer.h"
#include "core/Profiler.h"
#include "core/stringvok.h"
#include "engine/app/EventRing.h"
#include "engine/app/InputPoll.h"
#include "engine/ui/WndStation.h"
#include "platform/window/WindowGeometry.h"

class DataServer;
class InputReplay;
class IInput;
class VideoPlayer;

namespace wnd {
class Window;
struct Message;
}  // namespace wnd

// The item servers in the order the application keeps them.
enum ItemServerSlot : int32_t {
  SERVER_STATIC_MODELS = 0,
  SERVER_ANIMATED_MODELS = 1,
  SERVER_LIGHTS = 2,
  SERVER_SPRITES = 3,
  SERVER_PARTICLES = 4,
  SERVER_SOUNDS = 5,
  SERVER_SELECTION = 6,
  SERVER_COUNT = 7,
};

class vokApplication : public ConsoleHandler, public EventSink, public WndStation {
 public:
  static constexpr int32_t kStreamVbCount = 6;
  // The console commands of the application.
  enum Command : int32_t { APPCMD_QUIT = 0 };

  vokApplication();
  ~vokApplication() override;

  // The console commands registered at start-up.
  void OnCommand(int32_t id, const ConsoleArgs& args) override;

  // The game's media: false from InitMedia aborts the start-up.
  virtual bool InitMedia() = 0;
  virtual void DoneMedia() = 0;
  // Draws the game's view of one frame; fullRedraw after a device reset or mode change.
  virtual void Render(bool fullRedraw) = 0;
  // The game's update of one frame.
  virtual void FrameMove() = 0;
  // Forgets the motion gathered from input since the last frame.
  virtual void ResetMotion() = 0;

  // The engine's handling of every event taken from the ring; nonzero when consumed.
  int OnEvent(const AppEvent& event) override;

  // The whole start-up; true when the engine is ready and the game's media are loaded. With
  // a host window the application draws into it and neither opens a window nor loads the
  // input plug-in. A failed start-up has written its reason to the log and let go of
  // everything it had made.
  bool init(const CStr& configPath, wnd::Window* hostWindow, const CStr& logName, const CStr& commandLine);
  // After Run: saves the configuration and releases everything in order.
  void Shutdown();

  // The main loop; 1 when it ends (the main window was closed, or a nested loop ended).
  int Run();
  // Runs the loop nested, until EndModalLoop.
  void RunModal();
  void EndModalLoop();
  // Appends to the ring; a full ring drops the event.
  void PostEvent(int32_t type, int32_t data0, int32_t data1, int32_t data2, int32_t data3);
  void PushEvent(const AppEvent& event);
  // Null lets the application handle every event itself.
  void SetEventHandler(EventSink* handler);
  EventSink* GetEventHandler() const { return m_eventHandler; }
  // Empties the ring and waits for any key release or button change; 0 when already waiting.
  int WaitForKeyPress();
  bool IsWaitingForKey() const { return m_waitingForKey != 0; }
  // Real time (ms) of the last key or button that ended a wait or met a playing video.
  uint32_t GetLastKeyTime() const { return m_lastKeyTime; }
  // The last frame showed the full-screen video instead of the game.
  bool IsVideoFrameShown() const { return m_videoFrameShown != 0; }
  int GetMouseX() const { return m_inputPoll.MouseX(); }
  int GetMouseY() const { return m_inputPoll.MouseY(); }
  void SetMousePos(float x, float y);
  // One poll of the input plug-in into the ring.
  void PollInput();
  // The main window's procedure.
  static int64_t WindowProc(wnd::Window& window, const wnd::Message& message);

  bool CreateRenderer();
  bool CreateInput();
  void ReleaseRenderer();
  void ReleaseInput();
  // The sound manager (when sound or music is on), the menu track and the video player.
  bool InitSound();
  // The input plug-in's key tables from the file named by pathToLanguageTable.
  bool LoadKeyTables();

  // True when the command line holds exactly this token.
  bool HasArg(const char* token) const;
  const std::vector<CStr>& GetArgs() const { return m_args; }
  const CStr& GetStartDir() const { return m_startDir; }
  const CStr& GetProgramPath() const { return m_programPath; }
  bool IsConsoleAllowed() const { return m_consoleAllowed != 0; }
  bool IsActive() const { return m_active != 0; }

  static void RendererLogCallback(const CStr& text);
  static void InputLogCallback(const CStr& text);
  static void BeforeRstCallback();
  static void AfterRstCallback();

  // The system lines at the top of the log; false when the processor lacks MMX.
  bool LogSystemInfo();
  // The processor clock in MHz, measured over ms; 0 when it cannot be measured.
  static uint64_t MeasureCpuClock(uint32_t ms);

  IRenderer* GetRenderer() const { return m_renderer; }
  IInput* GetInput() const { return m_input; }
  wnd::Window* GetMainWindow() const;
  VideoPlayer* GetVideoPlayer() const { return m_videoPlayer.get(); }
  DataServer* GetServer(ItemServerSlot slot) const { return m_servers[slot]; }
  rend::VbHandle GetStreamVb(int32_t index) const { return m_streamVbs[index]; }
  int32_t GetMenuTrack() const { return m_menuTrack; }

  // The build banner: "Ostragar release build v1.2 (<date> <time>)"; also the window title.
  static const char* BuildBanner();
  // The tokens of a command line: maximal runs of the bytes 0x21 to 0x7E.
  static std::vector<CStr> SplitCommandLine(const CStr& commandLine);

 protected:
  // One frame of the game, while the application is active.
  int Frame();
  // Reads a text script of timed keyboard and mouse events, played from the first pass of
  // the main loop (the command-line option "-inputScript <file>").
  bool LoadInputScript(const char* fileName);

 private:
  // The three stages of init; each is false, with its reason in the log, when it fails.
  bool StartCore(const CStr& configPath, const CStr& logName, const CStr& commandLine);
  bool StartDevices(wnd::Window* hostWindow);
  bool StartContent();
  bool InitWindow(wnd::Window* hostWindow);
  bool InitDevice();
  bool InitInput(wnd::Window* hostWindow);
  void CreateStreamVbs();
  bool CreateServers();
  void StartScripting();
  void StopScripting();
  void RegisterNatives();
  // Lets go of everything init made, in the order of the shutdown; safe to call twice.
  void ReleaseEngine();
  void ReleaseServers();
  void ReleaseSound();
  void ReleaseWindow();
  void RegisterCommands();
  CStr ArgAfter(const char* token) const;
  void DispatchEvents();
  // Null for a profiler that could not be made.
  Profiler* FindProfiler(uint32_t id);
  int OnConsoleKey();
  int EndWaitForKey();
  int DefaultEventHandling(const AppEvent& event);
  void OnActivate(bool active);
  double Now() const;

  CStr m_commandLine;
  std::vector<CStr> m_args;
  IRenderer* m_renderer = nullptr;
  CStr m_configPath;
  CStr m_startDir;
  CStr m_programPath;
  wnd::WindowRect m_windowRect;
  wnd::WindowRect m_clientRect;
  int32_t m_fullRedraw = 0;
  EventRing m_events;
  EventSink* m_eventHandler = nullptr;
  InputPoll m_inputPoll;
  rend::VbHandle m_streamVbs[kStreamVbCount] = {-1, -1, -1, -1, -1, -1};
  void* m_inputModule = nullptr;
  void* m_rendererModule = nullptr;
  uint8_t m_modalLoopEnd = 0;
  IInput* m_input = nullptr;
  int32_t m_active = 0;
  DataServer* m_servers[SERVER_COUNT] = {};
  int32_t m_menuTrack = -1;
  uint32_t m_lastKeyTime = 0;
  ProfilerStack m_profilers;
  uint32_t m_oneFrameProfiler = ProfilerStack::kNoProfiler;
  uint32_t m_renderProfiler = ProfilerStack::kNoProfiler;
  uint8_t m_waitingForKey = 0;
  uint8_t m_videoFrameShown = 0;
  uint8_t m_renderEnabled = 1;
  uint8_t m_consoleAllowed = 0;
  std::unique_ptr<VideoPlayer> m_videoPlayer;
  // The window init opened; null with a host window.
  std::unique_ptr<wnd::Window> m_window;
  std::unique_ptr<InputReplay> m_inputReplay;
  bool m_quit = false;
  bool m_mediaReady = false;
  bool m_scripting = false;
};

// The application object; null before it is built and after it is gone.
vokApplication* GetApplication();
