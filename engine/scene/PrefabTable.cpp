/*
 * Builds a table of ready-made nodes from XML and hands out copies of them. CreatePrefabsFromFile
 * reads a list of file names, and LoadPrefabFile turns each file's Node elements into entries.
 * Names and nodes sit in two vectors matched by index, so they must grow and be cleared together;
 * FindPrefab returns such an index for use with GetPrefab. The table owns its nodes until
 * ClearPrefabs.
 */
#include "engine/scene/PrefabTable.h"

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ObjectXml.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "core/stringW.h"
#include "engine/app/Codepage.h"
#include "engine/scene/Node.h"
#include "engine/ui/MessageBoxDlg.h"

namespace {

constexpr const char* kListRoot = "PrefabFiles";
constexpr const char* kPrefabsRoot = "Prefabs";

// Three outcomes: not opened; opened with a null document and an error text; opened with a
// document. The loaders below treat the first two differently.
struct ParsedFile {
  bool opened = false;
  // Null when the file could not be opened or did not parse.
  ref_ptr<XmlDocument> document;
  CStr error;
};

ParsedFile ParseFile(const CStr& path) {
  ParsedFile parsed;
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) return parsed;
  parsed.opened = true;
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  const bool loaded = document->Load(stream.get());
  stream->Close();
  if (loaded) {
    parsed.document = document;
  } else {
    parsed.error = document->GetError() ? document->GetError() : "";
  }
  return parsed;
}

// The first top-level element of that name, as a cursor (null cursor when none).
ref_ptr<XmlNode> DocumentElement(XmlDocument* document, const char* name) {
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  document->FirstChild(cursor.get(), name);
  return cursor;
}

}  // namespace

PrefabTable::~PrefabTable() { ClearPrefabs(); }

void PrefabTable::ReadPrefabs(XmlDocument* document, std::vector<Entry>& entries) {
  ref_ptr<XmlNode> root = DocumentElement(document, kPrefabsRoot);
  if (root->IsNull()) return;
  ref_ptr<XmlNode> element = document->CreateNode(XML_NONE, nullptr);
  // The same cursor is both the start and the result of NextSibling, so it steps along in place.
  for (bool found = root->FirstChild(element.get(), "Node"); found;
       found = element->NextSibling(element.get(), "Node")) {
    Entry entry;
    const char* name = element->GetAttribute("name");
    entry.name = name ? name : "";
    const char* className = element->GetAttribute("class");
    Object* object = g_Kernel->New(className ? className : "");
    Node* node = RT_DYNCAST(object, Node);
    // The object was made but is no Node, so it is freed here; its entry still follows, with a
    // null node.
    if (object && !node) {
      VOK_LOG(LOG_INFO, CStr("CreatePrefabsFromFile(): not a scene node: ") + entry.name);
      delete object;
    }
    // The item is read only after the first read succeeded; if either fails the node is dropped.
    if (node && (!node->ReadFromXmlNode(document, element.get()) || !node->ReadItemFromXmlNode(document, element.get()))) {
      delete node;
      node = nullptr;
    }
    // Stored even when null, so that later prefabs keep the numbers given by their place in the
    // file.
    entry.node = node;
    entries.push_back(entry);
  }
}

int PrefabTable::LoadPrefabFile(const CStr& path) {
  const ExternLoadScope load;
  ParsedFile file = ParseFile(path);
  // A file that does not open is passed over as success, while one that does not parse returns 0
  // and stops the list.
  if (!file.opened) return 1;
  if (!file.document) {
    const CStr error = CStr("Can't parse: ") + file.error;
    VOK_LOG(LOG_INFO, CStr("CreatePrefabsFromFile(): ") + error + " in " + path);
    CStrW text;
    text.FromCStr(error, GetEngineCodepage());
    CStrW caption;
    caption.FromCStr("error", GetEngineCodepage());
    ShowMessageBox(caption, text, 1);
    return 0;
  }
  // The whole file is read before any of it joins the table.
  std::vector<Entry> entries;
  ReadPrefabs(file.document.get(), entries);
  for (const Entry& entry : entries) {
    m_names.push_back(entry.name);
    m_nodes.push_back(entry.node);
  }
  return 1;
}

// Adds to what the table already holds. When a file fails, the prefabs of the files before it
// stay.
int PrefabTable::CreatePrefabsFromFile(const char* listPath) {
  const CStr path(listPath ? listPath : "");
  ParsedFile listFile = ParseFile(path);
  if (!listFile.opened) return 0;
  XmlDocument* list = listFile.document.get();
  if (!list) {
    VOK_LOG(LOG_INFO, CStr("CreatePrefabsFromFile(): Can't parse: ") + path);
    return 0;
  }
  std::vector<CStr> files;
  ref_ptr<XmlNode> root = DocumentElement(list, kListRoot);
  if (!root->IsNull()) {
    ref_ptr<XmlNode> item = list->CreateNode(XML_NONE, nullptr);
    for (bool found = root->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
      const char* file = item->GetAttribute("file");
      files.push_back(CStr(file ? file : ""));
    }
  }
  for (const CStr& file : files) {
    if (!LoadPrefabFile(file)) return 0;
  }
  return 1;
}

// The caller owns the copy. The result is null for a number out of range and for an entry whose
// node could not be made.
Node* PrefabTable::GetPrefab(int number) const {
  if (number < 0 || number >= Count()) return nullptr;
  const Node* prefab = m_nodes[static_cast<std::size_t>(number)];
  return prefab ? static_cast<Node*>(prefab->Clone()) : nullptr;
}

int PrefabTable::FindPrefab(const char* name) const {
  for (int i = 0; i < Count(); ++i) {
    // The first match wins when names repeat, and entries with a null node are found too.
    if (CStr::my_strcmp(m_names[static_cast<std::size_t>(i)].c_str(), name) == 0) return i;
  }
  return -1;
}

void PrefabTable::ClearPrefabs() {
  // Null entries need no check, as deleting a null pointer does nothing.
  for (Node* node : m_nodes) delete node;
  m_nodes.clear();
  m_names.clear();
}
