// Quest texts from a dialog string and the packet's four typed values, the quest entry
// built from them, and the counter box that the server fills and reuses.

#include <cstring>

#include "ClientTest.h"
#include "PacketTestSupport.h"
#include "viskor/client/QuestText.h"

namespace client_tests {
namespace {

// The entries are zeroed after Record has built the packet, so a test sets only the values it is
// about.
CTownQuestInfoPacket Quest() {
  auto packet = Record<CTownQuestInfoPacket>(SRV_CMD_STARTQUEST, 50);
  std::memset(static_cast<void*>(&packet.Entries), 0, sizeof(packet.Entries));
  return packet;
}

// Writes a text into the bytes that follow Kind, as it would lie in a received packet.
void SetText(TownQuestEntry& value, int32_t kind, const char* text) {
  value.Kind = kind;
  // The filler keeps the bytes behind a short text from being zero, so reading on past the text's
  // own zero would show up as x characters.
  std::memset(reinterpret_cast<char*>(&value) + sizeof(int32_t), 'x', sizeof(value) - sizeof(int32_t));
  std::memcpy(reinterpret_cast<char*>(&value) + sizeof(int32_t), text, std::strlen(text));
  // Only a text shorter than the area gets its zero. One that fills the area is left without,
  // which is the case the reader has to cut by length.
  if (std::strlen(text) < sizeof(value) - sizeof(int32_t)) reinterpret_cast<char*>(&value)[4 + std::strlen(text)] = 0;
}

// Holds the tables the values are looked up in. Model number 3 takes two steps, from 3 to Archer
// and from Archer to Bowman, while object 50 is Riverton directly.
class QuestTextTest : public ClientTest {
 protected:
  QuestTextTest() {
    data.models = {{3, "Archer"}};
    data.displayNames = {{"Archer", u"Bowman"}, {"Hero", u"Hero|of the north"}};
    data.objects = {{50, u"Riverton"}};
  }
  std::string Format(const CTownQuestInfoPacket& packet, const char16_t* format) {
    return Narrow(FormatQuestText(packet, CStrW(format), data));
  }
  TableGameData data;
};

// Puts one value of each kind into the first entry and formats it alone. A failed lookup gives an
// empty text for object and model numbers, but a model name without a display name shows as
// itself.
TEST_F(QuestTextTest, EachKindOfValueBecomesItsText) {
  CTownQuestInfoPacket packet = Quest();
  struct Case {
    const char* name;
    int32_t kind;
    const char* text;
    int32_t number;
    const char* expected;
  };
  const Case cases[] = {
      {"none", QUEST_VALUE_NONE, "", 0, "[]"},
      {"model name shown by its display name", QUEST_VALUE_MODEL_NAME, "Archer", 0, "[Bowman]"},
      {"model name without a display name", QUEST_VALUE_MODEL_NAME, "Ogre", 0, "[Ogre]"},
      {"text", QUEST_VALUE_TEXT, "gold 20", 0, "[gold 20]"},
      {"text without its zero keeps 24 bytes", QUEST_VALUE_TEXT, "abcdefghijklmnopqrstuvwxyz", 0,
       "[abcdefghijklmnopqrstuvwx]"},
      {"number", QUEST_VALUE_NUMBER, "", -15, "[-15]"},
      {"object", QUEST_VALUE_OBJECT, "", 50, "[Riverton]"},
      {"object without a name", QUEST_VALUE_OBJECT, "", 51, "[]"},
      {"model number", QUEST_VALUE_MODEL_NUMBER, "", 3, "[Bowman]"},
      {"model number past the table", QUEST_VALUE_MODEL_NUMBER, "", 99, "[]"},
      {"unknown kind", 9, "", 5, "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TownQuestEntry& value = packet.Entries[0];
    // Only these two kinds read text. The other kinds read the number, and since one entry serves
    // all the cases, each case must set what its kind reads.
    if (c.kind == QUEST_VALUE_MODEL_NAME || c.kind == QUEST_VALUE_TEXT) {
      SetText(value, c.kind, c.text);
    } else {
      value.Kind = c.kind;
      value.Value = c.number;
    }
    // The brackets make an empty result visible as [] and would show any stray character around
    // the value.
    EXPECT_EQ(Format(packet, u"[%1]"), c.expected);
  }
}

// Each value replaces one occurrence of its own placeholder, wherever that stands in the text. A
// repeated %1 therefore stays as it is the second time.
TEST_F(QuestTextTest, PlaceholdersAreReplacedInOrderOnceEach) {
  CTownQuestInfoPacket packet = Quest();
  packet.Entries[0].Kind = QUEST_VALUE_NUMBER;
  packet.Entries[0].Value = 5;
  packet.Entries[1].Kind = QUEST_VALUE_OBJECT;
  packet.Entries[1].Value = 50;
  EXPECT_EQ(Format(packet, u"Bring %1 to %2."), "Bring 5 to Riverton.");
  EXPECT_EQ(Format(packet, u"%2 wants %1."), "Riverton wants 5.");
  EXPECT_EQ(Format(packet, u"%1 and %1"), "5 and %1");
  EXPECT_EQ(Format(packet, u"no placeholders"), "no placeholders");
  // A value's text may hold a later placeholder, which the later step replaces.
  SetText(packet.Entries[0], QUEST_VALUE_TEXT, "at %2");
  // The first step gives "go at %2", and the second, with entry 1 still naming object 50, gives
  // "go at Riverton".
  EXPECT_EQ(Format(packet, u"go %1"), "go at Riverton");
}

// The packet's QuestID picks string 100, whose dizId leads on to string 101 for the details. Both
// texts are formatted with the same packet values.
TEST_F(QuestTextTest, AnEntryTakesItsTextsFromTheDialogStrings) {
  WriteData("data/if/diz/quests.xml",
            "<resource><string id=\"100\" value=\"Guard %2\" dizId=\"101\" image=\"q.tga\" mainquest=\"1\""
            " modelName=\"Hero\"/><string id=\"101\" value=\"Details %1\"/></resource>");
  ASSERT_TRUE(m_game.LoadDialogStrings(CStr("data/if/diz/quests.xml")));
  // The table belongs to this fixture and is destroyed before the inherited game, so the test
  // takes the pointer back at its end.
  m_game.SetGameData(&data);
  CTownQuestInfoPacket packet = Quest();
  packet.QuestID = 100;
  packet.TargetID = 4;
  packet.Entries[0].Kind = QUEST_VALUE_NUMBER;
  packet.Entries[0].Value = 3;
  packet.Entries[1].Kind = QUEST_VALUE_OBJECT;
  packet.Entries[1].Value = 50;
  QuestEntry entry;
  m_game.FillQuestEntry(packet, entry);
  EXPECT_EQ(Narrow(entry.text), "Guard Riverton");
  // The details are "Details %1" with 3 put in, followed by the part of Hero's display name from
  // the bar on.
  EXPECT_EQ(Narrow(entry.detailText), "Details 3|of the north");
  EXPECT_EQ(std::string(entry.image.c_str()), "q.tga");
  EXPECT_EQ(entry.mainquest, 1);
  EXPECT_EQ(entry.townId, 50);
  // The entry's questId is the packet's TargetID, 4. The packet's QuestID is what selects the
  // dialog string.
  EXPECT_EQ(entry.questId, 4);
  // A number without a dialog string still leaves its id in the entry, but no text.
  QuestEntry unknown;
  packet.QuestID = 5;
  m_game.FillQuestEntry(packet, unknown);
  EXPECT_EQ(unknown.dialogStringId, 5);
  EXPECT_TRUE(unknown.text.empty());
  m_game.SetGameData(nullptr);
}

// Four packets go to one box. What the box is told depends on which of the two texts is filled:
// the first alone gives a text, both give a caption, and the second alone gives a value with the
// packet's number 12.
TEST_F(QuestTextTest, TheCounterBoxIsMadeOnceAndReused) {
  RecordingWindows windows;
  m_game.SetInGameWindows(&windows);
  auto packet = Record<CTextPacket>(SRV_CMD_SETCOUNTERBOX, 12);
  std::strcpy(packet.Text1, "Time left");
  m_game.SetCounterBox(packet);
  std::strcpy(packet.Text2, "timer");
  m_game.SetCounterBox(packet);
  packet.Text1[0] = 0;
  m_game.SetCounterBox(packet);
  // A second text that fills its field without a zero is cut at the field's end.
  std::memset(packet.Text2, 'k', sizeof(packet.Text2));
  m_game.SetCounterBox(packet);
  // One box for four packets: the later ones find the box of the first and only change it.
  EXPECT_EQ(windows.countersMade, 1);
  EXPECT_EQ(windows.Take(), "box text Time left\nbox caption timer Time left\nbox value timer 12\nbox value " +
                                std::string(100, 'k') + " 12\n");
  // The box is deleted while the windows are still set, and the pointer to them is cleared before
  // the local object goes out of scope.
  m_game.DeleteCounterBox();
  EXPECT_EQ(m_game.GetCounterBox(), nullptr);
  m_game.SetInGameWindows(nullptr);
}

}  // namespace
}  // namespace client_tests
