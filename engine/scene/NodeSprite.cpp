/*
 * Draws a sprite whose animation depends on the clock rather than on stored progress: Render reads
 * the time once and works out angle and phase from it and the node's fields, so there is no Update
 * here and nothing to advance between frames. PropertyField gives access to the integer fields and
 * also serves the XML reader and writer.
 */
#include "engine/scene/NodeSprite.h"

#include <cmath>

#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"

RT_IMPLEMENT_CLASS(NodeSprite, Node, nullptr)

namespace {

constexpr float kFullTurn = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

// The attributes in the order they are written, with the property behind each.
struct SpriteAttribute {
  const char* name;
  int id;
};
// One table drives both reading and writing. Each id must be one PropertyField knows, since the
// writer dereferences its result directly.
constexpr SpriteAttribute kAttributes[] = {
    {"sprColor", NODE_PROP_SPRITE_COLOR},          {"sprAngularSpeed", NODE_PROP_SPRITE_ROTATION_PERIOD},
    {"sprIfps", NODE_PROP_SPRITE_CYCLE},           {"sprTimeStarted", NODE_PROP_SPRITE_TIME_STARTED},
    {"sprMode", NODE_PROP_SPRITE_MODE},            {"sprLooped", NODE_PROP_SPRITE_LOOPED},
};

}  // namespace

Object* NodeSprite::Clone() const { return new NodeSprite(*this); }

int32_t* NodeSprite::PropertyField(int id) {
  switch (id) {
    case NODE_PROP_ITEM:
      return &m_item;
    case NODE_PROP_SPRITE_MODE:
      return &m_mode;
    case NODE_PROP_SPRITE_COLOR:
      return reinterpret_cast<int32_t*>(&m_color);
    case NODE_PROP_SPRITE_TIME_STARTED:
      return &m_timeStarted;
    case NODE_PROP_SPRITE_CYCLE:
      return &m_cycle;
    case NODE_PROP_SPRITE_ROTATION_PERIOD:
      return &m_rotationPeriod;
    case NODE_PROP_SPRITE_LOOPED:
      return &m_looped;
    default:
      return nullptr;
  }
}

int NodeSprite::ReadFromXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Node::ReadFromXmlNode(document, element)) return 0;
  for (const SpriteAttribute& attribute : kAttributes) ReadXmlIntAttr(PropertyField(attribute.id), element, attribute.name);
  return 1;
}

int NodeSprite::WriteToXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Node::WriteToXmlNode(document, element)) return 0;
  for (const SpriteAttribute& attribute : kAttributes) {
    // Written as unsigned, so white appears as 4294967295; a negative field such as a rotation
    // period of -1 takes the same form.
    const uint32_t value = static_cast<uint32_t>(*PropertyField(attribute.id));
    element->SetAttribute(attribute.name, CStr::format_("%u", value).c_str());
  }
  return 1;
}

int NodeSprite::EnumProperties(void* sink) {
  Node::EnumProperties(sink);
  if (sink) {
    static_cast<NodePropertySet*>(sink)->insert({NODE_PROP_ITEM, NODE_PROP_SPRITE_LOOPED, NODE_PROP_SPRITE_MODE,
                                                 NODE_PROP_SPRITE_COLOR, NODE_PROP_SPRITE_TIME_STARTED,
                                                 NODE_PROP_SPRITE_CYCLE});
  }
  return 1;
}

DataServer* NodeSprite::GetServer() const { return GetSceneServer(SERVER_SPRITES); }

float NodeSprite::Phase(uint32_t now) const {
  // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFF00 and a time of
  // 0x100 give 512 ms.
  const uint32_t since = now - static_cast<uint32_t>(m_timeStarted);
  const float phase = static_cast<float>(since) / static_cast<float>(UsableCycleMs(m_cycle));
  // Over a 1500 ms cycle, 3750 ms is phase 2.5 when looped and 1 when not.
  return (m_looped == 0 && phase > 1.0f) ? 1.0f : phase;
}

float NodeSprite::Angle(uint32_t now) const {
  if (m_rotationPeriod != 0) {
    // Signed 64 bits keep the unsigned time positive and a negative period negative: at 500 ms a
    // period of 2000 gives a quarter turn, and -2000 a quarter turn the other way.
    const int64_t period = m_rotationPeriod;
    return static_cast<float>(static_cast<int64_t>(now) % period) / static_cast<float>(period) * kFullTurn;
  }
  const CMatrix r = m_rotation.ToMatrix();
  const float tilt = std::asin(-r.m[9]);
  // At a tilt of a quarter turn m[1] and m[5] are both about 0 and hold no angle, so 0 is used.
  if (tilt >= kHalfPi || tilt <= -kHalfPi) return 0.0f;
  return std::atan2(r.m[1], r.m[5]);
}

int NodeSprite::Render(int32_t, const CMatrix*, void*, void*) {
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  const uint32_t now = static_cast<uint32_t>(CurrentTime());
  SpriteRenderRecord record;
  record.position = &m_worldPos;
  const CVector column0(m_worldMatrix.m[0], m_worldMatrix.m[4], m_worldMatrix.m[8]);
  const CVector column1(m_worldMatrix.m[1], m_worldMatrix.m[5], m_worldMatrix.m[9]);
  // The value shrinks as the scale grows: a column of length 1 gives 0.05, one of length 2 gives
  // 0.025.
  record.sizeX = 1.0f / (20.0f * column0.length());
  record.sizeY = 1.0f / (20.0f * column1.length());
  record.angle = Angle(now);
  record.colour = m_color;
  record.mode = m_mode;
  record.phase = Phase(now);
  server->RenderItem(m_item, &record);
  return 1;
}

int NodeSprite::ComputeBounds() {
  // A fixed box, whatever the item or the mode.
  m_localBox.min = CVector(-5.0f, -5.0f, -1.0f);
  m_localBox.max = CVector(5.0f, 5.0f, 1.0f);
  return 1;
}
