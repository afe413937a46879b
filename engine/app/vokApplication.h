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
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/AppEvent.h"
#include "core/ConsoleHandler.h"
#include "core/CRect.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Profiler.h"
#include "core/stringW.h"
#include "core/stringvok.h"
#include "engine/app/EventRing.h"
#include "engine/app/Vertex2D.h"
#include "engine/app/InputPoll.h"
#include "engine/app/LoadingScreen.h"
#include "engine/app/SettingsRecord.h"
#include "engine/app/TextLine.h"
#include "engine/ui/WndStation.h"
#include "platform/window/WindowGeometry.h"

class DataServer;
struct DrawContext;
class InputReplay;
class NetStartSync;
class IInput;
class Timer;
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

// The order in which the application creates, initialises and destroys the item servers.
inline constexpr ItemServerSlot kServerCreationOrder[SERVER_COUNT] = {
    SERVER_STATIC_MODELS, SERVER_ANIMATED_MODELS, SERVER_LIGHTS, SERVER_SPRITES,
    SERVER_SELECTION,     SERVER_PARTICLES,       SERVER_SOUNDS};

class vokApplication : public ConsoleHandler, public EventSink, public WndStation {
 public:
  static constexpr int32_t kStreamVbCount = 6;
  // The console commands of the application.
  enum Command : int32_t {
    APPCMD_QUIT = 0,
    APPCMD_BENCHMARK = 1,
    APPCMD_VIDEOMODE = 2,
    APPCMD_MEMDUMP = 3,
    APPCMD_MEMDEBUG = 4,
    APPCMD_SHOWSTATS = 5,
    APPCMD_FILESYSTEMRESET = 6,
    APPCMD_DESCEXPORT = 7,
    APPCMD_DESCNATIVE = 8,
    APPCMD_DESCCLASS = 9,
    APPCMD_SAVESERVERS = 10,
  };

  vokApplication();
  ~vokApplication() override;

  // The console commands registered at start-up.
  void OnCommand(int32_t id, const ConsoleArgs& args) override;
  // The commands of its windows, as every window takes them.
  using WndStation::OnCommand;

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
  // The quit was seen: every loop, nested ones included, has ended or ends at once.
  bool IsQuitting() const { return m_quit; }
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
  // The folder the plug-ins are loaded from; empty (the default) means the program's folder.
  // Test programs, which live elsewhere in the build, point it at the plug-ins.
  static void SetPluginFolder(const std::string& folder);
  // Each lets go of its plug-in at most once, also when called again from inside the release
  // (an assertion that the plug-in reports while it shuts down).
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

  // ---- The server lists (vokApplicationServers.cpp) ----
  // Loads a server list file into the six level servers, showing the progress on the ring of
  // dots or on the loading screen; false when the file cannot be read or has no root.
  bool LoadServers(const char* fileName, bool dots);
  // Writes the six level servers' items; false, with a log line, when the file cannot be
  // written.
  bool SaveServers(const char* fileName);
  // A world has finished loading: every level server hears of it.
  void EndServersLoading();
  rend::VbHandle GetStreamVb(int32_t index) const { return m_streamVbs[index]; }
  int32_t GetMenuTrack() const { return m_menuTrack; }
  // A sound manager installed after start-up (a recording one) comes with its own track.
  void SetMenuTrack(int32_t soundId) { m_menuTrack = soundId; }

  // Draws through a renderer made elsewhere (tests, tools): creates the stream buffers on it.
  // The shutdown releases it (DecRef) as it releases the plug-in's.
  void UseRenderer(IRenderer* renderer);

  // 2D drawing (vokApplicationDraw*.cpp): a quad batch over one shared index buffer, single
  // primitives drawn at once, and immediate text with a drop shadow. Positions are pixels
  // except in DrawRotatedQuad (UI units). Only the text operations set render states.
  static constexpr int32_t kQuadBatchVertices = 4000;
  static constexpr int32_t kQuadIndexCount = 6000;
  // The stream buffers the 2D drawing writes into (indexes into the stream buffers).
  enum StreamVbIndex : int32_t { STREAM_LINE = 0, STREAM_WORLD = 2, STREAM_SCREEN = 5 };
  void BeginQuads(bool screenSpace);
  ScreenVertex* AllocScreenQuad();
  WorldVertex* AllocQuad();
  void SubmitQuads();
  void FlushQuads();
  void CreateQuadIndices();
  void ReleaseQuadIndices();
  void DrawLine3D(const CVector& p0, const CVector& p1, uint32_t colour);
  void DrawTriangle3D(const CVector points[3], uint32_t colour);
  void DrawRectOutline(const CVector2& a, const CVector2& b, uint32_t colour);
  void DrawQuadCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float tu0,
                       float tv0, float tu1, float tv1, float tu2, float tv2, float tu3, float tv3, float z,
                       uint32_t colour);
  void DrawSquare(float x, float y, float s, uint32_t colour);
  void DrawStripQuad(float x0, float y0, float x1, float y1, uint32_t colour);
  void DrawQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour);
  void DrawTexRect(float x0, float y0, float tu0, float tv0, float x1, float y1, float tu1, float tv1, uint32_t colour);
  void DrawRotatedQuad(float cx, float cy, float hw, float hh, uint32_t colour, float angle, float px, float py,
                       float texAngle, float tu, float tv);
  void BeginTextState();
  void EndTextState();
  // Triangles drawn (4 per glyph); 0 without a font or text. Bit 0 of flags centres the text.
  int DrawText(float x, float y, uint32_t colour, const CStrW& text, int32_t flags, int32_t font);
  // A text batch, for many short texts in a row (the console draws one character per call):
  // from BeginTextBatch to EndTextBatch, DrawText sets no render states of its own and gathers
  // its glyph quads into the quad batch, drawn whenever the glyph page changes and at the end,
  // instead of drawing every glyph at once. The text states are set once at the start (a
  // quad batch in progress is drawn first). The batch opens only with a current font; nothing
  // but DrawText may draw or change render states inside it.
  void BeginTextBatch();
  void EndTextBatch();
  bool InTextBatch() const { return m_textBatch; }
  bool SelectGdiFont(const CStr& face, float size, int32_t flags, int32_t charSet);
  bool SelectListFont(const CStr& name, float size);

  // Markup text (vokApplicationMarkup*.cpp): colour codes "@AARRGGBB", forced breaks "|",
  // the hieroglyphic marker "$" and the escape "#". Positions and sizes in UI units; font
  // handle -1 is the UI server's current font. Wrap modes: 0 one line, 1 at any character,
  // 2 between words.
  // Glyphs counted; size stays untouched without a font. With a hit box, first and last get
  // the indexes bounding the characters inside its horizontal span.
  int MeasureText(const CStrW& text, CVector2& size, int32_t font, const CRect* hitBox, int32_t* first,
                  int32_t* last);
  int WrapMarkupText(std::vector<TextLine>& lines, const CVector2& origin, const CStrW& text, const DrawContext& ctx,
                     int32_t mode);
  int MeasureWrappedText(const CStrW& text, CVector2& size, float width, int32_t mode);
  int DrawMarkupText(const CVector2& origin, const CStrW& text, const DrawContext& ctx, int32_t mode);
  // 0 when the line lies outside the clip rectangle or there is no font.
  int DrawMarkupLine(const TextLine& line, const DrawContext& ctx);
  // The text holds an unescaped "$".
  bool NeedsHieroglyphicFont(const CStrW& text) const;
  // The value of the text's last colour code; 0 when there is none.
  uint32_t GetLastColorCode(const CStrW& text) const;

  // ---- Loading screens (vokApplicationLoading.cpp) ----
  // Each draws and presents one complete frame outside the normal frame, while data loads:
  // the picture screen with its progress bar (progress 0 to 100, not clamped), an optional
  // line on the bar (text may be null) and the level's texts; or the ring of ten dots that
  // marks progress in tenths. The renderer's PresentScene result; 0 without a renderer.
  int DrawLoadingScreen(int32_t progress, const char16_t* text);
  int DrawLoadingDots(int32_t progress);
  LoadingScreenResources& GetLoadingScreen() { return m_loadingScreen; }

  // ---- The frame and display modes (vokApplicationFrame.cpp) ----
  // Sets a display mode. When the renderer cannot, the previous mode is set again ("trying to
  // fallback to previous mode"); when that fails too, AE_QUIT is queued. 1 when a mode is set
  // or nothing had to change, 0 when neither mode could be set. AE_MODECHANGED follows every
  // attempt.
  int SwitchDisplayMode(wnd::Window* window, int32_t width, int32_t height, int32_t fullScreen);
  // Clears the screen to opaque black and presents it; 0 without a main window.
  int ClearScreen();
  void DisableRender() { m_renderEnabled = 0; }
  void EnableRender() { m_renderEnabled = 1; }
  bool IsRenderEnabled() const { return m_renderEnabled != 0; }
  // The on-screen width in pixels of a length size seen at the distance of point.
  float WorldToScreen(const CVector& point, float size);
  // "<fps> fps (<width>x<height>x<back-buffer format>)", rebuilt by every drawn frame.
  const CStr& GetStatusLine() const { return m_statusLine; }
  bool IsStatsShown() const { return m_showStats != 0; }
  ProfilerStack& GetProfilers() { return m_profilers; }
  // The game asks for a network start: the frame waits until every peer is ready.
  void RequestNetworkStart() {
    m_waitingForNetStart = 1;
    m_gameStarted = 0;
  }
  bool IsWaitingForNetworkStart() const { return m_waitingForNetStart != 0; }
  bool IsGameStarted() const { return m_gameStarted != 0; }

  // A failed assertion, reported through the Kernel while the application lives: frees the
  // input and the renderer, writes the report to the log and ends the program through the
  // runtime's assertion report. It does not return.
  [[noreturn]] void ReportAssert(const CStr& where, const CStr& expression);

  // ---- Console commands and detail settings (vokApplicationCommands.cpp) ----
  // The renderer benchmark (vokApplicationBenchmark.cpp), timed by the Kernel's timer.
  void Benchmark();
  // The same, timed by timer: draws for two seconds of its time per figure.
  void RunBenchmark(Timer& timer);
  // The detail settings written back into the configuration at quit, unless the game keeps
  // the live values; the game's options screens change this record while it does not.
  SettingsRecord& GetRememberedSettings() { return m_settings; }
  void SetKeepLiveSettings(bool keep) { m_keepLiveSettings = keep ? 1 : 0; }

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
  // Forces device failures through the renderer plug-in's test controls (the command-line
  // option "-deviceTest <list>", DeviceTestOptions.h); false when a pair or the controls were
  // missing.
  bool ApplyDeviceTestOptions(const char* list);
  // The application's console commands, the application being their handler.
  void RegisterCommands();

 private:
  // The benchmark's measuring loop: frames of 20 draws until two seconds have passed; draws
  // per second.
  double MeasureDrawRate(Timer& timer, const std::function<void()>& draw);
  double BenchmarkFillRate(int startVertex, Timer& timer);
  double BenchmarkTnL(Timer& timer, int triangleCount);
  // True, after drawing it, while a video plays.
  bool ShowVideoFrame();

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
  CStr ArgAfter(const char* token) const;
  void DispatchEvents();
  // Null for a profiler that could not be made.
  Profiler* FindProfiler(uint32_t id);
  int OnConsoleKey();
  void OnQuit();
  void OnModeChanged();
  int OnKeyDown(const AppEvent& event);
  int OnKeyUp(const AppEvent& event);
  int OnButton(const AppEvent& event);
  void ToggleFullScreen();
  void OnVideoModeCommand(const ConsoleArgs& args);
  void RunNetworkStart();
  void FinishNetworkStart(NetStartSync& net);
  void StartLocalGame();
  void DrawFrame();
  void DrawScene(bool modeWasSetAgain);
  void DrawStats();
  void TakeScreenshot();
  void UpdateStatusLine();
  void PlaceWindowForMode();
  int EndWaitForKey();
  int DefaultEventHandling(const AppEvent& event);
  // The program gained or lost the system's focus (not Wnd::OnActivate).
  void SetAppActive(bool active);
  double Now() const;

  CStr m_commandLine;
  std::vector<CStr> m_args;
  // The handler the application replaced; back in place when the application goes.
  AssertHandler m_previousAssertHandler = nullptr;
  // The thread the application was made on, which owns the devices.
  std::thread::id m_mainThread;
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
  // The frame, display modes and event handling.
  CStr m_statusLine;
  int32_t m_screenshotRequest = 0;
  // Calls of SwitchDisplayMode running now: the fallback nests one.
  int32_t m_modeSwitchDepth = 0;
  uint8_t m_showStats = 0;
  uint8_t m_gameStarted = 0;
  uint8_t m_waitingForNetStart = 0;
  uint8_t m_keepLiveSettings = 0;
  SettingsRecord m_settings;
  LoadingScreenResources m_loadingScreen;
  // Make a held key combination act once: set by the press, cleared by a release.
  bool m_altEnterLatch = false;
  bool m_layoutLatch = false;
  // The quad batch of the 2D drawing.
  std::vector<ScreenVertex> m_screenQuads = std::vector<ScreenVertex>(kQuadBatchVertices);
  std::vector<WorldVertex> m_worldQuads = std::vector<WorldVertex>(kQuadBatchVertices);
  int32_t m_quadVertexCount = 0;
  rend::IbHandle m_quadIndices = -1;
  rend::VbHandle m_quadTarget = -1;
  void* m_quadVertices = nullptr;
  int32_t m_quadStride = 0;
  bool m_textBatch = false;
};

// The application object; null before it is built and after it is gone.
vokApplication* GetApplication();
