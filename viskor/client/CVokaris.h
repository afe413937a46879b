#pragma once
// CVokaris: the game's application object, the one object that holds the whole client for
// the whole run. It is the console handler of the client's commands, the engine's event sink
// and the window station (its framework's three bases), and it keeps the key bindings, the
// camera settings, the client's configuration, the dialog strings, the open game windows and
// the sound tables. Every client part reaches it through the framework's application pointer.
// It owns the client scene and the local game server while a game is set up, loads and cleans
// levels, and runs the client's frame and drawing.

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/CVector.h"
#include "Server/player/GProfile.h"
#include "core/Timer.h"
#include "engine/scene/Cinematic.h"
#include "engine/app/vokApplication.h"
#include "viskor/client/BindingTable.h"
#include "viskor/client/ClientConfig.h"
#include "viskor/client/DescriptionTexts.h"
#include "viskor/client/DevLevelOptions.h"
#include "viskor/client/DialogStrings.h"
#include "viskor/client/GameCamera.h"
#include "viskor/client/GameViewState.h"
#include "viskor/client/GameWindowList.h"
#include "viskor/client/ViewScene.h"
#include "viskor/client/ViewWindows.h"

class Client;
class ClientCommands;
class ClientLevelGame;
class Cursor;
class EventSound;
class PlayerSound;
class Node;
class vokLevel;
struct CClientPacket;
struct SimpleNetPacket;

// The cinematic machine's stages; CIN_IDLE is the resting one.
enum CinematicStage : int32_t {
  CIN_ENTER_FADE = 0,
  CIN_ENTER_CLEAR = 1,
  CIN_PLAYING = 2,
  CIN_EXIT_FADE = 3,
  CIN_EXIT_CLEAR = 4,
  CIN_IDLE = 5,
  CIN_WAIT_END = 6,
  CIN_WAIT_BOXES = 7,
};

class CVokaris : public vokApplication {
 public:
  CVokaris();
  ~CVokaris() override;
  CVokaris(const CVokaris&) = delete;
  CVokaris& operator=(const CVokaris&) = delete;

  // The framework's media hooks (CVokarisMedia.cpp): the client's variables, bindings,
  // pictures, cursors, texts and sound tables, then the main menu or the development level.
  bool InitMedia() override;
  void DoneMedia() override;
  void Render(bool fullRedraw) override;
  void FrameMove() override;
  // Zeroes the camera motion gathered since the last frame; 1 as the framework's hook wants.
  void ResetMotion() override;
  // The station's events for the game: input events (types 7-14) go to the bindings.
  int OnUserEvent(const AppEvent& event) override;
  int OnKillFocus() override;
  int OnSetFocus() override;

  // ---- The game and its levels (CVokarisLevel.cpp) ----
  // The client scene and the local game server; 1.
  int GameInit();
  void GameDone();
  bool IsGameInitialised() const { return m_gameInitialised; }
  // 1 when the level is loaded; 0 without a game or when the level does not load (logged; the
  // caller goes back to the menu).
  int LoadLevel(const CStr& file, const CStr& saveFolder, int32_t worldArg, bool loadWorld);
  // Empties every per-level table and the server's level state; 1.
  int CleanLevel(bool unloadWorld);
  // The main menu's mode: the level is cleaned and the menu level loaded behind the menu.
  int EnterMainMenu();
  // Lets the loaded level draw.
  void ShowLoadedLevel();
  // The level of "-level" as a single game with rendering on at once; false when it did not
  // load, and the main menu follows.
  bool StartDevLevel();
  Client* GetClient() const { return m_client.get(); }
  ClientLevelGame* GetLevelGame() const { return m_levelGame.get(); }
  // A server of the caller's own for the game set up (tests); null puts none.
  void SetLevelGame(std::unique_ptr<ClientLevelGame> game);
  const DevLevelOptions& GetDevOptions() const { return m_devOptions; }
  GProfile& GetProfile() { return m_profile; }
  // The level's unit, spell and perk descriptions, for the windows that show them.
  const DescriptionTexts& GetDescriptions() const { return m_descriptions; }
  CStr GetLevelFolder() const { return m_levelFolder; }

  // ---- The frame (CVokarisFrame.cpp) and its drawing (CVokarisRender.cpp) ----
  // One packet the server sent, handed on by the frame; the packet stays the caller's.
  virtual void DispatchServerPacket(const SimpleNetPacket* packet, size_t length);
  void RenderFirstModel();
  // Bytes received in the last completed second.
  int32_t GetReceivedBytesPerSecond() const { return m_traffic.lastSecond; }
  // The help texts by id.
  const std::unordered_map<std::string, CStrW>& GetHelpTexts() const { return m_helpTexts; }
  const Cursor* GetCursor(int32_t kind) const;
  bool SkipsMenuLevel() const { return m_skipMenuLevel; }

  // ---- Bindings (CVokarisBindings.cpp) ----
  void ResetBindings();
  // The default table, GS_GAME first, then GS_FOLLOW, then GS_CINEMATIC.
  void SetDefaultBindings();
  void Bind(int32_t mode, const KeyCombination& keys, int32_t impulse, ImpulseHandler handler);
  int OnInputEvent(const AppEvent& event);
  void SetKeysImpulseState(const KeyCombination& keys, char state);
  void SetImpulseState(int32_t impulse, char state, int32_t data1, int32_t data2);
  void ClearImpulse(int32_t impulse);
  char PollImpulse(int32_t impulse) const;
  void ResetImpulses();
  const BindingTable& GetBindings() const { return m_bindings; }

  // ---- The game view's actions, the handlers of the default bindings (CVokarisActions.cpp) ----
  // Each takes (impulse, state, data) as ImpulseHandler says and returns 1.
  virtual int OnModeAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnMouseMoveAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnZoomAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnMouseLookAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnPickAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnClickAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnQuickSpellAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnQuickChargeAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnNextTroopAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnKeyAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnInterfaceAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnChatAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnSkipCinematicAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnSelectGroupAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnStoreGroupAction(int32_t impulse, char state, const int32_t data[2]);
  virtual int OnDebugKeyAction(int32_t impulse, char state, const int32_t data[2]);

  // ---- Dialog strings and the open game windows ----
  bool LoadDialogStrings(const CStr& path) { return m_dialogStrings.Load(path); }
  // The level's dialog file, then the common one; true when both loaded.
  bool ReloadDialogStrings(const vokLevel* level) { return m_dialogStrings.Reload(level); }
  const DialogStrings& GetDialogStrings() const { return m_dialogStrings; }
  bool ShowGameWnd(Wnd* wnd) { return m_gameWindows.ShowGameWnd(wnd); }
  bool HideGameWnd(Wnd* wnd) { return m_gameWindows.HideGameWnd(wnd); }
  GameWindowList& GetGameWindows() { return m_gameWindows; }
  // The station has the window on its modal stack.
  bool IsShownModal(const Wnd* wnd) const { return IsModal(wnd); }

  // ---- Sounds ----
  EventSound* GetEventSound() const { return m_eventSound.get(); }
  PlayerSound* GetPlayerSound() const { return m_playerSound.get(); }

  // ---- Music ----
  int32_t GetMusicState() const { return m_state.musicState; }
  void SetMusicHandle(uint32_t handle) { m_state.musicHandle = handle; }

  // ---- The scene and the windows the view works with ----
  // Null puts back the current client scene and no windows.
  void SetViewScene(ViewScene* scene) { m_viewScene = scene ? scene : &m_clientScene; }
  ViewScene& GetViewScene() const { return *m_viewScene; }
  void SetViewWindows(ViewWindows* windows) { m_windows = windows ? windows : &m_noWindows; }
  // The real-time clock of the cinematic fades; empty: the engine timer's.
  void SetRealClock(MsClock clock) { m_realClock = std::move(clock); }
  uint32_t RealNow() const;
  // Copies the command onto the outgoing command queue; nothing without a net manager or
  // when the copy fails.
  void PostCommand(const CClientPacket& packet) const;

  // ---- Camera (CVokarisCamera.cpp) ----
  void UpdateCamera(double now, double dt);
  void ClampCameraAngles();
  void ClampCameraToMap();
  void LiftCameraFromTerrain();
  void UpdateFollowCamera();
  void LookAtPoint(const CVector& point);
  int CenterOnTroop(int32_t troopId);
  // The frame's camera report to the server.
  void PostCameraReport() const;
  static CClientPacket MakeCameraReport(const ViewCamera& camera, uint8_t playerModelVisible);
  GameCamera& GetCamera() { return m_camera; }

  // ---- Picking, selection and orders (CVokarisPicking.cpp) ----
  void EndDragSelect(float x, float y);
  void RefreshSpellHover();
  void UpdateCommandCursor(float dt);
  GameViewState& GetViewState() { return m_view; }

  // ---- Cinematic mode and message boxes (CVokarisCinematic.cpp) ----
  int StartCinematic();
  bool EnterCinematicMode();
  bool InitCinematic();
  int UpdateCinematic(float dt);
  int StepCinematicFade();
  bool BeginCinematicExit();
  bool FinishCinematicExit();
  bool AbortCinematic();
  bool CreateBoxDlg(int32_t messageId);
  void PauseForDialog(bool force);
  void ResumeAfterDialog();
  void ResetInputState();
  // The cinematic side of a mode action: action 1 starts a cinematic; while one runs, the
  // exit fade's request (data word 0 is 1) finishes the exit and leaves the switch to the
  // caller, and any other action starts the exit. True when the action ends here.
  bool CinematicModeAction(int32_t impulse, const int32_t data[2]);
  CCinematic& GetCinematic() { return m_cinematic; }
  CinematicQueues& GetCinematicQueues() { return m_cinema; }

  const ClientConfig& GetConfig() const { return m_config; }

  // The client's running state by role, with the values the object starts with. The parts
  // of the client that own each group read and write it here.
  struct State {
    // Music: the category in play (-1 none), the track's handle, the event music's category.
    int32_t musicState = -1;
    uint32_t musicHandle = 0;
    int32_t eventMusicCategory = -1;
    bool quickSaveReady = false;
    // The frame counter of the fog of war's renewal.
    int32_t fogFrame = 0;
    int32_t cinematicStage = CIN_IDLE;
    int32_t cinematicStageStart = -1;
    bool cinematicCameraRun = false;
    int32_t cinematicFlags = 0;
    // Camera: the height above the ground and the motion gathered from input.
    float cameraHeight = 0.0f;
    float cameraMotion[3] = {0.0f, 0.0f, 0.0f};
    bool selecting = false;
    CVector2 selectionCorners[2];
    uint8_t debugKeys[10] = {};
    // 0 local, 1 host, 2 network client.
    int32_t netMode = 0;
    CStr chosenLevel;
    bool playingCampaign = false;
    bool gamePaused = false;
    float savedTimeScale = 1.0f;
    bool pauseRequested = false;
    float maxTimeScale = 2.0f;
    float minTimeScale = 0.0f;
    float normalTimeScale = 1.0f;
    bool videoActive = false;
    int32_t introVideo = -1;
    bool sceneReady = false;
    bool interfaceHidden = false;
    bool labelsChanged = false;
    CVector towerLabelPos;
    bool skipRainStep = false;
    // Message boxes are being shown by the frame (their modal loop runs frames).
    bool showingBox = false;
  };
  State& GetState() { return m_state; }
  const State& GetState() const { return m_state; }

 private:
  // The game view's steps (CVokarisPicking.cpp).
  void UpdateHover(int32_t x, int32_t y);
  void PlaceAreaIndicator(bool shown, const CVector& at);
  // An object id for a node of the view's own.
  int32_t NewViewNodeId();
  void ClassifyHover(Node* node, const CVector& hit);
  // At most one announcement per change of the troop under an armed spell.
  void AnnounceOverroll(int32_t troopId);
  void WithdrawOverroll();
  void ScrollAtEdges(int32_t x, int32_t y);
  void OrderAt(int32_t x, int32_t y, const CVector& direction);
  void PostMove(uint8_t command, const CVector& point, const CVector& direction);
  void ForceAttackAt(int32_t x, int32_t y);
  void CastAt(int32_t x, int32_t y);
  void ArmSpell(const std::vector<MagicSlot>& slots, int32_t slot, int32_t armedState, int32_t type);
  // (CVokarisCinematic.cpp) The path and the cinema boxes have played out.
  void EndOfPlaying();
  // The fog of war, the kept camera packet and the interrupted music after a cinematic.
  void RestoreAfterCinematic();
  // The frame's steps (CVokarisFrame.cpp); each false return ends the frame.
  bool EndVideo();
  void KeepMusic(float dt);
  bool ShowQueuedBoxes();
  void PostDebugKeys();
  void TakeServerPackets();
  void RenewFogOfWar();
  // The view and projection of the view camera (CVokarisRender.cpp).
  void ApplyViewCamera();
  void DrawDebugPackets();
  // Media steps (CVokarisMedia.cpp).
  void LoadSplashes();
  void ReleaseSplashes();
  void LoadCursors();
  void LoadHelpTexts();
  void LoadDefaultProfile();
  void PostNetworkSwitches();
  // Level steps (CVokarisLevel.cpp): the load with the server's scene file named directly.
  int LoadLevelScene(const CStr& file, const CStr& sceneFile, int32_t worldArg, bool loadWorld);
  void AttachProfile();
  void ReadDescriptions();

  State m_state;
  BindingTable m_bindings{*this};
  // Dialog strings and the windows shown.
  DialogStrings m_dialogStrings;
  GameWindowList m_gameWindows{*this};
  // Sounds.
  std::unique_ptr<PlayerSound> m_playerSound;
  std::unique_ptr<EventSound> m_eventSound;
  // Configuration, built after the tables above in the order of its rows.
  ClientConfig m_config;
  // The development options of the command line.
  DevLevelOptions m_devOptions;
  // The game: the client scene and the local server (CVokarisLevel.cpp).
  bool m_gameInitialised = false;
  std::unique_ptr<Client> m_client;
  std::unique_ptr<ClientLevelGame> m_levelGame;
  CStr m_levelFolder;
  GProfile m_profile;
  DescriptionTexts m_descriptions;
  // No level behind the main menu; a network start of the command line waits.
  bool m_skipMenuLevel = false;
  bool m_netStartPending = false;
  // Media (CVokarisMedia.cpp).
  std::unique_ptr<ClientCommands> m_commands;
  std::unordered_map<std::string, CStrW> m_helpTexts;
  std::unique_ptr<Cursor[]> m_cursors;
  rend::TexHandle m_secondLabel = -1;
  int32_t m_lightningSound = -1;
  uint32_t m_mediaStarted = 0;
  // Received bytes: in the current second, since when, and in the last completed one.
  struct Traffic {
    int32_t thisSecond = 0;
    uint32_t secondStart = 0;
    int32_t lastSecond = 0;
  } m_traffic;
  // The game view: its camera, scene and windows, picking state and cinematic queues.
  GameCamera m_camera;
  ClientViewScene m_clientScene{*this};
  ViewScene* m_viewScene = &m_clientScene;
  NoViewWindows m_noWindows;
  ViewWindows* m_windows = &m_noWindows;
  GameViewState m_view;
  CinematicQueues m_cinema;
  CCinematic m_cinematic;
  MsClock m_realClock;
};
