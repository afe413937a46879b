/*
 * Keeps the item list that the derived servers fill, and finds items in it by index or by name. A
 * load runs through LoadFromXml, which turns list elements into pending entries and hands them to
 * the derived Load; AppendItem is there to turn one source text into an item, splitting it with
 * ParseItemSource. Calls that take an index test it with IsItem first, so -1 or a stale high index
 * gives a neutral answer instead of a read outside the vector.
 */
#include "engine/app/DataServer.h"

#include <strings.h>

#include <cstring>
#include <utility>

#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {
constexpr const char* kItemElement = "Item";
constexpr const char* kNoProtocol = "No protocol found";

// A missing attribute becomes an empty string, so LoadFromXml can build and append texts without
// passing on a null.
const char* AttributeText(XmlNode* element, const char* name) {
  const char* text = element->GetAttribute(name);
  return text ? text : "";
}
}  // namespace

int DataServer::GetItemCount() { return static_cast<int>(m_items.size()); }

int DataServer::Init() {
  m_initialised = 1;
  return 1;
}

// Only the flag changes here: m_items keeps its entries unless the derived class drops them.
int DataServer::Done() {
  m_initialised = 0;
  return 1;
}

int DataServer::GetItemProperty(int item, int id, int32_t& value) {
  // The id indexes the fixed user array directly, hence the range test. On 0 the caller's value
  // keeps what it held.
  if (!IsItem(item) || id < 0 || id >= kUserWords) return 0;
  value = m_items[static_cast<std::size_t>(item)].user[id];
  return 1;
}

int DataServer::SetItemProperty(int item, int id, const int32_t& value) {
  if (!IsItem(item) || id < 0 || id >= kUserWords) return 0;
  m_items[static_cast<std::size_t>(item)].user[id] = value;
  return 1;
}

int DataServer::UpdateItem(int, DataServerUpdate*) { return 0; }

void DataServer::AttachNode(Node*) {}

void DataServer::DetachNode(Node*) {}

void DataServer::BeforeReset() {}

void DataServer::AfterReset() {}

int DataServer::WriteItemXml(int item, XmlDocument*, XmlNode* element) {
  if (!IsItem(item) || !element) return 0;
  const DataServerItem& entry = m_items[static_cast<std::size_t>(item)];
  // LoadFromXml reads the same two attributes back and puts "file:" in front again, so an item
  // made from "file:a.x" is saved as "a.x" and returns as "file:a.x".
  element->SetAttribute("id", entry.name.c_str());
  element->SetAttribute("file", entry.file.c_str());
  return 1;
}

void DataServer::EndLoading() {}

int DataServer::GetItemByName(const char* name) const {
  if (!name) return -1;
  // The scan is linear. AppendItem accepts duplicate names, so a later item of the same name can
  // be reached only by its index.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (strcasecmp(m_items[i].name.c_str(), name) == 0) return static_cast<int>(i);
  }
  return -1;
}

CStr DataServer::GetItemName(int item) const {
  if (!IsItem(item)) return CStr();
  return m_items[static_cast<std::size_t>(item)].name;
}

// Only the prefix counts: any word that begins with "file" is the file protocol.
int DataServer::ParseItemSource(const char* source, int32_t& protocol, int32_t& restOffset) {
  // Set before the checks, so a failed call still leaves a defined protocol; restOffset is written
  // only on success.
  protocol = DS_PROTOCOL_OTHER;
  const char* colon = source ? std::strchr(source, ':') : nullptr;
  if (!source || std::strlen(source) < 3 || !colon) {
    m_lastError = kNoProtocol;
    return 0;
  }
  // For "file:a.wav" the colon is at 4 and the rest starts at 5. Later colons stay part of the
  // rest.
  restOffset = static_cast<int32_t>(colon - source + 1);
  // A word that matches neither prefix leaves DS_PROTOCOL_OTHER and still returns 1, so a caller
  // that cares has to look at protocol.
  if (std::strncmp(source, "new", 3) == 0) {
    protocol = DS_PROTOCOL_NEW;
  } else if (std::strncmp(source, "file", 4) == 0) {
    protocol = DS_PROTOCOL_FILE;
  }
  return 1;
}

// Load runs twice: first with the empty list (a kind that keeps only the latest list empties
// itself then), then with the element's items.
int DataServer::LoadFromXml(XmlDocument* document, XmlNode* element) {
  m_pending.clear();
  Load(m_pending);
  if (document && element) {
    ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
    // One cursor node is both the place searched from and the place the result goes, so the loop
    // needs no node per child.
    for (bool found = element->FirstChild(cursor.get(), kItemElement); found;
         found = cursor->NextSibling(cursor.get(), kItemElement)) {
      m_pending.push_back(DataServerPendingItem{CStr(AttributeText(cursor.get(), "id")),
                                                CStr("file:") + AttributeText(cursor.get(), "file"), 0});
    }
  }
  // With a null document or element this second call gets an empty list too. The entries are
  // cleared right after it, so Load must take what it needs before it returns.
  Load(m_pending);
  m_pending.clear();
  return 1;
}

int DataServer::AppendItem(const char* source, const char* name) {
  int32_t protocol = 0;
  int32_t rest = 0;
  if (!ParseItemSource(source, protocol, rest)) return -1;
  DataServerItem item;
  item.name = name ? name : "";
  item.source = source + rest;
  item.file = source + rest;
  m_items.push_back(std::move(item));
  return static_cast<int>(m_items.size()) - 1;
}

void DataServer::SetProgress(const CStrW* text, DataServerProgress callback) {
  m_progressText = text;
  m_progressCallback = callback;
}
