/*
 * Keeps a tree of 3D nodes placed and bounded: an update turns origin, rotation and scale into
 * matrices on the way down the tree and gathers child boxes into group boxes on the way back up.
 * MarkTransformDirty sets a node's dirty bits and flags its ancestors, and a recursive
 * UpdateTransform follows those flags down and clears them. The resulting matrices and boxes then
 * serve GetWorldMatrix and IntersectRay. Numeric properties sit in two arrays on the node, with
 * further ids resolved through PropertyField. JoinScene and LeaveScene tie a node to its item
 * server and the update list, and must be paired.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/NodeSoundSource.h"
#include "engine/scene/NodeSprite.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SceneContext.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

const ExportRow kNodeExports[] = {
    ExportMethod("GetOrigin", &Node::ScriptGetOrigin, "CVector", "", "gets origin that node was initialized with"),
    ExportEnd(),
};

// A ray is followed this far (in units of its direction) when it is tested against a box.
constexpr float kRayLength = 20000.0f;

BBox ScaledBox(const BBox& box, const CVector& scale) {
  BBox scaled;
  scaled.min = CVector(box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z);
  scaled.max = CVector(box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z);
  return scaled;
}

void Unite(BBox& box, const BBox& other, const CVector& offset) {
  box.min.x = std::min(box.min.x, other.min.x + offset.x);
  box.min.y = std::min(box.min.y, other.min.y + offset.y);
  box.min.z = std::min(box.min.z, other.min.z + offset.z);
  box.max.x = std::max(box.max.x, other.max.x + offset.x);
  box.max.y = std::max(box.max.y, other.max.y + offset.y);
  box.max.z = std::max(box.max.z, other.max.z + offset.z);
}

float ColumnLength(const CMatrix& m, int column) {
  const float x = m.m[column];
  const float y = m.m[4 + column];
  const float z = m.m[8 + column];
  return std::sqrt(x * x + y * y + z * z);
}

// The sway shared by every wind-wavy node, rebuilt once per frame.
struct WindSway {
  // Starts at -1 so that frame 0 still builds the matrix.
  int64_t frame = -1;
  CMatrix matrix;
};
WindSway s_sway;

// The shear grows with height and is pivoted 25 units below the node's origin: a point at local z
// = 75 shifts by 0.01 x (75 + 25) = 1 unit times sin(t) in x and cos(t) in y, while one at z = -25
// stays put. The seconds matter only on the first call of a frame; later calls get the cached
// matrix.
const CMatrix& CurrentSway(int32_t frame, double seconds) {
  if (s_sway.frame == frame) return s_sway.matrix;
  const float t = static_cast<float>(seconds);
  CMatrix lean;
  lean.m[8] = 0.01f * std::sin(t);
  lean.m[9] = 0.01f * std::cos(t);
  s_sway.matrix = CMatrix::Translation(0.0f, 0.0f, 25.0f) * lean * CMatrix::Translation(0.0f, 0.0f, -25.0f);
  s_sway.frame = frame;
  return s_sway.matrix;
}

// The entry distance of the segment start + s x delta, s in [0, 1], into the box; -1 when
// the segment misses it. Slab test per axis.
float SegmentEntry(const CVector& start, const CVector& delta, const BBox& box) {
  const float starts[3] = {start.x, start.y, start.z};
  const float deltas[3] = {delta.x, delta.y, delta.z};
  const float mins[3] = {box.min.x, box.min.y, box.min.z};
  const float maxs[3] = {box.max.x, box.max.y, box.max.z};
  // Starting at 0 and 1 clips the result to the segment, so a start inside the box gives 0 and a
  // box behind the start is a miss.
  float enter = 0.0f;
  float leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    // A segment parallel to this slab would divide by zero; it can only hit if it already runs
    // between the two planes.
    if (deltas[axis] == 0.0f) {
      if (starts[axis] < mins[axis] || starts[axis] > maxs[axis]) return -1.0f;
      continue;
    }
    float t0 = (mins[axis] - starts[axis]) / deltas[axis];
    float t1 = (maxs[axis] - starts[axis]) / deltas[axis];
    // A negative delta meets the max plane first. With start 10, delta -20 and a box from -1 to 1,
    // t0 = 0.55 and t1 = 0.45, so they trade places.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (!(enter <= leave)) return -1.0f;
  }
  return enter;
}

}  // namespace

CMatrix Quaternion::ToMatrix() const { return CMatrix::FromQuaternion(x, y, z, w); }

RT_IMPLEMENT_CLASS(Node, Object, kNodeExports)

Node::Node() = default;

// The copy starts outside any scene: frames, screen radius, root flag, scene entry and class
// flags are fresh, and the server's per-node handles (generic 1 and 2) are not shared.
Node::Node(const Node& other)
    : Object(other),
      m_nextUpdate(other.m_nextUpdate),
      m_lastUpdate(other.m_lastUpdate),
      m_expiry(other.m_expiry),
      m_keepAfterExpiry(other.m_keepAfterExpiry),
      m_localMatrix(other.m_localMatrix),
      m_worldMatrix(other.m_worldMatrix),
      m_origin(other.m_origin),
      m_scale(other.m_scale),
      m_rotation(other.m_rotation),
      m_worldPos(other.m_worldPos),
      m_boundingRadius(other.m_boundingRadius),
      m_groupBox(other.m_groupBox),
      m_localBox(other.m_localBox),
      m_followsTerrain(other.m_followsTerrain),
      m_dirty(other.m_dirty),
      m_boundsDirty(other.m_boundsDirty),
      m_item(other.m_item) {
  std::copy(std::begin(other.m_generic), std::end(other.m_generic), std::begin(m_generic));
  std::copy(std::begin(other.m_client), std::end(other.m_client), std::begin(m_client));
  m_generic[1] = 0;
  m_generic[2] = 0;
}

Node::~Node() {
  // The node owns its children. Each is unlinked before it is deleted, which also moves
  // m_firstChild on and lets the loop end.
  while (Object* child = m_firstChild) {
    RemoveChild(child);
    delete child;
  }
}

Object* Node::Clone() const { return new Node(*this); }

// Object gets the id first, then the client range, the generic range and last the class's own
// field. Id 0x1102, for example, lands in m_client[2], the owner. A null value is refused only
// after Object has had its turn.
int Node::SetProperty(int id, const void* value) {
  if (Object::SetProperty(id, value)) return 1;
  if (!value) return 0;
  const int32_t v = *static_cast<const int32_t*>(value);
  if (id >= NODE_PROP_CLIENT_FIRST && id < NODE_PROP_CLIENT_FIRST + NODE_PROP_CLIENT_COUNT) {
    m_client[id - NODE_PROP_CLIENT_FIRST] = v;
    return 1;
  }
  if (id >= NODE_PROP_GENERIC_FIRST && id < NODE_PROP_GENERIC_COUNT) {
    m_generic[id] = v;
    return 1;
  }
  int32_t* field = PropertyField(id);
  if (!field) return 0;
  *field = v;
  return 1;
}

int Node::GetProperty(int id, void* result) {
  if (Object::GetProperty(id, result)) return 1;
  if (!result) return 0;
  int32_t* out = static_cast<int32_t*>(result);
  if (id >= NODE_PROP_CLIENT_FIRST && id < NODE_PROP_CLIENT_FIRST + NODE_PROP_CLIENT_COUNT) {
    *out = m_client[id - NODE_PROP_CLIENT_FIRST];
    return 1;
  }
  if (id >= NODE_PROP_GENERIC_FIRST && id < NODE_PROP_GENERIC_COUNT) {
    *out = m_generic[id];
    return 1;
  }
  const int32_t* field = PropertyField(id);
  if (!field) return 0;
  *out = *field;
  return 1;
}

int32_t* Node::PropertyField(int) { return nullptr; }

int Node::StoreReattached(int32_t* field, const void* value) {
  if (!value) return 0;
  DataServer* server = GetServer();
  // Detaching comes first, while the field still holds the value the server's data was made for. A
  // null value has been refused by then, so a failed call leaves the node attached.
  if (server) server->DetachNode(this);
  *field = *static_cast<const int32_t*>(value);
  if (server) server->AttachNode(this);
  return 1;
}

int Node::EnumProperties(void* sink) {
  Object::EnumProperties(sink);
  if (!sink) return 1;
  // Lists the generic ids and three of the client ids; the other client ids can be read and set
  // but are not enumerated.
  static_cast<NodePropertySet*>(sink)->insert({0, 1, 2, 3, 4, 0x1101, 0x1102, 0x1103});
  return 1;
}

DataServer* Node::GetServer() const { return nullptr; }

Node* Node::ParentNode() const { return RT_DYNCAST(m_parent, Node); }

int32_t Node::CurrentFrame() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? static_cast<int32_t>(timer->m_frameCount) : 0;
}

int32_t Node::CurrentTime() {
  Timer* timer = g_Kernel->GetTimer();
  return timer ? static_cast<int32_t>(timer->m_time) : 0;
}

void Node::MarkTransformDirty(int32_t bits) {
  m_dirty |= bits;
  // The climb stops at the first ancestor already flagged, which relies on everything above a
  // flagged node being flagged too. Setting m_changed by hand on one node alone would break that
  // and cut its subtree off from updates.
  for (Object* up = m_parent; up && !up->m_changed; up = up->m_parent) up->m_changed = 1;
}

bool Node::WantsChildUpdate(const Node& child, bool parentChanged, int32_t previousFrame) const {
  if (child.m_dirty || child.m_boundsDirty || child.m_changed) return true;
  // When only the parent moved, a child is followed if it was queued in the previous frame: in
  // frame 120 that means m_lastQueuedFrame is 119. Other children keep their old world matrix in
  // this pass.
  return parentChanged && child.m_lastQueuedFrame == previousFrame;
}

void Node::UniteChildBoxes() {
  for (Object* object = m_firstChild; object; object = object->m_next) {
    Node* child = RT_DYNCAST(object, Node);
    // Sounds and sprites do not enlarge the group's box.
    if (!child || RT_DYNCAST(child, NodeSoundSource) || RT_DYNCAST(child, NodeSprite)) continue;
    Unite(m_groupBox, child->m_groupBox, child->m_origin);
  }
}

int Node::UpdateTransform(bool recurse, bool parentChanged) {
  // Both conditions are read up front because the flags behind them are cleared below, before the
  // group box step needs them.
  const bool boundsWanted = (m_dirty & NODE_DIRTY_SCALE) || m_boundsDirty;
  const bool childDirty = m_changed != 0;
  const int32_t previousFrame = CurrentFrame() - 1;
  if (boundsWanted) {
    ComputeBounds();
    // ComputeBounds has just refilled the box unscaled. Scaling the old box again would compound:
    // a scale of 2 applied twice would give 4.
    m_localBox = ScaledBox(m_localBox, m_scale);
    m_boundsDirty = 0;
  }
  bool moved = parentChanged;
  if (m_dirty) {
    m_dirty = 0;
    // The terrain height goes into a copy. With an origin z of 2 over ground at 30 the node stands
    // at 32, and m_origin keeps the 2, so the next update does not add the height again.
    CVector position = m_origin;
    SceneContext* context = GetSceneContext();
    if (m_followsTerrain && context) {
      Node* own = m_sceneRoot ? nullptr : FindOwnCollisionModel();
      position.z += context->GetHeight(position.x, position.y, own);
    }
    m_localMatrix = CMatrix::Scaling(m_scale.x, m_scale.y, m_scale.z) * m_rotation.ToMatrix() *
                    CMatrix::Translation(position.x, position.y, position.z);
    moved = true;
  }
  if (moved) {
    Node* parent = ParentNode();
    // Needs the parent's world matrix to be current, which is why a node finishes its own matrices
    // before visiting its children.
    m_worldMatrix = parent ? m_localMatrix * parent->m_worldMatrix : m_localMatrix;
    m_worldPos = CVector(m_worldMatrix.m[12], m_worldMatrix.m[13], m_worldMatrix.m[14]);
  }
  if (recurse) {
    if (moved || m_changed) {
      m_changed = 0;
      for (Object* object = m_firstChild; object; object = object->m_next) {
        Node* child = RT_DYNCAST(object, Node);
        if (child && WantsChildUpdate(*child, moved, previousFrame)) child->UpdateTransform(true, moved);
      }
    }
  } else {
    // Without recurse, each child node is updated whatever its flags say, and m_changed is left as
    // it was.
    for (Object* object = m_firstChild; object; object = object->m_next) {
      if (Node* child = RT_DYNCAST(object, Node)) child->UpdateTransform(false, moved);
    }
  }
  // Runs after the children, whose group boxes it reads. The radius is half the box's diagonal: a
  // box of 6 x 8 x 0 gives 5.
  if (boundsWanted || childDirty) {
    m_groupBox = m_localBox;
    if (!m_sceneRoot) UniteChildBoxes();
    const CVector centre = (m_groupBox.min + m_groupBox.max) * 0.5f;
    m_boundingRadius = (centre - m_groupBox.min).length();
  }
  // Only for a plain group node, not for derived classes. Its local box is the group box with the
  // world scale divided out: at a scale of 2, an extent of -4 to 4 becomes -2 to 2.
  if (GetClass() == Node::GetClassRecord()) {
    m_localBox = m_groupBox;
    const float lengths[3] = {ColumnLength(m_worldMatrix, 0), ColumnLength(m_worldMatrix, 1),
                              ColumnLength(m_worldMatrix, 2)};
    float* mins[3] = {&m_localBox.min.x, &m_localBox.min.y, &m_localBox.min.z};
    float* maxs[3] = {&m_localBox.max.x, &m_localBox.max.y, &m_localBox.max.z};
    for (int axis = 0; axis < 3; ++axis) {
      // A collapsed axis has no scale to take out.
      if (lengths[axis] == 0.0f) continue;
      *mins[axis] /= lengths[axis];
      *maxs[axis] /= lengths[axis];
    }
  }
  return 1;
}

int Node::Update(int32_t, int32_t) {
  m_nextUpdate = 0;
  return 1;
}

int Node::Render(int32_t, const CMatrix*, void*, void*) { return 0; }

int Node::ComputeBounds() {
  m_localBox = BBox();
  return 1;
}

int Node::ComputeModelBounds() {
  m_localBox = BBox();
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  // Zeros remain in the box if the server fills nothing in. The query points at this local array,
  // so it is valid only during the call.
  float box[6] = {};
  ModelBoxQuery query{this, box};
  const int answered = server->GetInstanceProperty(m_item, ITEM_PROP_MODEL_BOX, &query);
  m_localBox.min = CVector(box[0], box[1], box[2]);
  m_localBox.max = CVector(box[3], box[4], box[5]);
  return answered;
}

CMatrix* Node::GetWorldMatrix(CMatrix* out, int32_t mode, const CMatrix* m) const {
  int32_t wavy = 0;
  const bool windWavy = GetItemProperty(ITEM_PROP_WIND_WAVY, &wavy) && wavy != 0;
  CMatrix base = m_worldMatrix;
  if (windWavy) {
    Timer* timer = g_Kernel->GetTimer();
    // The sway is multiplied in first, so it bends the model in its own space before the node is
    // placed in the world.
    base = CurrentSway(CurrentFrame(), timer ? timer->m_seconds : 0.0) * m_worldMatrix;
  }
  switch (mode & 3) {
    case NODE_MATRIX_THEN_PASS:
      *out = m ? base * *m : base;
      break;
    case NODE_MATRIX_PASS_FIRST:
      *out = m ? *m * base : base;
      break;
    default:
      *out = base;
      break;
  }
  return out;
}

int Node::GetItemProperty(int id, void* out) const {
  DataServer* server = GetServer();
  if (!server || m_item == -1 || !out) return 0;
  if (id >= 0 && id < DataServer::kUserWords) {
    return server->GetItemProperty(m_item, id, *static_cast<int32_t*>(out));
  }
  return server->GetInstanceProperty(m_item, id, out);
}

Node* Node::FindOwnCollisionModel() {
  Node* top = this;
  // Stops below the scene root; going further would search the whole scene for a model instead of
  // this node's own group.
  for (Node* parent = top->ParentNode(); parent && !parent->m_sceneRoot; parent = parent->ParentNode()) top = parent;
  // Depth first over the subtree, in child order: the same order the scene grid lists it.
  Object* object = top;
  // Walks without recursion: down to the first child, otherwise on to the next sibling, climbing
  // until there is one. For a top A with children B and C, and D under B, the order is A, B, D, C.
  // The siblings of top are never entered.
  while (object) {
    Node* node = RT_DYNCAST(object, Node);
    if (node && RT_DYNCAST(node, NodeStaticModel) && node->GetServer() && node->m_item != -1) {
      CollisionSizeQuery size;
      if (node->GetItemProperty(ITEM_PROP_COLLISION_SIZE, &size) && size.vertexCount != 0) return node;
    }
    if (object->m_firstChild) {
      object = object->m_firstChild;
      continue;
    }
    while (object && object != top && !object->m_next) object = object->m_parent;
    object = (object && object != top) ? object->m_next : nullptr;
  }
  return nullptr;
}

float Node::IntersectRay(const CVector& origin, const CVector& direction, Node** out, void*) {
  OBBox box;
  box.Set(m_localBox.min, m_localBox.max, m_worldMatrix, true);
  // The origin and the direction are both expressed along the box's axes, so the slab test can
  // treat the box as axis-aligned.
  const CVector offset = origin - box.origin;
  const CVector start(dot(offset, box.axis[0]), dot(offset, box.axis[1]), dot(offset, box.axis[2]));
  const bool inside = box.min.x <= start.x && start.x <= box.max.x && box.min.y <= start.y &&
                      start.y <= box.max.y && box.min.z <= start.z && start.z <= box.max.z;
  if (inside) return -1.0f;
  // Set before the slab test, so out names this node even on a miss; callers must go by the
  // returned distance.
  if (out) *out = this;
  const CVector delta =
      CVector(dot(direction, box.axis[0]), dot(direction, box.axis[1]), dot(direction, box.axis[2])) * kRayLength;
  const float entry = SegmentEntry(start, delta, BBox{box.min, box.max});
  if (entry < 0.0f) return -1.0f;
  // Turns the fraction back into a length: an entry of 0.00045 on a delta 20000 long gives 9.
  return (delta * entry).length();
}

// Call it from the class's own constructor: during Node's constructor the virtual GetServer would
// still be Node's and return null. The flags are kept so that LeaveScene undoes exactly these
// steps.
void Node::JoinScene(int32_t classFlags) {
  m_classFlags = classFlags;
  if (classFlags & NODE_SERVER_DATA) {
    if (DataServer* server = GetServer()) server->AttachNode(this);
  }
  if (classFlags & NODE_ON_UPDATE_LIST) {
    if (SceneContext* context = GetSceneContext()) context->JoinUpdateList(this);
  }
}

void Node::LeaveScene() {
  if (m_classFlags & NODE_SERVER_DATA) {
    if (DataServer* server = GetServer()) server->DetachNode(this);
  }
  if (m_classFlags & NODE_ON_UPDATE_LIST) {
    if (SceneContext* context = GetSceneContext()) context->LeaveUpdateList(this);
  }
  // With the flags cleared, a second call does nothing.
  m_classFlags = 0;
}

int Node::ScriptGetOrigin(ScriptContext& context) {
  Node* self = static_cast<Node*>(context.GetObject(0, "Node"));
  if (!self) return 0;
  // This is the current origin relative to the parent, without any terrain height, and not the
  // world position.
  return context.PushVector(self->m_origin);
}
