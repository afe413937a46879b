/*
 * Checks how push buttons and check boxes turn mouse and key input into commands, and which
 * textures they draw in each state. Input goes in through the world's station, which handles it as
 * it arrives, while the commands are posted and reach a parent only once the main loop is pumped.
 * Tests on a button placed straight under the world's parent read them with TakeCommands, which
 * pumps first; tests with a dialog or an owner of their own must call Pump themselves. What is
 * drawn is read back as quads from the fake renderer.
 */
#include "engine/ui/ButtonWnd.h"

#include <gtest/gtest.h>

#include "ControlTestWorld.h"
#include "engine/ui/CheckWnd.h"
#include "engine/ui/EditWnd.h"
#include "engine/ui/ModalWnd.h"
#include "engine/ui/WndStation.h"

namespace control_tests {
namespace {

// Google Test builds a new fixture for each test, so no window, skin or recorded command is
// carried from one test to the next.
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { world.LoadStandardThemes(); }

  ControlWorld world;
};

TEST_F(ButtonTest, ClickPostsOneCommandOnlyWhenReleasedOverTheButton) {
  ButtonWnd* button = world.Add(new ButtonWnd(), u"Go", 0, CRect(100.0f, 100.0f, 180.0f, 130.0f), 7);
  EXPECT_STREQ(button->GetClassName(), "ButtonWnd");

  world.MoveTo(110.0f, 110.0f);
  world.Press(110.0f, 110.0f);
  EXPECT_TRUE(button->IsPressed());
  // TakeCommands pumps before it looks, so a command that was posted too early would show up here
  // and not stay hidden in the queue.
  EXPECT_TRUE(world.TakeCommands().empty()) << "a press alone sends nothing";
  world.Release(120.0f, 115.0f);
  EXPECT_FALSE(button->IsPressed());
  const std::vector<ReceivedCommand> clicked = world.TakeCommands();
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0].sender, button);
  EXPECT_EQ(clicked[0].id, 7);
  EXPECT_EQ(clicked[0].param, 7);

  // Press inside, leave, release outside: the leave ends the pressed look, nothing is sent.
  world.Press(110.0f, 110.0f);
  world.MoveTo(400.0f, 400.0f);
  EXPECT_FALSE(button->IsPressed());
  world.Release(400.0f, 400.0f);
  EXPECT_TRUE(world.TakeCommands().empty());

  // Coming back with the button up and releasing over it sends nothing either.
  world.MoveTo(110.0f, 110.0f);
  world.Release(110.0f, 110.0f);
  EXPECT_TRUE(world.TakeCommands().empty());
}

// Each case sends one press and one release. The same result, 1 for taken and 0 for passed on, is
// expected from both, and the commands are counted after the pair. A disabled button still takes
// Enter and Space but sends nothing, so its cases read 1 and 0.
TEST_F(ButtonTest, EnterAndSpaceClickAFocusedButtonOtherKeysTravelOn) {
  const struct {
    const char* name;
    uint16_t code;
    bool disabled;
    int downResult;
    size_t commands;
  } cases[] = {
      {"Enter", Wnd::KEY_ENTER, false, 1, 1},
      {"Space", Wnd::KEY_SPACE, false, 1, 1},
      {"ShiftSpace", static_cast<uint16_t>(Wnd::KEY_SPACE | KEYMOD_LSHIFT), false, 1, 1},
      {"Letter", 'a', false, 0, 0},
      {"Escape", Wnd::KEY_ESCAPE, false, 0, 0},
      {"DisabledEnter", Wnd::KEY_ENTER, true, 1, 0},
      {"DisabledSpace", Wnd::KEY_SPACE, true, 1, 0},
  };
  for (const auto& c : cases) {
    ButtonWnd* button = world.Add(new ButtonWnd(), u"Go", 0, CRect(0.0f, 0.0f, 50.0f, 20.0f), 3);
    // The flag is set on the finished window, so the case differs from the enabled one in this bit
    // alone.
    if (c.disabled) button->m_style |= WND_DISABLED;
    world.app.SetFocus(button);
    EXPECT_EQ(world.Key(c.code, true), c.downResult) << c.name;
    EXPECT_EQ(world.Key(c.code, false), c.downResult) << c.name;
    EXPECT_EQ(world.TakeCommands().size(), c.commands) << c.name;
    // The button goes before the next case adds its own at the same place, so two never overlap.
    delete button;
  }
}

TEST_F(ButtonTest, KeyReleaseWithoutPressAndFocusLossSendNothing) {
  ButtonWnd* button = world.Add(new ButtonWnd(), u"Go", 0, CRect(0.0f, 0.0f, 50.0f, 20.0f), 3);
  world.app.SetFocus(button);
  // A release with no press before it must not count as a click.
  world.Key(Wnd::KEY_ENTER, false);
  world.Key(Wnd::KEY_ENTER, true);
  // Losing the focus must forget the press: the focus comes back before the key goes up, and that
  // release would click if the button still remembered. The single check at the end covers both
  // sequences, as nothing empties the list in between.
  world.app.SetFocus(nullptr);
  world.app.SetFocus(button);
  world.Key(Wnd::KEY_ENTER, false);
  EXPECT_TRUE(world.TakeCommands().empty());
}

// A dialog that records the commands of its controls.
using RecordingDialog = control_tests::CommandRecorder<ModalWnd>;

TEST_F(ButtonTest, EnterInAnEditFieldOfADialogClicksTheDefaultButton) {
  auto* dialog = world.Add(new RecordingDialog(), u"", WND_VISIBLE, CRect(100.0f, 100.0f, 500.0f, 400.0f), 0);
  auto* edit = new EditWnd();
  edit->Create(u"", 0, CRect(10.0f, 10.0f, 200.0f, 30.0f), 5);
  dialog->AddChild(edit);
  auto* ok = new ButtonWnd();
  // The button's existing style is passed along with WND_DEFAULT, the flag by which the dialog
  // finds the button that Enter clicks.
  ok->Create(u"OK", ok->m_style | WND_DEFAULT, CRect(10.0f, 50.0f, 60.0f, 70.0f), 9);
  dialog->AddChild(ok);
  world.app.SetFocus(edit);

  EXPECT_EQ(world.Key(Wnd::KEY_ENTER, true), 1) << "the field passes Enter on, the dialog takes it";
  // The command is only posted by the key, and dialog->commands is read directly, without the
  // pumping that TakeCommands does.
  world.Pump();
  ASSERT_EQ(dialog->commands.size(), 1u);
  EXPECT_EQ(dialog->commands[0].sender, ok);
  EXPECT_EQ(dialog->commands[0].id, 9);
  EXPECT_TRUE(world.TakeCommands().empty()) << "commands go to the button's own parent only";
}

TEST_F(ButtonTest, DrawsThePaneVariantOfItsState) {
  ButtonWnd* button = world.Add(new ButtonWnd(), u"", 0, CRect(100.0f, 100.0f, 180.0f, 130.0f), 7);
  // Clearing before the drawing, not after it, makes the first quad that of the present state and
  // leaves the last drawing in the renderer for later checks. The first quad is the background of
  // the pane; a button that draws none yields "nothing" and not an access to an empty vector.
  const auto drawn = [&] {
    world.ClearCalls();
    world.Draw(button);
    const std::vector<DrawnQuad> quads = world.Quads();
    return quads.empty() ? std::string("nothing") : quads.front().texture;
  };
  EXPECT_EQ(drawn(), "btn-out.tga");
  world.MoveTo(110.0f, 110.0f);
  EXPECT_EQ(drawn(), "btn-over.tga");
  world.Press(110.0f, 110.0f);
  EXPECT_EQ(drawn(), "btn-down.tga");
  world.Release(110.0f, 110.0f);
  world.MoveTo(500.0f, 500.0f);
  EXPECT_EQ(drawn(), "btn-out.tga");

  world.app.SetFocus(button);
  EXPECT_EQ(drawn(), "btn-over.tga") << "the focus lights the button as the mouse does";
  world.app.SetFocus(nullptr);
  EXPECT_EQ(drawn(), "btn-out.tga");

  // These are the quads of the last drawn() call. The parent covers the screen from its origin, so
  // the corners equal the rectangle given to Add.
  const std::vector<DrawnQuad> quads = world.Quads();
  ASSERT_FALSE(quads.empty());
  EXPECT_FLOAT_EQ(quads[0].x0, 100.0f);
  EXPECT_FLOAT_EQ(quads[0].y0, 100.0f);
  EXPECT_FLOAT_EQ(quads[0].x1, 180.0f);
  EXPECT_FLOAT_EQ(quads[0].y1, 130.0f);
}

TEST_F(ButtonTest, ImagesHoldOneReferenceEachAndStandInForMissingOnes) {
  const rend::TexHandle normal = world.fake.AddTexture("normal.tga", 0);
  const rend::TexHandle pressed = world.fake.AddTexture("pressed.tga", 0);
  auto* button = world.Add(new ButtonWnd(), u"", 0, CRect(100.0f, 100.0f, 180.0f, 130.0f), 7);

  // -1 means no image for that look. The arguments are the normal, pressed and hover images, and
  // the normal one fills both gaps here.
  EXPECT_EQ(button->SetImages(normal, -1, -1), 1);
  EXPECT_TRUE(button->IsImaged());
  EXPECT_EQ(world.fake.FindTexture(normal)->refs, 4) << "ours and one for each of the three looks";
  const auto drawn = [&] {
    world.ClearCalls();
    world.Draw(button);
    // at(0) throws when nothing was drawn, which fails the test at once.
    return world.Quads().at(0).texture;
  };
  EXPECT_EQ(drawn(), "normal.tga");
  world.MoveTo(110.0f, 110.0f);
  EXPECT_EQ(drawn(), "normal.tga");
  world.Press(110.0f, 110.0f);
  EXPECT_EQ(drawn(), "normal.tga");
  world.Release(110.0f, 110.0f);

  button->SetImages(normal, pressed, -1);
  EXPECT_EQ(world.fake.FindTexture(normal)->refs, 3) << "normal and hover";
  EXPECT_EQ(world.fake.FindTexture(pressed)->refs, 1) << "the button keeps the reference it was given";
  world.Press(110.0f, 110.0f);
  EXPECT_EQ(drawn(), "pressed.tga");

  // The button gives back two references to normal.tga, so its count falls from 3 to 1, and the
  // only one to pressed.tga, which then can no longer be found by its handle.
  delete button;
  EXPECT_EQ(world.fake.FindTexture(normal)->refs, 1) << "the destructor releases the images";
  EXPECT_EQ(world.fake.FindTexture(pressed), nullptr);
}

// A parent that toggles its check boxes when they report a click.
class TogglingParent final : public Wnd {
 public:
  int OnCommand(Wnd* sender, int32_t, int32_t) override {
    // Senders of other classes are ignored, though the command still counts as handled.
    if (auto* check = RT_DYNCAST(sender, CheckWnd)) check->SetCheck(!check->GetCheck());
    return 1;
  }
};

// The box reports a click and leaves its state alone; the owner answers by setting it. Three
// clicks from unchecked must give true, false, true. If the box also toggled itself, each click
// would undo itself and the first check would already fail.
TEST_F(ButtonTest, CheckBoxTogglesOnlyThroughItsOwner) {
  auto* owner = world.Add(new TogglingParent(), u"", WND_VISIBLE, CRect(0.0f, 0.0f, 1024.0f, 768.0f), 0);
  auto* check = new CheckWnd();
  check->Create(u"Sound", 0, CRect(100.0f, 100.0f, 300.0f, 120.0f), 4);
  owner->AddChild(check);
  EXPECT_STREQ(check->GetClassName(), "CheckWnd");
  EXPECT_FALSE(check->HasStyle(WND_CENTERX)) << "the caption is left-aligned beside the box";
  EXPECT_TRUE(check->HasStyle(WND_CENTERY));
  EXPECT_EQ(check->m_wrap, 2);

  const bool expected[] = {true, false, true};
  for (bool checked : expected) {
    world.MoveTo(105.0f, 105.0f);
    world.Press(105.0f, 105.0f);
    world.Release(105.0f, 105.0f);
    world.Pump();
    EXPECT_EQ(check->GetCheck() != 0, checked);
  }
  // The loop leaves the box checked. Were SetCheck to send a command, the owner would toggle the 0
  // back to 1 during the pump.
  check->SetCheck(0);
  world.Pump();
  EXPECT_EQ(check->GetCheck(), 0) << "setting the state notifies nobody";
}

TEST_F(ButtonTest, CheckBoxDrawsASquareBoxAndTheCaptionBesideIt) {
  world.LoadFixedFont();
  auto* check = world.Add(new CheckWnd(), u"On", 0, CRect(100.0f, 100.0f, 300.0f, 120.0f), 4);
  check->m_font = 1;
  world.ClearCalls();
  world.Draw(check);
  std::vector<DrawnQuad> quads = world.Quads();
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads[0].texture, "check-out.tga");
  EXPECT_FLOAT_EQ(quads[0].x0, 100.0f);
  EXPECT_FLOAT_EQ(quads[0].y0, 100.0f);
  // The box takes the height of the control as its width: a height of 20 gives a square from 100
  // to 120, although the control is 200 wide.
  EXPECT_FLOAT_EQ(quads[0].x1, 120.0f);
  EXPECT_FLOAT_EQ(quads[0].y1, 120.0f);
  ASSERT_EQ(quads.size(), 3u) << "the box and two glyphs";
  EXPECT_GE(quads[1].x0, 120.0f) << "the caption starts right of the box";
  EXPECT_LT(quads[2].x1, 300.0f - 4.0f);

  check->SetCheck(1);
  world.ClearCalls();
  world.Draw(check);
  quads = world.Quads();
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads[0].texture, "check-down.tga");
  EXPECT_EQ(quads[0].colour, GetGfxServer()->GetColor(GfxServer::CLR_MOUSEOVER));
}

}  // namespace
}  // namespace control_tests
