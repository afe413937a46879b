// The debug window's lines from the figures of a frame, and the window as the client keeps
// it: hidden until shown, in the open game windows until it goes.
#include "viskor/ui_game/DebugWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viskor/client/ClientTest.h"

namespace {

using client_tests::ClientTest;

// Checks the text that DebugWnd::Lines builds from a set of frame figures, then the window's own
// styles and registration. Sample supplies the figures, and At finds a line by its exact position,
// which works because the coordinates are whole numbers; a position without a line gives "(none)",
// so an absent line can be tested as well. The line tests need no client, while the window test
// runs on the client fixture.
std::u16string At(const std::vector<DebugLine>& lines, float x, float y) {
  for (const DebugLine& line : lines) {
    if (line.x == x && line.y == y) return line.text.c_str();
  }
  return u"(none)";
}

DebugFigures Sample() {
  DebugFigures f;
  f.statistics = u"fps 60";
  f.trianglesPerFrame = 1500;
  f.framesPerSecond = 59.9f;
  f.clientMs = 3;
  f.serverMs = 4;
  f.pathSteps = 12;
  f.troopPathSteps = 5;
  f.objects = 321;
  f.serverFlag = true;
  f.bytesPerSecond = 2048;
  f.timeScale = 1.5f;
  f.gameMode = 1;
  f.cameraPosition = CVector(1.0f, 2.5f, 300.0f);
  f.cameraRotation = CVector(0.25f, -0.5f, 0.0f);
  f.elapsedSeconds = 125;
  f.cinematicCounter = 2;
  return f;
}

TEST(DebugWndLines, EveryFigureAtItsPlace) {
  const std::vector<DebugLine> lines = DebugWnd::Lines(Sample());
  EXPECT_EQ(lines.size(), 12u);
  EXPECT_EQ(At(lines, 0, 0), u"fps 60");
  EXPECT_EQ(At(lines, 0, 16), u"@ffff0000tpf: @ffffffff1500");
  // Triangles per second are the product of two figures: 1500 per frame at 59.9 frames gives
  // 89850.
  EXPECT_EQ(At(lines, 184, 16), u"@ffff0000tps: @ffffffff89850");
  EXPECT_EQ(At(lines, 0, 32), u"time: @ffff0000eng@ffffffff 3 @ffff0000srv@ffffffff 4 [U:12 T:5 O:321] A");
  EXPECT_EQ(At(lines, 0, 48), u"BPS from server: 2048");
  EXPECT_EQ(At(lines, 0, 64), u"Build mode: RELEASE");
  EXPECT_EQ(At(lines, 184, 64), u"@ffff0000Time scale: @ffffffff1.500");
  EXPECT_EQ(At(lines, 0, 80), u"Camera mode: @ff80ff80FOLLOW MODE");
  EXPECT_EQ(At(lines, 0, 96), u"Cam pos: 1.000 2.500 300.000");
  EXPECT_EQ(At(lines, 0, 112), u"Cam rot: 0.250 -0.500 0.000");
  // 125 seconds split into 2 full minutes and 5 seconds over.
  EXPECT_EQ(At(lines, 0, 128), u"Elapsed Time: 2 m 5 s");
  EXPECT_EQ(At(lines, 0, 144), u"Cinematic: 2");
}

TEST(DebugWndLines, AQuietFrame) {
  DebugFigures f = Sample();
  f.statistics = CStrW();
  f.serverFlag = false;
  f.gameMode = 7;
  // 1500 times 1e30 is far beyond an int, and converting such a float directly is undefined in
  // C++, so the result must be limited first.
  f.framesPerSecond = 1e30f;
  const std::vector<DebugLine> lines = DebugWnd::Lines(f);
  EXPECT_EQ(lines.size(), 11u) << "no statistics line";
  EXPECT_EQ(At(lines, 0, 0), u"(none)");
  EXPECT_EQ(At(lines, 0, 32), u"time: @ffff0000eng@ffffffff 3 @ffff0000srv@ffffffff 4 [U:12 T:5 O:321] ");
  EXPECT_EQ(At(lines, 0, 80), u"Camera mode: @ff80ff80") << "a mode without a name";
  EXPECT_EQ(At(lines, 184, 16), u"@ffff0000tps: @ffffffff2147483647") << "held at the int's end";
  // The largest 32-bit value has to print as unsigned; read as signed it would come out as -1.
  EXPECT_EQ(std::u16string(ToWideUnsigned(4294967295u).c_str()), u"4294967295");
}

using DebugWndTest = ClientTest;

TEST_F(DebugWndTest, HiddenUntilShownAndListedUntilGone) {
  auto window = std::make_unique<DebugWnd>(m_game, nullptr);
  EXPECT_FALSE(window->HasStyle(WND_VISIBLE));
  EXPECT_TRUE(window->HasStyle(WND_DRAGGABLE));
  // Construction alone enters the window in the open game windows, although it is still hidden,
  // and its destruction takes it out again.
  EXPECT_EQ(window->m_id, 4097);
  EXPECT_EQ(m_game.GetGameWindows().Windows().size(), 1u);
  window.reset();
  EXPECT_TRUE(m_game.GetGameWindows().Windows().empty());
}

}  // namespace
