#pragma once
// Node: the base of everything that stands in the 3D scene. An Object with children that adds
// a transform relative to its parent (origin, rotation quaternion, scale) with cached local
// and world matrices, a local box and a group box, an item in one of the scene item servers,
// per-frame update scheduling and numeric properties by id. A plain Node is a group node that
// only carries children.
//
// Matrices are row-vector matrices (core/CMatrix.h): local = S x R x T(origin), world = local
// x the parent's world matrix. The fields are public, as Object's are: the item servers and
// the scene grid read and write them directly; writers of origin, rotation and scale outside
// the XML reader call MarkTransformDirty.

#include <cstdint>
#include <set>

#include "core/BBox.h"
#include "core/CMatrix.h"
#include "core/CVector.h"
#include "core/Object.h"

class DataServer;

// A rotation quaternion (x, y, z, w); the identity is (0, 0, 0, 1).
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  bool IsIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
  // The rotation matrix of the quaternion, row-vector convention.
  CMatrix ToMatrix() const;
};

// Property ids: one numbering for all node classes.
enum NodePropertyId : int32_t {
  NODE_PROP_GENERIC_FIRST = 0,
  NODE_PROP_SERVER_DATA = 1,  // the item server's handle of its per-node data
  NODE_PROP_GENERIC_COUNT = 5,
  NODE_PROP_CLIENT_FIRST = 0x1100,
  NODE_PROP_CLIENT_CLASS = 0x1101,
  NODE_PROP_CLIENT_OWNER = 0x1102,       // 1000: no owner; drawing ignores the fog of war
  NODE_PROP_CLIENT_PARENT_ID = 0x1103,
  NODE_PROP_CLIENT_VIEW_DISTANCE = 0x1104,
  NODE_PROP_CLIENT_FOG_VISIBLE = 0x1105,  // non-zero: particles drawn under fog of war
  NODE_PROP_CLIENT_MODEL_FLAGS = 0x1106,  // handed on to the animated-model server
  NODE_PROP_CLIENT_MODEL_NUMBER = 0x1107,
  NODE_PROP_CLIENT_ALWAYS_VISIT = 0x1108,  // the visibility pass always visits the children
  NODE_PROP_CLIENT_COUNT = 9,
  NODE_PROP_ITEM = 0x2000,
  NODE_PROP_LIGHT_COLOR = 0x2100,
  NODE_PROP_LIGHT_RADIUS = 0x2101,
  NODE_PROP_LIGHT_PATTERN = 0x2102,
  NODE_PROP_ACTION = 0x2200,
  NODE_PROP_SPRITE_MODE = 0x2400,
  NODE_PROP_SPRITE_COLOR = 0x2401,
  NODE_PROP_SPRITE_TIME_STARTED = 0x2402,
  NODE_PROP_SPRITE_CYCLE = 0x2403,
  NODE_PROP_SPRITE_ROTATION_PERIOD = 0x2404,
  NODE_PROP_SPRITE_LOOPED = 0x2405,
  NODE_PROP_EMITTER_MESH = 0x2500,
  NODE_PROP_SOUND_LOOPED = 0x2600,
  NODE_PROP_SOUND_PLAYING = 0x2601,
  NODE_PROP_SOUND_FLAT = 0x2602,
  NODE_PROP_LINES_COLOR = 0x2700,
  NODE_PROP_LINES_SIZE = 0x2701,
};

// Item properties the nodes ask of their item servers: 0 to 5 are the item's words, the
// others carry a record (engine/scene/NodeRecords.h).
enum NodeItemQuery : int32_t {
  ITEM_PROP_SHADOW = 0,
  ITEM_PROP_WIND_WAVY = 1,
  ITEM_PROP_TRACK_LAND = 5,
  ITEM_PROP_MODEL_BOX = 0x3000,
  ITEM_PROP_ACTION_SOUND = 0x3001,
  ITEM_PROP_COLLISION_SIZE = 0x3002,
  ITEM_PROP_LOAD_POINT = 0x3004,
  ITEM_PROP_SNAPSHOT = 0x3007,
  ITEM_PROP_ACTION_DURATION = 0x3008,
  ITEM_PROP_ACTION_KEY_TIME = 0x3009,
};

enum NodeDirtyBits : int32_t {
  NODE_DIRTY_SCALE = 1,
  NODE_DIRTY_ORIGIN = 2,
  NODE_DIRTY_ROTATION = 4,
};

enum NodeClassFlags : int32_t {
  NODE_ON_UPDATE_LIST = 1,
  NODE_SERVER_DATA = 2,
};

// GetWorldMatrix modes (mode & 3).
enum NodeMatrixMode : int32_t {
  NODE_MATRIX_WORLD = 0,
  NODE_MATRIX_THEN_PASS = 1,  // world x pass
  NODE_MATRIX_PASS_FIRST = 2,  // pass x world
};

// Render flag: the pass has chosen its lights already.
inline constexpr int32_t NODE_RENDER_NO_LIGHTS = 4;
// A client owner value meaning "no owner".
inline constexpr int32_t NODE_NO_OWNER = 1000;

using NodePropertySet = std::set<int32_t>;

class Node : public Object {
  RT_DECLARE_CLASS(Node)

 public:
  Node();
  Node(const Node& other);
  ~Node() override;

  Object* Clone() const override;
  int ReadFromXmlNode(XmlDocument* document, XmlNode* element) override;
  int ReadItemFromXmlNode(XmlDocument* document, XmlNode* element) override;
  int WriteToXmlNode(XmlDocument* document, XmlNode* element) override;
  // Values are int32 by pointer. 1 when the id is the class's (stored or read), 0 otherwise
  // with nothing stored and the result untouched.
  int SetProperty(int id, const void* value) override;
  int GetProperty(int id, void* result) override;
  // sink: a NodePropertySet.
  int EnumProperties(void* sink) override;

  // The class's item server; null for a class without one.
  virtual DataServer* GetServer() const;
  // Distance along the ray to the node's box, or -1; out receives the node when the origin
  // lies outside the box.
  virtual float IntersectRay(const CVector& origin, const CVector& direction, Node** out, void* unused);
  virtual int UpdateTransform(bool recurse, bool parentChanged);
  // dt and now in ms of game time.
  virtual int Update(int32_t dt, int32_t now);
  virtual int Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2);
  virtual int ComputeBounds();

  // The world matrix (wind sway first for a wind-wavy item) combined with m by mode.
  CMatrix* GetWorldMatrix(CMatrix* out, int32_t mode, const CMatrix* m) const;
  // The item server's answer for this node's item: ids 0 to 5 read an int32 into out, others
  // hand out as a record. 0 without server or item.
  int GetItemProperty(int id, void* out) const;
  void MarkTransformDirty(int32_t bits);
  // The first static model with collision geometry in the subtree of this node's topmost
  // ancestor below the scene root; the height under a terrain-following node skips it.
  Node* FindOwnCollisionModel();

  // The parent when it is a Node.
  Node* ParentNode() const;

  // Script method "GetOrigin".
  static int ScriptGetOrigin(ScriptContext& context);

  int32_t m_nextUpdate = 1;
  int32_t m_lastUpdate = 1;
  int32_t m_expiry = 0;
  uint8_t m_keepAfterExpiry = 0;
  CMatrix m_localMatrix;
  CMatrix m_worldMatrix;
  CVector m_origin;
  CVector m_scale{1.0f, 1.0f, 1.0f};
  Quaternion m_rotation;
  CVector m_worldPos;
  float m_boundingRadius = 0.0f;
  BBox m_groupBox;
  BBox m_localBox;
  uint8_t m_followsTerrain = 0;
  int32_t m_dirty = 0;
  uint8_t m_boundsDirty = 1;
  int32_t m_item = -1;
  int32_t m_lastQueuedFrame = 0;
  int32_t m_lastVisibleFrame = 0;
  // The line trace that last looked at this node (LineTracer's trace number).
  uint32_t m_lastTrace = 0;
  float m_screenRadius = 0.0f;
  uint8_t m_sceneRoot = 0;
  int32_t m_generic[NODE_PROP_GENERIC_COUNT] = {};
  int32_t m_client[NODE_PROP_CLIENT_COUNT] = {0, -1, NODE_NO_OWNER, -1, 0, 0, 0, 0, 0};
  // The scene grid's record of this node; the grid owns it.
  void* m_sceneEntry = nullptr;
  // The scene grid's visible-list collection that last listed this node.
  uint32_t m_listedCollection = 0;
  int32_t m_classFlags = 0;

 protected:
  // Construction and Clone of a class that needs it: the class flags, then attaching to the
  // server and joining the update list as the flags say.
  void JoinScene(int32_t classFlags);
  // The counterpart, for the class's destructor (GetServer is still the class's there).
  void LeaveScene();
  // The int32 field behind one of the class's own property ids, null for other ids. Node's
  // SetProperty and GetProperty store and read it after their own ids; a class overrides
  // them only where a property does more than store.
  virtual int32_t* PropertyField(int id);
  // Stores the int32 value in a field that the server's per-node data depends on (the item,
  // the emitter mesh): the data is dropped before the change and made again after it. 1, or
  // 0 without a value.
  int StoreReattached(int32_t* field, const void* value);
  // Asks the server for the model box into the local box; the answer of the server, 0 and an
  // empty box without an item.
  int ComputeModelBounds();
  // The frame counter of the game clock.
  static int32_t CurrentFrame();
  static int32_t CurrentTime();

 private:
  bool WantsChildUpdate(const Node& child, bool parentChanged, int32_t previousFrame) const;
  void UniteChildBoxes();
};

// The length of an animation cycle in ms as used: a cycle of 0 (or less) would divide by
// zero, so it counts as 1 ms.
inline int64_t UsableCycleMs(int64_t cycleMs) { return cycleMs > 0 ? cycleMs : 1; }

// The frame number the scene last drew in; a node queued in it was visible last frame.
inline bool WasQueuedLastFrame(const Node& node, int32_t frame) { return node.m_lastQueuedFrame == frame - 1; }
