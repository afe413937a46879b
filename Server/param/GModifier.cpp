// GModifier's fields, copies, text form and XML form; the arithmetic is in GModifierApply.cpp.
#include "Server/param/GModifier.h"

#include <strings.h>

#include <string>
#include <string_view>

#include "Server/param/ListText.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

// Indexed by the operation code, in the same order as kOperators. Save writes these names and
// OperationFromName searches them, so both tables must change together with the codes.
constexpr const char* kOperationNames[] = {"MO_SET", "MO_BACK", "MO_ADD", "MO_SUB", "MO_MULT", "MO_DIV"};
// Indexed by the operation code.
constexpr std::string_view kOperators = "=^+-*/";

constexpr const char* kTimeOutAttribute = "TimeOut";
constexpr const char* kNameAttribute = "PropertyName";
constexpr const char* kSenderAttribute = "SenderID";
constexpr const char* kMagicAttribute = "MagicModelNum";
constexpr const char* kOperationAttribute = "Operation";

// Ids are written unsigned, so -1 is 4294967295; the reader keeps the low 32 bits.
void SetUnsignedAttribute(XmlNode* element, const char* name, int32_t value) {
  element->SetAttribute(name, std::to_string(static_cast<uint32_t>(value)).c_str());
}

void ReadIdAttribute(const XmlNode* element, const char* name, int32_t& value) {
  const char* text = element->GetAttribute(name);
  // A missing attribute leaves the caller's value as it was.
  if (text) value = TextToInt32(text);
}

int32_t OperationFromName(const char* name) {
  if (!name) return MO_ADD;
  for (int32_t code = MO_SET; code <= MO_DIV; ++code) {
    // Case does not matter here, unlike for the kind names of GAIParam. A missing or unknown name
    // falls back to MO_ADD.
    if (strcasecmp(name, kOperationNames[code]) == 0) return code;
  }
  return MO_ADD;
}

}  // namespace

GModifier::GModifier(const GModifier& other)
    : TimeOut(other.TimeOut),
      Operation(other.Operation),
      MagicModelNum(other.MagicModelNum),
      PropertyName(other.PropertyName),
      SenderID(other.SenderID),
      Value(other.Value) {
  // Set lowers the name too, but Load keeps the spelling of the file, so a copy constructed from a
  // loaded modifier may differ from it in case.
  PropertyName.toLower();
}

GModifier& GModifier::operator=(const GModifier& other) {
  if (this == &other) return *this;
  TimeOut = other.TimeOut;
  Operation = other.Operation;
  MagicModelNum = other.MagicModelNum;
  PropertyName = other.PropertyName;
  SenderID = other.SenderID;
  Value = other.Value;
  return *this;
}

const char* GModifier::OperationName(int32_t operation) {
  // The null result tells Save to leave the attribute out.
  if (operation < MO_SET || operation > MO_DIV) return nullptr;
  return kOperationNames[operation];
}

void GModifier::Set(const CStr& propertyName, int32_t operation, const GAIParam& value) {
  PropertyName = propertyName;
  PropertyName.toLower();
  Operation = operation;
  // The assignment brings the hooks of value along; Parse, by contrast, keeps the hooks that Value
  // already has. The timeout, sender and magic number are untouched.
  Value = value;
}

void GModifier::Parse(const CStr& text) {
  std::string_view all(text.c_str());
  std::size_t start = all.find_first_not_of(' ');
  std::string_view rest = start == std::string_view::npos ? std::string_view() : all.substr(start);

  // An operator stands alone: a sign glued to a number belongs to the number.
  std::size_t code = std::string_view::npos;
  // "- 5" is MO_SUB with the value 5, while "-5" has no operator and becomes MO_ADD with -5. A
  // text such as "5 6" also has a blank in second place, but 5 is not found among the operators,
  // so the whole text stays the value.
  if (!rest.empty() && (rest.size() == 1 || rest[1] == ' ')) code = kOperators.find(rest[0]);
  // The operator and the one space after it are not part of the value.
  std::string_view valueText = code == std::string_view::npos ? rest : rest.substr(rest.size() > 1 ? 2 : 1);

  // Runs before the operation is chosen, because without an operator the parsed kind decides it. A
  // lone "+" leaves an empty text and so an empty value.
  Value.Parse(CStr(std::string(valueText).c_str()));
  if (code != std::string_view::npos) {
    Operation = static_cast<int32_t>(code);
    return;
  }
  GAIParamKind kind = Value.GetKind();
  // Texts and lists replace by default and the other kinds add: "axe" gives MO_SET, "1.5" gives
  // MO_ADD.
  bool names = kind == GAIPARAM_STRING || kind == GAIPARAM_NUM_LIST || kind == GAIPARAM_NAME_LIST;
  Operation = names ? MO_SET : MO_ADD;
}

void GModifier::Save(XmlNode* element) const {
  VOK_ASSERT(element);
  if (!element) return;
  element->SetAttribute(kTimeOutAttribute, CStr::format_("%.3f", static_cast<double>(TimeOut)).c_str());
  element->SetAttribute(kNameAttribute, PropertyName.c_str());
  SetUnsignedAttribute(element, kSenderAttribute, SenderID);
  SetUnsignedAttribute(element, kMagicAttribute, MagicModelNum);
  // An operation outside the table is not written, and Load then reads it as MO_ADD.
  if (const char* operation = OperationName(Operation)) element->SetAttribute(kOperationAttribute, operation);
  // Value puts its type and text on this same element, so the attribute names used here must stay
  // different from its two.
  Value.SaveToXML(element);
}

void GModifier::Load(const XmlNode* element) {
  VOK_ASSERT(element);
  if (!element) return;
  // Without the attribute the present timeout stays, as do the two ids below; the operation is
  // overwritten in any case.
  if (const char* timeOut = element->GetAttribute(kTimeOutAttribute)) TimeOut = TextToFloat(timeOut);
  PropertyName = CStr(element->GetAttribute(kNameAttribute));
  ReadIdAttribute(element, kSenderAttribute, SenderID);
  ReadIdAttribute(element, kMagicAttribute, MagicModelNum);
  Operation = OperationFromName(element->GetAttribute(kOperationAttribute));
  Value.LoadFromXML(element);
}
