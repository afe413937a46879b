/*
 * Keeps interface texts in a map and expands references to them inside other texts. Built-in
 * entries and file entries go through SetString, where the last write of a key wins, so
 * SetDefaultStrings must run before LoadStrings or it would overwrite translations of its five
 * keys. ExpandString looks up each reference through GetString, which relies on FindString to
 * supply a visible placeholder for unknown keys.
 */
#include "engine/ui/UiStringTable.h"

#include <string>
#include <string_view>

#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/app/Codepage.h"

namespace {

constexpr char16_t kCaret = u'^';

struct DefaultString {
  const char* key;
  const char16_t* text;
};

constexpr DefaultString kDefaultStrings[] = {
    {"ok", u"Ok"}, {"cancel", u"Cancel"}, {"yes", u"Yes"}, {"no", u"No"}, {"error", u"Error"},
};

CStr AttributeText(XmlNode* element, const char* name) {
  const char* value = element->GetAttribute(name);
  return CStr(value ? value : "");
}

// The first top-level element of that name; a declaration or comments before it do not count.
ref_ptr<XmlNode> FindTopElement(XmlDocument* document, const char* name) {
  // The cursor is an empty node that FirstChild and NextSibling refill in place, so the walk needs
  // just this one node.
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  bool found = document->FirstChild(cursor.get(), name);
  while (found && !cursor->IsKind(XML_ELEMENT)) found = cursor->NextSibling(cursor.get(), name);
  if (!found) return {};
  return cursor;
}

// False when the text holds bytes the code page does not define.
bool ToWide(CStrW& out, const CStr& text) {
  bool undefined = false;
  out.FromCStr(text, GetEngineCodepage(), &undefined);
  // An empty result counts as a failure only when the source had bytes; an empty source is a valid
  // empty text.
  return !undefined && (text.empty() || !out.empty());
}

}  // namespace

void UiStringTable::SetDefaultStrings() {
  for (const DefaultString& entry : kDefaultStrings) SetString(entry.key, CStrW(entry.text));
}

void UiStringTable::SetString(const CStr& key, const CStrW& text) { m_strings[key] = text; }

void UiStringTable::LoadStrings(const CStr& path) {
  if (path.empty()) return;
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), &error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("WndStation::Create ") + error);
    return;
  }
  ref_ptr<XmlNode> resource = FindTopElement(document.get(), "resource");
  if (!resource) {
    VOK_LOG(LOG_INFO, CStr("WndStation:: Create cannot find resources in ") + path);
    return;
  }
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  for (bool found = resource->FirstChild(cursor.get(), "string"); found;
       found = cursor->NextSibling(cursor.get(), "string")) {
    if (!cursor->IsKind(XML_ELEMENT)) continue;
    const CStr key = AttributeText(cursor.get(), "id");
    CStrW text;
    // A missing value attribute reads as empty text and passes this test, so its entry is stored
    // empty, not skipped.
    if (!ToWide(text, AttributeText(cursor.get(), "value"))) {
      VOK_LOG(LOG_INFO, CStr("WndStation::LoadStrings -- value of ") + key +
                            " is not text of the code page, entry skipped in " + path);
      continue;
    }
    SetString(key, text);
  }
}

bool UiStringTable::FindString(CStrW& out, const CStr& key) const {
  auto entry = m_strings.find(key);
  if (entry != m_strings.end()) {
    out = entry->second;
    return true;
  }
  CStrW name;
  ToWide(name, key);
  out = name + CStrW(kMissingSuffix);
  return false;
}

CStrW UiStringTable::GetString(const CStr& key) const {
  CStrW text;
  FindString(text, key);
  return text;
}

// One pass over the text into one buffer: a text of many keys costs no more than its length.
CStrW UiStringTable::ExpandString(const CStrW& text) const {
  const std::u16string_view source(text.c_str());
  std::u16string result;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = source.find(kCaret, pos);
    // Without an opening caret, close takes npos as well, so the single test below also ends the
    // loop for a lone caret. In "Press ^ok^ now", open is 6, close is 9, the key is "ok" and the
    // scan resumes at 10.
    const std::size_t close = open == std::u16string_view::npos ? open : source.find(kCaret, open + 1);
    if (close == std::u16string_view::npos) break;
    const std::u16string key(source.substr(open + 1, close - open - 1));
    result.append(source.substr(pos, open - pos));
    // The looked-up text goes straight into the result and is not scanned again, so carets inside
    // it stay as they are.
    result.append(GetString(CStrW(key.c_str()).ToCStr(GetEngineCodepage())).c_str());
    pos = close + 1;
  }
  result.append(source.substr(pos));
  return result.empty() ? CStrW() : CStrW(result.c_str());
}
