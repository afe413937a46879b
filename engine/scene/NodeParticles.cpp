/*
 * Advances and draws a particle system through the particles server. Update passes on the frame
 * time if the node was queued the frame before, and Render sends a record unless fog or the owning
 * game unit hides the effect. Both need an item other than -1 and a server.
 */
#include "engine/scene/NodeParticles.h"

#include <cstring>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"

RT_IMPLEMENT_CLASS(NodeParticles, Node, nullptr)

namespace {
// The game unit's property that hides what its attachments emit.
constexpr int kUnitHidesEffects = 0x2302;
// Compared as text with the class name, so the two must stay equal or units no longer hide their
// effects.
constexpr const char* kGameUnitClass = "NodeGameUnit";
}  // namespace

NodeParticles::NodeParticles() { JoinScene(NODE_ON_UPDATE_LIST | NODE_SERVER_DATA); }

NodeParticles::NodeParticles(const NodeParticles& other) : Node(other) {
  JoinScene(NODE_ON_UPDATE_LIST | NODE_SERVER_DATA);
}

NodeParticles::~NodeParticles() { LeaveScene(); }

Object* NodeParticles::Clone() const { return new NodeParticles(*this); }

int NodeParticles::ReadFromXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Node::ReadFromXmlNode(document, element)) return 0;
  // Reset before reading, so that an earlier mesh number does not survive a load.
  m_emitterMesh = -1;
  ReadXmlIntAttr(&m_emitterMesh, element, "psNumEmitterMesh");
  return 1;
}

int NodeParticles::WriteToXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Node::WriteToXmlNode(document, element)) return 0;
  element->SetAttribute("psNumEmitterMesh", CStr::format_("%d", m_emitterMesh).c_str());
  return 1;
}

int32_t* NodeParticles::PropertyField(int id) {
  if (id == NODE_PROP_ITEM) return &m_item;
  return id == NODE_PROP_EMITTER_MESH ? &m_emitterMesh : nullptr;
}

int NodeParticles::SetProperty(int id, const void* value) {
  if (id == NODE_PROP_ITEM) return StoreReattached(&m_item, value);
  // The emitter mesh takes the same path as the item, unlike other properties, which go to Node.
  if (id == NODE_PROP_EMITTER_MESH) return StoreReattached(&m_emitterMesh, value);
  return Node::SetProperty(id, value);
}

int NodeParticles::EnumProperties(void* sink) {
  Node::EnumProperties(sink);
  if (sink) static_cast<NodePropertySet*>(sink)->insert({NODE_PROP_ITEM, NODE_PROP_EMITTER_MESH});
  return 1;
}

DataServer* NodeParticles::GetServer() const { return GetSceneServer(SERVER_PARTICLES); }

int NodeParticles::Update(int32_t dt, int32_t) {
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  if (!WasQueuedLastFrame(*this, CurrentFrame())) return 0;
  DataServerUpdate record;
  record.node = this;
  // Only this update's dt is passed: time spent undrawn is not made up later.
  record.elapsedMs = dt;
  server->UpdateItem(m_item, &record);
  return 1;
}

// Hides only if all three hold: the node has an owner, its fog-visible word is 0 and the fog value
// at its position is 0. Without a scene context the place counts as seen.
bool NodeParticles::HiddenByFog() const {
  if (g_Kernel->GetEngineCfg().m_FogOfWar.GetInt() == 0) return false;
  SceneContext* context = GetSceneContext();
  const int32_t fog = context ? context->GetFogOfWar(m_worldPos.x, m_worldPos.y) : SCENE_FOG_SEEN;
  const int32_t owner = m_client[NODE_PROP_CLIENT_OWNER - NODE_PROP_CLIENT_FIRST];
  const int32_t visible = m_client[NODE_PROP_CLIENT_FOG_VISIBLE - NODE_PROP_CLIENT_FIRST];
  return owner != NODE_NO_OWNER && visible == 0 && fog == 0;
}

bool NodeParticles::HiddenByUnit() const {
  Node* parent = ParentNode();
  // The unit is looked for exactly two levels up, so an effect attached directly to a unit is not
  // hidden by this test.
  Node* unit = parent ? parent->ParentNode() : nullptr;
  if (!unit || std::strcmp(unit->GetClassName(), kGameUnitClass) != 0) return false;
  int32_t hides = 0;
  // A unit that does not answer the property counts as not hiding.
  return unit->GetProperty(kUnitHidesEffects, &hides) && hides != 0;
}

int NodeParticles::Render(int32_t, const CMatrix*, void*, void*) {
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  // A hidden effect still returns 1, as a drawn one does.
  if (HiddenByFog() || HiddenByUnit()) return 1;
  // The record points at the node's own world matrix; the flags and pass matrix are not used.
  ParticleRenderRecord record{&m_worldMatrix, this, m_worldPos.x, m_worldPos.y};
  server->RenderItem(m_item, &record);
  return 1;
}

int NodeParticles::ComputeBounds() { return ComputeModelBounds(); }
