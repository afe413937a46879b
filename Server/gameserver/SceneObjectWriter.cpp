#include "Server/gameserver/SceneObjectWriter.h"

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/param/XmlChildren.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

// Objects nested deeper are not written; the scene reader stops at the same depth.
constexpr int32_t kMaxNesting = 64;

}  // namespace

SceneObjectWriter::SceneObjectWriter(XmlDocument* document, const GObjContainer& container)
    : m_Document(document) {
  for (GObj* object : container.GetObjects()) {
    ++m_Visits;
    const int32_t parent = object->m_ParentID;
    const bool held = parent != -1 && parent != object->m_ObjID &&
                      container.GetEntityByObjID(static_cast<uint32_t>(parent)) != nullptr;
    if (held) {
      m_Children[parent].push_back(object);
    } else {
      m_Top.push_back(object);
    }
  }
}

void SceneObjectWriter::Write(XmlNode* scene) {
  for (GObj* object : m_Top) WriteObject(object, scene, 0);
}

// An object that wrote child objects itself (a troop its units, in its own order) wrote all
// it means to keep; writing them again would load them twice.
void SceneObjectWriter::WriteObject(GObj* object, XmlNode* parent, int32_t depth) {
  ++m_Visits;
  ref_ptr<XmlNode> saved = m_Document->CreateNode(XML_ELEMENT, "object");
  object->SaveToXML(m_Document, saved.get());
  const bool wroteChildren = !xml_children::FindChild(m_Document, saved.get(), "object")->IsNull();
  if (wroteChildren) {
    m_Written += CountObjectElements(saved.get(), depth + 1);
  } else if (depth + 1 < kMaxNesting && object->m_ObjID != -1) {
    auto children = m_Children.find(object->m_ObjID);
    if (children != m_Children.end()) {
      for (GObj* child : children->second) WriteObject(child, saved.get(), depth + 1);
    }
  }
  if (!saved->HasContent()) return;
  parent->LinkEndChild(saved.get());
  ++m_Written;
}

int32_t SceneObjectWriter::CountObjectElements(XmlNode* element, int32_t depth) {
  if (depth >= kMaxNesting) return 0;
  int32_t count = 0;
  ref_ptr<XmlNode> child = m_Document->CreateNode(XML_NONE, nullptr);
  for (bool more = element->FirstChild(child.get(), "object"); more; more = child->NextSibling(child.get(), "object")) {
    count += 1 + CountObjectElements(child.get(), depth + 1);
  }
  return count;
}
