/*
 * Keeps settings by section and key in an XML document: a root element, section elements under it,
 * and key elements whose first text node is the value. Every getter and setter goes through
 * FindValue, and numbers are stored as text. Lookups take the first element with a matching name,
 * and SetString creates whatever level is missing.
 */
#include "engine/file/XmlHandleImpl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

namespace {

constexpr const char* kRoot = "Ini";
constexpr const char* kSection = "Section";
constexpr const char* kKey = "Key";
constexpr const char* kName = "name";

// The first child element of that kind whose "name" attribute equals name.
TiXmlElement* FindNamed(TiXmlElement* parent, const char* kind, const CStr& name) {
  // Accepting null lets lookups be chained: a missing root gives no section, then no key, then no
  // text.
  if (!parent) return nullptr;
  for (TiXmlElement* e = parent->FirstChildElement(kind); e; e = e->NextSiblingElement(kind)) {
    const char* value = e->Attribute(kName);
    if (value && name == CStr(value)) return e;
  }
  return nullptr;
}

// Skips comments and other nodes that stand before the text.
TiXmlText* FirstText(TiXmlElement* key) {
  if (!key) return nullptr;
  for (TiXmlNode* child = key->FirstChild(); child; child = child->NextSibling()) {
    if (TiXmlText* text = child->ToText()) return text;
  }
  return nullptr;
}

// The parent takes ownership of the new element.
TiXmlElement* AppendNamed(TiXmlNode* parent, const char* kind, const CStr& name) {
  auto* element = new TiXmlElement(kind);
  element->SetAttribute(kName, name.c_str());
  parent->LinkEndChild(element);
  return element;
}

}  // namespace

XmlHandle* NewXmlHandle() { return new XmlHandleImpl(); }

XmlHandleImpl::XmlHandleImpl() : m_document(new XmlDocumentImpl()) {}

bool XmlHandleImpl::Load(cmn::FileStream* stream) { return m_document->Load(stream); }

bool XmlHandleImpl::Save(cmn::FileStream* stream) { return m_document->Save(stream); }

const char* XmlHandleImpl::GetError() const { return m_document->GetError(); }

const char* XmlHandleImpl::GetString(const CStr& section, const CStr& key) const {
  const TiXmlText* text = FindValue(section, key);
  // The text belongs to the tree, so copy it before changing this value. A missing value and an
  // empty one look the same.
  return text ? text->Value() : "";
}

// Read as atoi and "%x" read on this platform: out-of-range values wrap into 32 bits,
// without the C library's undefined behaviour.
int XmlHandleImpl::GetInt(const CStr& section, const CStr& key) const {
  return static_cast<int>(std::strtoll(GetString(section, key), nullptr, 10));
}

int XmlHandleImpl::GetHex(const CStr& section, const CStr& key) const {
  const char* text = GetString(section, key);
  char* end = nullptr;
  // An optional 0x prefix is accepted. "ffffffff" is read as 4294967295 and wraps to -1 below.
  const long long value = std::strtoll(text, &end, 16);
  if (end == text) return 0;
  return static_cast<int>(static_cast<uint32_t>(value));
}

float XmlHandleImpl::GetFloat(const CStr& section, const CStr& key) const {
  float value = 0.0f;
  // Text that does not start with a number reads as 0.
  if (std::sscanf(GetString(section, key), "%f", &value) != 1) return 0.0f;
  return value;
}

void XmlHandleImpl::SetString(const CStr& section, const CStr& key, const char* text) {
  const char* value = text ? text : "";
  // An existing value is changed in place, without touching the elements around it.
  if (TiXmlText* found = FindValue(section, key)) {
    found->SetValue(value);
    return;
  }
  TiXmlDocument& tree = m_document->Tree();
  TiXmlElement* root = tree.FirstChildElement(kRoot);
  if (!root) {
    root = new TiXmlElement(kRoot);
    tree.LinkEndChild(root);
  }
  TiXmlElement* sectionElement = FindSection(section);
  // Searched after the root exists, so a missing section is appended to the same root that
  // FindSection looks in.
  if (!sectionElement) sectionElement = AppendNamed(root, kSection, section);
  // A key element without text is reused: a second one of the same name would never be
  // found, and the value would read back empty.
  TiXmlElement* keyElement = FindNamed(sectionElement, kKey, key);
  if (!keyElement) keyElement = AppendNamed(sectionElement, kKey, key);
  keyElement->LinkEndChild(new TiXmlText(value));
}

void XmlHandleImpl::SetInt(const CStr& section, const CStr& key, int value) {
  SetString(section, key, CStr::format_("%d", value).c_str());
}

void XmlHandleImpl::SetFloat(const CStr& section, const CStr& key, float value) {
  // Only three decimals are kept: 0.12345 is stored as 0.123, and 0.0004 reads back as 0.
  SetString(section, key, CStr::format_("%.3f", static_cast<double>(value)).c_str());
}

// Lists keys in document order; a key without text is listed with an empty value.
std::vector<std::pair<CStr, CStr>> XmlHandleImpl::GetKeys(const CStr& section) const {
  std::vector<std::pair<CStr, CStr>> keys;
  std::unordered_set<std::string> seen;
  TiXmlElement* sectionElement = FindSection(section);
  if (!sectionElement) return keys;
  for (TiXmlElement* e = sectionElement->FirstChildElement(kKey); e; e = e->NextSiblingElement(kKey)) {
    const char* name = e->Attribute(kName);
    // Of several keys with one name only the first is listed, the same one that FindNamed would
    // find.
    if (!name || !seen.insert(name).second) continue;
    const TiXmlText* text = FirstText(e);
    keys.emplace_back(CStr(name), CStr(text ? text->Value() : ""));
  }
  return keys;
}

TiXmlElement* XmlHandleImpl::FindSection(const CStr& section) const {
  return FindNamed(m_document->Tree().FirstChildElement(kRoot), kSection, section);
}

TiXmlText* XmlHandleImpl::FindValue(const CStr& section, const CStr& key) const {
  return FirstText(FindNamed(FindSection(section), kKey, key));
}
