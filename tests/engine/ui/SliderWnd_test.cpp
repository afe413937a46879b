/*
 * Drives a slider with pointer events and checks its value, the commands its parent receives and
 * the quads it draws. The numbers share one geometry: a 200 wide slider with a 24 wide thumb
 * leaves 176 of travel, so in the range 0 to 10 one step is 17.6 wide. Commands pile up in the
 * world until TakeCommands empties them, which is why a check for silence depends on what was
 * taken before it.
 */
#include "engine/ui/SliderWnd.h"

#include <gtest/gtest.h>

#include "ControlTestWorld.h"
#include "engine/ui/WndStation.h"

namespace control_tests {
namespace {

class SliderWndTest : public ::testing::Test {
 protected:
  // A slider 200 wide and 32 high at (100, 100): its thumb is 24 wide (ratio 0.75).
  SliderWnd* AddSlider() {
    // The 6 is the control id that comes back in the commands; the thumb width is 32 * 0.75 = 24.
    auto* slider = world.Add(new SliderWnd(), u"", 0, CRect(100.0f, 100.0f, 300.0f, 132.0f), 6);
    EXPECT_FLOAT_EQ(slider->GetNotchWidth(), 24.0f);
    return slider;
  }

  ControlWorld world;
};

TEST_F(SliderWndTest, PressingPutsTheThumbUnderThePointer) {
  // The thumb's centre goes to the pointer, so its offset is x - 100 - 12, held within 0 to 176.
  // At 200 that is 88, half the travel, hence 5; at 100 it would be -12 and at 299 it would be
  // 187, so both end at a limit.
  const struct {
    float x;
    int32_t value;
  } cases[] = {{100.0f + 12.0f, 0}, {100.0f + 188.0f, 10}, {100.0f + 100.0f, 5}, {100.0f, 0}, {299.0f, 10}};
  SliderWnd* slider = AddSlider();
  EXPECT_EQ(slider->GetMin(), 0);
  EXPECT_EQ(slider->GetMax(), 10);
  for (const auto& c : cases) {
    world.MoveTo(c.x, 110.0f);
    world.Press(c.x, 110.0f);
    world.Release(c.x, 110.0f);
    EXPECT_EQ(slider->GetValue(), c.value) << c.x;
  }
}

TEST_F(SliderWndTest, DraggingNotifiesOncePerValueChange) {
  SliderWnd* slider = AddSlider();
  world.MoveTo(200.0f, 110.0f);
  world.Press(200.0f, 110.0f);
  EXPECT_EQ(world.app.GetCapture(), slider);
  std::vector<ReceivedCommand> commands = world.TakeCommands();
  ASSERT_EQ(commands.size(), 1u) << "the press moved the value from 0 to 5";
  EXPECT_EQ(commands[0].sender, slider);
  EXPECT_EQ(commands[0].id, 6);

  // The offset grows from 88 to 93, and 93 / 17.6 is about 5.3: still value 5.
  world.MoveTo(205.0f, 110.0f, 5.0f, 0.0f);
  EXPECT_EQ(slider->GetValue(), 5);
  EXPECT_TRUE(world.TakeCommands().empty()) << "within one step";
  // The offset is now 108, about 6.1 steps. The pointer is far below the slider, so the move
  // reaches it through the capture taken by the press.
  world.MoveTo(220.0f, 400.0f, 15.0f, 290.0f);
  EXPECT_EQ(slider->GetValue(), 6);
  EXPECT_EQ(world.TakeCommands().size(), 1u) << "across one step, even off the slider";
  world.Release(220.0f, 400.0f);
  EXPECT_EQ(world.app.GetCapture(), nullptr);
  world.MoveTo(120.0f, 110.0f, -100.0f, 0.0f);
  EXPECT_EQ(slider->GetValue(), 6) << "released: moves do nothing";
  EXPECT_TRUE(world.TakeCommands().empty());
}

TEST_F(SliderWndTest, RangeAndValueAreSetWithoutNotification) {
  SliderWnd* slider = AddSlider();
  slider->SetRange(0, 100);
  EXPECT_EQ(slider->GetValue(), 0);
  slider->SetValue(150);
  EXPECT_EQ(slider->GetValue(), 100);
  slider->SetValue(-5);
  EXPECT_EQ(slider->GetValue(), 0);
  slider->SetValue(42);
  EXPECT_EQ(slider->GetValue(), 42);
  EXPECT_TRUE(world.TakeCommands().empty());

  // The last value told to the parent follows SetRange: a drag back to it says nothing.
  slider->SetRange(0, 10);
  // 112 is the left edge plus half the thumb, which puts the offset at 0 and the value at 0.
  world.MoveTo(112.0f, 110.0f);
  world.Press(112.0f, 110.0f);
  world.Release(112.0f, 110.0f);
  EXPECT_TRUE(world.TakeCommands().empty());

  // The span is 5 - 5 = 0 here, so both drawing and pressing have to cope with a range that has no
  // steps.
  slider->SetRange(5, 5);
  world.Draw(slider);
  world.Press(150.0f, 110.0f);
  world.Release(150.0f, 110.0f);
  EXPECT_EQ(slider->GetValue(), 0) << "an empty range keeps the offset at 0";
}

TEST_F(SliderWndTest, DrawsCapsTiledBodyAndThumb) {
  auto* slider = new SliderWnd();
  ASSERT_EQ(slider->CreateSlider(200, 8), 1);
  world.parent->AddChild(slider);
  EXPECT_EQ(slider->m_id, 8);
  EXPECT_FLOAT_EQ(slider->GetRect().w, 200.0f);
  EXPECT_FLOAT_EQ(slider->GetRect().h, static_cast<float>(GetGfxServer()->sliderHeight));
  slider->SetValue(5);
  world.ClearCalls();
  world.Draw(slider);
  const std::vector<DrawnQuad> quads = world.Quads();
  ASSERT_EQ(quads.size(), 4u);
  // Left and right x in drawing order: left cap, right cap, the body between them as one quad,
  // then the thumb on top. Value 5 of 10 puts the thumb at 176 / 2 = 88, and it ends at 88 + 24 =
  // 112.
  const float expected[4][2] = {{0.0f, 32.0f}, {168.0f, 200.0f}, {32.0f, 168.0f}, {88.0f, 112.0f}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(quads[i].x0, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(quads[i].x1, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(quads[i].y1, 32.0f) << i;
  }
}

}  // namespace
}  // namespace control_tests
