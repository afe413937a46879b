#pragma once
// GameServer: runs the game logic of a level inside the program. It owns the level state the
// game objects work on (the object container, the two passability grids, the spatial grid and
// the relations table; the AI manager and the game-event queue come from the installed parts),
// builds it in Init, fills it in LoadLevel, advances it in Tick, and reads and writes scenes
// and save games. There is one instance, reached through Instance().
//
// Time comes from the injected millisecond clock; a tick never advances the game by more than
// 0.25 s, so a long frame never becomes one big step.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GameMapServices.h"
#include "core/Timer.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class CVar;
class EngineCfg;
class GObj;
class GObjContainer;
class GRelationship;
class LevelObjectPlacer;
class PassMap;
class ServerScriptServices;
class SmartNetManager;
struct GModelEntry;
struct ServerLevelDescription;
struct SimpleNetPacket;
class XmlDocument;
class XmlNode;

class GameServer final : public GameMapServices {
 public:
  static constexpr float kMaxStep = 0.25f;
  static constexpr int32_t kRingSize = 20;
  // The update kind the tick hands to objects, the AI and the event queue.
  static constexpr int32_t kUpdateKind = 2;

  // An empty clock reads the Kernel timer's real time. Creates and starts a local net manager
  // when none exists.
  explicit GameServer(MsClock clock = {});
  ~GameServer() override;
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  static GameServer* Instance();
  // Registers the game classes with the Kernel: the server's own, then the installed parts'.
  static void RegisterGameClasses();

  void Init();
  void Shutdown();
  void Tick();
  // Once per frame after Tick: gives the objects their chance to send their state to the
  // views. A hosted game sends the changed objects first, then refreshes the others in ObjID
  // order within the frame's byte budget, continuing next frame where this one stopped.
  // Objects marked deleted leave the container here, after sending their destruction.
  void ReplicateState();
  // Adds 128 to every fine cell whose centre lies on a blocked coarse cell.
  void MergePassMaps();

  // netMode: 0 local, 1 host; saveName: a save game's scene, empty for the level's own.
  void LoadLevel(int32_t netMode, const CStr& saveName);
  int32_t LoadObject(XmlDocument* document, XmlNode* element, int32_t parentId);
  void LoadTriggers(const CStr& path);
  // False, with a log line naming the file and the reason, when the scene was not written; an
  // earlier file of that name is then left whole.
  bool SaveScene(const CStr& path);
  void LoadScene(const CStr& path);

  // GameMapServices: stamps into both passability grids.
  void StampFootprint(const NodeFootprint& footprint) override;

  // Once per frame before Tick: takes the players' commands (the local view's queue, then the
  // peers') and hands each to the sender's player object after the server's own handling of
  // chat, pause, debug keys, quitting and a player's death. A guest only sends its own.
  void ProcessClientCommands();
  // Starts the game for every peer: the start notice, the live peers ready, the players' state.
  void StartGame();
  // Tells every peer that the game is over (hosted and joined games only).
  void SendQuitGame();
  // The player object takes the dead player's model and leaves its owner, armies and spells.
  void OnPlayerDead(int32_t objId);

  // The message box that asks a peer to wait for the others, addressed to that peer alone.
  void SendMessageBox9920(int32_t peerId);
  // The message box that lets a peer leave; the peer then counts as told.
  void SendMessageBox9921(int32_t peerId);

  void AddPlayerId(int32_t playerId);
  const std::vector<int32_t>& GetPlayerIds() const { return m_PlayerIds; }
  const std::map<int32_t, int32_t>& GetPeerPlayers() const { return m_PeerToPlayer; }

  // Queries for the client's windows.
  int32_t GetModelNum(const CStr& name) const;
  int32_t GetRelation(int32_t a, int32_t b) const;
  CStr GetObjModelName(int32_t objId) const;
  CStrW GetObjDisplayName(int32_t objId) const;
  const GModelEntry& GetModel(int32_t modelNum) const;
  CStrW GetModelDisplayName(const CStr& name) const;
  CStrW GetModelDisplayNameByNum(int32_t modelNum) const;
  int32_t GetObjectCount() const;
  // The object elements the last SaveScene wrote.
  int32_t GetSavedObjectCount() const { return m_SavedObjectCount; }
  int32_t GetPathStepCount() const;
  int32_t GetTroopPathStepCount() const;

  bool IsStarted() const { return m_Started; }
  void SetStarted(bool started) { m_Started = started; }
  bool IsPaused() const { return m_Paused; }
  void SetPaused(bool paused) { m_Paused = paused; }
  void SetUseAverage(bool on) { m_UseAverage = on; }
  void SetCinematicMode(bool on) { m_CinematicMode = on; }
  // Puts the object, and with withChildren its descendants, on the list of objects that keep
  // being updated while a cinematic runs.
  void MarkForCinematic(GObj* object, bool withChildren);
  // Takes every object off that list and leaves the cinematic mode.
  void RemoveCinematicMarks();
  bool IsCinematicMode() const { return m_CinematicMode; }
  // The injected millisecond clock.
  uint32_t GetClockMs() const { return m_Clock(); }
  float GetAverageStep() const { return m_DtAverage; }
  // The step the last advancing tick handed to the objects.
  float GetLastStep() const { return m_LastStep; }

  PassMap* GetCoarseMap() const { return m_Coarse.get(); }
  PassMap* GetFineMap() const { return m_Fine.get(); }
  GSpatialGrid* GetSpatialGrid() const { return m_Grid.get(); }
  GObjContainer* GetContainer() const { return m_Container; }
  static GRelationship* GetRelationship();
  SmartNetManager* GetNetManager() const;
  // A configuration key's value; 0 without a Kernel configuration.
  static int32_t ConfigInt(CVar EngineCfg::*key);
  // Whether the object's class is exactly the one registered under the name.
  static bool IsExactClass(const GObj* object, const char* className);

 private:
  float NowSeconds() const;
  float HalfExtent() const;
  const ServerLevelDescription* Level() const;
  void CreateContainer();
  void CreateMaps();
  void UnlinkAllFromGrid();
  void ClearNetQueues();
  void SendFloodNotices(bool wasBlocked);
  // While no peer is ready, each waiting peer hears once that the game waits for the others.
  void NoticeWaitingPeers();
  void AverageStep(float dt);
  void UpdateObjects(float dt);
  void ReplicateBudgeted(SmartNetManager& net);
  void SendRemovals();
  void LogReplication(SmartNetManager& net, int32_t total, int32_t needSend, int32_t left);
  void HandleCommand(SmartNetManager& net, const SimpleNetPacket& packet, int32_t sender);
  // Whether the sender's server debug keys count: in a local game while debugMode is on, in
  // a network game (the host's own player's too) while netDebug is on. A refused peer is named
  // in the log once.
  bool AcceptsDebugKeys(int32_t sender);
  void RunDebugKey(int32_t key, int32_t sender);
  void SwitchDebugPlayer(int32_t sender);
  void PeerQuits(SmartNetManager& net, int32_t sender);
  void StripDeadPlayer(GObj& player);
  // The sender's player object; null when the peer has none or it is gone.
  GObj* SenderPlayer(int32_t sender) const;
  void MapHostPlayer();
  void MapNetworkPlayers();
  void LoadDataFiles();
  void ReadScene(XmlDocument* document, XmlNode* scene);
  void ReplaceRelations(XmlDocument* document, XmlNode* element);
  GObj* FindPlayerSlot(const CStr& name) const;
  int32_t LoadObjectAt(XmlDocument* document, XmlNode* element, int32_t parentId, int32_t depth);
  // The object of an element, registered; null when it cannot be made. id takes its ObjID.
  GObj* CreateSceneObject(XmlNode* element, int32_t parentId, int32_t& id);
  // Triggers are read again into their existing objects; missing objects are made only for a
  // level's own scene.
  void LoadTriggerElements(XmlDocument* document, XmlNode* root, const char* kind, bool rereadExisting);

  MsClock m_Clock;
  std::unique_ptr<PassMap> m_Coarse;
  std::unique_ptr<PassMap> m_Fine;
  bool m_Started = false;
  std::unique_ptr<GSpatialGrid> m_Grid;
  GObjContainer* m_Container = nullptr;
  std::unique_ptr<GRelationship> m_Relations;
  float m_LastTickTime = 0.0f;
  bool m_Paused = false;
  std::map<int32_t, int32_t> m_PeerToPlayer;
  std::vector<int32_t> m_PlayerIds;
  int32_t m_DebugPlayerIndex = -1;
  float m_DtAverage = 0.0f;
  std::vector<float> m_DtRing;
  int32_t m_RingIndex = 0;
  bool m_RingFilling = true;
  bool m_UseAverage = false;
  bool m_CinematicMode = false;
  int32_t m_LastReplicatedObjID = 0;
  int32_t m_SavedObjectCount = 0;
  // The scene file being read, for the log lines about its objects.
  CStr m_ScenePath;
  float m_LastStep = 0.0f;
  std::unique_ptr<SmartNetManager> m_OwnNet;
  std::set<int32_t> m_WaitNoticeSent;
  // What scripts and repositories reach of the level, installed while it runs.
  std::unique_ptr<ServerScriptServices> m_ScriptServices;
  std::unique_ptr<LevelObjectPlacer> m_Placer;
  std::set<int32_t> m_DebugKeysRefused;
  // The loaded scene is a saved game (it holds the game's run-time state): the triggers and
  // locations it lacks were removed in the game and stay so.
  bool m_SceneIsSavedGame = false;
};
