/*
 * Turns a "Perk" element into class entries and later judges an object by them. LoadFromXML reads
 * the head attributes and hands each "Action" to LoadAction, which files limitations and modifiers
 * under the target class. CheckLimitations finds the entry by the object's class name, asks
 * IsLimitedFor and only then applies the modifiers. Loading adds to the entries without clearing
 * them, so each perk is to be loaded into a fresh object.
 */
#include "Server/param/GPerk.h"

#include <cstring>

#include "Server/param/ListText.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

constexpr const char* kTargetClassAttribute = "TargetClass";

struct ClientFlagName {
  const char* Text;
  int32_t Flag;
};
constexpr ClientFlagName kClientFlags[] = {
    {"PERK_SPY", PERK_SPY},
    {"PERK_LAIR_EXPERT", PERK_LAIR_EXPERT},
    {"PERK_X_RAY", PERK_X_RAY},
    {"PERK_NODE_MASTER", PERK_NODE_MASTER},
};

// Exact; 0 for any other text or none.
int32_t ClientFlagFromText(const char* text) {
  if (!text) return 0;
  for (const ClientFlagName& name : kClientFlags) {
    if (std::strcmp(text, name.Text) == 0) return name.Flag;
  }
  return 0;
}

int32_t IntAttribute(const XmlNode* element, const char* name, int32_t fallback) {
  const char* text = element->GetAttribute(name);
  return text ? TextToInt32(text) : fallback;
}

// Calls visit(name, value) for every attribute of the element, in document order.
template <class Visit>
void ForEachAttribute(XmlNode* element, Visit visit) {
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    visit(attribute->GetName(), attribute->GetValue());
  }
}

// A leading "!" is taken off before the rest is parsed: "!5" gives Negate true and the value of
// "5". The name keeps the spelling of the file.
GPerkLimitation ReadLimitation(const char* name, const char* value) {
  GPerkLimitation limitation;
  limitation.PropertyName = CStr(name);
  limitation.Negate = value && value[0] == '!';
  limitation.Value.Parse(CStr(limitation.Negate ? value + 1 : value));
  return limitation;
}

}  // namespace

void GPerk::LoadFromXML(XmlDocument* document, XmlNode* element) {
  Name = CStr(element->GetAttribute("Name"));
  ServerSide = IntAttribute(element, "ClientSide", 0) == 0;
  xp = IntAttribute(element, "xp", 10);
  // A client-side perk returns before its actions are read, so no entry is added and
  // CheckLimitations finds none for a class.
  if (!ServerSide) {
    ID = ClientFlagFromText(element->GetAttribute("ID"));
    return;
  }
  ID = IntAttribute(element, "ID", 0);
  ref_ptr<XmlNode> action = document->CreateNode(XML_NONE, nullptr);
  // One node is the cursor of the whole walk: LoadAction must leave it on its element, because
  // NextSibling goes on from there.
  for (bool more = element->FirstChild(action.get(), "Action"); more;
       more = action->NextSibling(action.get(), "Action")) {
    LoadAction(document, action.get());
  }
}

// Several actions for one class add to one entry, in document order.
void GPerk::LoadAction(XmlDocument* document, XmlNode* action) {
  CStr targetClass(action->GetAttribute(kTargetClassAttribute));
  if (targetClass.empty()) return;
  // The entry is made even when the action holds nothing else; an object of that class then gets
  // PERK_APPLIED unchanged.
  GPerkClassEntry& entry = entries[targetClass];

  ref_ptr<XmlNode> limitations = document->CreateNode(XML_NONE, nullptr);
  if (action->FirstChild(limitations.get(), "Limitations")) {
    ForEachAttribute(limitations.get(), [&](const char* name, const char* value) {
      entry.Limitations.push_back(ReadLimitation(name, value));
    });
  }
  ForEachAttribute(action, [&](const char* name, const char* value) {
    // The class attribute stands among the property attributes and would otherwise become a
    // modifier itself.
    if (std::strcmp(name, kTargetClassAttribute) == 0) return;
    GModifier modifier;
    modifier.PropertyName = CStr(name);
    modifier.Parse(CStr(value));
    // The copy into the list lower-cases the name.
    entry.Modifiers.push_back(modifier);
  });
}

bool GPerk::IsLimitedFor(IPerkTarget& object) const {
  auto found = entries.find(object.GetPerkClassName());
  if (found == entries.end()) return false;
  for (const GPerkLimitation& limitation : found->second.Limitations) {
    bool equal = object.GetPerkProperty(limitation.PropertyName) == limitation.Value;
    // Covers both failures: not equal without Negate (false == false) and equal with Negate (true
    // == true).
    if (equal == limitation.Negate) return true;
  }
  return false;
}

int32_t GPerk::CheckLimitations(IPerkTarget& object) const {
  auto found = entries.find(object.GetPerkClassName());
  if (found == entries.end()) return PERK_NOT_FOR_CLASS;
  // Every limitation is tested before the first modifier runs, so a modifier cannot alter a
  // property that a later limitation reads.
  if (IsLimitedFor(object)) return PERK_LIMITED;
  for (const GModifier& modifier : found->second.Modifiers) object.ApplyPerkModifier(modifier);
  return PERK_APPLIED;
}
