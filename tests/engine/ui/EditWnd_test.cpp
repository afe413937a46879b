/*
 * Sends key presses to a focused edit window and checks the caption, the key's result and the
 * commands the window reports. Each change of the text has to produce one command, and a key that
 * changes nothing must produce none. Typed bytes pass through the configured code page, and markup
 * characters are stored escaped, so the caption can be longer than what was typed. The caret test
 * sets the kernel's shared timer by hand and puts it back at the end.
 */
#include "engine/ui/EditWnd.h"

#include <gtest/gtest.h>

#include <string>

#include "ControlTestWorld.h"
#include "core/Kernel.h"
#include "core/Timer.h"

namespace control_tests {
namespace {

class EditWndTest : public ::testing::Test {
 protected:
  // A style of 0 leaves the edit with the default flags checked in the first test. The focus is
  // set here because keys are sent through the application.
  EditWnd* AddEdit(uint32_t style = 0) {
    auto* edit = world.Add(new EditWnd(), u"", style, CRect(100.0f, 100.0f, 300.0f, 120.0f), 21);
    world.app.SetFocus(edit);
    return edit;
  }

  // Presses and releases the key; the result of the press.
  int Type(uint16_t code) {
    const int result = world.Key(code, true);
    EXPECT_EQ(world.Key(code, false), 1) << "a release is taken without change";
    return result;
  }

  ControlWorld world;
};

std::u16string Text(const EditWnd* edit) { return std::u16string(edit->GetCaption().c_str()); }

TEST_F(EditWndTest, MarkupCharactersAreEscapedAndBackspacedAsOne) {
  // Each of # @ | $ is stored behind a # of its own. After a, # and | the text is a, ##, #|, and $
  // adds #$. One backspace has to remove both characters of a pair, or a lone # would be left
  // behind.
  const struct {
    uint16_t code;
    const char16_t* text;
  } steps[] = {
      {'a', u"a"},       {'@', u"a#@"},  {'b', u"a#@b"}, {Wnd::KEY_BACKSPACE, u"a#@"}, {Wnd::KEY_BACKSPACE, u"a"},
      {'#', u"a##"},     {'|', u"a###|"}, {'$', u"a###|#$"}, {Wnd::KEY_BACKSPACE, u"a###|"},
      {Wnd::KEY_BACKSPACE, u"a##"}, {Wnd::KEY_BACKSPACE, u"a"}, {Wnd::KEY_BACKSPACE, u""},
  };
  EditWnd* edit = AddEdit();
  EXPECT_EQ(edit->m_style, static_cast<uint32_t>(WND_VISIBLE | WND_CENTERY | WND_TAKEFOCUS | WND_TABSTOP));
  for (const auto& step : steps) {
    EXPECT_EQ(Type(step.code), 1) << step.code;
    EXPECT_EQ(Text(edit), step.text) << step.code;
    // Taking the commands also empties the list, so each step sees only its own.
    const std::vector<ReceivedCommand> commands = world.TakeCommands();
    ASSERT_EQ(commands.size(), 1u) << "one command per change";
    EXPECT_EQ(commands[0].sender, edit);
    EXPECT_EQ(commands[0].id, 21);
  }
  EXPECT_EQ(Type(Wnd::KEY_BACKSPACE), 1);
  EXPECT_TRUE(world.TakeCommands().empty()) << "nothing to remove, nothing to report";
}

// A result of 0 hands the key on, 1 swallows it; neither changes the text or sends a command. Tab
// is handed on with shift held too, so the modifier bit does not hide the key.
TEST_F(EditWndTest, KeysThatAreNotTextGoOnOrAreSwallowed) {
  const struct {
    const char* name;
    uint16_t code;
    int result;
  } keys[] = {
      {"Enter", Wnd::KEY_ENTER, 0}, {"Escape", Wnd::KEY_ESCAPE, 0},         {"Tab", Wnd::KEY_TAB, 0},
      {"Up", 27, 1},                {"FunctionKey", 15, 1},                 {"Zero", 0, 1},
      {"ShiftTab", static_cast<uint16_t>(Wnd::KEY_TAB | KEYMOD_LSHIFT), 0},
  };
  EditWnd* edit = AddEdit();
  edit->SetCaption(u"x");
  for (const auto& key : keys) {
    EXPECT_EQ(Type(key.code), key.result) << key.name;
    EXPECT_EQ(Text(edit), u"x") << key.name;
  }
  EXPECT_TRUE(world.TakeCommands().empty());
}

TEST_F(EditWndTest, DigitsOnlyFieldTakesDigitsAndSwallowsTheRest) {
  const struct {
    uint16_t code;
    // Refused keys still return 1. The shifted 5 is refused because its modifier bit makes the
    // code something other than a plain digit.
    bool taken;
  } keys[] = {{'1', true},  {'a', false}, {'9', true}, {'#', false}, {' ', false},
              {static_cast<uint16_t>('5' | KEYMOD_LSHIFT), false}, {'0', true}};
  EditWnd* edit = AddEdit(EditWnd::EDIT_DIGITS | WND_VISIBLE | WND_TAKEFOCUS);
  std::u16string expected;
  for (const auto& key : keys) {
    EXPECT_EQ(Type(key.code), 1) << key.code;
    if (key.taken) expected += static_cast<char16_t>(key.code);
    EXPECT_EQ(Text(edit), expected) << key.code;
    EXPECT_EQ(world.TakeCommands().size(), key.taken ? 1u : 0u) << key.code;
  }
}

TEST_F(EditWndTest, TypedBytesAreCharactersOfTheConfiguredCodePage) {
  EditWnd* edit = AddEdit();
  Type(0xE0);
  Type(0xFF);
  EXPECT_EQ(Text(edit), u"\u0430\u044F") << "windows-1251: a and ya of the Cyrillic alphabet";
  Type(0x98);
  EXPECT_EQ(Text(edit), u"\u0430\u044F") << "a byte the page does not define is refused";
  // Two commands for three keys: the refused byte reports nothing.
  EXPECT_EQ(world.TakeCommands().size(), 2u);
}

TEST_F(EditWndTest, TheCaretBlinksAtTheEndOfTheTextWhileFocused) {
  // The caret shows in the second half of each second, strictly after 500 ms: 1500 leaves 500 and
  // is hidden, 1501 leaves 501 and is shown.
  for (uint32_t ms : {0u, 1u, 500u, 1000u, 1500u, 2000u}) EXPECT_FALSE(EditWnd::IsCaretVisible(ms)) << ms;
  for (uint32_t ms : {501u, 750u, 999u, 1501u, 123999u}) EXPECT_TRUE(EditWnd::IsCaretVisible(ms)) << ms;

  world.LoadFixedFont();
  EditWnd* edit = AddEdit();
  edit->m_font = 1;
  edit->SetCaption(u"ab");
  Timer* timer = Kernel::Instance()->GetTimer();
  const uint32_t saved = timer->m_realTime;
  // Draws the edit at a chosen time and returns the quads of that one draw.
  const auto glyphs = [&](uint32_t ms) {
    timer->m_realTime = ms;
    world.ClearCalls();
    world.Draw(edit);
    return world.Quads();
  };
  // 250 falls in the hidden half and 1750, which leaves 750, in the visible one. Nothing else
  // differs, so the extra quad is the caret.
  const std::vector<DrawnQuad> off = glyphs(250);
  const std::vector<DrawnQuad> on = glyphs(1750);
  ASSERT_EQ(on.size(), off.size() + 1) << "the underscore";
  // The caret stands the text's width (12) from the field's left edge; the caption itself is
  // drawn 2 in from that edge.
  EXPECT_FLOAT_EQ(on.back().x0 - on.front().x0, 12.0f - 2.0f);
  world.app.SetFocus(nullptr);
  EXPECT_EQ(glyphs(1750).size(), off.size()) << "no caret without the focus";
  // The timer belongs to the kernel and outlives this test.
  timer->m_realTime = saved;
}

}  // namespace
}  // namespace control_tests
