// The default bindings through the path input takes: events into the window station, which
// hands the game view's input to the application object, which turns it into impulses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientTest.h"
#include "platform/input/ScanCodes.h"
#include "viskor/client/ClientGlobals.h"

namespace client_tests {
namespace {

using namespace plat;

enum Kind { Down, Up, Move, UiMove, Button, Wheel };

// One input event and what must follow from it. The rows fill the fields by position, so their
// order matters. The pressed flag of a button and the step count of the wheel travel in c, after
// the position in a and b.
struct Step {
  Kind kind;
  int32_t code;        // scan code, or the button's event type
  int32_t a = 0, b = 0;  // key: unused; mouse: x, y; button: pressed; wheel: steps
  int32_t c = 0, d = 0;  // mouse move: dx, dy
  // "36+" is a press of impulse 36 and "36-" its release, in call order with a space between;
  // mouse calls add their two data words in hex. An empty text demands that no handler is called.
  const char* calls = "";  // the handler calls this step makes
  // 0 means that nothing is polled after this step.
  int32_t polled = 0;      // an impulse whose state is then...
  char state = 0;          // ...this
};

// The steps run in order on one game object, so keys and impulses left down by one step are still
// down in the next.
struct BindingCase {
  const char* name;
  int32_t mode;
  std::vector<Step> steps;
};

// googletest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }

// Packs two 16-bit values, the second in the upper half. Both are masked first, so a negative low
// half does not spill into the upper one: Pair(-3, 4) is 0x4fffd and Pair(300, 200) is 0xc8012c.
int32_t Pair(int32_t low, int32_t high) {
  return static_cast<int32_t>((static_cast<uint32_t>(high) & 0xFFFF) << 16 | (static_cast<uint32_t>(low) & 0xFFFF));
}

AppEvent EventOf(const Step& step) {
  AppEvent event{};
  switch (step.kind) {
    case Down:
    case Up:
      event.type = step.kind == Down ? AE_KEYDOWN : AE_KEYUP;
      // The scan code sits in the top byte. The shift is done unsigned because codes from 0x80 on,
      // such as the right Ctrl key's, reach the sign bit.
      event.data0 = static_cast<int32_t>(static_cast<uint32_t>(step.code) << 24);
      break;
    case Move:
    case UiMove:
      event.type = step.kind == Move ? AE_MOUSEMOVE : AE_WNDMOUSEMOVE;
      event.data0 = Pair(step.a, step.b);
      event.data1 = Pair(step.c, step.d);
      break;
    case Button:
      event.type = step.code;
      event.data0 = Pair(step.a, step.b);
      // The pressed flag only chooses between press and release; the handler gets 0 as its second
      // data word.
      event.data1 = step.c;
      break;
    case Wheel:
      event.type = AE_WHEEL;
      event.data0 = Pair(step.a, step.b);
      // Passed at full width: -1 goes in as 0xffffffff and the handler is expected to see ffff.
      event.data1 = step.c;
      break;
  }
  return event;
}

// A chord takes over from the single key it contains. Ctrl alone presses 18; adding 1 releases 18
// and presses 70, and letting 1 go brings 18 back since Ctrl is still down. If Ctrl goes first, 55
// is released and impulse 9 of the plain A key becomes pressed, seen only by polling because it
// makes no recorded call. A mouse move or wheel step has no release of its own, so press and
// release come together with the same data.
const BindingCase kCases[] = {
    {"CtrlGivesMouseLookAndCtrlDigitStoresAGroup",
     GS_GAME,
     {{Down, DIK_LCONTROL, 0, 0, 0, 0, "18+"},
      {Down, DIK_1, 0, 0, 0, 0, "18- 70+"},
      {Up, DIK_1, 0, 0, 0, 0, "70- 18+"},
      {Up, DIK_LCONTROL, 0, 0, 0, 0, "18-"}}},
    {"ReleasingCtrlFirstLeavesThePlainKeyPressed",
     GS_GAME,
     {{Down, DIK_RCONTROL, 0, 0, 0, 0, "18+"},
      {Down, DIK_A, 0, 0, 0, 0, "18- 55+", 9, 0},
      {Up, DIK_RCONTROL, 0, 0, 0, 0, "55-", 9, 1},
      {Up, DIK_A, 0, 0, 0, 0, "", 9, 0}}},
    {"AutoRepeatCallsNothing",
     GS_GAME,
     {{Down, DIK_P, 0, 0, 0, 0, "36+"}, {Down, DIK_P, 0, 0, 0, 0, ""}, {Up, DIK_P, 0, 0, 0, 0, "36-"}}},
    {"TwoShiftsGiveOnePressAndOneRelease",
     GS_GAME,
     {{Down, DIK_LSHIFT, 0, 0, 0, 0, "", 11, 1},
      {Down, DIK_RSHIFT, 0, 0, 0, 0, "", 11, 1},
      {Up, DIK_LSHIFT, 0, 0, 0, 0, "", 11, 1},
      {Up, DIK_RSHIFT, 0, 0, 0, 0, "", 11, 0}}},
    {"HeldArrowKeysFallBackToTheSingleKey",
     GS_GAME,
     {{Down, DIK_A}, {Down, DIK_S}, {Down, DIK_D}, {Down, DIK_W, 0, 0, 0, 0, "", 7, 1}}},
    {"AMouseMoveOverTheViewPressesAndReleasesWithTheSameData",
     GS_GAME,
     {{Move, 0, 300, 200, -3, 4, "13+ (c8012c 4fffd) 13- (c8012c 4fffd)", 13, 0}}},
    {"AMouseMoveOverAWindowDoesTheSameForItsImpulse",
     GS_GAME,
     {{UiMove, 0, 5, 6, 1, -1, "14+ (60005 ffff0001) 14- (60005 ffff0001)"}}},
    {"AWheelStepCarriesItsSixteenBitDelta",
     GS_GAME,
     {{Wheel, 0, 10, 20, -1, 0, "15+ (14000a ffff) 15- (14000a ffff)"}}},
    {"ButtonsPressAndReleaseTheirImpulsesWithThePosition",
     GS_GAME,
     {{Button, AE_RBUTTON, 7, 8, 1, 0, "19+ (80007 0)"},
      {Button, AE_LBUTTON, 7, 8, 1, 0, "20+ (80007 0)"},
      {Button, AE_RBUTTON, 9, 8, 0, 0, "19- (80009 0)"},
      {Button, AE_LBUTTON, 9, 8, 0, 0, "20- (80009 0)"}}},
    {"TheFollowModeSteersWithItsModeAction",
     GS_FOLLOW,
     {{Down, DIK_W, 0, 0, 0, 0, "7+"}, {Down, DIK_TAB, 0, 0, 0, 0, "29+"}, {Up, DIK_W, 0, 0, 0, 0, "7-"}}},
    {"TheGameModeHasNoTroopKey", GS_GAME, {{Down, DIK_TAB, 0, 0, 0, 0, ""}}},
    {"TheCinematicModeHearsOnlyEscape",
     GS_CINEMATIC,
     {{Down, DIK_P, 0, 0, 0, 0, ""}, {Down, DIK_ESCAPE, 0, 0, 0, 0, "58+"}, {Up, DIK_ESCAPE, 0, 0, 0, 0, "58-"}}},
    {"TheMenuModeRaisesNothing",
     GS_MENU,
     {{Down, DIK_LCONTROL, 0, 0, 0, 0, "", 18, 0},
      {Down, DIK_1, 0, 0, 0, 0, "", 70, 0},
      {Move, 0, 1, 1, 1, 1, "", 13, 0},
      {Down, DIK_ESCAPE, 0, 0, 0, 0, "", 2, 0}}},
};

// googletest builds a new fixture for each case, so no held key passes from one case to another.
class BindingCaseTest : public ClientTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(BindingCaseTest, TurnsInputIntoImpulses) {
  m_game.ResetBindings();
  m_game.SetDefaultBindings();
  // The mode is global and selects the key map, so it has to be set before the first event.
  GameMode = GetParam().mode;
  int index = 0;
  for (const Step& step : GetParam().steps) {
    const AppEvent event = EventOf(step);
    // The station's copy of a move over another window reaches the game as it is.
    if (step.kind == UiMove) {
      m_game.OnUserEvent(event);
    } else {
      m_game.HandleEvent(event);
    }
    // Take hands over the calls recorded since the last Take and so keeps the steps apart; it has
    // to run after each of them.
    EXPECT_EQ(m_game.Take(), step.calls) << "step " << index;
    if (step.polled != 0) {
      EXPECT_EQ(m_game.PollImpulse(step.polled), step.state) << "step " << index;
    }
    ++index;
  }
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Default, BindingCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

using BindingTest = ClientTest;

// Held keys are tracked in every mode, so a key held while the menu was up is not pressed
// again by its repeat once the game is back; its release then finds its impulse.
TEST_F(BindingTest, KeysHeldInTheMenuStayHeldAndStatesAreSharedByTheModes) {
  m_game.SetDefaultBindings();
  GameMode = GS_MENU;
  m_game.HandleEvent(EventOf({Down, DIK_P}));
  EXPECT_TRUE(m_game.GetBindings().HeldKeys().Contains(DIK_P));
  GameMode = GS_GAME;
  // P is already held from the menu, so this second press counts as a repeat and calls nothing.
  m_game.HandleEvent(EventOf({Down, DIK_P}));
  EXPECT_EQ(m_game.Take(), "");
  m_game.HandleEvent(EventOf({Down, DIK_Q}));
  GameMode = GS_FOLLOW;
  // Q was pressed in the game mode, yet its impulse reads as pressed in the follow mode, and the
  // release below is delivered there too.
  EXPECT_EQ(m_game.PollImpulse(41), 1);
  m_game.HandleEvent(EventOf({Up, DIK_Q}));
  EXPECT_EQ(m_game.Take(), "41+ 41-");
}

// After the focus loss the key is no longer held, so its release finds nothing to let go: no "36-"
// comes and impulse 36 stays at 1. ResetImpulses then clears the state without calling a handler.
TEST_F(BindingTest, FocusLossForgetsHeldKeysButKeepsImpulses) {
  m_game.SetDefaultBindings();
  GameMode = GS_GAME;
  m_game.HandleEvent(EventOf({Down, DIK_P}));
  m_game.OnKillFocus();
  EXPECT_TRUE(m_game.GetBindings().HeldKeys().Empty());
  m_game.HandleEvent(EventOf({Up, DIK_P}));
  EXPECT_EQ(m_game.Take(), "36+");
  EXPECT_EQ(m_game.PollImpulse(36), 1);
  m_game.ResetImpulses();
  EXPECT_EQ(m_game.PollImpulse(36), 0);
  EXPECT_EQ(m_game.Take(), "");
}

// A handler is called only when the state changes. Clearing puts the state back silently, so both
// rounds of the loop fire; of the two sets after it only the first does, which makes three calls
// in all.
TEST_F(BindingTest, AWindowFiresAnImpulseAgainAfterClearingIt) {
  m_game.SetDefaultBindings();
  GameMode = GS_GAME;
  for (int i = 0; i < 2; ++i) {
    m_game.SetImpulseState(39, 1, 0, 0);
    m_game.ClearImpulse(39);
  }
  m_game.SetImpulseState(39, 1, 0, 0);
  m_game.SetImpulseState(39, 1, 0, 0);
  EXPECT_EQ(m_game.Take(), "39+ 39+ 39+");
  // Numbers past the table change nothing.
  m_game.SetImpulseState(120, 1, 0, 0);
  m_game.SetImpulseState(-1, 1, 0, 0);
  EXPECT_EQ(m_game.PollImpulse(120), 0);
}

// MaxKeys is the length of the longest chord bound in a mode: 2 where Ctrl combinations exist, 1
// for Escape alone, 0 for the menu. The capture is opened before the table is built so that it
// would see a warning from it.
TEST_F(BindingTest, TheDefaultTableRaisesNoWarningAndARebindIsLogged) {
  testing_support::LogCapture log;
  m_game.SetDefaultBindings();
  EXPECT_EQ(m_game.GetBindings().GetKeyMap(GS_GAME).MaxKeys(), 2u);
  EXPECT_EQ(m_game.GetBindings().GetKeyMap(GS_FOLLOW).MaxKeys(), 2u);
  EXPECT_EQ(m_game.GetBindings().GetKeyMap(GS_CINEMATIC).MaxKeys(), 1u);
  EXPECT_EQ(m_game.GetBindings().GetKeyMap(GS_MENU).MaxKeys(), 0u);
  EXPECT_FALSE(log.Contains("Bind warning"));
  // The default table already binds impulse 36 in this mode, so binding it again is what brings
  // the warning.
  m_game.Bind(GS_GAME, {DIK_P}, 36, &CVokaris::OnChatAction);
  EXPECT_TRUE(log.Contains("Bind warning: action was rebind for impulse: 36"));
  m_game.ResetBindings();
  EXPECT_EQ(m_game.GetBindings().GetKeyMap(GS_GAME).Entries().size(), 0u);
  // A reset empties the entries and handlers but leaves the longest chord length as it was.
  EXPECT_EQ(m_game.GetBindings().GetKeyMap(GS_GAME).MaxKeys(), 2u);
  EXPECT_EQ(m_game.GetBindings().GetHandler(GS_GAME, 36), nullptr);
}

}  // namespace
}  // namespace client_tests
