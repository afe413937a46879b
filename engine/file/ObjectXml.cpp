#include "core/ObjectXml.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Object.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

constexpr const char* kNodeElement = "Node";
constexpr const char* kPrefabsElement = "Prefabs";

// Extern references being followed right now, as lookup keys. A reference that leads back
// to one of them would recurse until the stack runs out; a chain of distinct ones is cut at
// the depth limit.
std::vector<CStr> s_externChain;

// The load the references belong to: the files parsed so far (null for one that could not be
// read, with its error) and the objects made through references.
struct ExternLoad {
  struct Parsed {
    ref_ptr<XmlDocument> document;
    CStr error;
  };
  int scopes = 0;
  int objects = 0;
  bool overLimitLogged = false;
  std::map<std::string, Parsed> files;
};
ExternLoad s_load;

void EndExternLoad() {
  s_load.objects = 0;
  s_load.overLimitLogged = false;
  s_load.files.clear();
}

// Counts one object made through a reference; false (logged once a load) past the limit.
bool CountExternObject(const CStr& where) {
  if (s_load.objects < OBJECT_EXTERN_OBJECT_LIMIT) {
    ++s_load.objects;
    return true;
  }
  if (!s_load.overLimitLogged) {
    s_load.overLimitLogged = true;
    VOK_LOGF(LOG_INFO, "ChildNodeFromXmlFile: extern references make more than %d nodes at %s",
             OBJECT_EXTERN_OBJECT_LIMIT, where.c_str());
  }
  return false;
}

// The file name as the file system looks names up (backslashes to slashes, lower case), so
// that two spellings of one file count as one.
CStr FileKey(const CStr& file) {
  CStr key = LowerCase(file);
  for (int i = 0; i < key.length(); ++i) {
    if (key[i] == '\\') key[i] = '/';
  }
  return key;
}

// The node name stays case-sensitive.
CStr ExternKey(const CStr& file, const CStr& nodeName) { return FileKey(file) + ":" + nodeName; }

// The parsed file, read once per load; null (error set) when it cannot be read.
ref_ptr<XmlDocument> ParsedExternFile(const CStr& file, CStr& error) {
  const std::string key = FileKey(file).c_str();
  auto found = s_load.files.find(key);
  if (found == s_load.files.end()) {
    ExternLoad::Parsed parsed;
    parsed.document = ReadXmlFile(file.c_str(), &parsed.error);
    found = s_load.files.emplace(key, parsed).first;
  }
  error = found->second.error;
  return found->second.document;
}

CStr AttributeText(XmlNode* element, const char* name) {
  const char* value = element->GetAttribute(name);
  return CStr(value ? value : "");
}

Object* FindChildByName(const Object* parent, const CStr& name) {
  for (Object* child = parent->m_firstChild; child; child = child->m_next) {
    if (child->m_name == name) return child;
  }
  return nullptr;
}

// The Object destructor leaves children alone, so a subtree is taken down leaf first.
void DestroySubtree(Object* object) {
  while (Object* child = object->m_firstChild) {
    object->RemoveChild(child);
    DestroySubtree(child);
  }
  delete object;
}

void DiscardChild(Object* parent, Object* child) {
  if (child->m_parent == parent) parent->RemoveChild(child);
  DestroySubtree(child);
}

Object* CannotLoad(const CStr& name) {
  VOK_LOG(LOG_INFO, CStr("ChildNodeFromXmlNode: Cannot load node: name = ") + name);
  return nullptr;
}

ref_ptr<XmlNode> FindNamedNode(XmlDocument* document, XmlNode* parent, const CStr& name) {
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  for (bool found = parent->FirstChild(cursor.get(), kNodeElement); found;
       found = cursor->NextSibling(cursor.get(), kNodeElement)) {
    if (AttributeText(cursor.get(), "name") == name) return cursor;
  }
  return {};
}

// The first element at the top level; a declaration or comments before it do not count.
ref_ptr<XmlNode> FindDocumentElement(XmlDocument* document) {
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  bool found = document->FirstChild(cursor.get(), nullptr);
  while (found && !cursor->IsKind(XML_ELEMENT)) found = cursor->NextSibling(cursor.get(), nullptr);
  return cursor;
}


Object* LoadExtern(Object* parent, const CStr& reference, const CStr& file, const CStr& nodeName) {
  CStr error;
  ref_ptr<XmlDocument> document = ParsedExternFile(file, error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("ChildNodeFromXmlFile: ") + error);
    return nullptr;
  }
  ref_ptr<XmlNode> root = FindDocumentElement(document.get());
  if (root->IsNull() || CStr(root->GetValue()) != CStr(kPrefabsElement)) {
    VOK_LOG(LOG_INFO, CStr("ChildNodeFromXmlFile: Prefabs node should be root node in ") + reference);
    return nullptr;
  }
  ref_ptr<XmlNode> element = FindNamedNode(document.get(), root.get(), nodeName);
  if (!element) {
    VOK_LOG(LOG_INFO, CStr("ChildNodeFromXmlFile: cannot find ") + nodeName + " in " + file);
    return nullptr;
  }
  Object* child = ChildNodeFromXmlNode(parent, document.get(), element.get());
  if (!child) return nullptr;
  child->m_isExtern = 1;
  child->m_externName = reference;
  return child;
}

}  // namespace

ExternLoadScope::ExternLoadScope() { ++s_load.scopes; }

ExternLoadScope::~ExternLoadScope() {
  if (--s_load.scopes == 0) EndExternLoad();
}

bool IsWrittenWithParent(Object* child) {
  if (!child->m_saved) return false;
  int item = 0;
  return !(child->GetProperty(OBJECT_PROP_ITEM, &item) && item == -1);
}

Object* ChildNodeFromXmlFile(Object* parent, const char* reference) {
  CStr text(reference ? reference : "");
  int colon = text.find(':');
  if (colon < 0) {
    VOK_LOG(LOG_INFO, CStr("ChildNodeFromXmlFile: invalid 'extern' format :") + text);
    return nullptr;
  }
  const CStr file = text.substr(0, colon);
  const CStr nodeName = text.substr(colon + 1, -1);
  const CStr key = ExternKey(file, nodeName);
  if (std::find(s_externChain.begin(), s_externChain.end(), key) != s_externChain.end()) {
    VOK_LOG(LOG_INFO, CStr("ChildNodeFromXmlFile: extern reference reaches itself: ") + text);
    return nullptr;
  }
  if (static_cast<int>(s_externChain.size()) >= OBJECT_EXTERN_DEPTH_LIMIT) {
    VOK_LOG(LOG_INFO, CStr("ChildNodeFromXmlFile: extern references nest too deeply at ") + text);
    return nullptr;
  }
  // A reference read outside any load is a load of its own.
  const ExternLoadScope load;
  if (!CountExternObject(text)) return nullptr;
  s_externChain.push_back(key);
  Object* child = LoadExtern(parent, text, file, nodeName);
  s_externChain.pop_back();
  return child;
}

Object* ChildNodeFromXmlNode(Object* parent, XmlDocument* document, XmlNode* element) {
  if (!parent || !document || !element || element->IsNull()) return nullptr;
  CStr name = AttributeText(element, "name");
  if (FindChildByName(parent, name)) {
    VOK_LOG(LOG_INFO, CStr("ChildNodeFromXmlNode: node w/ same name already exists as a child! ") + name);
    return nullptr;
  }
  const char* reference = element->GetAttribute("extern");
  // What a referenced file holds counts against the load; the reference itself counts there.
  if (!reference && !s_externChain.empty() && !CountExternObject(name)) return nullptr;
  Object* child = reference ? ChildNodeFromXmlFile(parent, reference) : g_Kernel->New(AttributeText(element, "class"));
  if (!child) return reference ? nullptr : CannotLoad(name);
  // An extern child is attached already; it now reads the referencing element over what the
  // file gave it.
  bool ok = child->ReadFromXmlNode(document, element) != 0;
  // A parent may refuse a child (a window takes only windows): the child is not kept then.
  if (ok && !reference) ok = parent->AddChild(child) != 0;
  ok = ok && child->ReadItemFromXmlNode(document, element) != 0;
  if (ok) return child;
  DiscardChild(parent, child);
  return CannotLoad(name);
}

int Object::ReadFromXmlNode(XmlDocument* document, XmlNode* element) {
  if (!document || !element || element->IsNull()) return 0;
  m_name = AttributeText(element, "name");
  // Only the first sibling of that name is looked at: when it is this object, later
  // duplicates are someone else's concern.
  Object* first = m_parent ? FindChildByName(m_parent, m_name) : nullptr;
  if (first && first != this) {
    VOK_LOG(LOG_INFO, CStr("ReadFromXmlNode: name = ") + m_name + " conflicts with another child");
    return 0;
  }
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  for (bool found = element->FirstChild(cursor.get(), kNodeElement); found;
       found = cursor->NextSibling(cursor.get(), kNodeElement)) {
    if (!ChildNodeFromXmlNode(this, document, cursor.get())) return 0;
  }
  return 1;
}

int Object::WriteToXmlNode(XmlDocument* document, XmlNode* element) {
  if (!document || !element || element->IsNull()) return 0;
  if (m_name.empty()) {
    m_name = CStr::format_("Node%d", vok::TakeObjectSerial());
    VOK_LOG(LOG_INFO, CStr("Warning: node have no name, added default"));
  }
  element->SetAttribute("name", m_name.c_str());
  if (m_isExtern) {
    element->SetAttribute("extern", m_externName.c_str());
    return 1;
  }
  element->SetAttribute("class", GetClassName());
  for (Object* child = m_firstChild; child; child = child->m_next) {
    if (!IsWrittenWithParent(child)) continue;
    ref_ptr<XmlNode> node = document->CreateNode(XML_ELEMENT, kNodeElement);
    child->WriteToXmlNode(document, node.get());
    element->LinkEndChild(node.get());
  }
  return 1;
}
