/*
 * Draws a point light through the lights server, keeping the set colour and radius apart from the
 * current ones. Update refreshes the current pair, scaling the radius by the pattern, and asks to
 * run again 50 ms later. Render sends what the last Update left, so the record's colour and radius
 * follow a newly set value only at the next Update.
 */
#include "engine/scene/NodePointLightSource.h"

#include <cstring>

#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"

RT_IMPLEMENT_CLASS(NodePointLightSource, Node, nullptr)

NodePointLightSource::NodePointLightSource() { JoinScene(NODE_ON_UPDATE_LIST | NODE_SERVER_DATA); }

// The report flag is left out, so a copy with a bad letter reports it on its own.
NodePointLightSource::NodePointLightSource(const NodePointLightSource& other)
    : Node(other),
      m_currentRadius(other.m_currentRadius),
      m_currentColor(other.m_currentColor),
      m_color(other.m_color),
      m_radius(other.m_radius),
      m_pattern(other.m_pattern) {
  JoinScene(NODE_ON_UPDATE_LIST | NODE_SERVER_DATA);
}

// While this destructor runs, virtual calls such as GetServer still reach this class; once ~Node
// runs they no longer do.
NodePointLightSource::~NodePointLightSource() { LeaveScene(); }

Object* NodePointLightSource::Clone() const { return new NodePointLightSource(*this); }

int NodePointLightSource::ReadFromXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Node::ReadFromXmlNode(document, element)) return 0;
  SetPattern(element->GetAttribute("nplsBrightness"));
  // This and the colour below start at 0, so a missing attribute gives 0, not the constructor's 10
  // and white.
  float radius = 0.0f;
  ReadXmlFloats(&radius, 1, element, "nplsRadius");
  m_radius = radius;
  int32_t color = 0;
  ReadXmlIntAttr(&color, element, "nplsColor");
  m_color = static_cast<uint32_t>(color);
  return 1;
}

int NodePointLightSource::WriteToXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Node::WriteToXmlNode(document, element)) return 0;
  element->SetAttribute("nplsBrightness", m_pattern.c_str());
  element->SetAttribute("nplsRadius", CStr::format_("%.3f", m_radius).c_str());
  element->SetAttribute("nplsColor", CStr::format_("%u", m_color).c_str());
  return 1;
}

void NodePointLightSource::SetPattern(const char* text) {
  m_pattern = text ? text : "";
  m_reportedBadLetter = false;
}

int NodePointLightSource::CopyPattern(char* buffer, int capacity) const {
  const int length = m_pattern.length();
  if (!buffer || capacity <= 0) return length;
  // One byte is kept for the terminator: length 4 with capacity 4 copies 3 characters, yet the
  // result is still 4.
  const int copied = length < capacity ? length : capacity - 1;
  if (copied > 0) std::memcpy(buffer, m_pattern.c_str(), static_cast<std::size_t>(copied));
  buffer[copied] = '\0';
  return length;
}

int32_t* NodePointLightSource::PropertyField(int id) {
  if (id == NODE_PROP_ITEM) return &m_item;
  return id == NODE_PROP_LIGHT_COLOR ? reinterpret_cast<int32_t*>(&m_color) : nullptr;
}

int NodePointLightSource::SetProperty(int id, const void* value) {
  if (id == NODE_PROP_LIGHT_RADIUS && value) {
    m_radius = *static_cast<const float*>(value);
    return 1;
  }
  if (id == NODE_PROP_LIGHT_PATTERN && value) {
    SetPattern(static_cast<const char*>(value));
    return 1;
  }
  return Node::SetProperty(id, value);
}

int NodePointLightSource::GetProperty(int id, void* result) {
  if (id == NODE_PROP_LIGHT_RADIUS && result) {
    *static_cast<float*>(result) = m_radius;
    return 1;
  }
  if (id == NODE_PROP_LIGHT_PATTERN && result) {
    *static_cast<const char**>(result) = m_pattern.c_str();
    return 1;
  }
  return Node::GetProperty(id, result);
}

int NodePointLightSource::EnumProperties(void* sink) {
  Node::EnumProperties(sink);
  if (sink) {
    static_cast<NodePropertySet*>(sink)->insert(
        {NODE_PROP_ITEM, NODE_PROP_LIGHT_COLOR, NODE_PROP_LIGHT_RADIUS, NODE_PROP_LIGHT_PATTERN});
  }
  return 1;
}

DataServer* NodePointLightSource::GetServer() const { return GetSceneServer(SERVER_LIGHTS); }

float NodePointLightSource::PatternFactor(int32_t now) {
  const int64_t length = m_pattern.length();
  const int64_t cycle = UsableCycleMs(length * kStepMs);
  // Negative times count as 0, since a negative remainder would index before the text. With a 150
  // ms cycle, 170 gives 170 % 150 = 20 and so letter 0; 260 gives 110 and letter 2.
  const int64_t t = now > 0 ? now : 0;
  const int64_t index = (t % cycle) / kStepMs;
  const char letter = m_pattern.c_str()[index];
  if (!(letter >= 'a' && letter <= 'z') && !m_reportedBadLetter) {
    m_reportedBadLetter = true;
    VOK_LOG(LOG_INFO, CStr("m_brightness[curFrame] >= 'a' && m_brightness[curFrame] <= 'z' failed for node ") + m_name);
  }
  // Each step in the alphabet takes off 0.04: 'a' gives 1.0, 'k' gives 1 - 10 * 0.04 = 0.6, 'z'
  // gives 0.
  return 1.0f - static_cast<float>(letter - 'a') * 0.04f;
}

int NodePointLightSource::Update(int32_t, int32_t now) {
  // Added as unsigned, because a signed sum could overflow near the top of the clock's range.
  m_nextUpdate = static_cast<int32_t>(static_cast<uint32_t>(now) + kStepMs);
  m_currentRadius = m_pattern.empty() ? m_radius : PatternFactor(now) * m_radius;
  m_currentColor = m_color;
  return 1;
}

int NodePointLightSource::Render(int32_t, const CMatrix*, void*, void*) {
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  // Lowered by the set radius, not the current one, so that a flickering pattern does not move the
  // light up and down.
  const CVector position(m_worldPos.x, m_worldPos.y, m_worldPos.z - m_radius);
  LightRenderRecord record{&position, m_currentRadius, m_currentColor};
  server->RenderItem(m_item, &record);
  return 1;
}

int NodePointLightSource::ComputeBounds() {
  m_localBox = BBox();
  if (m_item == -1) return 0;
  // The set radius again, so the box does not change with the pattern.
  m_localBox.min = CVector(-m_radius, -m_radius, -m_radius);
  m_localBox.max = CVector(m_radius, m_radius, m_radius);
  return 1;
}
