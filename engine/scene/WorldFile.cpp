/*
 * Carries the scene root to and from an XML document; the nodes read and write themselves, and
 * this code only finds or makes the "World" element around them.
 */
#include "engine/scene/WorldFile.h"

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ObjectXml.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "core/ref_ptr.h"
#include "engine/scene/Node.h"

namespace {
constexpr const char* kWorldElement = "World";
}  // namespace

int ReadWorldFile(Node* root, const char* path) {
  if (!root) return 0;
  const ExternLoadScope load;
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(path, &error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("LoadWorld: ") + error);
    return 0;
  }
  // An empty handle, which FirstChild then points at the element it finds.
  ref_ptr<XmlNode> world = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(world.get(), kWorldElement)) return 1;
  if (!root->ReadFromXmlNode(document.get(), world.get())) return 0;
  // The node's own data is read first and its item data second; either failing gives 0.
  return root->ReadItemFromXmlNode(document.get(), world.get());
}

int WriteWorldFile(Node* root, const char* path, CStr& error) {
  if (!root) return 0;
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  ref_ptr<XmlNode> world = document->CreateNode(XML_ELEMENT, kWorldElement);
  root->WriteToXmlNode(document.get(), world.get());
  document->LinkEndChild(world.get());
  // Drops this handle on the element before the document is saved.
  world = nullptr;
  return WriteXmlFile(path, document.get(), error);
}
