/*
 * Brings a level up in a fixed order and takes it down again. The level object is filled first,
 * because the later steps take their file names, track lists and sizes from it; the nodes of the
 * world file follow, and collision is built from them at the end. Rendering stays off until the
 * whole load has succeeded. Releasing a picture, the music or the environment also resets its
 * handle or list, so the same release can run from Load, Unload and the destructor.
 */
#include "engine/scene/World.h"

#include <cmath>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/app/Codepage.h"
#include "engine/scene/DemoPlayer.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/NodeWalk.h"
#include "engine/scene/SkyBox.h"
#include "engine/scene/StaticModelRecords.h"
#include "engine/scene/WorldFile.h"
#include "engine/scene/vokLevel.h"
#include "engine/ui/MessageBoxDlg.h"
#include "platform/sound/CVOKSoundManager.h"

namespace {

constexpr const char* kCurrentLevel = "CurrentLevel";
constexpr const char* kStepPrefix = "----------------------- ";
constexpr const char* kDefaultServers = "data\\models\\servers.xml";
constexpr const char* kCommonServers = "data\\models\\commonservers.xml";
constexpr const char* kPrefabs = "prefabs.xml";
constexpr const char* kDefaultPrefabs = "data\\models\\prefabs.xml";
constexpr const char* kMusicFolder = "data\\music\\";
constexpr float kDegrees = 0.017453292f;

int32_t Now() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? static_cast<int32_t>(timer->GetTime()) : 0;
}

int32_t FrameCounter() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? static_cast<int32_t>(timer->m_frameCount) : 0;
}

void LogStep(const char* step, int32_t since) {
  VOK_LOGF(LOG_INFO, "%s%s loaded in: %d", kStepPrefix, step, Now() - since);
}

bool LoadServerList(const CStr& file, bool quiet) {
  vokApplication* application = GetApplication();
  return application && application->LoadServers(file.c_str(), quiet);
}

// A kind outside the first three falls through to the weather list.
const std::vector<CStr>& LevelMusic(const vokLevel& level, int32_t kind) {
  switch (kind) {
    case MUSIC_AMBIENT:
      return level.m_musicAmbient;
    case MUSIC_COMBAT:
      return level.m_musicCombat;
    case MUSIC_EVENTS:
      return level.m_musicEvents;
    default:
      return level.m_musicWeather;
  }
}

}  // namespace

World::World(IRenderer* renderer) : Landscape(renderer) {
  m_scene.SetRenderer(renderer);
  m_scene.SetLandscape(this);
  // The kernel makes the level object by class name. If that gives nothing, or an object of
  // another class, the stray object is deleted and a plain vokLevel takes its place, so
  // m_levelObject is set from here until the destructor.
  Object* created = g_Kernel->New(CStr("vokLevel"));
  m_levelObject = created ? RT_DYNCAST(created, vokLevel) : nullptr;
  if (!m_levelObject) {
    delete created;
    m_levelObject = new vokLevel();
  }
  // The name is freed first, so that a newer world takes "CurrentLevel" over from an older one.
  g_Kernel->UnregisterObject(CStr(kCurrentLevel));
  g_Kernel->RegisterObject(m_levelObject, CStr(kCurrentLevel));
  SetLevel(m_levelObject);
}

World::~World() {
  if (GetSceneContext() == this) SetSceneContext(nullptr);
  // Another world may have taken the name since; it is only withdrawn while it still points at
  // this world's level.
  if (g_Kernel->FindObject(CStr(kCurrentLevel)) == m_levelObject) g_Kernel->UnregisterObject(CStr(kCurrentLevel));
  // The landscape lets go of the level before the level is deleted, so it keeps no dangling
  // pointer.
  SetLevel(nullptr);
  delete m_levelObject;
  m_levelObject = nullptr;
  m_scene.Clear();
  ReleaseEnvironment();
  ReleaseMusic();
  ReleaseMinimap();
}

void World::ShowProgress(bool quiet, int32_t percent, const char* key) const {
  vokApplication* application = GetApplication();
  if (quiet || !application) return;
  const CStrW text = application->GetString(CStr(key));
  application->DrawLoadingScreen(percent, text.c_str());
}

int World::Load(const CStr& levelFile, ViewCamera& camera, bool quiet) {
  const int32_t t0 = Now();
  VOK_LOG(LOG_INFO, CStr(kStepPrefix) + "World Loading");
  ShowProgress(quiet, 0, "LoadingDots");
  m_camera = &camera;
  // Set before any node is read. A failed load does not take it back; Unload or the destructor
  // does.
  SetSceneContext(this);

  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  cfg.m_levFileName.SetValue(levelFile.c_str());
  if (!m_levelObject->LoadLevel(CStr(cfg.m_levFileName.GetText()), camera)) {
    VOK_LOG(LOG_INFO, CStr("Level file ") + levelFile + " not found");
    return 0;
  }
  // The grid must know its size before LoadWorld adds nodes to it.
  m_scene.SetLevelSize(m_levelObject->m_levelSize);

  int32_t t = Now();
  if (!LoadMaps()) return 0;
  LoadEnvironment();
  LogStep("Landscape", t);

  t = Now();
  if (!LoadItemServers(quiet)) return 0;
  LogStep("Servers", t);

  t = Now();
  ShowProgress(quiet, 100, "LoadWorld");
  LoadWorld(m_levelObject->GetFilePath(CStr(kWorldFile)));
  LogStep("Nodes", t);

  t = Now();
  ShowProgress(quiet, 100, "InitWorld");
  LoadPrefabs();
  LogStep("Prefabs", t);

  if (vokApplication* application = GetApplication()) application->EndServersLoading();
  LoadDemo();
  LoadMusic();
  // Gives back the picture of an earlier load before its handle is overwritten.
  ReleaseMinimap();
  if (IRenderer* renderer = GetRenderer()) {
    m_minimapTexture = renderer->AddTexture(m_levelObject->GetFilePath(m_levelObject->m_miniMap), 0);
  }
  // Comes after LoadWorld because it walks the scene's nodes for their meshes. Only then is the
  // world marked as loaded, so an early return above leaves Render idle.
  BuildCollision();
  m_loaded = true;
  LogStep("World", t0);
  return 1;
}

// Each half falls back to its default file when the level names no list or its list fails;
// the step fails only when both halves end without success. The level's lists are paths from
// the game's root, like the defaults, not names in the level folder.
bool World::LoadItemServers(bool quiet) {
  bool ok = true;
  const CStr& servers = m_levelObject->m_servers;
  if (servers.empty() || !LoadServerList(servers, quiet)) {
    ok = LoadServerList(CStr(kDefaultServers), quiet);
  }
  const CStr& statics = m_levelObject->m_staticServers;
  if (statics.empty() || !LoadServerList(statics, quiet)) {
    ok = LoadServerList(CStr(kCommonServers), quiet) || ok;
  }
  return ok;
}

void World::LoadPrefabs() {
  // The level's own table wins over the shared one. Having neither is logged but does not fail the
  // load.
  if (m_prefabs.CreatePrefabsFromFile(m_levelObject->GetFilePath(CStr(kPrefabs)).c_str())) return;
  if (m_prefabs.CreatePrefabsFromFile(kDefaultPrefabs)) return;
  VOK_LOG(LOG_INFO, "Could not find prefabs.xml");
}

// Every load makes a new demo player, idle unless the level plays its demo at start-up.
void World::LoadDemo() {
  m_demo = std::make_unique<DemoPlayer>();
  if (m_levelObject->m_demoStartup != 0) m_demo->Load(m_levelObject->GetFilePath(m_levelObject->m_demoFile));
}

void World::UpdateDemo(ViewCamera& camera, double dt) {
  if (m_demo) m_demo->Update(camera, dt);
}

void World::LoadMusic() {
  if (!vokSoundManager) return;
  // The old ids are deleted before the lists are refilled; otherwise a second load would append to
  // them.
  ReleaseMusic();
  for (int32_t kind = 0; kind < MUSIC_LIST_COUNT; ++kind) {
    for (const CStr& track : LevelMusic(*m_levelObject, kind)) {
      m_musicLists[kind].push_back(vokSoundManager->AddSound(CStr(kMusicFolder) + track, false));
    }
  }
}

void World::ReleaseMusic() {
  // The lists are emptied even without a sound manager, so no id is deleted twice. Unload does not
  // come here: the ids last until the next Load or the destructor.
  for (std::vector<int32_t>& list : m_musicLists) {
    if (vokSoundManager) {
      for (int32_t id : list) vokSoundManager->DeleteIdTableSound(id);
    }
    list.clear();
  }
}

void World::ReleaseMinimap() {
  IRenderer* renderer = GetRenderer();
  if (renderer && m_minimapTexture >= 0) renderer->ReleaseTexture(m_minimapTexture);
  m_minimapTexture = rend::INVALID_HANDLE;
}

// The level object and its "CurrentLevel" name outlive this call, ready for the next Load to fill
// again.
void World::Unload() {
  ReleaseEnvironment();
  Clear();
  m_scene.Clear();
  m_demo.reset();
  ReleaseMinimap();
  m_prefabs.ClearPrefabs();
  m_loaded = false;
  if (GetSceneContext() == this) SetSceneContext(nullptr);
}

void World::Update() { m_scene.Update(); }

void World::Render() {
  // DrawScene uses the renderer and m_sky without checking them, so this test must stay in front
  // of it.
  if (!m_loaded || !GetRenderer() || !m_sky) return;
  if (CloudAnimator* clouds = m_sky->GetClouds()) clouds->Update(static_cast<int32_t>(FrameTimeMs()));
  UpdateVisibility(true);
  DrawScene();
}

bool World::LoadWorld(const CStr& path) {
  Node& root = m_scene.Root();
  const int read = ReadWorldFile(&root, path.c_str());
  // New nodes are stamped as seen in the coming frame: with the counter at 41 they get 42.
  const int32_t frame = FrameCounter() + 1;
  for (Object* child = root.m_firstChild; child;) {
    // Taken before the child can be removed, deleted or handed to the scene.
    Object* next = child->m_next;
    Node* node = RT_DYNCAST(child, Node);
    if (!node) {
      // Only nodes stand in the scene: anything else a world file names is dropped.
      VOK_LOG(LOG_INFO, CStr("LoadWorld: ") + child->m_name + " is not a scene node and is left out");
      root.RemoveChild(child);
      delete child;
    } else if (!node->m_sceneEntry) {
      node->m_keepAfterExpiry = 0;
      node->UpdateTransform(false, true);
      node->m_lastVisibleFrame = frame;
      // Added last, once the transform and the frame stamp are up to date.
      m_scene.Add(node);
    }
    child = next;
  }
  return read != 0;
}

bool World::SaveWorld(const CStr& path) {
  CStr error;
  if (WriteWorldFile(&m_scene.Root(), path.c_str(), error)) return true;
  VOK_LOG(LOG_INFO, CStr("SaveWorld: ") + error);
  CStrW caption;
  caption.FromCStr("Error", GetEngineCodepage());
  CStrW text;
  text.FromCStr(error, GetEngineCodepage());
  ShowMessageBox(caption, text, 1);
  return false;
}

CVector World::GetSunPosition(float rotation) const {
  // Angles are in degrees: an ascension of 90 puts the sun straight up at (0, 0, 20000); an
  // ascension of 0 with azimuth and rotation both 90 puts it at (20000, 0, 0).
  const float e = m_levelObject->m_sunAscention * kDegrees;
  const float a = (m_levelObject->m_sunAzimuth - rotation) * kDegrees;
  return CVector(kSunDistance * std::cos(e) * std::cos(a), kSunDistance * std::cos(e) * std::sin(a),
                 kSunDistance * std::sin(e));
}

void World::AddNodeCollision(Node* node) {
  if (!node || !RT_DYNCAST(node, NodeStaticModel)) return;
  StaticCollisionCountsRecord counts;
  // The counts are asked for first because they size the buffers below. A mesh without vertices is
  // skipped; one without faces still goes through.
  if (!node->GetItemProperty(SMP_COLLISION_COUNTS, &counts) || counts.vertexCount <= 0 || counts.faceCount < 0) return;
  std::vector<GsmCollisionVertex> vertices(static_cast<size_t>(counts.vertexCount));
  std::vector<GsmFace> faces(static_cast<size_t>(counts.faceCount));
  StaticCollisionDataRecord data{vertices.data(), faces.data()};
  // Fills the two vectors through the pointers in data, so neither may be resized before this
  // call.
  node->GetItemProperty(SMP_COLLISION_DATA, &data);
  std::vector<CVector> points;
  points.reserve(vertices.size());
  for (const GsmCollisionVertex& v : vertices) points.emplace_back(v.position[0], v.position[1], v.position[2]);
  // The node's address serves as the mesh's id, the same value GetHeight passes on to leave a
  // node's own mesh out.
  AddCollisionMesh(reinterpret_cast<intptr_t>(node), counts.vertexCount, points.data(), counts.faceCount,
                   reinterpret_cast<const uint16_t*>(faces.data()), node->m_worldMatrix);
}

void World::BuildCollision() {
  // The id -1 stands for all meshes, so rebuilding never registers a node twice.
  RemoveCollisionMesh(-1);
  WalkBelow(&m_scene.Root(), [this](Node* node) { AddNodeCollision(node); });
}

// A null ignore becomes id 0, which no mesh carries because AddNodeCollision turns null nodes
// away.
float World::GetHeight(float x, float y, Node* ignore) {
  // Nodes stand on the terrain and the collision meshes; the camera map's boxes only hold
  // the camera up.
  return Landscape::GetHeight(x, y, reinterpret_cast<intptr_t>(ignore), true);
}

int32_t World::GetFogOfWar(float x, float y) { return Landscape::GetFogOfWar(x, y); }

float World::WorldToScreen(const CVector& point, float radius) {
  vokApplication* application = GetApplication();
  return application ? application->WorldToScreen(point, radius) : SCENE_UNKNOWN_SCREEN_RADIUS;
}
