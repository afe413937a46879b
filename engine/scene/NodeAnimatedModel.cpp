/*
 * Animates and draws one model through the animated-model server. Update measures the model's size
 * on the screen, decides from it whether this frame is due for a step, and hands the server the
 * time since the last step. Render gathers lights, matrix, fog and fade into a record and passes
 * it on. Both return 0 while m_item is -1 or the server is absent. An action set through
 * SetProperty reaches the server at once, without waiting for Update.
 */
#include "engine/scene/NodeAnimatedModel.h"

#include <algorithm>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"

RT_IMPLEMENT_CLASS(NodeAnimatedModel, Node, nullptr)

namespace {
// Only models at least this large slow their animation down when small on the screen.
constexpr float kSlowdownRadius = 7.5f;
}  // namespace

NodeAnimatedModel::NodeAnimatedModel() { JoinScene(NODE_ON_UPDATE_LIST | NODE_SERVER_DATA); }

// The schedule fields keep their -1 initialisers, so the copy's first step takes dt as its elapsed
// time.
NodeAnimatedModel::NodeAnimatedModel(const NodeAnimatedModel& other) : Node(other), m_action(other.m_action) {
  JoinScene(NODE_ON_UPDATE_LIST | NODE_SERVER_DATA);
}

NodeAnimatedModel::~NodeAnimatedModel() { LeaveScene(); }

Object* NodeAnimatedModel::Clone() const { return new NodeAnimatedModel(*this); }

int NodeAnimatedModel::ReadItemFromXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Node::ReadItemFromXmlNode(document, element)) return 0;
  int32_t action = 0;
  ReadXmlIntAttr(&action, element, "ndmAction");
  // Set as a property and not stored directly, so that the server hears of the loaded action.
  SetProperty(NODE_PROP_ACTION, &action);
  return 1;
}

int NodeAnimatedModel::WriteToXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Node::WriteToXmlNode(document, element)) return 0;
  element->SetAttribute("ndmAction", CStr::format_("%d", m_action).c_str());
  return 1;
}

int32_t* NodeAnimatedModel::PropertyField(int id) {
  if (id == NODE_PROP_ITEM) return &m_item;
  return id == NODE_PROP_ACTION ? &m_action : nullptr;
}

// The record is filled after the base call, so it carries the action then held in m_action. If the
// base refuses the value, the server is not told.
int NodeAnimatedModel::SetProperty(int id, const void* value) {
  if (id == NODE_PROP_ITEM) return StoreReattached(&m_item, value);
  if (!Node::SetProperty(id, value)) return 0;
  DataServer* server = GetServer();
  if (id == NODE_PROP_ACTION && server) {
    // The server's setter carries one word: it takes the record back from its address.
    ActionRecord record{this, m_action};
    // The record lives on this stack frame: its address is good only until the call returns.
    server->SetItemProperty(m_item, NODE_PROP_ACTION, *reinterpret_cast<const int32_t*>(&record));
  }
  return 1;
}

int NodeAnimatedModel::EnumProperties(void* sink) {
  Node::EnumProperties(sink);
  if (sink) static_cast<NodePropertySet*>(sink)->insert({NODE_PROP_ITEM, NODE_PROP_ACTION});
  return 1;
}

DataServer* NodeAnimatedModel::GetServer() const { return GetSceneServer(SERVER_ANIMATED_MODELS); }

// The limits are strict: a screen radius of exactly 16 gives 2, not 1. A model of bounding radius
// 10 seen at 6 pixels steps every 4th frame; one of radius 5 steps every frame at any distance.
int32_t NodeAnimatedModel::AnimationStep(float screenRadius, float boundingRadius) {
  if (screenRadius > 16.0f || boundingRadius < kSlowdownRadius) return 1;
  if (screenRadius > 8.0f) return 2;
  if (screenRadius > 4.0f) return 4;
  return 10;
}

int NodeAnimatedModel::Update(int32_t dt, int32_t now) {
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  const int32_t frame = CurrentFrame();
  // Leaving here keeps m_lastAnimationTime, so the first step after a pause covers the whole
  // pause.
  if (!WasQueuedLastFrame(*this, frame)) return 0;
  CVector centre = m_worldPos;
  centre.z += (m_groupBox.min.z + m_groupBox.max.z) / 2.0f;
  SceneContext* context = GetSceneContext();
  // Without a world there is no camera: the model counts as large on the screen.
  const float screen = context ? context->WorldToScreen(centre, m_boundingRadius) : SCENE_UNKNOWN_SCREEN_RADIUS;
  m_animationStep = AnimationStep(screen, m_boundingRadius);
  // With the last step in frame 100 and a step of 4, frames 101 to 103 end here and 104 animates.
  // The sum is taken in 64 bits so that it cannot overflow near the largest frame number.
  if (frame == m_lastAnimatedFrame || static_cast<int64_t>(frame) < static_cast<int64_t>(m_lastAnimatedFrame) + m_animationStep) {
    return 1;
  }
  // The unsigned subtraction stays right when the clock wraps. A last time of 1000 and now at 1064
  // give 64 ms, whatever dt is; a last time of 0 or below counts as none.
  const int32_t elapsed = m_lastAnimationTime > 0 ? static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_lastAnimationTime)) : dt;
  if (elapsed != 0) {
    DataServerUpdate record;
    record.node = this;
    record.elapsedMs = elapsed;
    server->UpdateItem(m_item, &record);
  }
  m_lastAnimationTime = now;
  m_lastAnimatedFrame = frame;
  return 1;
}

int NodeAnimatedModel::Render(int32_t flags, const CMatrix* pass, void*, void*) {
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  SceneContext* context = GetSceneContext();
  if (!(flags & NODE_RENDER_NO_LIGHTS) && context) context->SetupNodeLights(this);
  AnimatedModelRenderRecord record;
  GetWorldMatrix(&record.world, flags, pass);
  // Points into the record itself, so the record must stay in place until RenderItem returns.
  record.matrix = &record.world;
  int32_t alpha = 255;
  if (g_Kernel->GetEngineCfg().m_FogOfWar.GetInt() != 0 && m_client[NODE_PROP_CLIENT_OWNER - NODE_PROP_CLIENT_FIRST] != NODE_NO_OWNER) {
    const int32_t fog = context ? context->GetFogOfWar(m_worldPos.x, m_worldPos.y) : SCENE_FOG_SEEN;
    // Full fog counts as handled: the result is 1 though nothing is drawn.
    if (fog == 0) return 1;
    alpha = fog;
  }
  record.node = this;
  record.x = m_worldPos.x;
  record.y = m_worldPos.y;
  record.modelFlags = m_client[NODE_PROP_CLIENT_MODEL_FLAGS - NODE_PROP_CLIENT_FIRST];
  const float fade = context ? context->GetFadeFactor(this) : 1.0f;
  // The stronger of the two effects wins, they are not multiplied: fog 128 (about 0.5) with a fade
  // of 0.3 gives 0.3.
  record.alpha = std::min(static_cast<float>(alpha) / 255.0f, fade);
  server->RenderItem(m_item, &record);
  return 1;
}

int NodeAnimatedModel::ComputeBounds() { return ComputeModelBounds(); }
