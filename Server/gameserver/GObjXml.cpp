// GObj's XML element: its properties as attributes and, in save games, its run-time state
// in a "Runtime" child.

#include <strings.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/gameserver/XmlAttributes.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

// Without a container the save counts as a plain one. The flag must be exactly 1; any other
// non-zero value also means no run-time state.
bool RuntimeSave() {
  const GObjContainer* container = GObjContainer::Instance();
  return container && container->m_RuntimeSave == 1;
}

void SetFloat(XmlNode* element, const char* name, float value) {
  // Three decimals are kept, so 1.23456 is stored as 1.235 and a loaded value may differ slightly
  // from the saved one.
  element->SetAttribute(name, CStr::format_("%.3f", value).c_str());
}

// "Flags" is an unsigned decimal; absent leaves the flags, anything out of range reads as 0.
void ReadFlags(XmlNode* element, uint32_t& flags) {
  const char* text = element->GetAttribute("Flags");
  if (!text) return;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // Text without leading digits gives 0, and so does 4294967296, which is one past the 32-bit
  // range. "-1" wraps to a huge number in strtoull and also ends as 0.
  flags = (end == text || value > 0xFFFFFFFFull) ? 0u : static_cast<uint32_t>(value);
}

// Subscriber ids split at blanks and commas; a piece that is no number counts as 0.
std::vector<int32_t> ReadIdList(const char* text) {
  std::vector<int32_t> ids;
  if (!text) return ids;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    // Stops at trailing separators; without this, the comma that IdListText puts after the last id
    // would add a false 0.
    if (!*p) break;
    char* end = nullptr;
    const long long value = std::strtoll(p, &end, 10);
    const bool whole = end != p && (*end == 0 || *end == ' ' || *end == ',' || *end == '\t');
    // A number counts only if it runs up to a separator or the end. "3, x7,12," gives 3, 0, 12:
    // the bad piece keeps its place as 0. Values beyond 32 bits become 0 too.
    ids.push_back(whole && value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0);
    while (*p && *p != ' ' && *p != ',' && *p != '\t') ++p;
  }
  return ids;
}

// Each id followed by a comma, in one buffer: appending to a text would copy it for every id.
std::string IdListText(const std::vector<int32_t>& ids) {
  std::string text;
  // The longest id, -2147483648, has 11 characters and its comma makes 12, so the buffer never has
  // to grow. The 16-byte number buffer is large enough for the same reason.
  text.reserve(ids.size() * 12);
  char number[16];
  for (int32_t id : ids) {
    const auto end = std::to_chars(number, number + sizeof(number), id).ptr;
    text.append(number, end);
    text += ',';
  }
  return text;
}

ref_ptr<XmlNode> FindChild(XmlDocument* document, XmlNode* parent, const char* name) {
  // The empty node serves as a cursor that FirstChild fills. Callers therefore test IsNull() on
  // the node, not the pointer, to learn whether a child was found.
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  parent->FirstChild(child.get(), name);
  return child;
}

}  // namespace

void GObj::SaveToXML(XmlDocument* document, XmlNode* element) {
  const bool runtime = RuntimeSave();
  // The object's id is written only in run-time saves, along with the state that refers to objects
  // by id.
  if (runtime) element->SetAttribute("ObjectID", CStr::format_("%d", m_ObjID).c_str());
  PropertyIdSet ids;
  CollectPropertyIds(ids);
  for (const auto& [id, unused] : ids) {
    const int32_t flag = GetPropertyFlag(id);
    // Both "never" flags are left out in either kind of save.
    if (flag == PROPERTY_SAVE_NEVER || flag == PROPERTY_SAVE_NEVER_LEVEL) continue;
    const GAIParam value = GetPropertyValue(id);
    // A property at its default is omitted, so loading relies on the new object already having
    // that default.
    if (flag == PROPERTY_SAVE_CHANGED && value == GetDefaultPropertyValue(id)) continue;
    const CStr name = GetPropertyName(id);
    if (!name.empty()) element->SetAttribute(name.c_str(), value.ToString().c_str());
  }
  if (!runtime) return;
  ref_ptr<XmlNode> state = document->CreateNode(XML_ELEMENT, "Runtime");
  // The run-time state goes into a child of its own, which keeps its attributes apart from the
  // property attributes on the element.
  element->LinkEndChild(state.get());
  SaveState(document, state.get());
}

void GObj::LoadFromXML(XmlDocument* document, XmlNode* element) {
  ref_ptr<XmlNode> state = FindChild(document, element, "Runtime");
  // Subclasses see the saved flags while their properties are set.
  if (!state->IsNull()) ReadFlags(state.get(), m_Flags);
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    const char* name = attribute->GetName();
    // The loader made the object from its model already.
    if (!name || strcasecmp(name, "ModelName") == 0) continue;
    SetProperty(name, GAIParam(CStr(attribute->GetValue())));
  }
  // Loaded after the properties so that the saved state has the last word, including over flags
  // that setting a property may have changed.
  if (!state->IsNull()) LoadState(document, state.get());
}

void GObj::SaveState(XmlDocument* document, XmlNode* element) {
  element->SetAttribute("Flags", CStr::format_("%u", m_Flags).c_str());
  element->SetAttribute("Up", CStr::format_("%.3f %.3f %.3f", m_Up.x, m_Up.y, m_Up.z).c_str());
  SetFloat(element, "Mass", m_Mass);
  SetFloat(element, "Velocity", m_Velocity);
  SetFloat(element, "Scale", m_Scale);
  // -1 means there is no previous model. The name is saved rather than the number.
  if (m_PrevModelNum != -1) element->SetAttribute("PrevModelName", GetPropertyValue(PROP_PREV_MODEL_NAME).ToString().c_str());
  element->SetAttribute("ActionID", CStr::format_("%i", m_ActionID).c_str());
  SetFloat(element, "TimeOut", m_TimeOut);
  SetFloat(element, "ColRadius", m_ColRadius);
  // Needed only for an object that has no model number but does have an engine model.
  if (m_ModelNum == -1 && m_EngineModelID != -1) element->SetAttribute("EngineModelName", m_EngineModelName.c_str());
  if (m_OnMap) element->SetAttribute("SetToMap", "1");
  SaveRecipients(document, element);
  SaveModifiers(document, element);
}

void GObj::LoadState(XmlDocument* document, XmlNode* element) {
  ReadFlags(element, m_Flags);
  // Set after the flags are read, since reading replaces the whole word and would drop the bit.
  m_Flags |= GOBJ_CREATE_PENDING;
  ReadVectorAttr(element, "Up", m_Up);
  ReadFloatAttr(element, "Mass", m_Mass);
  ReadFloatAttr(element, "Velocity", m_Velocity);
  ReadFloatAttr(element, "Scale", m_Scale);
  CStr prevModel;
  // Reset first because SaveState omits the attribute when there is no previous model.
  m_PrevModelNum = -1;
  if (ReadTextAttr(element, "PrevModelName", prevModel)) SetPropertyById(PROP_PREV_MODEL_NAME, GAIParam(prevModel));
  ReadIntAttr(element, "ActionID", m_ActionID);
  ReadFloatAttr(element, "TimeOut", m_TimeOut);
  ReadFloatAttr(element, "ColRadius", m_ColRadius);
  // Must follow the reading of ColRadius so that the limits apply to the loaded radius.
  ClampColRadius();
  m_EngineModelName = CStr();
  ReadTextAttr(element, "EngineModelName", m_EngineModelName);
  if (!m_EngineModelName.empty()) {
    const int32_t engineModel = engine_services::ModelNumberByName(m_EngineModelName.c_str());
    // An unknown name leaves m_EngineModelID unchanged instead of overwriting it with -1.
    if (engineModel != -1) m_EngineModelID = engineModel;
  }
  // SaveState writes the attribute only for objects on the map, so its absence has to mean false.
  // Loading merely notes the wish in the pending flag and does not place the object here.
  m_SetToMapPending = false;
  ReadBoolAttr(element, "SetToMap", m_SetToMapPending);
  LoadRecipients(document, element);
  LoadModifiers(document, element);
}

void GObj::SaveRecipients(XmlDocument* document, XmlNode* runtime) const {
  if (m_Recipients.empty()) return;
  ref_ptr<XmlNode> recipients = document->CreateNode(XML_ELEMENT, "Recipients");
  runtime->LinkEndChild(recipients.get());
  for (const GObjSubscription& entry : m_Recipients) {
    // Events without subscribers are skipped, so "Recipients" may end up with no children;
    // LoadRecipients then adds nothing.
    if (entry.Objects.empty()) continue;
    ref_ptr<XmlNode> event = document->CreateNode(XML_ELEMENT, "Event");
    event->SetAttribute("EventID", CStr::format_("%d", entry.EventID).c_str());
    event->SetAttribute("Objects", IdListText(entry.Objects).c_str());
    recipients->LinkEndChild(event.get());
  }
}

void GObj::LoadRecipients(XmlDocument* document, XmlNode* runtime) {
  ref_ptr<XmlNode> recipients = FindChild(document, runtime, "Recipients");
  if (recipients->IsNull()) return;
  ref_ptr<XmlNode> event = FindChild(document, recipients.get(), "Event");
  // NextSibling is given the node itself, so one cursor moves along the events until it becomes
  // null.
  for (; !event->IsNull(); event->NextSibling(event.get(), "Event")) {
    GObjSubscription entry;
    ReadIntAttr(event.get(), "EventID", entry.EventID);
    // A missing "Objects" attribute gives an empty list, while the event itself is still added.
    entry.Objects = ReadIdList(event->GetAttribute("Objects"));
    m_Recipients.push_back(entry);
  }
}

void GObj::SaveModifiers(XmlDocument* document, XmlNode* runtime) const {
  for (const GModifier& modifier : m_Modifiers) {
    ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "Modifier");
    // Modifiers sit directly under "Runtime" without a wrapping element, in list order, and
    // LoadModifiers reads them back in that order.
    runtime->LinkEndChild(element.get());
    modifier.Save(element.get());
  }
}

void GObj::LoadModifiers(XmlDocument* document, XmlNode* runtime) {
  // Cleared first so that modifiers added while the properties were set do not stay beside the
  // saved ones.
  m_Modifiers.clear();
  ref_ptr<XmlNode> element = FindChild(document, runtime, "Modifier");
  for (; !element->IsNull(); element->NextSibling(element.get(), "Modifier")) {
    GModifier modifier;
    modifier.Load(element.get());
    m_Modifiers.push_back(modifier);
  }
}
