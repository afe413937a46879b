/*
 * Places a sound in the scene. Render hands the sounds server a record that holds only the node,
 * so the looped, playing and flat settings have to be reached through the node itself, by its
 * fields or its integer properties.
 */
#include "engine/scene/NodeSoundSource.h"

#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"

RT_IMPLEMENT_CLASS(NodeSoundSource, Node, nullptr)

namespace {
// Half the side of the cube a sound is heard in, for the scene grid's visibility.
constexpr float kHearingBox = 200.0f;
}  // namespace

// Not put on the update list: the class has no Update of its own.
NodeSoundSource::NodeSoundSource() { JoinScene(NODE_SERVER_DATA); }

NodeSoundSource::NodeSoundSource(const NodeSoundSource& other)
    : Node(other), m_looped(other.m_looped), m_playing(other.m_playing), m_flat(other.m_flat) {
  JoinScene(NODE_SERVER_DATA);
}

NodeSoundSource::~NodeSoundSource() { LeaveScene(); }

Object* NodeSoundSource::Clone() const { return new NodeSoundSource(*this); }

int32_t* NodeSoundSource::PropertyField(int id) {
  switch (id) {
    case NODE_PROP_ITEM:
      return &m_item;
    case NODE_PROP_SOUND_LOOPED:
      return &m_looped;
    case NODE_PROP_SOUND_PLAYING:
      return &m_playing;
    case NODE_PROP_SOUND_FLAT:
      return &m_flat;
    default:
      return nullptr;
  }
}

int NodeSoundSource::SetProperty(int id, const void* value) {
  // A new item needs the server's per-node data made again, so it goes through StoreReattached;
  // other ids take the base's path.
  if (id == NODE_PROP_ITEM) return StoreReattached(&m_item, value);
  return Node::SetProperty(id, value);
}

int NodeSoundSource::EnumProperties(void* sink) {
  Node::EnumProperties(sink);
  if (sink) static_cast<NodePropertySet*>(sink)->insert(NODE_PROP_ITEM);
  return 1;
}

DataServer* NodeSoundSource::GetServer() const { return GetSceneServer(SERVER_SOUNDS); }

// The negative distance stands for no hit; the out pointer is not written.
float NodeSoundSource::IntersectRay(const CVector&, const CVector&, Node**, void*) { return -1.0f; }

int NodeSoundSource::Render(int32_t, const CMatrix*, void*, void*) {
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  SoundRenderRecord record{this};
  server->RenderItem(m_item, &record);
  return 1;
}

int NodeSoundSource::ComputeBounds() {
  // The same box with or without an item: 400 units along each axis.
  m_localBox.min = CVector(-kHearingBox, -kHearingBox, -kHearingBox);
  m_localBox.max = CVector(kHearingBox, kHearingBox, kHearingBox);
  return 1;
}
