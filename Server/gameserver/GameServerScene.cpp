// The scene file of levels and save games.

#include <tinyxml.h>

#include <cmath>
#include <cstdio>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/GameServerParts.h"
#include "Server/gameserver/SceneObjectWriter.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/net/SmartNetManager.h"
#include "Server/param/XmlChildren.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"

namespace {

// The net manager keeps its queues in the attributes of its element.
void SaveNetManager(XmlNode* element) {
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (!net) return;
  // The net manager writes to a TinyXML element while the scene is built from XmlNode, so a
  // temporary element carries the attributes across.
  TiXmlElement saved("NetManager");
  net->Save(&saved);
  for (const TiXmlAttribute* a = saved.FirstAttribute(); a; a = a->Next()) element->SetAttribute(a->Name(), a->Value());
}

void LoadNetManager(XmlNode* element) {
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (!net) return;
  TiXmlElement loaded("NetManager");
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    // An attribute without a value is passed on as an empty string, because TinyXML needs a real
    // string here.
    if (attribute->GetName()) loaded.SetAttribute(attribute->GetName(), attribute->GetValue() ? attribute->GetValue() : "");
  }
  net->Load(&loaded);
}

}  // namespace

// Builds the whole document in memory and writes it at the end. The result is false without a
// container or when the write fails.
bool GameServer::SaveScene(const CStr& path) {
  if (!m_Container) {
    VOK_LOGF(LOG_INFO, "Error: cannot save the scene %s (no game is running)", path.c_str());
    return false;
  }
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> scene = document->CreateNode(XML_ELEMENT, "Scene");
  document->LinkEndChild(scene.get());
  // Three decimals are kept, so 0.12345 comes back as 0.123 after a load.
  scene->SetAttribute("ExpEqualValue", CStr::format_("%.3f", m_Container->m_GameRules.ExpEqaulValue).c_str());
  xml_children::AddChild(document.get(), scene.get(), "Version")->SetAttribute("Number", "2.0");
  ref_ptr<XmlNode> relations = xml_children::AddChild(document.get(), scene.get(), "relationship");
  // The element is there even without relations; ReadScene then replaces its relations with a new
  // object loaded from the empty element.
  if (m_Relations) m_Relations->Save(document.get(), relations.get());
  SceneObjectWriter objects(document.get(), *m_Container);
  objects.Write(scene.get());
  // Updated before the file is written, so the count also changes when the write fails.
  m_SavedObjectCount = objects.Written();
  if (m_Container->m_RuntimeSave == 1) {
    // Ids handed out before the save, to objects gone since, stay used after a load.
    scene->SetAttribute("NextObjectID", CStr::format_("%d", m_Container->m_NextObjID).c_str());
    // Added even when no runner is set, because ReadScene recognises a saved game by the presence
    // of this element.
    ref_ptr<XmlNode> events = xml_children::AddChild(document.get(), scene.get(), "ProcessManager");
    if (GameEventRunner* runner = GetGameEventRunner()) runner->Save(document.get(), events.get());
    SaveNetManager(xml_children::AddChild(document.get(), scene.get(), "NetManager").get());
  }
  CStr error;
  if (!WriteXmlFile(path.c_str(), document.get(), error)) {
    VOK_LOGF(LOG_INFO, "Error: cannot save the scene %s (%s)", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Opens the file and hands its Scene element to ReadScene. On a missing file or element it returns
// with the version at 1 and the saved-game flag cleared, and objects already in the container are
// not touched.
void GameServer::LoadScene(const CStr& path) {
  if (!m_Container) return;
  m_Container->m_SceneVersion = 1;
  m_SceneIsSavedGame = false;
  ref_ptr<XmlDocument> document = GameDataFiles::OpenFile(path);
  if (!document) return;
  ref_ptr<XmlNode> scene = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(scene.get(), "Scene")) {
    VOK_LOGF(LOG_INFO, "Error: cannot parse %s (no Scene element) ", path.c_str());
    return;
  }
  // Set only around the read: LoadObjectAt takes a non-empty path as the sign to report on an
  // element's numbers.
  m_ScenePath = path;
  ReadScene(document.get(), scene.get());
  m_ScenePath = CStr();
}

// Reads the parts in a fixed order: rules, version and relations come before the objects, so they
// are in place while the objects load; the id counter, events and network state follow once the
// objects exist.
void GameServer::ReadScene(XmlDocument* document, XmlNode* scene) {
  if (const char* exp = scene->GetAttribute("ExpEqualValue")) {
    float value = 0.0f;
    // Text that is no number, or one that parses as infinity or NaN, leaves the current rule value
    // alone.
    if (std::sscanf(exp, "%f", &value) == 1 && std::isfinite(value)) m_Container->m_GameRules.ExpEqaulValue = value;
  }
  ref_ptr<XmlNode> version = xml_children::FindChild(document, scene, "Version");
  const char* number = version->IsNull() ? nullptr : version->GetAttribute("Number");
  if (number && *number) m_Container->m_SceneVersion = ReadXmlIntAttr(version.get(), "Number");
  ref_ptr<XmlNode> relations = xml_children::FindChild(document, scene, "relationship");
  if (!relations->IsNull()) ReplaceRelations(document, relations.get());
  ref_ptr<XmlNode> object = document->CreateNode(XML_NONE, nullptr);
  for (bool more = scene->FirstChild(object.get(), "object"); more; more = object->NextSibling(object.get(), "object")) {
    // The owner id is registered before its object is loaded. This covers top-level objects only,
    // as nested ones are read inside LoadObject.
    if (object->GetAttribute("Belong")) AddPlayerId(ReadXmlIntAttr(object.get(), "Belong"));
    LoadObject(document, object.get(), -1);
  }
  int32_t nextId = 0;
  // Without a readable counter the container keeps its own.
  if (ReadCounterAttr(scene, "NextObjectID", nextId)) m_Container->RestoreNextObjID(nextId);
  ref_ptr<XmlNode> events = xml_children::FindChild(document, scene, "ProcessManager");
  // LoadTriggerElements later relies on this flag to decide whether missing triggers and locations
  // may be created.
  m_SceneIsSavedGame = !events->IsNull();
  GameEventRunner* runner = GetGameEventRunner();
  if (!events->IsNull() && runner) runner->Load(document, events.get());
  ref_ptr<XmlNode> net = xml_children::FindChild(document, scene, "NetManager");
  if (!net->IsNull()) LoadNetManager(net.get());
}

// Earlier relations are dropped as a whole, not merged with the loaded ones.
void GameServer::ReplaceRelations(XmlDocument* document, XmlNode* element) {
  m_Relations = std::make_unique<GRelationship>();
  m_Relations->Load(document, element);
}
