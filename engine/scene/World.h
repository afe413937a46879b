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

#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/PrefabTable.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/ViewCamera.h"

class vokLevel;

// The four music play lists of a level, in the order the world refills them.
enum MusicListKind : int32_t {
  MUSIC_AMBIENT = 0,
  MUSIC_COMBAT = 1,
  MUSIC_EVENTS = 2,
  MUSIC_WEATHER = 3,
  MUSIC_LIST_COUNT = 4,
};

class World : public Landscape, public SceneContext {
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
  // the world file's nodes, prefabs, music lists, minimap and collision. Each step logs
  // "----------------------- <step> loaded in: <ms>". quiet: no loading screen of its own.
  // 1 loaded; 0 failed, with what the finished steps loaded left in place.
  int Load(const CStr& levelFile, ViewCamera& camera, bool quiet);
  void Unload();
  // Once per frame: the scene grid's scheduled updates, expiry and transforms.
  void Update();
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

  // The visibility of a frame: the view frustum from the renderer's camera, the cells it sees
  // and the per-class lists of the nodes to draw. rebuild: the camera moved or the frame is new.
  void UpdateVisibility(bool rebuild);
  // The terrain tiles of the visible cells; allTiles draws every tile of the level.
  void DrawTerrain(bool reflection, bool allTiles);

  Landscape& GetLandscape() { return *this; }
  SceneGraph& GetSceneGraph() { return m_scene; }
  const SceneGraph& GetSceneGraph() const { return m_scene; }
  // The camera record handed to the last Load; null before it.
  ViewCamera* GetCamera() const { return m_camera; }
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
  void SetupNodeLights(Node*) override {}
  float WorldToScreen(const CVector& point, float radius) override;

 private:
  bool LoadItemServers(bool quiet);
  void LoadPrefabs();
  void LoadMusic();
  void ReleaseMusic();
  void ReleaseMinimap();
  void SetUpSunLight();
  // Loading screen and its text key, unless quiet.
  void ShowProgress(bool quiet, int32_t percent, const char* key) const;

  SceneGraph m_scene;
  vokLevel* m_levelObject = nullptr;
  PrefabTable m_prefabs;
  rend::TexHandle m_minimapTexture = rend::INVALID_HANDLE;
  ViewCamera* m_camera = nullptr;
  Frustum m_frustum;
  std::vector<int32_t> m_musicLists[MUSIC_LIST_COUNT];
  bool m_loaded = false;
};
