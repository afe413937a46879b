// The node element: Object's name, class and children, then the transform ("org", "orgRel",
// "rot", "scale") and the item ("id"). Numbers are written "%.3f" (positions, scales) and
// "%.4f" (rotations); attributes at their defaults are left out.
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/app/DataServer.h"
#include "engine/scene/Node.h"

namespace {

bool IsZero(const CVector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
bool IsUnit(const CVector& v) { return v.x == 1.0f && v.y == 1.0f && v.z == 1.0f; }

CStr FormatVector(const CVector& v) { return CStr::format_("%.3f %.3f %.3f", v.x, v.y, v.z); }

}  // namespace

int Node::WriteToXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Object::WriteToXmlNode(document, element)) return 0;
  if (!IsZero(m_origin)) element->SetAttribute("org", FormatVector(m_origin).c_str());
  // The flag is kept even at the origin, where "org" itself is left out: the height above
  // the ground must survive the file.
  if (!IsZero(m_origin) || m_followsTerrain) {
    element->SetAttribute("orgRel", CStr::format_("%d", m_followsTerrain ? 1 : 0).c_str());
  }
  if (!m_rotation.IsIdentity()) {
    element->SetAttribute(
        "rot", CStr::format_("%.4f %.4f %.4f %.4f", m_rotation.x, m_rotation.y, m_rotation.z, m_rotation.w).c_str());
  }
  if (!IsUnit(m_scale)) element->SetAttribute("scale", FormatVector(m_scale).c_str());
  if (m_item != -1) {
    DataServer* server = GetServer();
    const CStr id = server ? server->GetItemName(m_item) : CStr::format_("%d", m_item);
    element->SetAttribute("id", id.c_str());
  }
  return 1;
}

int Node::ReadFromXmlNode(XmlDocument* document, XmlNode* element) {
  if (!Object::ReadFromXmlNode(document, element)) return 0;
  float origin[3] = {0.0f, 0.0f, 0.0f};
  ReadXmlFloats(origin, 3, element, "org");
  m_origin = CVector(origin[0], origin[1], origin[2]);
  int relative = 0;
  ReadXmlIntAttr(&relative, element, "orgRel");
  m_followsTerrain = relative != 0 ? 1 : 0;
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  ReadXmlFloats(rotation, 4, element, "rot");
  m_rotation = Quaternion{rotation[0], rotation[1], rotation[2], rotation[3]};
  float scale[3] = {0.0f, 0.0f, 0.0f};
  if (!element->GetAttribute("scale")) scale[0] = scale[1] = scale[2] = 1.0f;
  ReadXmlFloats(scale, 3, element, "scale");
  m_scale = scale[0] == 0.0f ? CVector(1.0f, 1.0f, 1.0f) : CVector(scale[0], scale[1], scale[2]);
  m_dirty = NODE_DIRTY_SCALE;
  m_boundsDirty = 1;
  return 1;
}

int Node::ReadItemFromXmlNode(XmlDocument*, XmlNode* element) {
  const char* text = element ? element->GetAttribute("id") : nullptr;
  if (!text) return 1;
  DataServer* server = GetServer();
  if (!server) {
    ReadXmlIntAttr(&m_item, element, "id");
    return 1;
  }
  int32_t index = server->GetItemByName(text);
  if (index == -1) {
    VOK_LOG(LOG_INFO, CStr("ReadFromXmlNode: GetItemByName for name = ") + text + " failed for node " + m_name);
  }
  SetProperty(NODE_PROP_ITEM, &index);
  return 1;
}
