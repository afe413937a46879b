#pragma once
// Quest texts: the server sends a dialog string id and four typed values, and the client puts
// the values in place of the string's placeholders %1 to %4, with names from the game data.
// The counter box is the one small text window that the server fills and deletes.

#include <cstdint>
#include <memory>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class ClientGameData;
class CounterBox;
class DialogStrings;
class InGameWindows;
struct QuestEntry;

// The kinds of a quest packet's values.
enum QuestValueKind : int32_t {
  QUEST_VALUE_NONE = 0,
  QUEST_VALUE_MODEL_NAME = 1,
  QUEST_VALUE_TEXT = 2,
  QUEST_VALUE_NUMBER = 3,
  QUEST_VALUE_OBJECT = 4,
  QUEST_VALUE_MODEL_NUMBER = 5,
};

// A packet's text field, cut at its zero or at the field's end.
CStr FieldText(const char (&field)[NET_TEXT_SIZE]);
// Value index (0-3) of the packet as text; unknown kinds give empty text.
CStrW QuestValueText(const CTownQuestInfoPacket& packet, int index, const ClientGameData& data);
// Replaces the first %1, then the first %2, %3 and %4 of the result so far.
CStrW FormatQuestText(const CTownQuestInfoPacket& packet, const CStrW& format, const ClientGameData& data);
// The entry's ids from the packet, its texts and attributes from the dialog string; an id
// without a dialog string leaves the rest as it was.
void FillQuestEntry(const CTownQuestInfoPacket& packet, QuestEntry& entry, const DialogStrings& strings,
                    const ClientGameData& data);

// The counter box, made on the first packet and reused by the later ones.
class CounterBoxSlot {
 public:
  CounterBoxSlot();
  ~CounterBoxSlot();
  CounterBoxSlot(const CounterBoxSlot&) = delete;
  CounterBoxSlot& operator=(const CounterBoxSlot&) = delete;

  void Set(const CTextPacket& packet, InGameWindows& windows);
  // The box, made when there is none, shows the text.
  void SetText(const CStrW& text, InGameWindows& windows);
  void Delete();
  CounterBox* Get() const { return m_box.get(); }

 private:
  std::unique_ptr<CounterBox> m_box;
};
