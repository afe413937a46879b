/*
 * Checks how key changes become events: the code built from modifier bits and a character, the
 * time stamp, and the ring that holds events until they are read. Tests press keys through the
 * fixture, which waits for the polling thread after each change, and then compare what Drain
 * returns. A table of cases covers the built-in translation, and a further fixture swaps in tables
 * supplied by the host.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "InputTest.h"
#include "platform/input/ScanCodes.h"

namespace inkavel_test {
namespace {

using plat::DIK_LCONTROL;
using plat::DIK_LMENU;
using plat::DIK_LSHIFT;
using plat::DIK_LWIN;
using plat::DIK_RCONTROL;
using plat::DIK_RMENU;
using plat::DIK_RSHIFT;
using plat::DIK_RWIN;

class KeyEventsTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Start();
  }
};

// The modifier bits show the state after the change: Shift's own press already carries its bit,
// and its release no longer does. The low byte is the character, with 7 standing for either Shift
// key.
TEST_F(KeyEventsTest, ShiftAndALetterGiveModifierBitsAndTheShiftedCharacter) {
  Press(DIK_LSHIFT);
  Press(kA);
  Release(kA);
  Release(DIK_LSHIFT);
  const std::vector<Event> expected = {
      Down(INPUT_MOD_LSHIFT | 7, DIK_LSHIFT),
      Down(INPUT_MOD_LSHIFT | 'A', kA),
      Up(INPUT_MOD_LSHIFT | 'A', kA),
      Up(7, DIK_LSHIFT),
  };
  EXPECT_EQ(Drain(), expected);
}

TEST_F(KeyEventsTest, EventsCarryTheEngineTimeInMilliseconds) {
  AdvanceTimer(1234);
  Press(kA);
  // Stamps are absolute, so the release comes at 1234 + 66 = 1300. This moves only the engine
  // timer; the device clock that drives key repeats stands still.
  AdvanceTimer(66);
  Release(kA);
  const std::vector<Event> events = Drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].time, 1234.0);
  EXPECT_EQ(events[1].time, 1300.0);
}

TEST_F(KeyEventsTest, EmptyRingLeavesTheOutputsAlone) {
  // Values that no event here would produce, so a write to any of the outputs would show.
  uint16_t code = 0xBEEF;
  uint8_t scan = 0x77;
  bool pressed = true;
  double time = -1.5;
  EXPECT_FALSE(m_input->GetEvent(code, scan, pressed, time, true));
  EXPECT_EQ(code, 0xBEEF);
  EXPECT_EQ(scan, 0x77);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(time, -1.5);
}

TEST_F(KeyEventsTest, GetEventWithoutRemovalKeepsTheEventFirst) {
  Press(kA);
  Press(kB);
  Event first;
  Event again;
  // The last argument false reads the event without taking it out, so the second call sees the
  // same one and Drain still finds both.
  ASSERT_TRUE(m_input->GetEvent(first.code, first.scan, first.pressed, first.time, false));
  ASSERT_TRUE(m_input->GetEvent(again.code, again.scan, again.pressed, again.time, false));
  EXPECT_EQ(first, Down('a', kA));
  EXPECT_EQ(again, first);
  EXPECT_EQ(Drain(), (std::vector<Event>{Down('a', kA), Down('b', kB)}));
}

// 4095 events fill the ring; the change after them is lost and the oldest come out first.
TEST_F(KeyEventsTest, FullRingDropsTheNewestEvent) {
  constexpr int kCapacity = 4095;
  // Presses fall on even steps and releases on odd ones. The last step is 4094, so the ring ends
  // with a press and A is still held.
  for (int i = 0; i < kCapacity; ++i) {
    if (i % 2 == 0) {
      Press(kA);
    } else {
      Release(kA);
    }
  }
  Press(kB);
  const std::vector<Event> events = Drain();
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kCapacity));
  EXPECT_EQ(events.front(), Down('a', kA));
  EXPECT_EQ(events[1], Up('a', kA));
  // The last event is A's press, not B's: the newcomer was dropped and nothing older was
  // overwritten.
  EXPECT_EQ(events.back(), Down('a', kA));
  // With room in the ring again, only A's release arrives. The lost press of B is not made up for
  // later.
  Release(kA);
  EXPECT_EQ(Drain(), std::vector<Event>{Up('a', kA)});
}

TEST_F(KeyEventsTest, FlushEmptiesTheRingAndReportsHeldKeysAgain) {
  Press(kA);
  Press(kB);
  EXPECT_EQ(m_input->FlushEvents(), 0);
  // The held keys are not reported by the flush itself; they come with the next change that the
  // thread handles.
  EXPECT_TRUE(Drain().empty());
  Press(kC);
  // The keys held before the flush in scan-code order, then the press that came after it.
  EXPECT_EQ(Drain(), (std::vector<Event>{Down('a', kA), Down('b', kB), Down('c', kC)}));
}

// One row of the translation table: the modifiers pressed first, in order, then the key and the
// full code its press must give. The name becomes part of the test's name, so it must be unique
// and made of letters and digits.
struct TranslationCase {
  const char* name;
  std::vector<uint8_t> modifiers;
  uint8_t scan;
  uint16_t code;
};

// Without this GoogleTest would print the raw bytes of the struct in its messages.
void PrintTo(const TranslationCase& c, std::ostream* out) { *out << c.name; }

class TranslationTest : public KeyEventsTest, public ::testing::WithParamInterface<TranslationCase> {};

TEST_P(TranslationTest, PressGivesTheBuiltInCharacterAndModifierBits) {
  const TranslationCase& c = GetParam();
  for (uint8_t modifier : c.modifiers) Press(modifier);
  Press(c.scan);
  const std::vector<Event> events = Drain();
  // One event for each modifier and one for the key. The manual clock does not move, so no repeats
  // add to the count.
  ASSERT_EQ(events.size(), c.modifiers.size() + 1);
  EXPECT_EQ(events.back(), Down(c.code, c.scan));
}

// These set all eight bits of the code's high byte, which is why the last case expects 0xFF00
// there.
const std::vector<uint8_t> kAllModifiers = {DIK_LCONTROL, DIK_RCONTROL, DIK_LSHIFT, DIK_RSHIFT,
                                            DIK_LMENU,    DIK_RMENU,    DIK_LWIN,   DIK_RWIN};

// The expected code is the modifier bits or'ed with the character, so right Shift with the 1 key
// gives INPUT_MOD_RSHIFT | '!'. Ctrl alone leaves a letter in lower case. A key without a
// character still gives an event, with 0 in the low byte, and a modifier pressed by itself carries
// its own bit. The last case holds everything at once and still gets the shifted 'Q'.
INSTANTIATE_TEST_SUITE_P(
    BuiltInTables, TranslationTest,
    ::testing::Values(
        TranslationCase{"Letter", {}, kA, 'a'},
        TranslationCase{"RightShiftDigit", {DIK_RSHIFT}, 0x02, INPUT_MOD_RSHIFT | '!'},
        TranslationCase{"ShiftEquals", {DIK_LSHIFT}, 0x0D, INPUT_MOD_LSHIFT | '+'},
        TranslationCase{"CtrlLetterIsNotShifted", {DIK_LCONTROL}, kC, INPUT_MOD_LCONTROL | 'c'},
        TranslationCase{"RightAltGrave", {DIK_RMENU}, 0x29, INPUT_MOD_RALT | '`'},
        TranslationCase{"ShiftGrave", {DIK_LSHIFT}, 0x29, INPUT_MOD_LSHIFT | '~'},
        TranslationCase{"ShiftApostrophe", {DIK_LSHIFT}, 0x28, INPUT_MOD_LSHIFT | '"'},
        TranslationCase{"Backslash", {}, 0x2B, '\\'},
        TranslationCase{"ShiftBackslash", {DIK_RSHIFT}, 0x2B, INPUT_MOD_RSHIFT | '|'},
        TranslationCase{"ShiftRightBracket", {DIK_LSHIFT}, 0x1B, INPUT_MOD_LSHIFT | '}'},
        TranslationCase{"ShiftSlash", {DIK_LSHIFT}, 0x35, INPUT_MOD_LSHIFT | '?'},
        TranslationCase{"LetterZ", {}, 0x2C, 'z'},
        TranslationCase{"Space", {}, 0x39, ' '},
        TranslationCase{"Keypad7", {}, 0x47, '7'},
        TranslationCase{"ShiftKeypadPoint", {DIK_LSHIFT}, 0x53, INPUT_MOD_LSHIFT | '.'},
        TranslationCase{"KeypadMultiply", {}, 0x37, '*'},
        TranslationCase{"KeypadComma", {}, 0xB3, ','},
        TranslationCase{"KeypadDivide", {}, 0xB5, '/'},
        TranslationCase{"KeypadEnterHasNoCharacter", {}, 0x9C, 0},
        TranslationCase{"Escape", {}, 0x01, 1},
        TranslationCase{"Backspace", {}, 0x0E, 2},
        TranslationCase{"Tab", {}, 0x0F, 3},
        TranslationCase{"Enter", {}, 0x1C, 4},
        TranslationCase{"RightCtrlItself", {}, DIK_RCONTROL, INPUT_MOD_RCONTROL | 5},
        TranslationCase{"LeftAltItself", {}, DIK_LMENU, INPUT_MOD_LALT | 6},
        TranslationCase{"RightShiftItself", {}, DIK_RSHIFT, INPUT_MOD_RSHIFT | 7},
        TranslationCase{"CapsLock", {}, 0x3A, 8},
        TranslationCase{"F1", {}, 0x3B, 9},
        TranslationCase{"F10", {}, 0x44, 18},
        TranslationCase{"F11", {}, 0x57, 19},
        TranslationCase{"ShiftF12", {DIK_LSHIFT}, 0x58, INPUT_MOD_LSHIFT | 20},
        TranslationCase{"NumLock", {}, 0x45, 21},
        TranslationCase{"Insert", {}, 0xD2, 22},
        TranslationCase{"Home", {}, 0xC7, 23},
        TranslationCase{"End", {}, 0xCF, 24},
        TranslationCase{"Left", {}, 0xCB, 25},
        TranslationCase{"Right", {}, 0xCD, 26},
        TranslationCase{"Up", {}, 0xC8, 27},
        TranslationCase{"Down", {}, 0xD0, 28},
        TranslationCase{"PageUp", {}, 0xC9, 29},
        TranslationCase{"PageDown", {}, 0xD1, 30},
        TranslationCase{"Delete", {}, 0xD3, 31},
        TranslationCase{"ScrollLockHasNoCharacter", {}, 0x46, 0},
        TranslationCase{"LeftWindowsKey", {}, DIK_LWIN, INPUT_MOD_LWIN},
        TranslationCase{"AllEightModifiers", kAllModifiers, 0x10, 0xFF00 | 'Q'}),
    [](const ::testing::TestParamInfo<TranslationCase>& info) { return std::string(info.param.name); });

// Prepares two host tables indexed by scan code, with 256 entries to cover every uint8_t. Only A
// has an entry, and both its values differ from 'a' and 'A', so a code tells which table it came
// from.
class HostTablesTest : public KeyEventsTest {
 protected:
  void SetUp() override {
    KeyEventsTest::SetUp();
    m_normal.fill(0);
    m_shifted.fill(0);
    m_normal[kA] = 0xF4;
    m_shifted[kA] = 0xD4;
  }

  // The character of A pressed alone and with left Shift.
  std::vector<uint16_t> TypeA() {
    // A is let go before Shift and everything is released at the end, so the method can be called
    // repeatedly within a test. The filter drops Shift's events and A's releases, leaving two
    // codes: plain, then shifted.
    Press(kA);
    Release(kA);
    PressAll({DIK_LSHIFT, kA});
    ReleaseAll({kA, DIK_LSHIFT});
    std::vector<uint16_t> codes;
    for (const Event& event : Drain()) {
      if (event.scan == kA && event.pressed) codes.push_back(event.code);
    }
    return codes;
  }

  std::array<uint8_t, 256> m_normal{};
  std::array<uint8_t, 256> m_shifted{};
};

// Setting the tables puts them in use at once, without a toggle. Each toggle then switches between
// the two sets and loses neither, as the return to the host codes shows.
TEST_F(HostTablesTest, AreUsedOnceSetAndToggleWithTheBuiltInOnes) {
  const std::vector<uint16_t> builtIn = {'a', INPUT_MOD_LSHIFT | 'A'};
  const std::vector<uint16_t> host = {0xF4, INPUT_MOD_LSHIFT | 0xD4};
  EXPECT_EQ(TypeA(), builtIn);
  ASSERT_EQ(m_input->SetKeyTables(m_normal.data(), m_shifted.data()), 1);
  EXPECT_EQ(TypeA(), host);
  m_input->ToggleKeyTables();
  EXPECT_EQ(TypeA(), builtIn);
  m_input->ToggleKeyTables();
  EXPECT_EQ(TypeA(), host);
}

TEST_F(HostTablesTest, AreCopied) {
  ASSERT_EQ(m_input->SetKeyTables(m_normal.data(), m_shifted.data()), 1);
  // Changing the arrays after the call must have no effect, so a caller may reuse or free them.
  m_normal[kA] = 'q';
  m_shifted[kA] = 'Q';
  EXPECT_EQ(TypeA(), (std::vector<uint16_t>{0xF4, INPUT_MOD_LSHIFT | 0xD4}));
}

// Valid tables are set first, so that a refused call has something to damage. The other table is
// all zeros: had either call taken its one good half, A would come out with character 0 in that
// state.
TEST_F(HostTablesTest, AMissingTableIsRefusedAndChangesNothing) {
  ASSERT_EQ(m_input->SetKeyTables(m_normal.data(), m_shifted.data()), 1);
  std::array<uint8_t, 256> other{};
  EXPECT_EQ(m_input->SetKeyTables(nullptr, other.data()), 0);
  EXPECT_EQ(m_input->SetKeyTables(other.data(), nullptr), 0);
  EXPECT_EQ(TypeA(), (std::vector<uint16_t>{0xF4, INPUT_MOD_LSHIFT | 0xD4}));
}

}  // namespace
}  // namespace inkavel_test
