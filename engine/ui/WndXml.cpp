// The window's part of dialog files (DialogFile.h): its attributes, and its child windows.
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ObjectXml.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "core/ref_ptr.h"
#include "engine/app/Codepage.h"
#include "engine/ui/Wnd.h"

namespace {

constexpr const char* kNodeElement = "Node";
constexpr const char* kPrefabsElement = "Prefabs";

CStr AttributeText(XmlNode* element, const char* name) {
  const char* value = element ? element->GetAttribute(name) : nullptr;
  return CStr(value ? value : "");
}

// Far beyond any screen, yet small enough that sums of positions and sizes, and their
// pixels, stay finite and within the integers the controls keep.
constexpr float kOrgLimit = 1.0e6f;

// x y w h; numbers that are missing or not finite read as 0, larger ones than kOrgLimit
// (either way) as the limit.
CRect ReadOrg(XmlNode* element, const CStr& name) {
  const CStr text = AttributeText(element, "org");
  if (text.empty()) return CRect();
  float v[4] = {};
  const int read = std::sscanf(text.c_str(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
  bool finite = true;
  bool inRange = true;
  for (float& value : v) {
    if (!std::isfinite(value)) {
      value = 0.0f;
      finite = false;
    } else if (std::fabs(value) > kOrgLimit) {
      value = std::copysign(kOrgLimit, value);
      inRange = false;
    }
  }
  if (read < 4 || !finite) {
    VOK_LOG(LOG_INFO, CStr("Wnd::ReadFromXmlNode: org of ") + name + " is not four numbers: " + text);
  }
  if (!inRange) {
    VOK_LOG(LOG_INFO, CStr("Wnd::ReadFromXmlNode: org of ") + name + " is out of range, clamped: " + text);
  }
  return CRect(v[0], v[1], v[0] + v[2], v[1] + v[3]);
}

// Bytes the code page does not define show as "?"; the rest of the text stays.
CStrW ToWide(const CStr& text, const char* attribute, const CStr& name) {
  CStrW wide;
  bool undefined = false;
  wide.FromCStr(text, GetEngineCodepage(), &undefined);
  if (undefined || (!text.empty() && wide.empty())) {
    VOK_LOG(LOG_INFO, CStr("Wnd::ReadFromXmlNode: ") + attribute + " of " + name + " is not text of the code page");
  }
  return wide;
}

CStr ToNarrow(const CStrW& text, const char* attribute, const CStr& name) {
  bool lacking = false;
  CStr narrow = text.ToCStr(GetEngineCodepage(), &lacking);
  if (lacking || (!text.empty() && narrow.empty())) {
    VOK_LOG(LOG_INFO, CStr("Wnd::WriteToXmlNode: ") + attribute + " of " + name +
                          " has characters the code page lacks, written as ?");
  }
  return narrow;
}

void SetAttribute(XmlNode* element, const char* name, const CStr& value) { element->SetAttribute(name, value.c_str()); }

// The extern references being read right now, outermost first, each as "file:node" with the
// file in normal form. A reference that is already on the way in would read itself again
// and again.
std::vector<CStr>& ActiveExterns() {
  static std::vector<CStr> active;
  return active;
}

CStr NormalReference(const CStr& reference) {
  const int colon = reference.find(':');
  if (colon < 0) return reference;
  return LowerCase(reference.substr(0, colon)) + reference.substr(colon, -1);
}

class ExternScope {
 public:
  explicit ExternScope(const CStr& reference) : m_active(!reference.empty()) {
    if (m_active) ActiveExterns().push_back(NormalReference(reference));
  }
  ~ExternScope() {
    if (m_active) ActiveExterns().pop_back();
  }
  ExternScope(const ExternScope&) = delete;
  ExternScope& operator=(const ExternScope&) = delete;

 private:
  bool m_active;
};

bool IsActiveExtern(const CStr& reference) {
  const CStr normal = NormalReference(reference);
  for (const CStr& active : ActiveExterns()) {
    if (active == normal) return true;
  }
  return false;
}

// The class of the node an extern reference names; empty when the file or the node cannot be
// found, which the generic reader reports when it follows the reference.
CStr ExternClass(const CStr& reference) {
  const int colon = reference.find(':');
  if (colon < 0) return CStr();
  ref_ptr<XmlDocument> document = ReadXmlFile(reference.substr(0, colon).c_str(), nullptr);
  if (!document) return CStr();
  const CStr nodeName = reference.substr(colon + 1, -1);
  ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(root.get(), kPrefabsElement)) return CStr();
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  for (bool found = root->FirstChild(cursor.get(), kNodeElement); found;
       found = cursor->NextSibling(cursor.get(), kNodeElement)) {
    if (AttributeText(cursor.get(), "name") == nodeName) return AttributeText(cursor.get(), "class");
  }
  return CStr();
}

// A class the Kernel does not know passes: the generic reader reports it. A window class
// without a create function (the station) cannot be made from data.
bool IsWindowClass(const CStr& className) {
  const rtClass* cls = className.empty() ? nullptr : g_Kernel->FindClass(className);
  return !cls || (cls->IsKindOf(Wnd::GetClassRecord()) && cls->m_fnCreateObject);
}

// Only windows may be made as children of a window; false, with a log line, for anything else.
bool MayReadChild(XmlNode* child) {
  const CStr name = AttributeText(child, "name");
  const char* reference = child->GetAttribute("extern");
  if (reference && IsActiveExtern(reference)) {
    VOK_LOG(LOG_INFO, CStr("Wnd::ReadFromXmlNode: extern ") + reference + " of " + name +
                          " leads back into itself, node refused");
    return false;
  }
  const CStr className = reference ? ExternClass(reference) : AttributeText(child, "class");
  if (IsWindowClass(className)) return true;
  VOK_LOG(LOG_INFO, CStr("Wnd::ReadFromXmlNode: class ") + className + " of " + name +
                        " is not a window class that can be made, node refused");
  return false;
}

// The generic object reading (name, then the children in order, stopping at the first that
// fails), with the checks above before each child is made.
int ReadNameAndChildren(Wnd& wnd, XmlDocument* document, XmlNode* element) {
  if (!document || !element) return 0;
  wnd.m_name = AttributeText(element, "name");
  Wnd* parent = wnd.GetParentWnd();
  Wnd* first = parent ? parent->FindChildByName(wnd.m_name) : nullptr;
  if (first && first != &wnd) {
    VOK_LOG(LOG_INFO, CStr("ReadFromXmlNode: name = ") + wnd.m_name + " conflicts with another child");
    return 0;
  }
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  for (bool found = element->FirstChild(cursor.get(), kNodeElement); found;
       found = cursor->NextSibling(cursor.get(), kNodeElement)) {
    if (!cursor->IsKind(XML_ELEMENT)) continue;
    if (!MayReadChild(cursor.get())) return 0;
    ExternScope scope(AttributeText(cursor.get(), "extern"));
    if (!ChildNodeFromXmlNode(&wnd, document, cursor.get())) return 0;
  }
  return 1;
}

}  // namespace

int Wnd::ReadFromXmlNode(XmlDocument* doc, XmlNode* node) {
  XmlNode* element = node && !node->IsNull() ? node : nullptr;
  const CStr name = AttributeText(element, "name");
  m_rect = ReadOrg(element, name);
  int style = static_cast<int>(m_style);
  ReadXmlIntAttr(&style, element, "style");
  m_style = static_cast<uint32_t>(style);
  ReadXmlIntAttr(&m_order, element, "order");
  ReadXmlIntAttr(&m_id, element, "id");
  m_caption = ToWide(AttributeText(element, "caption"), "caption", name);
  m_tipText = ToWide(AttributeText(element, "tip"), "tip", name);
  const bool loadImage = element && GetXmlAttribute(m_backImageName, element, "backimage");
  if (element) GetXmlAttribute(m_paneName, element, "paneName");
  ReadXmlIntAttr(&m_paneFlags, element, "paneFlags");
  ReadXmlIntAttr(&m_wrap, element, "wrap");
  int font = 0;
  ReadXmlIntAttr(&font, element, "font");
  SetFontChecked(font);
  Create(m_caption, m_style, m_rect, m_id);
  if (loadImage) SetBackImage(m_backImageName);
  return ReadNameAndChildren(*this, doc, element);
}

int Wnd::WriteToXmlNode(XmlDocument* doc, XmlNode* node) {
  if (!Object::WriteToXmlNode(doc, node)) return 0;
  SetAttribute(node, "org",
               CStr::format_("%.3f %.3f %.3f %.3f", static_cast<double>(m_rect.x), static_cast<double>(m_rect.y),
                             static_cast<double>(m_rect.w), static_cast<double>(m_rect.h)));
  SetAttribute(node, "style", CStr::format_("%u", m_style));
  SetAttribute(node, "order", CStr::format_("%d", m_order));
  SetAttribute(node, "id", CStr::format_("%u", static_cast<uint32_t>(m_id)));
  SetAttribute(node, "caption", ToNarrow(m_caption, "caption", m_name));
  SetAttribute(node, "tip", ToNarrow(m_tipText, "tip", m_name));
  SetAttribute(node, "backimage", m_backImageName);
  SetAttribute(node, "paneName", m_paneName);
  SetAttribute(node, "paneFlags", CStr::format_("%d", m_paneFlags));
  SetAttribute(node, "wrap", CStr::format_("%d", m_wrap));
  SetAttribute(node, "font", CStr::format_("%d", m_font));
  return 1;
}
