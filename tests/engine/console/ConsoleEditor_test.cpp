// The input line: editing keys, history, paste, events and name completion.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "core/AppEvent.h"

namespace console_test {
namespace {

using Lines = std::vector<std::string>;
using Codes = std::vector<int32_t>;

// The tables below use these codes bare or with KEYMOD_ bits or-ed in, and the console receives
// both as one int32_t.
constexpr int32_t kHome = vokConsole::CONKEY_HOME;
constexpr int32_t kEnd = vokConsole::CONKEY_END;
constexpr int32_t kLeft = vokConsole::CONKEY_LEFT;
constexpr int32_t kRight = vokConsole::CONKEY_RIGHT;
constexpr int32_t kTab = vokConsole::CONKEY_TAB;
constexpr int32_t kUp = vokConsole::CONKEY_UP;
constexpr int32_t kDown = vokConsole::CONKEY_DOWN;

// One row types its keys into an empty line and gives the text and cursor expected afterwards. The
// cursor counts characters from 0, so at the end of "abc" it is 3.
struct EditCase {
  const char* label;
  Codes keys;
  const char* line;
  int32_t cursor;
};

// Googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of EditCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.label; }

// Word moves stop just after a separator. In "a.b" Ctrl+Left goes from 3 to 2, behind the dot, and
// a second one goes to 0. In "ab c" Ctrl+Right goes from 0 to 3, past the space at index 2. Left
// works with either Ctrl key, but Right only with the left one: with the right Ctrl the cursor
// stays at 0. Shift does not alter a character, which arrives already shifted, while Ctrl or Alt
// keeps it from being typed.
const EditCase kEditCases[] = {
    {"Typing", {'a', 'b', 'c'}, "abc", 3},
    {"Backspace", {'a', 'b', 'c', vokConsole::CONKEY_BACKSPACE}, "ab", 2},
    {"BackspaceAtStart", {'a', kHome, vokConsole::CONKEY_BACKSPACE}, "a", 0},
    {"InsertAfterLeft", {'a', 'c', kLeft, 'b'}, "abc", 2},
    {"DeleteAtCursor", {'a', 'b', kHome, vokConsole::CONKEY_DELETE}, "b", 0},
    {"DeleteAtEnd", {'a', vokConsole::CONKEY_DELETE}, "a", 1},
    {"LeftRightStopAtTheEnds", {'a', kLeft, kLeft, kRight, kRight}, "a", 1},
    {"HomeEnd", {'a', 'b', kHome, kEnd}, "ab", 2},
    {"EscapeEmpties", {'a', 'b', vokConsole::CONKEY_ESCAPE}, "", 0},
    {"ShiftedCharacter", {KEYMOD_LSHIFT | 'A', KEYMOD_RSHIFT | '!'}, "A!", 2},
    {"CtrlOrAltCharacterTypesNothing",
     {KEYMOD_LCTRL | 'a', KEYMOD_LALT | 'b', KEYMOD_RALT | KEYMOD_LSHIFT | 'c'},
     "",
     0},
    {"CodesOutsideCharactersDoNothing", {200, 0, 5, 0x0161}, "", 0},
    {"CtrlLeftGoesAfterTheLastSeparator", {'a', '.', 'b', KEYMOD_LCTRL | kLeft}, "a.b", 2},
    {"RightCtrlLeftToo", {'a', '.', 'b', KEYMOD_RCTRL | kLeft, KEYMOD_RCTRL | kLeft}, "a.b", 0},
    {"CtrlLeftAtZero", {'a', kHome, KEYMOD_LCTRL | kLeft}, "a", 0},
    {"CtrlRightGoesPastTheNextSeparator", {'a', 'b', ' ', 'c', kHome, KEYMOD_LCTRL | kRight}, "ab c", 3},
    {"CtrlRightWithoutSeparatorGoesToTheEnd", {'a', 'b', ' ', 'c', kLeft, KEYMOD_LCTRL | kRight}, "ab c", 4},
    {"RightCtrlRightIsNoWordMove", {'a', ' ', 'b', kHome, KEYMOD_RCTRL | kRight}, "a b", 0},
};

class ConsoleEdit : public ConsoleTest, public ::testing::WithParamInterface<EditCase> {};

// The cursor is checked along with the text because several rows, such as HomeEnd, leave the text
// alone and differ only in where the cursor ends.
TEST_P(ConsoleEdit, KeysEditTheLine) {
  for (int32_t code : GetParam().keys) Console().OnKey(code);
  EXPECT_EQ(Line(), GetParam().line);
  EXPECT_EQ(Cursor(), GetParam().cursor);
}

// The label becomes part of the test's name, so it has to be unique within its table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, ConsoleEdit, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.label); });

class ConsoleEditor : public ConsoleTest {};

// The last 45 of the 300 keys are dropped: a full line ignores further characters and does not
// lose its first ones.
TEST_F(ConsoleEditor, LineStopsAt255Characters) {
  for (int i = 0; i < 300; ++i) Console().OnKey('x');
  EXPECT_EQ(Line(), std::string(255, 'x'));
}

// The echoed command comes before the command's own answer in the output, and both the text and
// the cursor start afresh.
TEST_F(ConsoleEditor, EnterEchoesSubmitsAndStartsAnEmptyLine) {
  Enter("/sndVolume 3");
  EXPECT_EQ(Line(), "");
  EXPECT_EQ(Cursor(), 0);
  EXPECT_EQ(Output(), (Lines{"/sndVolume 3", "sndVolume changed to \"3\""}));
}

// With a single line entered, the first Up recalls it with the cursor at its end. The second Up
// reaches an empty slot instead of stopping at the oldest line, and Down leads back to "x".
TEST_F(ConsoleEditor, HistoryBrowsingWrapsAroundTheSlots) {
  Enter("x");
  Keys({kUp});
  EXPECT_EQ(Line(), "x");
  EXPECT_EQ(Cursor(), 1);
  Keys({kUp});
  EXPECT_EQ(Line(), "");
  Keys({kDown});
  EXPECT_EQ(Line(), "x");
}

// The typed "z" does not survive browsing. Two steps up and two down end on "b" with the cursor at
// 0, and one more Down changes nothing because browsing is back where it started.
TEST_F(ConsoleEditor, HistoryRecallsNewestFirstAndDownReturnsToTheEditedLine) {
  Enter("a");
  Enter("b");
  Keys({'z', kUp});
  EXPECT_EQ(Line(), "b");
  Keys({kUp});
  EXPECT_EQ(Line(), "a");
  Keys({kDown, kDown});
  EXPECT_EQ(Line(), "b");
  EXPECT_EQ(Cursor(), 0);
  Keys({kDown});
  EXPECT_EQ(Line(), "b");
}

// Without an Up before it, Down has nowhere to go and must leave both the half-typed text and the
// cursor alone.
TEST_F(ConsoleEditor, DownOnTheEditedLineDoesNothing) {
  Enter("a");
  Keys({'q', kDown});
  EXPECT_EQ(Line(), "q");
  EXPECT_EQ(Cursor(), 1);
}

// The reader is installed as a plain function without a context argument, so its answer lives in
// globals. They outlast a single test, hence a test that installs the reader sets both first.
std::string g_clipboard;
bool g_clipboardHasText = true;

// The text is filled in even when the result is false, so a console that ignored the result would
// paste it and fail the test.
bool FakeClipboard(CStr& text) {
  text = g_clipboard.c_str();
  return g_clipboardHasText;
}

// The keys put the line and cursor in place, then pasteCode is sent as one key with its modifier
// bits.
struct PasteCase {
  const char* label;
  std::string clipboard;
  Codes keys;  // before the paste
  int32_t pasteCode;
  std::string line;
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.label; }

// Line breaks and backspaces before the text are skipped, and the next break ends it:
// "\r\n\bfoo\rbar" gives "foo". A paste that is too long is cut to the room left, so after one
// typed character 254 of the 300 fit into the 255. The last two rows send the same keys without a
// modifier, which must not paste.
const PasteCase kPasteCases[] = {
    {"FirstLineOnly", "first\nsecond", {}, KEYMOD_LCTRL | 'v', "first"},
    {"LeadingBreaksSkipped", "\r\n\bfoo\rbar", {}, KEYMOD_RCTRL | 'v', "foo"},
    {"AtTheCursor", "XY", {'a', 'b', kLeft}, KEYMOD_LSHIFT | vokConsole::CONKEY_INSERT, "aXYb"},
    {"RightShiftInsert", "z", {}, KEYMOD_RSHIFT | vokConsole::CONKEY_INSERT, "z"},
    {"ShortenedToTheLimit", std::string(300, 'p'), {'a'}, KEYMOD_LCTRL | 'v', "a" + std::string(254, 'p')},
    {"PlainVTypes", "no", {}, 'v', "v"},
    {"PlainInsertDoesNothing", "no", {}, vokConsole::CONKEY_INSERT, ""},
};

class ConsolePaste : public ConsoleTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(ConsolePaste, InsertsTheFirstLine) {
  g_clipboard = GetParam().clipboard;
  g_clipboardHasText = true;
  Console().SetClipboardReader(FakeClipboard);
  for (int32_t code : GetParam().keys) Console().OnKey(code);
  Console().OnKey(GetParam().pasteCode);
  EXPECT_EQ(Line(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Clipboard, ConsolePaste, ::testing::ValuesIn(kPasteCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The first key arrives before this test has installed a reader, the second when the reader
// reports that there is no text. Neither may change the line.
TEST_F(ConsoleEditor, PasteWithoutClipboardTextDoesNothing) {
  Keys({KEYMOD_LCTRL | 'v'});
  g_clipboard = "text";
  g_clipboardHasText = false;
  Console().SetClipboardReader(FakeClipboard);
  Keys({KEYMOD_LCTRL | 'v'});
  EXPECT_EQ(Line(), "");
}

// The tests below pass a key code in data0 and wheel steps in data1. The remaining fields stay
// zero.
AppEvent Event(int32_t type, int32_t data0 = 0, int32_t data1 = 0) {
  return AppEvent{0.0, type, data0, data1, 0, 0, 0};
}

// A result of 1 means the console has used the event up, and 0 leaves it to others, as with mouse
// movement and buttons. A key release is consumed too but types nothing, so the line holds a
// single "k".
TEST_F(ConsoleEditor, EventsOfTheConsoleAreConsumed) {
  EXPECT_EQ(Console().OnEvent(Event(AE_HANDLER_ON)), 1);
  EXPECT_EQ(Console().GetState(), vokConsole::STATE_OPEN);
  // The number in the top byte accompanies the character and must not keep it from being typed.
  EXPECT_EQ(Console().OnEvent(Event(AE_KEYDOWN, 'k' | (0x25 << 24))), 1);
  EXPECT_EQ(Console().OnEvent(Event(AE_KEYUP, 'k')), 1);
  EXPECT_EQ(Line(), "k");
  EXPECT_EQ(Console().OnEvent(Event(AE_HANDLER_OFF)), 1);
  EXPECT_EQ(Console().GetState(), vokConsole::STATE_CLOSED);
  EXPECT_EQ(Console().OnEvent(Event(AE_MOUSEMOVE)), 0);
  EXPECT_EQ(Console().OnEvent(Event(AE_LBUTTON)), 0);
}

// A positive step moves the view back towards older lines. The step is read as a signed 16-bit
// number, so 0xFFFF is -1 and takes the view from current - 3 to current - 2.
TEST_F(ConsoleEditor, WheelAndPageKeysScrollTheView) {
  for (int i = 0; i < 20; ++i) Console().Print("line\n");
  const int32_t current = Console().GetText().GetCurrentLine();
  Console().OnEvent(Event(AE_WHEEL, 0, 3));
  EXPECT_EQ(Console().GetText().GetViewLine(), current - 3);
  Console().OnEvent(Event(AE_WHEEL, 0, 0xFFFF));  // one step forward
  EXPECT_EQ(Console().GetText().GetViewLine(), current - 2);
  Keys(
      {vokConsole::CONKEY_PAGEUP, KEYMOD_LSHIFT | vokConsole::CONKEY_PAGEUP, KEYMOD_LCTRL | vokConsole::CONKEY_PAGEUP});
  // Three Page Up keys move the view only four lines, from current - 2 to current - 6, so a
  // modifier can change what the key does.
  EXPECT_EQ(Console().GetText().GetViewLine(), current - 6);
  Keys({vokConsole::CONKEY_PAGEDOWN, vokConsole::CONKEY_PAGEDOWN, vokConsole::CONKEY_PAGEDOWN,
        vokConsole::CONKEY_PAGEDOWN});
  // The view stops at the newest line and does not run past it.
  EXPECT_EQ(Console().GetText().GetViewLine(), current);
}

// The same AE_HANDLER_ON opens the fixture's console in the test above. Here it is consumed as
// well, yet the state stays STATE_NONE and the wheel leaves the view at 0.
TEST(ConsoleEvents, BeforeInitEventsAreConsumedButChangeNothing) {
  EngineCfg cfg;
  vokConsole& console = *cfg.m_console;
  EXPECT_EQ(console.OnEvent(Event(AE_HANDLER_ON)), 1);
  EXPECT_EQ(console.OnEvent(Event(AE_WHEEL, 0, 4)), 1);
  EXPECT_EQ(console.GetState(), vokConsole::STATE_NONE);
  EXPECT_EQ(console.GetText().GetViewLine(), 0);
}

// The byte 0xE9 is dropped on the way because the editor types no such character, so the command
// still finds its variable. An empty line is echoed before the command.
TEST_F(ConsoleEditor, InputLineRunsALineThroughTheEditor) {
  Console().Print("start\n");
  EXPECT_EQ(Console().InputLine("/sndVolume\xE9 8"), 1);
  EXPECT_EQ(m_cfg.m_sndVolume.GetInt(), 8);
  EXPECT_EQ(Output(), (Lines{"start", "", "/sndVolume 8", "sndVolume changed to \"8\""}));
}

// Completion of command and variable names.
struct CompleteCase {
  const char* label;
  std::string typed;
  int32_t key;
  // The complete expected output, so an empty list also demands that nothing was printed.
  Lines printed;
  std::string line;
  int32_t cursor;
};

void PrintTo(const CompleteCase& c, std::ostream* os) { *os << c.label; }

// Completion rewrites the line with a leading slash, also in place of a backslash, and shrinks
// runs of spaces to one. The cursor lands right behind the name: "/conSize 0.7 " has it at 8,
// before the argument, and "/conScript " at 10, before the added space. Several candidates are
// completed as far as they agree, so "vidR" becomes "/vidRender", and are listed under the typed
// text.
const CompleteCase kCompleteCases[] = {
    {"SeveralCandidatesAreListed",
     "con",
     kTab,
     {"con", "    conCVarList", "    conClear", "    conCmdList", "    conDebug", "    conDump", "    conExec",
      "    conScript", "    conSize"},
     "/con",
     4},
    {"OneCandidateIsCompletedWithASpace", "conSc", kTab, {}, "/conScript ", 10},
    {"SlashIsNotPartOfTheName", "/conSc", kTab, {}, "/conScript ", 10},
    {"CommonPrefixIsCompleted",
     "vidR",
     kTab,
     {"vidRender", "    vidRenderToNull", "    vidRenderZGuard"},
     "/vidRender",
     10},
    {"ArgumentsFollowTheCompletedName", "\\conSiz   0.7", kTab, {}, "/conSize 0.7 ", 8},
    {"NoCandidateTidiesTheLine", "nothing  here   now", kTab, {}, "/nothing here now", 8},
    {"LeftCtrlTabCompletesCommandLines", "/conSc", KEYMOD_LCTRL | kTab, {}, "/conScript ", 10},
};

class ConsoleComplete : public ConsoleTest, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(ConsoleComplete, CompletesNames) {
  for (char c : GetParam().typed) Console().OnKey(static_cast<unsigned char>(c));
  Console().OnKey(GetParam().key);
  EXPECT_EQ(Output(), GetParam().printed);
  EXPECT_EQ(Line(), GetParam().line);
  EXPECT_EQ(Cursor(), GetParam().cursor);
  // Name completion does not ask the script function, not even for Left Ctrl+Tab when the line
  // starts with a slash.
  EXPECT_TRUE(m_scripts.m_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Names, ConsoleComplete, ::testing::ValuesIn(kCompleteCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConsoleEditor, TabOnAnEmptyLineListsEverything) {
  Console().Print("start\n");
  Keys({kTab});
  const Lines printed = Output();
  // The output is "start", an empty line for the empty name, then seven commands and 113
  // variables. The size is asserted first because the next checks index into the list.
  ASSERT_EQ(printed.size(), 2u + 7u + 113u);
  EXPECT_EQ(printed[1], "");
  EXPECT_EQ(printed[2], "    ArmyDebug");
  EXPECT_EQ(Line(), "/");
}

// Completion of script names through the script function.
struct ScriptCompleteCase {
  const char* label;
  std::string typed;
  // Sent after the typed text to place the cursor inside the line before completion is requested.
  Codes moves;
  bool succeeds;
  std::string proposal;
  std::string word;  // handed to the script function
  std::string line;
  int32_t cursor;
};

void PrintTo(const ScriptCompleteCase& c, std::ostream* os) { *os << c.label; }

// The word around the cursor is replaced and the cursor put behind it. In "a.bc+d" three steps
// left give cursor 3, inside "bc", which starts at 2; the five characters of "bcdef" then put the
// cursor at 2 + 5 = 7. If the proposal equals the word, the cursor stays where it was, at 2 in
// "x.y". A proposal of 300 characters is cut at the line's limit of 255.
const ScriptCompleteCase kScriptCompleteCases[] = {
    {"WordAtTheEnd", "print(Hea", {}, true, "Health", "Hea", "print(Health", 12},
    {"WordAroundTheCursor", "a.bc+d", {kLeft, kLeft, kLeft}, true, "bcdef", "bc", "a.bcdef+d", 7},
    {"LeadingSeparatorBelongsToTheWord", "-abc", {}, true, "-abcd", "-abc", "-abcd", 5},
    {"CursorAtTheStartLooksAtTwoCharacters", "ab cd", {kHome}, true, "abz", "ab", "abz cd", 3},
    {"FailureLeavesTheLine", "print(Hea", {}, false, "", "Hea", "print(Hea", 9},
    {"SameWordLeavesTheLine", "x.y", {kLeft}, true, "y", "y", "x.y", 2},
    {"LongProposalIsCut", "w", {}, true, std::string(300, 'q'), "w", std::string(255, 'q'), 255},
};

class ConsoleCompleteScript : public ConsoleTest, public ::testing::WithParamInterface<ScriptCompleteCase> {};

// The fake is given its result and proposal before any key is sent. Exactly one call is expected,
// also when it fails, and unlike name completion nothing is printed.
TEST_P(ConsoleCompleteScript, AsksTheScriptFunctionOnce) {
  const ScriptCompleteCase& c = GetParam();
  m_scripts.m_callSucceeds = c.succeeds;
  m_scripts.m_proposal = c.proposal;
  for (char ch : c.typed) Console().OnKey(static_cast<unsigned char>(ch));
  for (int32_t code : c.moves) Console().OnKey(code);
  Console().OnKey(KEYMOD_LCTRL | kTab);
  ASSERT_EQ(m_scripts.m_calls.size(), 1u);
  EXPECT_EQ(m_scripts.m_calls[0].what, "call");
  EXPECT_EQ(m_scripts.m_calls[0].name, "_GET_MOST_APPROPRIATE_GLOBAL_NAME");
  EXPECT_EQ(m_scripts.m_calls[0].text, c.word);
  EXPECT_EQ(Line(), c.line);
  EXPECT_EQ(Cursor(), c.cursor);
  EXPECT_TRUE(Output().empty());
}

INSTANTIATE_TEST_SUITE_P(Words, ConsoleCompleteScript, ::testing::ValuesIn(kScriptCompleteCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Plain Tab on an empty line lists every name and leaves a slash. With Left Ctrl there is no word
// to complete, so the script function is not called and no slash appears.
TEST_F(ConsoleEditor, LeftCtrlTabOnAnEmptyLineDoesNothing) {
  Keys({KEYMOD_LCTRL | kTab});
  EXPECT_TRUE(m_scripts.m_calls.empty());
  EXPECT_EQ(Line(), "");
}

}  // namespace
}  // namespace console_test
