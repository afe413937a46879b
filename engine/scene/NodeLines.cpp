/*
 * Passes the size, colour and world matrix of a selection indicator to the selection server, and
 * derives the node's bounds from the same size that is drawn.
 */
#include "engine/scene/NodeLines.h"

#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"

RT_IMPLEMENT_CLASS(NodeLines, Node, nullptr)

Object* NodeLines::Clone() const { return new NodeLines(*this); }

int32_t* NodeLines::PropertyField(int id) {
  switch (id) {
    case NODE_PROP_ITEM:
      return &m_item;
    case NODE_PROP_LINES_COLOR:
      // The colour is exposed as a signed word with the same bits, so white, 0xFFFFFFFF, reads as
      // -1.
      return reinterpret_cast<int32_t*>(&m_color);
    case NODE_PROP_LINES_SIZE:
      return &m_size;
    default:
      return nullptr;
  }
}

int NodeLines::EnumProperties(void* sink) {
  Node::EnumProperties(sink);
  if (sink) static_cast<NodePropertySet*>(sink)->insert({NODE_PROP_LINES_COLOR, NODE_PROP_LINES_SIZE});
  return 1;
}

DataServer* NodeLines::GetServer() const { return GetSceneServer(SERVER_SELECTION); }

int NodeLines::Render(int32_t flags, const CMatrix* pass, void*, void*) {
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  LinesRenderRecord record;
  record.size = m_size;
  record.colour = m_color;
  GetWorldMatrix(&record.matrix, flags, pass);
  server->RenderItem(m_item, &record);
  return 1;
}

// The box follows m_size, not the item: size 5 spans -5 to 5 in x and y, with z fixed at -1 to 1.
int NodeLines::ComputeBounds() {
  const float s = static_cast<float>(m_size);
  m_localBox.min = CVector(-s, -s, -1.0f);
  m_localBox.max = CVector(s, s, 1.0f);
  return 1;
}
