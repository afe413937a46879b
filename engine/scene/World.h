#pragma once
// World: the whole 3D world of one level. It is itself the terrain (a Landscape), embeds the
// scene grid of nodes standing on it, owns the level object (published to scripts as
// "CurrentLevel"), the prefab table and the minimap picture, and keeps the level's music
// play lists filled.
//
// The owner loads a level with Load, empties the world with Unload before the next Load, and
// calls Update and Render once per frame. While a level is loaded the world is the scene
// context of the nodes (their update list, ground height, fog of war, fade and projection).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/LensFlare.h"
#include "engine/scene/LineTracer.h"
#include "engine/scene/PrefabTable.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/TerrainPass.h"
#include "engine/scene/ViewCamera.h"

class DemoPlayer;
class SkyBox;
class vokLevel;

// The four music play lists of a level, in the order the world refills them.
enum MusicListKind : int32_t {
  MUSIC_AMBIENT = 0,
  MUSIC_COMBAT = 1,
  MUSIC_EVENTS = 2,
  MUSIC_WEATHER = 3,
  MUSIC_LIST_COUNT = 4,
};

class World : public Landscape, public SceneContext, public TerrainSource, public TraceScene {
 public:
  // The world file of a level folder, and the file the console's "saveWorld" writes.
  static constexpr const char* kWorldFile = "world.xml";
  static constexpr const char* kSavedWorldFile = "world1.xml";
  // The sun stands this far from the origin.
  static constexpr float kSunDistance = 20000.0f;

  explicit World(IRenderer* renderer);
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Loads the level file into an unloaded world: the level's settings (camera into the given
  // record, which the world keeps as its camera), environment, landscape maps, item servers,
  // the world file's nodes, prefabs, a new demo player (playing the level's demo when the level
  // asks for it at start-up), music lists, minimap and collision. Each step logs
  // "----------------------- <step> loaded in: <ms>". quiet: no loading screen of its own.
  // 1 loaded; 0 failed, with what the finished steps loaded left in place.
  int Load(const CStr& levelFile, ViewCamera& camera, bool quiet);
  void Unload();
  // The landscape's node update and render stay reachable beside the world's own.
  using Landscape::Render;
  using Landscape::Update;
  // Once per frame: the scene grid's scheduled updates, expiry and transforms.
  void Update();
  // Once per frame while a demo plays: moves the camera along the demo's path by dt seconds.
  void UpdateDemo(ViewCamera& camera, double dt);
  // Once per frame: the visibility of the frame, then the world's passes, seen from the
  // renderer's current camera.
  void Render();

  // Adds the top-level nodes of a world file to the scene. False, with "LoadWorld: <reason>"
  // in the log, when the file cannot be read or parsed.
  bool LoadWorld(const CStr& path);
  // Writes the scene root and its nodes as a world file (replacing the file safely). False,
  // with a message box, when it cannot be written.
  bool SaveWorld(const CStr& path);

  // The sun's place 20000 units from the origin, its azimuth turned back by rotation degrees.
  CVector GetSunPosition(float rotation) const;
  // The collision geometry of a static model node, in the landscape's collision meshes.
  void AddNodeCollision(Node* node);
  // Replaces every collision mesh with those of the scene's static models.
  void BuildCollision();

  // The visibility of a frame: the view frustum from the renderer's camera, the cells it sees,
  // whether water is in view and the mirrored frustum through it. reflectionWanted false
  // leaves everything as the last frame left it.
  void UpdateVisibility(bool reflectionWanted);
  // The terrain tiles of the visible cells; allTiles draws every tile of the level.
  void DrawTerrain(bool reflection, bool allTiles);
  // The frame's passes: sky, sun disc, depth guard, terrain, ground shadows, nodes, the water
  // with its reflection, the translucent nodes and the lens flares.
  void DrawScene();
  // The frame's passes one by one, as DrawScene calls them. The ground shadows of the visible
  // cells (scene pass 2).
  void DrawGroundShadows();
  // The mirrored sky, terrain and reflected nodes into the landscape's reflection texture.
  void DrawReflection();
  // The water tiles of the visible cells with the reflection laid on them.
  void DrawWater();
  // The level's sky box, backdrop and clouds around the camera; null while no level is loaded.
  SkyBox* GetSky() const { return m_sky.get(); }
  LensFlare& GetFlare() { return m_flare; }
  LineTracer& GetTracer() { return m_tracer; }
  bool IsWaterVisible() const { return m_waterVisible != 0; }

  // TraceScene.
  Landscape* GetLandscape() override { return this; }
  SceneGraph& GetSceneGraph() override { return m_scene; }
  std::span<Node* const> GetClassNodes(int32_t classIndex) override;
  const SceneGraph& GetSceneGraph() const { return m_scene; }
  // The camera record handed to the last Load; null before it.
  ViewCamera* GetCamera() const { return m_camera; }
  // The demo player the last Load made; null before it and after Unload.
  DemoPlayer* GetDemoPlayer() const { return m_demo.get(); }
  Frustum& GetFrustum() { return m_frustum; }
  PrefabTable& GetPrefabs() { return m_prefabs; }
  // A new copy of the prefab, owned by the caller; null for an unknown number.
  Node* GetPrefab(int number) const { return m_prefabs.GetPrefab(number); }
  rend::TexHandle GetMinimapTexture() const { return m_minimapTexture; }
  bool IsLoaded() const { return m_loaded; }

  // The sound ids the application plays from each list; the world refills them on Load.
  const std::vector<int32_t>& GetMusicList(MusicListKind kind) const { return m_musicLists[kind]; }

  // SceneContext; the landscape's own height and fog queries stay reachable.
  using Landscape::GetFogOfWar;
  using Landscape::GetHeight;
  void JoinUpdateList(Node* node) override { m_scene.JoinUpdateList(node); }
  void LeaveUpdateList(Node* node) override { m_scene.LeaveUpdateList(node); }
  float GetHeight(float x, float y, Node* ignore) override;
  int32_t GetFogOfWar(float x, float y) override;
  float GetFadeFactor(const Node* node) override { return m_scene.GetFade(node); }
  void SetupNodeLights(Node* node) override;
  float WorldToScreen(const CVector& point, float radius) override;
  void AddLinkedNode(Node* node) override { m_scene.AddLinked(node); }
  void DeleteNode(Node* node) override { m_scene.RemoveNode(node); }

  // TerrainSource.
  uint32_t TerrainAmbient() override;
  uint32_t TerrainDiffuse() override;
  float TerrainTextureFactor() override;
  CVector TerrainSunPosition() override { return GetSunPosition(0.0f); }
  int32_t TerrainViewCells() override { return m_viewCells; }
  void StartTerrainCells(int32_t ringLimit) override;
  bool NextTerrainCell(int32_t& cx, int32_t& cy) override;

 private:
  // The sky box and its clouds for the loaded level; released with it.
  void LoadEnvironment();
  void ReleaseEnvironment();
  // Water in view of the cells just marked, and the reflection frustum through it.
  void FindVisibleWater();
  // Visits every cell the visible-cell walk returns flagged, out to ringLimit rings.
  void ForEachVisibleCell(int32_t ringLimit, const std::function<void(int32_t, int32_t)>& visit);
  // The lens flare call of the frame's kind.
  void DrawFlare(int32_t kind);
  // The game time in milliseconds and seconds, and the frame time; 0 without a timer.
  static uint32_t GameTimeMs();
  static uint32_t FrameTimeMs();
  bool LoadItemServers(bool quiet);
  void LoadPrefabs();
  void LoadDemo();
  void LoadMusic();
  void ReleaseMusic();
  void ReleaseMinimap();
  // Loading screen and its text key, unless quiet.
  void ShowProgress(bool quiet, int32_t percent, const char* key) const;

  SceneGraph m_scene;
  vokLevel* m_levelObject = nullptr;
  PrefabTable m_prefabs;
  rend::TexHandle m_minimapTexture = rend::INVALID_HANDLE;
  ViewCamera* m_camera = nullptr;
  std::unique_ptr<DemoPlayer> m_demo;
  Frustum m_frustum;
  Frustum m_savedFrustum;
  Frustum m_reflectionFrustum;
  std::unique_ptr<SkyBox> m_sky;
  std::unique_ptr<TerrainPass> m_terrainPass;
  LensFlare m_flare;
  LineTracer m_tracer{*this};
  std::vector<int32_t> m_musicLists[MUSIC_LIST_COUNT];
  bool m_loaded = false;
};
