#pragma once
// CVokaris: the game's application object, the one object that holds the whole client for
// the whole run. It is the console handler of the client's commands, the engine's event sink
// and the window station (its framework's three bases), and it keeps the key bindings, the
// camera settings, the client's configuration, the dialog strings, the open game windows and
// the sound tables. Every client part reaches it through the framework's application pointer.
// It owns the client scene and the local game server while a game is set up, loads and cleans
// levels, and runs the client's frame and drawing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "core/CVector.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/Cinematic.h"
#include "Server/player/GProfile.h"
#include "viskor/client/BindingTable.h"
#include "viskor/client/ClientConfig.h"
#include "viskor/client/ClientGameData.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/DescriptionTexts.h"
#include "viskor/client/DevLevelOptions.h"
#include "viskor/client/DialogStrings.h"
#include "viskor/client/GameInfo.h"
#include "viskor/client/GameCamera.h"
#include "viskor/client/GameShell.h"
#include "viskor/client/GameViewState.h"
#include "viskor/client/GameWindowList.h"
#include "viskor/client/InGameWindows.h"
#include "viskor/client/MusicChoice.h"
#include "viskor/client/NetStartLink.h"
#include "viskor/client/PacketDispatch.h"
#include "viskor/client/QuestText.h"
#include "viskor/client/TownViews.h"
#include "viskor/client/UserEvents.h"
#include "viskor/client/ViewScene.h"
#include "viskor/client/Weather.h"

class Client;
class ClientCommands;
class ClientLevelGame;
class Cursor;
class EventSound;
class GameServer;
class PlayerSound;
class SmartNetManager;
class Node;
class VideoBackend;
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

// The kind of game being played, kept as State::netMode. Its numbers are the transport's
// modes (SmartNetManager::Mode), which the network start passes on as they are: a hosted game
// is 1 and a joined one 2.
enum GameKind : int32_t {
  GAME_LOCAL = 0,
  GAME_NET_HOST = 1,
  GAME_NET_CLIENT = 2,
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
  // The client scene, the local game server and the game's windows; 1.
  int GameInit();
  void GameDone();
  bool IsGameInitialised() const { return m_gameInitialised; }
  // 1 when the level is loaded; 0 without a game or when the level does not load (logged; the
  // caller goes back to the menu).
  virtual int LoadLevel(const CStr& file, const CStr& saveFolder, int32_t worldArg, bool loadWorld);
  // Empties every per-level table and the server's level state; 1.
  virtual int CleanLevel(bool unloadWorld);
  // The main menu's mode: the game is ended and the menu level loaded behind the menu.
  void LeaveForMenu();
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
  // The frame's step of the troop labels: the troops the server reports selected become
  // SelectedTroops, in troop-id order, with the merge flag; the labels and the panel follow.
  void GatherSelection();
  void RenderFirstModel();
  // Bytes received in the last completed second.
  int32_t GetReceivedBytesPerSecond() const { return m_traffic.lastSecond; }
  // The help texts by id.
  const std::unordered_map<std::string, CStrW>& GetHelpTexts() const { return m_helpTexts; }
  const Cursor* GetCursor(int32_t kind) const;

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

  // ---- The scene the view works with ----
  // Null puts back the current client scene.
  void SetViewScene(ViewScene* scene) { m_viewScene = scene ? scene : &m_clientScene; }
  ViewScene& GetViewScene() const { return *m_viewScene; }
  // The real-time clock of the cinematic fades; empty: the engine timer's frame real time
  // (Timer::GetFrameRealTime), which a fixed step counts in frames.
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
  // At most one announcement per change of the troop under an armed spell.
  void AnnounceOverroll(int32_t troopId);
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

  // ---- Game start and end, mode actions, pause and music (CVokarisModes.cpp) ----
  // The menu level, shown behind the main menu from its fixed camera.
  static constexpr const char* kMenuLevel = "data\\maps\\MainMenu.ssl";
  virtual void PauseGame();
  virtual void ResumeGame();
  void ResetPause();
  void ResumeGameSounds();
  // The track for a music category, -1 for none; the category becomes the music state.
  virtual int32_t SelectMusic(int32_t category);
  MusicChoice& GetMusic() { return m_music; }
  // The server's fight and travel music packets (SRV_CMD_MUS_ATTACK, SRV_CMD_MUS_FLY).
  void OnMusicPacket(uint8_t command);
  // "data\\maps\\MainMenu.ssl" gives "MainMenu"; empty without ".ssl" or a backslash before it.
  static CStr LevelNameFromPath(const CStr& path);
  // The mouse to the middle of the screen, the camera motion stopped, the plain cursor.
  void CenterMouse();
  bool SkipsMenuLevel() const { return m_skipMenuLevel; }
  // The menus, the in-game windows and the save slots that later libraries make; null puts
  // back none.
  void SetGameShell(GameShell* shell) { m_shell = shell ? shell : &m_noShell; }
  GameShell& GetGameShell() const { return *m_shell; }
  // Where the client's mirrors keep the towns; null: no towns.
  void SetTownLookup(const TownLookup* towns) { m_towns = towns ? towns : &m_mirrorTowns; }
  const TownLookup& GetTownLookup() const { return *m_towns; }

  // ---- The start of a game and the campaign's next level (CVokarisStart.cpp) ----
  // The level levFileName names started as a fresh game of the kind netMode holds: 1 when it
  // runs, behind the loading screen until a key is pressed (a local game) or the network is
  // ready; 0 when the level did not load, and nothing further changed.
  int StartGame();
  // After a won campaign level: the campaign's next level, started as from the menu with its
  // video first; after the campaign's last level the final screen and the main menu. 1.
  int NextCampaignLevel();

  // ---- Key actions of the game view (CVokarisKeys.cpp) ----
  bool PlayEventSound(int32_t id);
  // The nearest town below 300 units from the camera, -1 for none.
  int32_t FindNearTown() const;
  int32_t GetLastTown() const { return m_lastTownView.townId; }
  const LastTownView& GetLastTownView() const { return m_lastTownView; }
  void OpenTownWindow(int32_t townId);
  // The debug keys pressed since the last call, each as its command to the server.
  void PostDebugKeys();
  // The save slots (through the shell); 0 when they fail.
  int32_t SaveGame(CStr& slotName, const CStr& name) { return m_shell->SaveGame(slotName, name); }
  int32_t LoadGame(const CStr& name, int32_t mode, CStr& slotName) { return m_shell->LoadGame(name, mode, slotName); }
  void GrabScreenshot() { m_shell->GrabScreenshot(); }

  // ---- The view state of a saved game (CVokarisViewState.cpp) ----
  GameInfo CaptureViewState() const;
  // Puts back the parts the record holds; the selection is sent to the server again.
  void ApplyViewState(const GameInfo& info);
  // 1 written; 0 (logged) when the file could not be written whole.
  int WriteViewState(const CStr& path) const;
  // 1 read and put back (also without "gameInfo"); 0, with a warning in the log, when the
  // file cannot be opened or parsed: the game keeps the view of its fresh level.
  int ReadViewState(const CStr& path);
  // The campaign flag the last view state read carried, for the load to take.
  bool GetLoadedCampaignFlag() const { return m_loadedCampaign; }
  // ---- Videos (CVokarisVideo.cpp) ----
  // What runs on the first frame update after a video: an operation of the client.
  using VideoCompletion = std::function<int()>;
  // 0: the video plays, or the file is empty; either way the completion is pending. 1: a video
  // plays already, nothing changes. 2: the file cannot be played, the completion is dropped.
  // A file stops all sounds first.
  int PlayVideo(const CStr& file, VideoCompletion completion);
  // A video of the menus: its completion brings the menu music back.
  int PlayMenuVideo(const CStr& file);
  // The frame update's first step: true, after running it, when a completion was pending and
  // no video plays; that frame's update ends there.
  bool RunVideoCompletion();
  bool IsVideoCompletionPending() const { return m_state.videoActive; }
  // Completions: back to the main menu (mode action 5); the next of the four intro videos;
  // the menu track again.
  int ReturnToMainMenu();
  int PlayNextIntroVideo();
  int ResumeMenuMusic();
  // The end of the media start-up: with autoPlayVideo and no network option the intro
  // sequence starts; true when its first video is pending.
  bool StartIntroVideos();
  // The application's video player unless another was set.
  VideoBackend& GetVideoBackend();
  void SetVideoBackend(std::unique_ptr<VideoBackend> backend);

  const ClientConfig& GetConfig() const { return m_config; }

  // ---- Server packets, the mirrors, quest texts and the weather (CVokarisPackets.cpp) ----
  // One packet of size bytes from the server; it stays the caller's.
  virtual void DispatchServerPacket(const SimpleNetPacket* packet, std::size_t size) { m_dispatch.Dispatch(packet, size); }
  const PacketDispatch& GetDispatch() const { return m_dispatch; }
  ClientMirrors& GetMirrors() { return m_mirrors; }
  // The in-game windows the packets and the view work with; null: none, nothing is shown.
  void SetInGameWindows(InGameWindows* windows);
  InGameWindows& GetInGameWindows() const { return *m_windows; }
  const ClientGameData& GetGameData() const { return *m_gameData; }
  void SetGameData(const ClientGameData* data);
  CStrW FormatQuestText(const CTownQuestInfoPacket& packet, const CStrW& format) const;
  void FillQuestEntry(const CTownQuestInfoPacket& packet, QuestEntry& entry) const;
  void SetCounterBox(const CTextPacket& packet) { m_counterBox.Set(packet, *m_windows); }
  void DeleteCounterBox() { m_counterBox.Delete(); }
  CounterBox* GetCounterBox() const { return m_counterBox.Get(); }
  Weather& GetWeather() { return m_weather; }
  void UpdateLightning();
  void UpdateWeather();

  // What the dispatch asks of the scene, the level and the other parts of the client. The
  // scene's lookups answer "none" while no game exists.
  virtual void ApplyScenePacket(const SimpleNetPacket* packet, std::size_t size);
  // The owner of the scene node of the object; 1000 when there is none.
  virtual int32_t GetNodeBelong(int32_t objId) const;
  virtual vokLevel* GetCurrentLevel() const;
  virtual float GetGroundHeight(float x, float y) const;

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
    // The game kind (GameKind): 0 local, 1 host, 2 network client.
    int32_t netMode = 0;
    // The level table's name of the level being played; the campaign goes on from it.
    CStr chosenLevel;
    bool playingCampaign = false;
    bool gamePaused = false;
    float savedTimeScale = 1.0f;
    bool pauseRequested = false;
    float maxTimeScale = 2.0f;
    float minTimeScale = 0.0f;
    float normalTimeScale = 1.0f;
    // A video's completion is pending; the intro video playing (-1 none).
    bool videoActive = false;
    int32_t introVideo = -1;
    bool sceneReady = false;
    bool interfaceHidden = false;
    bool labelsChanged = false;
    CVector towerLabelPos;
    bool skipRainStep = false;
    // The lightning's sound, -1 until the media load it.
    int32_t lightningSound = -1;
    // Message boxes are being shown by the frame (their modal loop runs frames).
    bool showingBox = false;
  };
  State& GetState() { return m_state; }
  const State& GetState() const { return m_state; }

  // ---- The end of a level, the final screen, the game windows as a whole (CVokarisWinLoss.cpp) ----
  static constexpr const char* kFinalScreenDialog = "data\\if\\dialogs\\FinalScreen.xml";
  static constexpr const char* kHelpDialog = "data\\if\\dialogs\\helpwnd.xml";
  // Runs the win and loss dialog and carries out its action: 0 back to the main menu; 1 in a
  // network game watching on as a dead player, in a local one the level's after-level video
  // and then the campaign's next level or the main menu; 2 the level played again. Returns
  // the action; any other value has no effect. While the dialog is shown already: -1, and
  // nothing happens.
  int DoWinLossDlg();
  // After a lost network game: no fog of war, no troop labels, the player reported dead.
  void EnterDeadPlayerMode();
  // The campaign's closing screen, run modally; closing it takes the "<profile>_win.tga"
  // screenshot and leaves the game suspended on a black screen.
  void ShowFinalScreen();
  // The open game-window list attached to the station, or detached; the list stays. Show is
  // false when an entry is null or not created.
  bool ShowGameWindows();
  bool HideGameWindows();
  // The loading screen's texts and picture for the level of the level table; empty for none.
  void PrepareLoadingScreen(const CStr& levelName);
  // The help dialog with the help text of the key, run modally; false without its dialog.
  bool ShowMessageDlg(const CStr& helpKey);
  // The station's cursor over the game view: the cursor of the current kind.
  int GetCursor(Cursor& out) override;
  // The dialog's "go on": the level's after-level video, then the campaign's next level or the
  // main menu. Its replay is the user event's (ReplayLevel).
  void GoOnAfterLevel();
  // The final screen's play time "<h> hour <m> min <s> sec" in the UI strings; the text with
  // the profile's name for its first "%".
  CStrW PlayTimeText() const;
  CStrW NamedText(const CStrW& text) const;

 private:
  // The game view's steps (CVokarisPicking.cpp).
  void UpdateHover(int32_t x, int32_t y);
  void PlaceAreaIndicator(bool shown, const CVector& at);
  // An object id for a node of the view's own.
  int32_t NewViewNodeId();
  void ClassifyHover(Node* node, const CVector& hit);
  void WithdrawOverroll();
  void PostOverroll(int32_t troopId, int32_t spell) const;
  void ScrollAtEdges(int32_t x, int32_t y);
  void OrderAt(int32_t x, int32_t y, const CVector& direction);
  void PostMove(uint8_t command, const CVector& point, const CVector& direction);
  void ForceAttackAt(int32_t x, int32_t y);
  void CastAt(int32_t x, int32_t y);
  void ArmSpell(std::span<const std::optional<MagicLabelInfo>> labels, int32_t slot, int32_t armedState, int32_t type);
  // The record of a troop with a troop label; null for any other.
  const TroopState* LabelledTroop(int32_t troopId) const;
  // (CVokarisModes.cpp) The branches of a mode action.
  void LoadMenuLevel();
  int StartFromMenu();
  void SwitchMode(int32_t action, const int32_t data[2]);
  void SetGameMenuItems(std::initializer_list<const char*> disabled);
  // (CVokarisKeys.cpp) The key actions' steps.
  void ChangeSpeed(int32_t impulse);
  void SpacePause();
  void QuickSave();
  void QuickLoad();
  void TownKey();
  void TroopInventory();
  void KeyboardOrder(int32_t impulse);
  // Runs the player window (impulse 42) or the spell book (44); the one to open next, 0 none.
  int32_t CharacterOrSpellBook(int32_t impulse);
  // A local game's with debugMode on, a network game's with netDebug on.
  bool DebugKeysOn() const;
  // The window run modally between the dialog pause and resume, with its sound before and
  // after; its result.
  int32_t RunKeyWindow(ShellWindow window, int32_t sound);
  // The UI string, a space, the highlight colour and the slot name in the log panel.
  void LogSlotMessage(const char* key, const CStr& slot);
  // A net manager for the local game when there is none.
  SmartNetManager& EnsureNetManager();
  // (CVokarisStart.cpp) StartGame as the way out of the menu runs it: a level that does not
  // load is reported, and the main menu comes back with its level behind it.
  int StartChosenLevel();
  // The file of the campaign's level of that name; empty when the level table has none.
  CStr CampaignLevelFile(const CStr& levelName);
  // A network game's models are the host's: the model item servers start empty.
  void EmptyModelServers();
  // The timer's speed factor, 0 without a timer; and the pause of sound group 3 (game
  // sounds) while sound is on.
  static float GameSpeed();
  static void SetGameSpeed(float speed);
  static void PauseGameSounds(bool pause);
  // (CVokarisCinematic.cpp) The path and the cinema boxes have played out.
  void EndOfPlaying();
  // The fog of war, the kept camera packet and the interrupted music after a cinematic.
  void RestoreAfterCinematic();
  // The frame's steps (CVokarisFrame.cpp); each false return ends the frame.
  void KeepMusic(float dt);
  bool ShowQueuedBoxes();
  void PostGameEnd();
  void ReportBrokenPeer();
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
  // Videos.
  std::unique_ptr<VideoBackend> m_videoBackend;
  VideoCompletion m_videoCompletion;
  // Server packets: the game data they name, the in-game windows, the mirrors they fill.
  ServerGameData m_serverGameData;
  const ClientGameData* m_gameData = &m_serverGameData;
  InGameWindows m_noWindows;
  InGameWindows* m_windows = &m_noWindows;
  ClientMirrors m_mirrors{m_serverGameData, m_noWindows};
  CounterBoxSlot m_counterBox;
  Weather m_weather{Random::Process()};
  PacketDispatch m_dispatch{*this};
  // The development options of the command line.
  DevLevelOptions m_devOptions;
  // The game: the client scene and the local server (CVokarisLevel.cpp), and the net manager of
  // a local game when the server made none; destroyed in the reverse order.
  std::unique_ptr<SmartNetManager> m_ownNet;
  // What the frame's network start reads of the net manager; published while this object is.
  NetStartLink m_netStart;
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
  GameViewState m_view;
  CinematicQueues m_cinema;
  CCinematic m_cinematic;
  MsClock m_realClock;
  // The speed the Space key restores; taken from the saved speed at its first use.
  float m_spaceSpeed = -1.0f;
  MusicChoice m_music;
  LastTownView m_lastTownView;
  NoGameShell m_noShell;
  GameShell* m_shell = &m_noShell;
  MirrorTowns m_mirrorTowns{m_mirrors};
  const TownLookup* m_towns = &m_mirrorTowns;
  bool m_loadedCampaign = false;

 public:
  // ---- Network start (CVokarisNetStart.cpp), user events (CVokarisEvents.cpp), script natives
  // (CVokarisNatives.cpp) ----
  // mode 1 hosts, 2 joins the host at address; the port is the configured netDefaultPort. 1 when
  // the lobby ended with a level to play: the game waits for the network with the first start
  // request sent. 0 otherwise: back in local play (without a net manager after a start of the
  // command line) with the game menu open.
  int StartNetworkGame(const CStr& address, int32_t mode, const CStr& name, const CStr& mage);
  // The game menu run modally between the dialog pause and resume, unless it already runs.
  void ReopenGameMenu();
  // The "reload" console command: the current level loaded again; nothing without a game.
  void ReloadLevel();
  // The client's 24 global script functions, registered with the script engine.
  void RegisterClientNatives();
  bool IsNetStartPending() const { return m_netStartPending; }
  ClientCommands* GetCommands() const { return m_commands.get(); }
  // The game's net manager, made for a local game when there is none.
  SmartNetManager& GetNetManager() { return EnsureNetManager(); }
  // The client's profile given to the local game's player.
  void AttachPlayerProfile() { AttachProfile(); }

 private:
  // The flows of the user events.
  void EndOfGame(bool won);
  void SaveFromDialog();
  void LoadFromDialog();
  void ChooseLevel(bool campaign);
  void ExitToMenu();
  void ReplayLevel();
  void JoinTypedAddress();
  void NetFromMenu(UserMessageId event);
  void NetFromCommandLine();
  // After a load: the game resumed in game or follow mode, its windows shown, a key waited for.
  void EnterLoadedGame(const CStr& slot);
  // The end of a network start without a game.
  int FailNetworkStart();
  // A lobby runs: a second start waits for its end.
  bool m_lobbyRunning = false;
  // The command line asked to join and to host: its host request is refused.
  bool m_refuseHost = false;
};
