// The game view's mouse: the pick ray into the scene, the hover with its cursors and the
// area indicator, drag selection, the orders and casts of the command states, quick spells
// and charges, troop groups and the per-frame cursor rule.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PassMap.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/player/GFlyMagic.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Node.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/EventSound.h"

namespace {

// Impulse numbers the handlers are compared with or poll. Those named kFirst open a run, and a
// handler subtracts them to get a zero-based slot: impulse 23 is quick spell slot 2.
constexpr int32_t kImpulseShift = 11;
constexpr int32_t kImpulseMouseMove = 13;
constexpr int32_t kImpulseLook = 18;
constexpr int32_t kImpulseRight = 19;
constexpr int32_t kImpulseLeft = 20;
constexpr int32_t kFirstQuickSpell = 21;
constexpr int32_t kFirstCharge = 26;
constexpr int32_t kFirstSelectGroup = 59;
constexpr int32_t kFirstStoreGroup = 69;

constexpr int32_t kPropClass = 0x1101;
constexpr int32_t kPropBelong = 0x1102;
constexpr int32_t kPropParent = 0x1103;
constexpr int32_t kPropState = 0x2200;
constexpr int32_t kPropSpriteMode = 0x2400;
constexpr int32_t kClassUnit = 1;
constexpr int32_t kClassTroop = 2;
constexpr int32_t kClassChest = 8;
constexpr int32_t kStateDying = 8;
constexpr int32_t kStateDead = 9;
constexpr int32_t kRelationEnemy = 1;
constexpr int32_t kRelationOwn = 4;
constexpr int32_t kImpassable = 255;

constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorUp = 1;
constexpr int32_t kCursorDown = 2;
constexpr int32_t kCursorLeft = 3;
constexpr int32_t kCursorRight = 4;
constexpr int32_t kCursorLook = 5;
constexpr int32_t kCursorMagic = 6;
constexpr int32_t kCursorClick = 8;
constexpr int32_t kCursorAttack = 9;
constexpr int32_t kCursorMove = 11;
constexpr int32_t kCursorTake = 12;
constexpr int32_t kCursorNoMove = 13;

constexpr float kRayLength = 20000.0f;
constexpr float kDragPixels = 8.0f;
constexpr int32_t kEdgePixels = 2;
constexpr float kIndicatorScale = 3.0f;
constexpr int32_t kIndicatorSpriteMode = 2;
constexpr uint32_t kDoublePressMs = 999;
// A client in a network game names its own nodes from here up, clear of the host's ids.
constexpr int32_t kOwnNodeIds = 0x70000000;
// Fills all three direction components of a move ordered with the left button, which has no drag
// to take a direction from.
constexpr float kNoDirection = -1.0f;

// The halves of a mouse word are signed, so the low one is sign-extended: 0xFFFF becomes -1 and
// not 65535. Without that, look movement could not go both ways.
int32_t LowWord(int32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
// For 0xFFFE0005 this gives -2, while LowWord gives 5.
int32_t HighWord(int32_t word) { return static_cast<int16_t>((static_cast<uint32_t>(word) >> 16) & 0xFFFF); }

// The value starts as the fallback, so a null node gives the fallback too. ClassifyHover relies on
// this to read the class before it has checked the node.
int32_t Property(Node* node, int32_t id, int32_t fallback) {
  int32_t value = fallback;
  if (node) node->GetProperty(id, &value);
  return value;
}

// The node classes of a trace, by name; classes not registered are left out.
TraceClassSet Classes(std::initializer_list<const char*> names) {
  TraceClassSet classes;
  for (const char* name : names) {
    if (const rtClass* cls = Kernel::Instance()->FindClass(CStr(name))) classes.insert(cls);
  }
  return classes;
}

const GModelEntry* ModelOf(int32_t modelNum) {
  const GameServer* server = GameServer::Instance();
  const GObjContainer* container = server ? server->GetContainer() : nullptr;
  // The number is checked at both ends while still signed; cast first, a negative one would become
  // a huge index.
  if (!container || modelNum < 0 || modelNum >= container->m_Models.GetModelCount()) return nullptr;
  return &container->m_Models.GetModel(static_cast<uint32_t>(modelNum));
}

// The area mode of a flying spell's model; 0 for anything else.
int32_t AreaModeOf(const GModelEntry& model) {
  // The cast gives null for missing properties as well as for those of another type, and both
  // count as mode 0.
  const auto* fly = dynamic_cast<const GFlyMagicModelProperties*>(model.Properties);
  return fly ? fly->AreaMode : 0;
}

int32_t Relation(int32_t a, int32_t b) {
  // Equal owners are settled without the server. With no server to ask, any two different owners
  // count as enemies.
  if (a == b) return kRelationOwn;
  const GameServer* server = GameServer::Instance();
  return server ? server->GetRelation(a, b) : kRelationEnemy;
}

// The states in which a mouse move refreshes the hover. CS_ATTACK and the two cast states are left
// out, so moving the mouse leaves their cursor and target alone.
bool IsAimingAt(int32_t state) {
  return state == CS_NONE || state == CS_MOVE || state == CS_ATTACKMOVE || state == CS_SHIFT || state == CS_SPELL ||
         state == CS_CHARGE;
}
bool IsSpellState(int32_t state) { return state == CS_SPELL || state == CS_CHARGE; }

CClientPacket ClientCommand(uint8_t command) {
  CClientPacket packet;
  packet.hdr.Command = command;
  return packet;
}

// The hover's trace: classes, mode and whether it shows the area indicator.
struct HoverTrace {
  TraceClassSet classes;
  int32_t mode = 0;
  bool indicator = false;
};

// Outside the spell states the ray may hit ground, units and static models. An armed spell narrows
// this by its model class: GSelectMagic adds units to the ground, while GFlyMagic keeps to the
// ground and asks for the indicator if its area mode is not 0. An unknown model leaves a plain
// ground trace in mode 0.
HoverTrace ChooseHoverTrace() {
  HoverTrace trace;
  if (!IsSpellState(CommandState)) {
    trace.classes = Classes({"Landscape", "NodeGameUnit", "NodeStaticModel"});
    trace.mode = CommandState == CS_NONE ? TRACE_FLAGGED : TRACE_ALL;
    return trace;
  }
  trace.classes = Classes({"Landscape"});
  const GModelEntry* model = ModelOf(m_SpellId);
  if (!model) return trace;
  if (model->Class == CStr("GSelectMagic")) {
    trace.classes = Classes({"Landscape", "NodeGameUnit"});
    const auto* magic = dynamic_cast<const GMagicModelProperties*>(model->Properties);
    const std::vector<int32_t> groups = magic ? magic->GetApplyGroupList() : std::vector<int32_t>();
    // The spell's group list holds relation values, so finding the enemy relation in it picks the
    // flagged trace. Properties of another type give an empty list and with it the unflagged one.
    const bool enemies = std::find(groups.begin(), groups.end(), kRelationEnemy) != groups.end();
    trace.mode = enemies ? TRACE_FLAGGED : TRACE_UNFLAGGED;
  } else if (model->Class == CStr("GFlyMagic")) {
    trace.indicator = AreaModeOf(*model) != 0;
  }
  return trace;
}

}  // namespace

// ---- The pick ray ----

namespace {

// The node the ray through (x, y) hits first; hit is its point, or the ray's far end when
// nothing was hit.
Node* Pick(ViewScene& scene, int32_t x, int32_t y, const TraceClassSet& classes, int32_t mode, bool flag,
           CVector& hit) {
  const CVector from = g_viewCamera.Position();
  CVector direction;
  // If the pixel cannot be unprojected, the result is null and hit stays at the camera, not at a
  // far end.
  hit = from;
  if (!scene.Unproject(CVector2(static_cast<float>(x), static_cast<float>(y)), direction)) return nullptr;
  const CVector to = from + direction * kRayLength;
  Node* node = scene.TraceLine(hit, from, to, classes, mode, flag);
  if (!node) hit = to;
  return node;
}

}  // namespace

// ---- Mouse movement ----

int CVokaris::OnMouseMoveAction(int32_t impulse, char state, const int32_t data[2]) {
  // A move is a pulse: its release repeats the press with the same position.
  if (!state) return 1;
  // Edge scrolling is cleared on each move and set again by ScrollAtEdges at the end. The early
  // returns below skip that, so a selection drag or a camera look stops the scrolling.
  m_camera.edge[0] = m_camera.edge[1] = 0.0f;
  const int32_t x = LowWord(data[0]), y = HighWord(data[0]);
  if (impulse == kImpulseMouseMove && PollImpulse(kImpulseRight) && !SelectedTroops.empty() &&
      (CommandState == CS_NONE || CommandState == CS_SHIFT)) {
    m_windows->UpdateDirection(x, y);
  }
  if (PollImpulse(kImpulseLeft)) {
    // Capture that another window holds is taken back during the drag; if nobody holds it, it is
    // left that way.
    if (GetCapture() && GetCapture() != static_cast<Wnd*>(this)) SetCapture(this);
    m_state.selectionCorners[1] = CVector2(static_cast<float>(x), static_cast<float>(y));
    return 1;
  }
  if (PollImpulse(kImpulseLook)) {
    if (GetCapture() && GetCapture() != static_cast<Wnd*>(this)) SetCapture(this);
    m_camera.look[0] = static_cast<float>(LowWord(data[1])) * GameCamera::kLookRate;
    m_camera.look[1] = static_cast<float>(HighWord(data[1])) * GameCamera::kLookRate;
    m_CursorKind = kCursorLook;
    // Putting the pointer back on the anchor keeps it from running into the screen border, so a
    // look can go on for as long as the button is held.
    SetMousePos(m_camera.anchor[0], m_camera.anchor[1]);
    return 1;
  }
  // The order matters: the hover picks its cursor first, so that the scroll arrows chosen
  // afterwards win at the border.
  if (impulse == kImpulseMouseMove && IsAimingAt(CommandState)) UpdateHover(x, y);
  if (!HasModal()) ScrollAtEdges(x, y);
  return 1;
}

// Settles the command state and its default cursor, then traces, then lets ClassifyHover override
// the cursor by what was hit. The state has to come first because ChooseHoverTrace and
// ClassifyHover both read it. Shift turns CS_NONE into CS_SHIFT, and the first move without shift
// turns it back.
void CVokaris::UpdateHover(int32_t x, int32_t y) {
  const bool shift = PollImpulse(kImpulseShift) != 0;
  if (CommandState == CS_NONE) {
    if (shift) CommandState = CS_SHIFT;
    m_CursorKind = shift ? kCursorAttack : kCursorArrow;
  } else if (CommandState == CS_ATTACKMOVE) {
    m_CursorKind = kCursorAttack;
  } else if (CommandState == CS_MOVE) {
    m_CursorKind = kCursorMove;
  } else if (CommandState == CS_SHIFT && !shift) {
    CommandState = CS_NONE;
    m_CursorKind = kCursorArrow;
  }
  const HoverTrace trace = ChooseHoverTrace();
  // Cleared before each trace, so the block lasts just as long as ClassifyHover keeps finding an
  // own unit.
  m_view.ownUnitBlock = false;
  CVector hit;
  Node* node = Pick(*m_viewScene, x, y, trace.classes, trace.mode, false, hit);
  m_view.hoverPoint = hit;
  // On a miss, hit is merely the ray's far end, so the indicator stays where it was.
  if (node) PlaceAreaIndicator(trace.indicator, hit);
  ClassifyHover(node, hit);
}

// The sprite is remembered by id, with -1 for none, and looked up on each call. If the scene no
// longer has it, the lookup gives null and a new sprite is made instead of a stale pointer being
// used.
void CVokaris::PlaceAreaIndicator(bool shown, const CVector& at) {
  Node* indicator = m_view.areaIndicator == -1 ? nullptr : m_viewScene->FindNode(m_view.areaIndicator);
  if (!shown) {
    if (indicator) m_viewScene->RemoveNode(indicator);
    m_view.areaIndicator = -1;
    return;
  }
  if (indicator) {
    m_viewScene->MoveNode(indicator, at);
    return;
  }
  Node* sprite = m_viewScene->MakeSprite("select");
  if (!sprite) return;
  sprite->SetProperty(kPropSpriteMode, &kIndicatorSpriteMode);
  char name[32];
  std::snprintf(name, sizeof name, "AreaIndicator%d", m_view.areaIndicatorCounter++);
  sprite->m_name = CStr(name);
  sprite->m_scale = CVector(kIndicatorScale, kIndicatorScale, kIndicatorScale);
  sprite->m_origin = at;
  // Origin and scale were written straight into the fields, so the node has to be told that its
  // transform changed.
  sprite->MarkTransformDirty(NODE_DIRTY_ORIGIN | NODE_DIRTY_SCALE);
  m_view.areaIndicator = NewViewNodeId();
  m_viewScene->AddNode(sprite, m_view.areaIndicator);
}

int32_t CVokaris::NewViewNodeId() {
  GameServer* server = GameServer::Instance();
  GObjContainer* container = server ? server->GetContainer() : nullptr;
  // A mode other than 2 shares the numbering of the server's container, so view nodes and game
  // objects cannot take the same id.
  if (m_state.netMode != 2 && container) return container->NewObjID();
  // A counter still below the range is lifted to its start, so the ids run 0x70000000, 0x70000001
  // and on.
  if (m_view.nextOwnNodeId < kOwnNodeIds) m_view.nextOwnNodeId = kOwnNodeIds;
  return m_view.nextOwnNodeId++;
}

// Sets the cursor for the node under the pointer and keeps the spell announcement in step. One
// path returns early, that of a unit with a parent under an armed spell; the others reach
// WithdrawOverroll, so an announcement does not outlast the hover that caused it.
void CVokaris::ClassifyHover(Node* node, const CVector& hit) {
  const bool spell = IsSpellState(CommandState);
  const int32_t cls = Property(node, kPropClass, -1);
  if (node && m_viewScene->IsLandscape(node)) {
    const GameServer* server = GameServer::Instance();
    const PassMap* pass = server ? server->GetCoarseMap() : nullptr;
    // The map is addressed in steps of ten world units, counted from half the level's extent. With
    // an extent of 2000, half is 100, so x = 1000 becomes 0 and x = 0 becomes -100.
    const float half = m_viewScene->Level().extent / 20.0f;
    if (pass && pass->GetValueAt(hit.x / 10.0f - half, hit.y / 10.0f - half) == kImpassable) m_CursorKind = kCursorNoMove;
  } else if (node && cls == kClassChest && Property(node, kPropParent, -1) == -1) {
    if (!spell) m_CursorKind = kCursorTake;
  } else if (node && (cls == kClassUnit || cls == kClassTroop) && !spell) {
    const int32_t relation = Relation(m_LocalBelong, Property(node, kPropBelong, -1));
    const int32_t unitState = Property(node, kPropState, 0);
    // A dying or dead enemy, or an empty selection, keeps the cursor of the command state, since
    // there is nothing to attack or nobody to send.
    if (relation == kRelationEnemy && unitState != kStateDying && unitState != kStateDead && !SelectedTroops.empty()) {
      m_CursorKind = kCursorAttack;
    } else if (relation == kRelationOwn && CommandState == CS_SHIFT) {
      // Over an own unit shift means adding to the selection, not an attack move, so the state
      // goes back to CS_NONE. The block then keeps UpdateCommandCursor from entering CS_SHIFT
      // again on the next frame while the key is still down.
      CommandState = CS_NONE;
      m_CursorKind = kCursorArrow;
      m_view.ownUnitBlock = true;
    }
  } else if (node && cls == kClassUnit && spell && Property(node, kPropParent, -1) != -1) {
    AnnounceOverroll(Property(node, kPropParent, -1));
    return;
  }
  WithdrawOverroll();
}

void CVokaris::AnnounceOverroll(int32_t troopId) {
  // Hovering on over the same troop sends nothing, so mouse moves do not flood the queue. For a
  // new troop the old one is withdrawn before its id is overwritten, as WithdrawOverroll needs
  // that id.
  if (m_view.overrolledTroop == troopId) return;
  WithdrawOverroll();
  m_view.overrolledTroop = troopId;
  PostOverroll(troopId, m_SpellId);
}

void CVokaris::WithdrawOverroll() {
  if (m_view.overrolledTroop == -1) return;
  PostOverroll(m_view.overrolledTroop, -1);
  m_view.overrolledTroop = -1;
}

// The armed spell's announcement over the troop; spell -1 withdraws it.
void CVokaris::PostOverroll(int32_t troopId, int32_t spell) const {
  CClientPacket packet = ClientCommand(CNT_CMD_OVERROLLUNIT);
  packet.Param1 = troopId;
  packet.Param2 = spell;
  packet.Param3 = m_SpellType;
  PostCommand(packet);
}

void CVokaris::ScrollAtEdges(int32_t x, int32_t y) {
  const rend::Viewport viewport = m_viewScene->Viewport();
  const float speed = m_config.camSpeed.GetFloat();
  // The 64-bit sums cannot wrap. With X 0 and a width of 800 the limit is 798, so x = 799 scrolls
  // and x = 798 does not.
  const int64_t right = static_cast<int64_t>(viewport.X) + viewport.Width - kEdgePixels;
  const int64_t bottom = static_cast<int64_t>(viewport.Y) + viewport.Height - kEdgePixels;
  if (x < kEdgePixels) {
    m_camera.edge[0] = -speed;
    m_CursorKind = kCursorLeft;
  } else if (x > right) {
    m_camera.edge[0] = speed;
    m_CursorKind = kCursorRight;
  }
  // Tested apart from the horizontal edges, so a corner scrolls both ways and shows the vertical
  // arrow. The top edge gives a positive speed although pixel rows count downwards.
  if (y < kEdgePixels) {
    m_camera.edge[1] = speed;
    m_CursorKind = kCursorUp;
  } else if (y > bottom) {
    m_camera.edge[1] = -speed;
    m_CursorKind = kCursorDown;
  }
}

// ---- Left button ----

int CVokaris::OnClickAction(int32_t, char state, const int32_t data[2]) {
  const int32_t x = LowWord(data[0]), y = HighWord(data[0]);
  // Armed commands act on the release. Their press matches none of these branches and ends at the
  // CS_NONE test below, so it cannot start a selection.
  if (!state && (CommandState == CS_MOVE || CommandState == CS_ATTACKMOVE)) {
    CVector hit;
    // A click that misses the ground keeps the command armed for another try.
    if (!Pick(*m_viewScene, x, y, Classes({"Landscape"}), TRACE_ALL, true, hit)) return 1;
    PostMove(CommandState == CS_MOVE ? CNT_CMD_MOVETO : CNT_CMD_ATTACKMOVE, hit,
             CVector(kNoDirection, kNoDirection, kNoDirection));
    CommandState = CS_NONE;
    m_CursorKind = kCursorArrow;
    return 1;
  }
  if (!state && CommandState == CS_ATTACK) return ForceAttackAt(x, y), 1;
  if (!state && IsSpellState(CommandState)) {
    CommandState = CommandState == CS_SPELL ? CS_SPELL_CAST : CS_CHARGE_CAST;
    return CastAt(x, y), 1;
  }
  if (CommandState == CS_SHIFT) {
    // With shift still held the state drops to CS_NONE and the same press goes on to start a
    // selection; EndDragSelect polls shift again to decide whether to add to it.
    if (!PollImpulse(kImpulseShift)) return 1;
    CommandState = CS_NONE;
    m_CursorKind = kCursorArrow;
  }
  if (CommandState != CS_NONE) return 1;
  if (!state) {
    EndDragSelect(static_cast<float>(x), static_cast<float>(y));
    return 1;
  }
  // Both corners start at the press, so the rectangle is empty until the mouse moves.
  m_state.selectionCorners[0] = m_state.selectionCorners[1] = CVector2(static_cast<float>(x), static_cast<float>(y));
  m_state.selecting = true;
  SetCapture(this);
  return 1;
}

void CVokaris::EndDragSelect(float x, float y) {
  // A release whose press did not start a selection must neither select nor deselect.
  if (!m_state.selecting) return;
  m_state.selecting = false;
  SetCapture(nullptr);
  m_state.selectionCorners[1] = CVector2(x, y);
  const CVector2& a = m_state.selectionCorners[0];
  const float dx = x - a.x, dy = y - a.y;
  NodeSet nodes;
  std::vector<Node*> collected;
  // Tells a drag from a click by the straight distance: 5 across and 6 down is about 7.8, a click
  // that picks one unit; 6 and 6 is about 8.5, a drag that takes the rectangle.
  if (std::sqrt(dx * dx + dy * dy) >= kDragPixels) {
    m_viewScene->SelectInRect(nodes, a, CVector2(x, y), Classes({"NodeGameUnit"}));
    collected.assign(nodes.begin(), nodes.end());
  } else {
    CVector hit;
    Node* node = Pick(*m_viewScene, static_cast<int32_t>(x), static_cast<int32_t>(y), Classes({"NodeGameUnit"}),
                      TRACE_UNFLAGGED, false, hit);
    if (node) collected.push_back(node);
    m_view.clickFlashTime = 0.0;
  }
  if (collected.empty()) {
    PostCommand(ClientCommand(CNT_CMD_DESELECTUNIT));
    return;
  }
  // Without shift the first unit goes out as CNT_CMD_SELECTUNIT and the rest as additions; with
  // shift they are all additions. Three own units thus give one select and two adds.
  bool first = PollImpulse(kImpulseShift) == 0;
  for (Node* node : collected) {
    const int32_t id = m_viewScene->ServerId(node);
    // Nodes without a server id and units of others are skipped before first is cleared, so they
    // cannot use up the opening select. If no own unit is left, nothing is sent.
    if (id == -1 || Property(node, kPropBelong, -1) != m_LocalBelong) continue;
    CClientPacket packet = ClientCommand(first ? CNT_CMD_SELECTUNIT : CNT_CMD_ADDSELECTUNIT);
    packet.Param1 = id;
    PostCommand(packet);
    first = false;
  }
}

// ---- Right button ----

int CVokaris::OnPickAction(int32_t, char state, const int32_t data[2]) {
  const int32_t x = LowWord(data[0]), y = HighWord(data[0]);
  if (state) {
    if (CommandState == CS_NONE || CommandState == CS_SHIFT) {
      // A direction drag already under way keeps its start point; a further press does not move
      // it.
      if (!m_windows->DirectionHasNode()) {
        m_windows->StartDirection(x, y);
        m_view.rightStart[0] = x;
        m_view.rightStart[1] = y;
      }
    } else if (CommandState == CS_ATTACK) {
      ForceAttackAt(x, y);
    } else if (CommandState == CS_SPELL_CAST || CommandState == CS_CHARGE_CAST) {
      CastAt(x, y);
    }
    return 1;
  }
  // Read before StopDirection, which ends the drag this value comes from.
  const CVector direction = m_windows->Direction();
  m_windows->StopDirection();
  if (CommandState == CS_NONE || CommandState == CS_SHIFT) {
    // The order goes to the point of the press, not of the release, so dragging turns the
    // direction without shifting the target.
    OrderAt(m_view.rightStart[0], m_view.rightStart[1], direction);
  } else if (CommandState == CS_MOVE || CommandState == CS_ATTACK || CommandState == CS_ATTACKMOVE ||
             IsSpellState(CommandState)) {
    // In an armed state the release cancels the command and sends no order.
    CommandState = CS_NONE;
    m_CursorKind = kCursorArrow;
  }
  return 1;
}

// Turns a pick into an order: ground gives a move, or an attack move under CS_SHIFT, and a unit
// that is not the player's gives an attack. A miss gives nothing.
void CVokaris::OrderAt(int32_t x, int32_t y, const CVector& direction) {
  CVector hit;
  Node* node = Pick(*m_viewScene, x, y, Classes({"Landscape", "NodeGameUnit"}), TRACE_FLAGGED, false, hit);
  if (!node) return;
  if (m_viewScene->IsLandscape(node)) {
    m_view.clickFlashTime = 0.0;
    PostMove(CommandState == CS_SHIFT ? CNT_CMD_ATTACKMOVE : CNT_CMD_MOVETO, hit, direction);
    return;
  }
  const int32_t cls = Property(node, kPropClass, -1);
  // A chest without a parent passes the owner test below even if it is the player's own, and goes
  // out under the same attack command as an enemy.
  const bool ownChestOnGround = cls == kClassChest && Property(node, kPropParent, -1) == -1;
  if (Property(node, kPropBelong, -1) == m_LocalBelong && !ownChestOnGround) return;
  const int32_t id = m_viewScene->ServerId(node);
  // A node without a server id cannot be named in a packet, so no order is sent.
  if (id == -1) return;
  CClientPacket packet = ClientCommand(CNT_CMD_ATTACKUNIT);
  packet.Param1 = id;
  PostCommand(packet);
}

void CVokaris::PostMove(uint8_t command, const CVector& point, const CVector& direction) {
  CClientPacket packet = ClientCommand(command);
  packet.Param1 = m_FollowedTroop;
  packet.Param2 = -1;
  packet.Point[0] = point.x;
  packet.Point[1] = point.y;
  // The height of the point is not sent; the order carries x and y.
  packet.Point[2] = 0.0f;
  packet.Vector[0] = direction.x;
  packet.Vector[1] = direction.y;
  packet.Vector[2] = direction.z;
  PostCommand(packet);
}

// Does not ask who owns the unit, unlike OrderAt. The state is cleared after a packet was posted,
// so a miss leaves the command armed.
void CVokaris::ForceAttackAt(int32_t x, int32_t y) {
  CVector hit;
  Node* node = Pick(*m_viewScene, x, y, Classes({"NodeGameUnit"}), TRACE_ALL, false, hit);
  const int32_t id = node ? m_viewScene->ServerId(node) : -1;
  if (id == -1) return;
  CClientPacket packet = ClientCommand(CNT_CMD_FORCEATTACKUNIT);
  packet.Param1 = id;
  PostCommand(packet);
  CommandState = CS_NONE;
  m_CursorKind = kCursorArrow;
}

// Casts the armed spell by its model class: GFlyMagic goes to the ground point under (x, y), as an
// area or a direction cast by its area mode, and GSelectMagic goes to the troop of the last hover.
// Whatever was posted, even nothing, the spell is disarmed at the end.
void CVokaris::CastAt(int32_t x, int32_t y) {
  const GModelEntry* model = ModelOf(m_SpellId);
  if (model && model->Properties && model->Class == CStr("GFlyMagic")) {
    CVector target;
    Pick(*m_viewScene, x, y, Classes({"Landscape"}), TRACE_ALL, true, target);
    const int32_t areaMode = AreaModeOf(*model);
    // Three things must hold together: fog value 0 at the target, fog switched on in the
    // configuration, and an area spell. A direction cast is sent into the fog too.
    const bool fogged = m_viewScene->FogOfWar(target.x, target.y) == 0 &&
                        g_Kernel->GetEngineCfg().m_FogOfWar.GetInt() != 0 && areaMode != 0;
    if (fogged) {
      m_windows->LogAddText(GetString(CStr("FogOfWar")));
    } else {
      CClientPacket packet = ClientCommand(areaMode != 0 ? CNT_CMD_CAST_TO_AREA : CNT_CMD_CAST_TO_DIR);
      packet.Param1 = m_SpellId;
      packet.Param3 = m_SpellType;
      packet.Point[0] = target.x;
      packet.Point[1] = target.y;
      packet.Point[2] = target.z;
      PostCommand(packet);
    }
  } else if (model && model->Properties && model->Class == CStr("GSelectMagic")) {
    CClientPacket packet = ClientCommand(CNT_CMD_CAST_TO_ID);
    packet.Param1 = m_SpellId;
    // The target is the troop the hover announced, not a new pick at (x, y), and is -1 if none was
    // announced. The announcement must therefore still be remembered here.
    packet.Param2 = m_view.overrolledTroop;
    packet.Param3 = m_SpellType;
    PostCommand(packet);
  }
  CommandState = CS_NONE;
  m_CursorKind = kCursorArrow;
  if (m_view.overrolledTroop == -1) return;
  // The announcement is withdrawn; the troop is remembered until the next hover.
  PostOverroll(m_view.overrolledTroop, -1);
}

// ---- Quick spells and charges ----

int CVokaris::OnQuickSpellAction(int32_t impulse, char state, const int32_t*) {
  if (!state) return 1;
  ArmSpell(m_mirrors.QuickSpellLabels(), impulse - kFirstQuickSpell, CS_SPELL, 0);
  return 1;
}

int CVokaris::OnQuickChargeAction(int32_t impulse, char state, const int32_t*) {
  if (!state) return 1;
  ArmSpell(m_mirrors.ChargeLabels(), impulse - kFirstCharge, CS_CHARGE, 1);
  return 1;
}

void CVokaris::ArmSpell(std::span<const std::optional<MagicLabelInfo>> labels, int32_t slot, int32_t armedState,
                        int32_t type) {
  // The range test has to come before the slot is read. A slot without a label is ignored like one
  // out of range.
  if (slot < 0 || slot >= static_cast<int32_t>(labels.size()) || !labels[slot]) return;
  const MagicLabelInfo& label = *labels[slot];
  constexpr int32_t kFullCharge = 100;
  // A label at 99 arms nothing and leaves the current command as it is, but the hover below is
  // still refreshed.
  if (label.charge >= kFullCharge) {
    CommandState = armedState;
    m_SpellId = label.modelNum;
    m_SpellType = type;
    if (type == 0 && m_eventSound) m_eventSound->Play(ES_SELECT_QUICKSPELL);
  }
  RefreshSpellHover();
}

void CVokaris::RefreshSpellHover() {
  // The label last hovered may have gone with its troop; then there is nothing to refresh.
  if (m_mirrors.TroopLabels().count(m_view.hoveredLabelTroop) == 0) return;
  float x = static_cast<float>(GetMouseX()), y = static_cast<float>(GetMouseY());
  // Converts x and y in place; without a renderer the mouse position is passed on unconverted.
  if (IRenderer* renderer = GetRenderer()) renderer->AbsToRel(x, y);
  m_windows->OverrollLabelAt(m_view.hoveredLabelTroop, x, y);
}

// ---- Troop groups ----

const TroopState* CVokaris::LabelledTroop(int32_t troopId) const {
  // A troop counts only if both its label and its state are mirrored. Null is how the group code
  // learns that a stored id has gone.
  if (m_mirrors.TroopLabels().count(troopId) == 0) return nullptr;
  const auto troop = m_mirrors.Troops().find(troopId);
  return troop == m_mirrors.Troops().end() ? nullptr : &troop->second;
}

int CVokaris::OnStoreGroupAction(int32_t impulse, char state, const int32_t*) {
  const int32_t group = impulse - kFirstStoreGroup;
  if (group < 0 || group >= GameViewState::kGroupCount) return 0;
  // Replaces the group's former content, so storing with nothing selected empties it.
  if (state) m_view.troopGroups[group] = SelectedTroops;
  return 1;
}

int CVokaris::OnSelectGroupAction(int32_t impulse, char state, const int32_t*) {
  const int32_t group = impulse - kFirstSelectGroup;
  if (group < 0 || group >= GameViewState::kGroupCount) return 0;
  if (!state) return 1;
  const uint32_t now = RealNow();
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x100 it is 512
  // ms, still a double press.
  const bool doublePress = m_view.lastGroupImpulse == impulse && now - m_view.lastGroupTime <= kDoublePressMs;
  std::vector<int32_t>& troops = m_view.troopGroups[group];
  int32_t strongest = -1;
  int32_t strength = 0;
  // Has to run before the loop below, which reads the strength without a null check. The ids are
  // dropped from the stored group itself, so they do not come back on a later press.
  std::erase_if(troops, [this](int32_t id) { return !LabelledTroop(id); });
  for (int32_t id : troops) {
    const int32_t value = LabelledTroop(id)->strength;
    // Searched on a double press alone. Strengths 30, 50, 50 pick the second troop, as an equal
    // one does not replace it; with none above 0, strongest stays -1 and the view is not moved.
    if (doublePress && value > 0 && value > strength) {
      strongest = id;
      strength = value;
    }
  }
  for (size_t i = 0; i < troops.size(); ++i) {
    CClientPacket packet = ClientCommand(i == 0 ? CNT_CMD_SELECTUNIT : CNT_CMD_ADDSELECTUNIT);
    packet.Param1 = troops[i];
    PostCommand(packet);
  }
  // The local selection follows at once, alongside the packets. An empty group leaves the present
  // selection standing.
  if (!troops.empty()) SelectedTroops = troops;
  m_view.lastGroupImpulse = impulse;
  // Renewed on double presses too, so a quick third press centres again.
  m_view.lastGroupTime = now;
  if (doublePress && strongest != -1) CenterOnTroop(strongest);
  return 1;
}

int CVokaris::OnNextTroopAction(int32_t, char state, const int32_t*) {
  if (!state) return 1;
  const std::map<int32_t, TroopLabelInfo>& labels = m_mirrors.TroopLabels();
  if (labels.empty()) {
    // With no labels there is nobody to follow, and -1 matches no troop.
    m_FollowedTroop = -1;
    return 1;
  }
  auto next = labels.upper_bound(m_FollowedTroop);
  // Steps through the ids in ascending order and wraps. With 3, 7 and 12, following 7 leads to 12
  // and 12 leads to 3; following 5, which has no label, starts over at 3 and not at 7.
  if (labels.count(m_FollowedTroop) == 0 || next == labels.end()) next = labels.begin();
  m_FollowedTroop = next->first;
  return 1;
}

// ---- The per-frame cursor ----

void CVokaris::UpdateCommandCursor(float dt) {
  switch (CommandState) {
    case CS_NONE:
      // Catches shift without a mouse move. A held left button is excluded so that a selection
      // drag stays in CS_NONE, which its release needs to reach EndDragSelect.
      if (PollImpulse(kImpulseShift) && !PollImpulse(kImpulseLeft)) {
        if (!m_view.ownUnitBlock) {
          CommandState = CS_SHIFT;
          m_CursorKind = kCursorAttack;
          return;
        }
      }
      // A click sets the flash time to 0, which turns the arrow into the click cursor until
      // kClickFlashSeconds have passed. Just these two cursors are swapped, so a hover cursor such
      // as attack or take stays.
      if (m_CursorKind == kCursorClick && m_view.clickFlashTime >= GameViewState::kClickFlashSeconds) {
        m_CursorKind = kCursorArrow;
      } else if (m_CursorKind == kCursorArrow && m_view.clickFlashTime < GameViewState::kClickFlashSeconds) {
        m_CursorKind = kCursorClick;
      }
      // Added after the test, so the first frame after a click still sees 0 and shows the flash,
      // however long that frame was.
      m_view.clickFlashTime += dt;
      return;
    case CS_ATTACK: m_CursorKind = kCursorAttack; return;
    case CS_SHIFT:
      // Ends the state when the key goes up over a resting mouse; UpdateHover would notice it only
      // on the next move.
      if (!PollImpulse(kImpulseShift)) {
        CommandState = CS_NONE;
        m_CursorKind = kCursorArrow;
      }
      return;
    case CS_SPELL:
    case CS_CHARGE: m_CursorKind = kCursorMagic; return;
    // The remaining states keep the cursor that the mouse handlers chose.
    default: return;
  }
}

// ---- Commands to the server ----

void CVokaris::PostCommand(const CClientPacket& packet) const {
  SmartNetManager* net = SmartNetManager::g_NetManager;
  // Callers pass packets that live on their own stacks, so the queue must take a copy. Without a
  // net manager the command is dropped silently.
  if (net) net->ClientToServer().PushCopy(&packet.hdr);
}
