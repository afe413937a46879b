/*
 * Answers the game view by fetching the current client, its world or the renderer on each call. No
 * scene pointer is kept between calls, so a replaced or closed scene is noticed at the next query.
 * Each method checks the links it needs and falls back to a neutral result.
 */
#include "viskor/client/ViewScene.h"

#include "engine/app/DataServer.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/Client.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/World.h"
#include "engine/scene/vokLevel.h"

namespace {

// Terrain sample heights at or below this lie outside the landscape.
constexpr float kOutsideHeight = -99999.0f;

// Null stands both for no client and for a client without a world, so callers need a single test.
World* CurrentWorld() {
  Client* client = Client::Current();
  return client ? client->GetWorld() : nullptr;
}

}  // namespace

IRenderer* ClientViewScene::Renderer() const { return m_application.GetRenderer(); }

CameraLevel ClientViewScene::Level() {
  CameraLevel values;
  World* world = CurrentWorld();
  const vokLevel* level = world ? world->GetLevel() : nullptr;
  // The untouched defaults go back, with extent 0 as the sign that there is no level.
  if (!level) return values;
  values.minSafeX = level->m_minSafeX;
  values.minSafeY = level->m_minSafeY;
  values.maxSafeX = level->m_maxSafeX;
  values.maxSafeY = level->m_maxSafeY;
  values.waterLevel = level->m_waterLevel;
  values.maxHeight = level->m_maxHeight;
  // Converts the level size from cells to client units.
  values.extent = static_cast<float>(level->m_levelSize) * SceneGraph::CELL_UNITS;
  return values;
}

float ClientViewScene::TerrainHeight(float x, float y) {
  World* world = CurrentWorld();
  // Without a world the answer is the outside height, so callers handle it like a point off the
  // landscape.
  return world ? world->Landscape::GetHeight(x, y, -1, true) : kOutsideHeight;
}

float ClientViewScene::GridHeight(int32_t column, int32_t row) {
  World* world = CurrentWorld();
  // The fallback here is 0, not kOutsideHeight, so a test against that constant does not reveal a
  // missing world.
  return world ? world->GetGridHeight(column, row) : 0.0f;
}

bool ClientViewScene::TraceRay(const CVector& from, const CVector& to) {
  World* world = CurrentWorld();
  // The trace gets a copy, so the caller's end point stays unchanged whatever the world does with
  // it.
  CVector end = to;
  return world && world->TraceRay(from, end, false);
}

uint8_t ClientViewScene::FogOfWar(float x, float y) {
  World* world = CurrentWorld();
  return world ? world->Landscape::GetFogOfWar(x, y) : 0;
}

bool ClientViewScene::Unproject(const CVector2& screen, CVector& direction) {
  IRenderer* renderer = Renderer();
  // On false, direction keeps the value the caller gave it.
  if (!renderer) return false;
  direction = renderer->Unproject(screen);
  return true;
}

rend::Viewport ClientViewScene::Viewport() {
  IRenderer* renderer = Renderer();
  return renderer ? renderer->GetViewport() : rend::Viewport{};
}

Node* ClientViewScene::TraceLine(CVector& hit, const CVector& from, const CVector& to, const TraceClassSet& classes,
                                 int32_t mode, bool flag) {
  World* world = CurrentWorld();
  // Without a world hit is not written, so it has a meaning only when a node comes back.
  return world ? world->GetTracer().TraceLine(hit, from, to, classes, mode, flag) : nullptr;
}

void ClientViewScene::SelectInRect(NodeSet& selected, const CVector2& a, const CVector2& b,
                                   const TraceClassSet& classes) {
  World* world = CurrentWorld();
  IRenderer* renderer = Renderer();
  if (world && renderer) world->GetTracer().SelectInRect(selected, a, b, classes, *renderer);
}

int32_t ClientViewScene::ServerId(const Node* node) {
  Client* client = Client::Current();
  return client ? client->GetNodeServerId(node) : -1;
}

bool ClientViewScene::IsLandscape(const Node* node) {
  World* world = CurrentWorld();
  // The world is itself the landscape node. The cast compares both as Node pointers, and the test
  // for a world keeps a null node from matching a missing one.
  return world && node == static_cast<const Node*>(world);
}

Node* ClientViewScene::MakeSprite(const char* name) {
  Client* client = Client::Current();
  DataServer* sprites = GetSceneServer(SERVER_SPRITES);
  // A missing sprite server and an unknown name both end as a negative item and give null.
  const int item = sprites ? sprites->GetItemByName(name) : -1;
  if (!client || item < 0) return nullptr;
  // Sprite models are numbered from ENGINE_MODEL_SPRITE on, so item 5 is model ENGINE_MODEL_SPRITE
  // + 5.
  return client->CreateNodeByModelNumber(ENGINE_MODEL_SPRITE + item);
}

Node* ClientViewScene::FindNode(int32_t id) {
  Client* client = Client::Current();
  return client ? client->FindNode(id) : nullptr;
}

void ClientViewScene::AddNode(Node* node, int32_t id) {
  if (Client* client = Client::Current()) client->AddNode(node, id);
}

// The node must not be null. The origin is set and marked dirty before the scene graph moves the
// node, so the graph sees the new position; a node not yet placed just keeps the new origin.
void ClientViewScene::MoveNode(Node* node, const CVector& position) {
  node->m_origin = position;
  node->MarkTransformDirty(NODE_DIRTY_ORIGIN);
  World* world = CurrentWorld();
  if (world && world->GetSceneGraph().IsPlaced(node)) world->GetSceneGraph().Move(node);
}

void ClientViewScene::RemoveNode(Node* node) {
  if (Client* client = Client::Current()) client->RemoveNode(node, false);
}
