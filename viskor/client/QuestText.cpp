/*
 * Turns quest packets and dialog strings into the wide text the client shows, and fills the
 * counter box. FillQuestEntry looks up the dialog string and sends its text and detail text
 * through FormatQuestText, which asks QuestValueText for the value of each placeholder it finds.
 * Text bytes from a packet are first cut to a bounded string and then widened with the engine's
 * code page.
 */
#include "viskor/client/QuestText.h"

#include <cstring>
#include <string>

#include "Server/net/packets/PacketReader.h"
#include "engine/app/Codepage.h"
#include "viskor/client/ClientGameData.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/DialogStrings.h"
#include "viskor/client/InGameWindows.h"

namespace {

// The entry's size less its leading kind, so the text bounds follow a change of the entry's size.
constexpr int kValuePayload = static_cast<int>(sizeof(TownQuestEntry) - sizeof(int32_t));
// A text value keeps its last payload byte free.
constexpr int kValueTextBytes = kValuePayload - 1;

// The bytes after the kind, cut at their zero or at maxBytes.
CStr PayloadText(const TownQuestEntry& value, int maxBytes) {
  const auto* bytes = reinterpret_cast<const char*>(&value) + sizeof(int32_t);
  const auto* end = static_cast<const char*>(std::memchr(bytes, 0, static_cast<std::size_t>(maxBytes)));
  return CStr(std::string(bytes, end ? static_cast<std::size_t>(end - bytes) : static_cast<std::size_t>(maxBytes)).c_str());
}

CStrW Wide(const CStr& text) {
  CStrW wide;
  wide.FromCStr(text, GetEngineCodepage());
  return wide;
}

}  // namespace

CStr FieldText(const char (&field)[NET_TEXT_SIZE]) { return CStr(std::string(PacketTextView(field)).c_str()); }

namespace {

std::u16string Std(const CStrW& text) { return std::u16string(text.c_str()); }

}  // namespace

CStrW QuestValueText(const CTownQuestInfoPacket& packet, int index, const ClientGameData& data) {
  const TownQuestEntry& value = packet.Entries[index];
  const int32_t number = value.Value;
  switch (value.Kind) {
    case QUEST_VALUE_MODEL_NAME: {
      const CStr name = PayloadText(value, kValuePayload);
      CStrW shown = data.GetModelDisplayName(name);
      // A model without a display name shows the raw name from the packet instead of a blank.
      return shown.empty() ? Wide(name) : shown;
    }
    case QUEST_VALUE_TEXT: return Wide(PayloadText(value, kValueTextBytes));
    case QUEST_VALUE_NUMBER: return CStrW(number);
    case QUEST_VALUE_OBJECT: return data.GetObjDisplayName(number);
    case QUEST_VALUE_MODEL_NUMBER: return data.GetModelDisplayNameByNum(number);
    default: return CStrW();
  }
}

CStrW FormatQuestText(const CTownQuestInfoPacket& packet, const CStrW& format, const ClientGameData& data) {
  std::u16string text = Std(format);
  for (int i = 0; i < 4; ++i) {
    const char16_t placeholder[3] = {u'%', static_cast<char16_t>(u'1' + i), 0};
    const std::size_t at = text.find(placeholder);
    // A value without a placeholder in the text is not looked up at all. With the values 3 and 10,
    // "%1 of %2" becomes "3 of %2" and then "3 of 10".
    if (at == std::u16string::npos) continue;
    text.replace(at, 2, Std(QuestValueText(packet, i, data)));
  }
  return CStrW(text.c_str());
}

void FillQuestEntry(const CTownQuestInfoPacket& packet, QuestEntry& entry, const DialogStrings& strings,
                    const ClientGameData& data) {
  entry.townId = packet.hdr.ObjID;
  entry.dialogStringId = packet.QuestID;
  entry.questId = packet.TargetID;
  const DialogString* found = strings.Find(entry.dialogStringId);
  if (!found) return;
  // Copied, so nothing below depends on this pointer outliving the second Find.
  const DialogString record = *found;
  entry.text = FormatQuestText(packet, record.text, data);
  entry.parentId = record.parentId;
  entry.image = record.image;
  entry.mainquest = record.mainquest;
  entry.isTownMark = record.isTownMark;
  entry.modelName = record.modelName;
  if (const DialogString* detail = strings.Find(record.dizId)) entry.detailText = FormatQuestText(packet, detail->text, data);
  if (record.modelName.empty()) return;
  const std::u16string name = Std(data.GetModelDisplayName(record.modelName));
  // The part of the display name from the bar on, bar included, goes behind the detail text:
  // "Tower|Old" adds "|Old".
  const std::size_t bar = name.find(u'|');
  if (bar == std::u16string::npos) return;
  entry.detailText = CStrW((Std(entry.detailText) + name.substr(bar)).c_str());
}

// Constructor and destructor are defined here because the header only declares CounterBox, and
// unique_ptr needs the complete type to delete it.
CounterBoxSlot::CounterBoxSlot() = default;
CounterBoxSlot::~CounterBoxSlot() = default;

// The second text selects the form. When it is empty the first text stands alone; when only the
// first is empty the second is shown with the header's ObjID as its value; with both, the second
// becomes the caption of the first.
void CounterBoxSlot::Set(const CTextPacket& packet, InGameWindows& windows) {
  const CStr second = FieldText(packet.Text2);
  const CStrW first = Wide(FieldText(packet.Text1));
  if (!m_box) m_box = windows.CreateCounterBox();
  // No box could be made, so this packet shows nothing and the next one tries again.
  if (!m_box) return;
  if (second.empty()) {
    m_box->SetText(first);
  } else if (first.empty()) {
    m_box->SetTextValue(second, packet.hdr.ObjID);
  } else {
    m_box->SetCaptionText(second, first);
  }
}

void CounterBoxSlot::SetText(const CStrW& text, InGameWindows& windows) {
  if (!m_box) m_box = windows.CreateCounterBox();
  if (m_box) m_box->SetText(text);
}

void CounterBoxSlot::Delete() { m_box.reset(); }
