/*
 * Loads, precaches and saves the item lists of the level servers as XML. Loading finds the root
 * and then takes the servers in list order, each one reading its element and precaching before the
 * next begins. Saving builds the whole tree in memory first and writes it in one step. Both
 * directions pair a server with its element by its position in the list, so the name table and the
 * server set must keep the same order.
 */
#include "engine/app/ServerList.h"

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "core/ref_ptr.h"

const char* const kServerListNames[kServerListCount] = {"AnimatedModelsServer", "StaticModelsServer", "LightsServer",
                                                        "SpritesServer",        "ParticlesServer",    "SoundsServer"};

namespace {

constexpr const char* kRootElement = "Servers";
constexpr const char* kItemElement = "Item";

// The root element "Servers", or an empty cursor.
ref_ptr<XmlNode> FindRoot(XmlDocument& document) {
  // An empty node serves as a cursor that FirstChild points at the match; when nothing matches,
  // the caller sees it through IsNull.
  ref_ptr<XmlNode> root = document.CreateNode(XML_NONE, nullptr);
  document.FirstChild(root.get(), kRootElement);
  return root;
}

void LoadOneServer(DataServer& server, XmlDocument& document, XmlNode& root, int32_t index,
                   const ServerListTexts& texts, DataServerProgress progress) {
  const CStrW& display = texts.displayNames[index];
  // The server keeps pointers to these texts only until this function returns.
  CStrW loadingText = texts.loading;
  // With the texts "Loading" and "Lights" this gives "Loading Lights"; a precaching text of
  // "Precaching" gives "Precaching: Lights" further down.
  loadingText += u" ";
  loadingText += display;
  server.SetProgress(&loadingText, progress);
  ref_ptr<XmlNode> element = document.CreateNode(XML_NONE, nullptr);
  // A missing element skips only the reading; the precache step below still runs.
  if (root.FirstChild(element.get(), kServerListNames[index])) server.LoadFromXml(&document, element.get());

  CStrW precacheText = texts.precaching;
  precacheText += u": ";
  precacheText += display;
  server.SetProgress(&precacheText, progress);
  server.RenderItem(DS_PRECACHE, nullptr);
  // Both texts are locals of this function, so the server must let go of them before they are
  // destroyed.
  server.SetProgress(nullptr, nullptr);
}

// A new "Servers" element holding one element per server; the cursor owns it until linked.
ref_ptr<XmlNode> BuildRoot(ServerListSet servers, XmlDocument& document) {
  ref_ptr<XmlNode> root = document.CreateNode(XML_ELEMENT, kRootElement);
  for (int32_t index = 0; index < kServerListCount; ++index) {
    ref_ptr<XmlNode> element = document.CreateNode(XML_ELEMENT, kServerListNames[index]);
    DataServer* server = servers[index];
    // A null server counts as having no items, so its element is still written, but empty.
    const int count = server ? server->GetItemCount() : 0;
    for (int item = 0; item < count; ++item) {
      ref_ptr<XmlNode> entry = document.CreateNode(XML_ELEMENT, kItemElement);
      // The first item that cannot be written ends this server's list: if item 2 of 5 fails, items
      // 0 and 1 are kept. The entry is not linked yet, so its ref_ptr releases it, and the loop
      // goes on with the next server.
      if (!server->WriteItemXml(item, &document, entry.get())) break;
      element->LinkEndChild(entry.get());
    }
    root->LinkEndChild(element.get());
  }
  return root;
}

}  // namespace

bool LoadServerList(ServerListSet servers, const char* fileName, const ServerListTexts& texts,
                    DataServerProgress progress) {
  // A null name becomes an empty one, because the log text and the file helper below both use it
  // as a string.
  const char* name = fileName ? fileName : "";
  VOK_LOG(LOG_INFO, (CStr("Loading Servers: ") + name).c_str());
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(name, &error);
  if (!document) {
    VOK_LOG(LOG_INFO, (CStr("Load servers: ") + error).c_str());
    return false;
  }
  return LoadServerListDocument(servers, *document, texts, progress);
}

bool LoadServerListDocument(ServerListSet servers, XmlDocument& document, const ServerListTexts& texts,
                            DataServerProgress progress) {
  ref_ptr<XmlNode> root = FindRoot(document);
  if (root->IsNull()) {
    VOK_LOG(LOG_INFO, "Load servers: cannot find Servers");
    return false;
  }
  for (int32_t index = 0; index < kServerListCount; ++index) {
    // A null server is passed over, but the index still advances, so the servers after it keep
    // their own names and texts.
    if (servers[index]) LoadOneServer(*servers[index], document, *root, index, texts, progress);
  }
  return true;
}

bool SaveServerList(ServerListSet servers, const char* fileName) {
  const char* name = fileName ? fileName : "";
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  ref_ptr<XmlNode> root = BuildRoot(servers, *document);
  // The root is linked only once it is complete; until then the ref_ptr alone holds it.
  document->LinkEndChild(root.get());
  CStr error;
  if (!WriteXmlFile(name, document.get(), error)) {
    VOK_LOG(LOG_INFO, (CStr("Save servers: could not save servers into file ") + name + " (" + error + ")").c_str());
    return false;
  }
  return true;
}

void EndServerListLoading(ServerListSet servers) {
  for (DataServer* server : servers) {
    if (server) server->EndLoading();
  }
}
