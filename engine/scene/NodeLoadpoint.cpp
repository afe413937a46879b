/*
 * Copies an attachment point's position, rotation and scale from the parent's item into this node
 * at every update, marking each part dirty so that the world transform follows.
 */
#include "engine/scene/NodeLoadpoint.h"

#include "engine/scene/NodeRecords.h"

RT_IMPLEMENT_CLASS(NodeLoadpoint, Node, nullptr)

NodeLoadpoint::NodeLoadpoint() {
  m_saved = 0;
  JoinScene(NODE_ON_UPDATE_LIST);
}

NodeLoadpoint::NodeLoadpoint(const NodeLoadpoint& other) : Node(other) {
  // Set again after the base copy, so the copy is unsaved whatever the source held.
  m_saved = 0;
  JoinScene(NODE_ON_UPDATE_LIST);
}

NodeLoadpoint::~NodeLoadpoint() { LeaveScene(); }

Object* NodeLoadpoint::Clone() const { return new NodeLoadpoint(*this); }

int NodeLoadpoint::Update(int32_t, int32_t) {
  if (m_item == -1) return 0;
  LoadPointQuery query;
  query.node = this;
  query.number = m_item;
  Node* parent = ParentNode();
  // Without a parent the query keeps its initial values, and those become the transform.
  if (parent) parent->GetItemProperty(ITEM_PROP_LOAD_POINT, &query);
  m_origin = CVector(query.position[0], query.position[1], query.position[2]);
  m_followsTerrain = 0;
  MarkTransformDirty(NODE_DIRTY_ORIGIN);
  m_rotation = Quaternion{query.rotation[0], query.rotation[1], query.rotation[2], query.rotation[3]};
  MarkTransformDirty(NODE_DIRTY_ROTATION);
  m_scale = CVector(query.scale[0], query.scale[1], query.scale[2]);
  MarkTransformDirty(NODE_DIRTY_SCALE);
  // Takes over the parent's update time to keep step with it.
  m_nextUpdate = parent ? parent->m_nextUpdate : 0;
  m_boundsDirty = 1;
  return 1;
}
