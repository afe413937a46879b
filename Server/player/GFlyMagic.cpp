/*
 * Flies a spell to its target and then lets it act on what lies around it. The launches that take
 * client coordinates convert them, and every launch ends in Launch, which fixes the start point,
 * target point and start velocity. Update drives the rest: MoveStep derives the position from
 * those values and FlightTime until a stop sets Reached, and from that same step on FindTargets
 * feeds RunActions. The launch values must stay unchanged in flight, because each step computes
 * the position afresh from them.
 */
#include "Server/player/GFlyMagic.h"

#include <algorithm>
#include <cmath>

#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "Server/player/GMagicScript.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/XmlDocument.h"

RT_IMPLEMENT_CLASS(GFlyMagic, GMagic, GFlyMagicExportTable())

namespace {

constexpr float kBallisticGravity = 0.01f;
constexpr float kDefaultVelocity = 14.0f;
// Below these a horizontal distance, a speed or a flight line counts as none.
constexpr float kNoDistance = 0.001f;
// The spread of an aim at an object: a random angle and up to 0.2 units.
constexpr float kSpreadAngle = 0.00019175345f;
// Both spread factors are a range divided by 32767: 2 pi for the angle and 0.2 for the radius, so
// a draw of 32767 gives a full turn and 0.2 units.
constexpr float kSpreadRadius = 0.000006103702f;
// Divides a client ground height to get the server height.
constexpr float kClientPerServer = 10.0f;
constexpr float kDebugSmallRadius = 0.25f;
constexpr int32_t kDebugColour = static_cast<int32_t>(0xFFFF0000u);

// The ground's client height under a server point; flat ground at 0 without an engine.
float GroundUnder(const CVector& server) {
  ServerEngineServices* engine = GetServerEngineServices();
  if (!engine) return 0.0f;
  const CVector client = GObj::ServerToClient(server);
  return engine->GetGroundHeight(client.x, client.y);
}

bool DebugDrawing() { return g_Kernel && g_Kernel->m_engineCfg && g_Kernel->GetEngineCfg().m_IDDebug.GetInt() > 0; }

}  // namespace

// The base record is read first. Without a "Properties" element the flight fields keep the
// defaults of their declarations.
void GFlyMagicModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  GMagicModelProperties::LoadFromXML(document, element);
  if (!document || !element) return;
  ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
  if (properties->IsNull() || !properties->IsKind(XML_ELEMENT)) return;
  ReadFloatAttr(properties.get(), "Gravitation", Gravitation);
  ReadFloatAttr(properties.get(), "HorizontalVelocity", HorizontalVelocity);
  // A spell that does not move forward would never reach its target, nor end.
  if (!(HorizontalVelocity > kNoDistance)) {
    // The negated test also catches NaN. StartVelocityFor divides by this speed, so the value is
    // replaced before any launch can use it.
    VOK_LOGF(LOG_INFO, "Warning: GFlyMagic model %d: HorizontalVelocity %g is not above 0; 14 is taken", m_ModelNum,
             static_cast<double>(HorizontalVelocity));
    HorizontalVelocity = kDefaultVelocity;
  }
  ReadFloatAttr(properties.get(), "MaxAngle", MaxAngle);
  ReadFloatAttr(properties.get(), "TargetRadius", TargetRadius);
  ReadIntAttr(properties.get(), "AreaMode", AreaMode);
}

GFlyMagic::GFlyMagic() { m_Flags |= GOBJ_VISIBLE; }

GFlyMagic::~GFlyMagic() = default;

Object* GFlyMagic::Clone() const { return new GFlyMagic(); }

// Lets the flight code read its values without a null test; the shared default record serves
// spells whose model has no record of this class.
const GFlyMagicModelProperties& GFlyMagic::Flight() const {
  static const GFlyMagicModelProperties kDefaults;
  return m_Properties ? *m_Properties : kDefaults;
}

int GFlyMagic::InitFromProperties() {
  // The cast gives null for a record of another class; the spell then flies on the defaults of
  // Flight and keeps the m_ColRadius it had. That radius serves both the avatar test and the
  // target search.
  m_Properties = dynamic_cast<const GFlyMagicModelProperties*>(InitFromModel());
  if (m_Properties) m_ColRadius = m_Properties->TargetRadius;
  return 1;
}

void GFlyMagic::MoveTo(const CVector& pos) { GObj::MoveTo(pos); }

CVector GFlyMagic::StartVelocityFor(const CVector& start, const CVector& target) const {
  const float g = Flight().Gravitation;
  const float v = Flight().HorizontalVelocity;
  const CVector across(target.x - start.x, target.y - start.y, 0.0f);
  const float d = across.length();
  // A launch straight up or down (a unit's death spell starts and ends at the unit) has no
  // arc: it flies along the line, and the overshoot test stops it at the target.
  if (std::fabs(g) > kBallisticGravity && d > kNoDistance && std::fabs(v) > kNoDistance) {
    // The flight over the ground takes d / v seconds, and the vertical speed is chosen so that the
    // arc is at the target's height at that moment. With g = -2, v = 10, d = 20 and equal heights,
    // z is 20 * 2 / 20 = 2; after 2 seconds the height is 2 * 2 - 2 * 4 / 2 = 0.
    CVector velocity = across.normalized() * v;
    velocity.z = (target.z - start.z) * v / d - d * g / (2.0f * v);
    return velocity;
  }
  return (target - start).normalized() * v;
}

void GFlyMagic::Launch(const CVector& start, const CVector& target) {
  StartPos = start;
  TargetPos = target;
  FlightTime = 0.0f;
  // Only ever set here, so a flag restored by LoadState is not lost when GetPlayer finds nobody.
  if (GetPlayer()) PlayerOwned = true;
  StartVelocity = StartVelocityFor(start, target);
  MoveTo(start);
  m_Dir = StartVelocity.normalized();
  if (m_Properties) ShowStartEffects(*m_Properties);
}

// Solves for the meeting time in the ground plane, then gives the aim the unit's present height
// above ground at the predicted point. The square of m_Velocity stands for the squared length of
// vt, so m_Dir has to be a unit vector.
bool GFlyMagic::LeadUnit(const GObj& unit, const CVector& start, CVector& aim) const {
  const CVector p = unit.m_Pos;
  const float above = GObj::ServerToClient(p).z - GroundUnder(p);
  const CVector d(p.x - start.x, p.y - start.y, 0.0f);
  const CVector vt = unit.m_Dir * unit.m_Velocity;
  const float v = Flight().HorizontalVelocity;
  // The time t at which the spell, at speed v from the start, meets the unit moving on at vt:
  // |d + vt t| = v t, so a t^2 + 2 b t + |d|^2 = 0.
  const float b = dot(vt, d);
  const float a = unit.m_Velocity * unit.m_Velocity - v * v;
  const float disc = b * b - a * dot(d, d);
  // No real root means the spell cannot catch the unit; nearly equal speeds would make the divisor
  // a vanish.
  if (!(disc >= 0.0f) || !(std::fabs(a) > 0.01f)) return false;
  const float r = std::sqrt(disc);
  // For a spell faster than the unit the roots have opposite signs and the larger one lies ahead
  // in time. With v = 10 and a unit 8 away crossing at speed 6, a = -64, b = 0 and r = 64, so t =
  // 1: the unit has moved 6 and the spell 10.
  const float t = std::max((-b + r) / a, (-b - r) / a);
  if (!(t >= 0.0f)) return false;
  const CVector q = p + vt * t;
  aim = CVector(q.x, q.y, (GroundUnder(q) + above) / kClientPerServer);
  return true;
}

void GFlyMagic::LaunchAtObject(const CVector& start, int32_t objId) {
  const GObj* object = magic::FindObject(objId);
  // Without the object no launch takes place, and the spell keeps its earlier flight values.
  if (!object) return;
  const float theta = static_cast<float>(Random::Process().Next()) * kSpreadAngle;
  const float rho = static_cast<float>(Random::Process().Next()) * kSpreadRadius;
  const CVector spread(rho * std::cos(theta), rho * std::sin(theta), 0.0f);
  // Raises the aim by half the working radius above the object's position.
  const CVector lift(0.0f, 0.0f, Flight().TargetRadius / 2.0f);
  // A unit is aimed at where it will be when the spell arrives, when it can be.
  CVector aim = object->m_Pos;
  if (magic::IsClass(object, "GUnit")) LeadUnit(*object, start, aim);
  Launch(start, aim + lift + spread);
}

void GFlyMagic::LaunchToName(const CVector& start, const CStr& name) {
  const GObjContainer* container = GObjContainer::Instance();
  const GObj* object = container ? container->GetEntityByObjName(name) : nullptr;
  if (object) LaunchAtObject(GObj::ClientToServer(start), object->m_ObjID);
}

void GFlyMagic::LaunchToID(const CVector& start, int32_t objId) { LaunchAtObject(GObj::ClientToServer(start), objId); }

void GFlyMagic::LaunchToPos(const CVector& start, const CVector& target) {
  Launch(GObj::ClientToServer(start), GObj::ClientToServer(target));
}

void GFlyMagic::StopAt(const CVector& pos) {
  Reached = true;
  MoveTo(pos);
}

void GFlyMagic::MoveStep(float dt) {
  const GFlyMagicModelProperties& flight = Flight();
  if (DebugDrawing()) {
    const CVector centre(TargetPos.x, TargetPos.y, TargetPos.z + 0.1f);
    SendDebugCircle(centre, m_ColRadius, kDebugColour);
    SendDebugCircle(centre, kDebugSmallRadius, kDebugColour);
  }
  // The target point is taken at once, so no ground, overshoot or avatar test runs for such a
  // spell.
  if (flight.AreaMode) StopAt(TargetPos);
  if (Reached) return;
  const float t = FlightTime + dt;
  FlightTime = t;
  const float g = flight.Gravitation;
  // Velocity and position both come from the total time, not from the previous step, so rounding
  // does not build up. With a start z speed of 2 and g = -2, at t = 1 the vertical speed is 0 and
  // the rise is 2 - 1 = 1, the top of the arc.
  const CVector velocity = StartVelocity + CVector(0.0f, 0.0f, g * t);
  m_Velocity = velocity.length();
  m_Dir = velocity.normalized();
  const CVector next = StartPos + StartVelocity * t + CVector(0.0f, 0.0f, g * t * t / 2.0f);
  // Both tests look at the next point before the spell moves there, and each places the spell
  // itself when it stops. The ground goes first, so a step that is both below ground and past the
  // target ends at the ground.
  if (StopAtGround(next) || StopBeyondTarget(next)) return;
  MoveTo(next);
  // Runs after MoveTo because the query is centred on m_Pos. The spell stays where it touched the
  // avatar.
  if (PlayerOwned && MeetsEnemyAvatar()) Reached = true;
}

bool GFlyMagic::StopAtGround(const CVector& next) {
  const float ground = GroundUnder(next);
  // Compared in client height, then divided back to server height for the stop. A point exactly at
  // ground level flies on.
  if (!(GObj::ServerToClient(next).z < ground)) return false;
  StopAt(CVector(next.x, next.y, ground / kClientPerServer));
  return true;
}

bool GFlyMagic::StopBeyondTarget(const CVector& next) {
  const CVector line = TargetPos - StartPos;
  const float length = line.length();
  // A spell launched at its own start point has arrived: there is no line to pass.
  if (!(length > kNoDistance) || dot(next - StartPos, line) / length > length) {
    StopAt(TargetPos);
    return true;
  }
  return false;
}

bool GFlyMagic::MeetsEnemyAvatar() const {
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  if (!grid) return false;
  std::vector<GAllocObj*> found;
  grid->QueryRadius(found, m_Pos, m_ColRadius);
  for (const GAllocObj* object : found) {
    if (magic::IsClass(object, "GPlayer") && object->m_Belong != m_Belong) return true;
  }
  return false;
}

std::vector<GObj*> GFlyMagic::FindTargets() const {
  std::vector<GObj*> result;
  if (const GSpatialGrid* grid = GSpatialGrid::GetInstance()) {
    std::vector<GAllocObj*> found;
    grid->QueryRadius(found, m_Pos, m_ColRadius);
    result.assign(found.begin(), found.end());
  }
  const GMagicModelProperties& properties = Flight();
  // A model that names no target classes affects everything in range, and no troops are added.
  if (properties.TargetClasses.empty()) return result;
  // The troop of a unit in range is a target when troops are.
  const std::size_t found = result.size();
  // The bound is fixed before the loop because parents are appended to the same list; indices stay
  // valid when it reallocates. Three units of one troop add that troop once, and the final filter
  // drops the units unless their own class is a target too.
  for (std::size_t i = 0; i < found; ++i) {
    if (result[i]->m_ParentID == -1) continue;
    GObj* parent = magic::FindObject(result[i]->m_ParentID);
    if (!parent || !properties.IsTargetClass(parent->GetClassName())) continue;
    if (std::find(result.begin(), result.end(), parent) == result.end()) result.push_back(parent);
  }
  std::erase_if(result, [&](const GObj* object) { return !properties.IsTargetClass(object->GetClassName()); });
  return result;
}

// The search is repeated in every step after the stop, so objects may enter or leave the effect.
// Targets keeps ids, while the pointers serve only this call.
void GFlyMagic::Update(float dt, int32_t) {
  MoveStep(dt);
  if (!Reached) return;
  const std::vector<GObj*> targets = FindTargets();
  Targets.clear();
  for (const GObj* target : targets) Targets.push_back(target->m_ObjID);
  RunActions(dt, targets);
}

void GFlyMagic::SaveState(XmlDocument* document, XmlNode* element) {
  GMagic::SaveState(document, element);
  // Three decimals are kept, so 1.23456 is saved as 1.235, and the reloaded spell resumes at that
  // point of its path.
  element->SetAttribute("FlightTime", CStr::format_("%.3f", static_cast<double>(FlightTime)).c_str());
  element->SetAttribute("StartVelocity", magic::FormatVector(StartVelocity).c_str());
  element->SetAttribute("Reached", Reached ? "1" : "0");
  // Kept so that a loaded spell in flight still stops at enemy avatars.
  element->SetAttribute("PlayerOwned", PlayerOwned ? "1" : "0");
}

void GFlyMagic::LoadState(XmlDocument* document, XmlNode* element) {
  GMagic::LoadState(document, element);
  ReadFloatAttr(element, "FlightTime", FlightTime);
  ReadVectorAttr(element, "StartVelocity", StartVelocity);
  int32_t flag = 0;
  ReadIntAttr(element, "Reached", flag);
  Reached = flag != 0;
  // Cleared between the two reads so that the value of Reached cannot carry over into PlayerOwned.
  flag = 0;
  ReadIntAttr(element, "PlayerOwned", flag);
  PlayerOwned = flag != 0;
}
