// The spell book drawn headless through the real renderer from the sample dialog file: the
// screen with the book open differs from the same screen without it inside the book's
// rectangle and nowhere outside it, and a quick place that opens changes its frame's look.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/AppHarness.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/ui_game/SpellBook.h"
#include "viskor/ui_game/SpellClient.h"
#include "viskor/ui_game/SpellSlotWnd.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;
using testing_support::TestImage;

// A client that asks nothing: the book is only drawn.
class StillClient final : public SpellClient {
 public:
  void PostCommand(const CClientPacket&) override {}
  void PlayEventSound(int32_t) override {}
  void PlayPlayerSound(int32_t) override {}
  const MagicLabelInfo* QuickSpellLabel(int32_t) const override { return nullptr; }
  void TogglePause() override {}
  rend::TexHandle Icon(const CStr&) const override { return rend::INVALID_HANDLE; }
  int MessageBox(const CStrW&, const CStrW&, int32_t) override { return 0; }
  void ShowGameWnd(Wnd*, bool) override {}
};

// Pixels of the two pictures that differ inside and outside the rectangle (screen pixels).
struct Difference {
  int inside = 0;
  int outside = 0;
};

Difference Compare(const TestImage& a, const TestImage& b, const CRect& rect) {
  Difference difference;
  for (uint32_t y = 0; y < a.height; ++y) {
    for (uint32_t x = 0; x < a.width; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      const bool inside = rect.Contains(CVector2(static_cast<float>(x), static_cast<float>(y)));
      ++(inside ? difference.inside : difference.outside);
    }
  }
  return difference;
}

TEST(SpellBookShot, TheOpenBookDiffersFromTheGameViewInItsRectangleOnly) {
  AppHarnessOptions options;
  options.dataParts = {"if", "cursors"};
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  StillClient client;
  SpellBook book(CStr(SpellBook::kDialogFile), client);
  ASSERT_EQ(book.Row(0).size(), 5u) << "the dialog file loaded";
  EXPECT_GE(SpellSlotWnd::s_Placeholder, 0) << "the picture of an empty place loads";
  // The mouse cursor stays out of the comparison: it is drawn over the hovered window.
  app.m_showCursor = 0;

  g_playerState.quickSpellSlots = 0;
  book.UpdateQuickSlots();
  const TestImage view = app.DrawScene([&app] { app.DrawAll(); });
  app.AddChild(&book);
  const TestImage open = app.DrawScene([&app] { app.DrawAll(); });
  ASSERT_EQ(open.pixels.size(), view.pixels.size());
  const Difference shown = Compare(view, open, book.GetRect());
  EXPECT_GT(shown.inside, 100000) << "the book covers most of its rectangle";
  EXPECT_EQ(shown.outside, 0);

  // The frame behind the first quick place opens (its look changes) with the player's first
  // quick place.
  g_playerState.quickSpellSlots = 1;
  book.UpdateQuickSlots();
  const TestImage opened = app.DrawScene([&app] { app.DrawAll(); });
  g_playerState.quickSpellSlots = 0;
  const Wnd* frame = book.FindChildByName(CStr("QuickSlot1"));
  ASSERT_NE(frame, nullptr);
  EXPECT_GT(Compare(open, opened, book.RectToScreen(frame->GetRect())).inside, 0);
  app.RemoveChild(&book);
  // The picture is the renderer's, which goes with the harness.
  SpellSlotWnd::s_Placeholder = -1;
}

}  // namespace
