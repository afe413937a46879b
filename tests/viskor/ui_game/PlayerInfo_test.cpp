// The player info panel on its shipped dialog file, on a clock stepped by hand: the four
// figures, the lp alert, the blink of the mana figures while the mana drains, the mana bar's
// share in its edge cases, a dialog without one of its labels, and the two buttons' impulses.
#include "viskor/ui_game/PlayerInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>

#include "StepClock.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/client/ClientTest.h"

namespace {

using client_tests::ClientTest;
using ui_game_tests::StepClock;

constexpr const char* kPlayerInfoDialog = "data/if/dialogs/PlayerInfo.xml";

// Reads the dialog from the source tree, so the tests run against the labels and buttons that
// ship, not against a copy that could drift from them.
std::string ShippedDialog() { return testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/" + kPlayerInfoDialog); }

class PlayerInfoTest : public ClientTest {
 protected:
  void SetUp() override {
    WriteData(kPlayerInfoDialog, ShippedDialog());
    // The blink clock is reset through the class, not through one panel, so a time left by an
    // earlier test would otherwise carry into this one and shift its first period.
    PlayerInfo::ResetBlinkClock();
    m_panel = std::make_unique<PlayerInfo>(CStr(PlayerInfo::kDialogFile), m_game, nullptr);
    m_player.gold = 120;
    m_player.mana = 30;
    m_player.maxMana = 60;
    m_player.usedLifePoints = 4;
    m_player.lifePoints = 5;
    m_player.experience = 700;
  }
  void TearDown() override { m_panel.reset(); }

  Wnd& Label(const char* name) const {
    Wnd* label = m_panel->FindChildByName(CStr(name));
    EXPECT_NE(label, nullptr) << name;
    return *label;
  }
  uint32_t Colour(const char* name) const { return PlayerInfo::LabelColour(Label(name)); }
  // Takes the colour from a second panel that has had no update, so no alert can have tinted it.
  // It is read from the mana label but also compared with the lp label, which holds as long as the
  // dialog gives both the same colour.
  uint32_t Normal() {
    PlayerInfo fresh(CStr(PlayerInfo::kDialogFile), m_game, nullptr);
    return PlayerInfo::LabelColour(*fresh.FindChildByName(CStr("ManaLbl")));
  }

  // Time stands still until a test calls Advance, which is what makes the 299 and 300 steps below
  // exact.
  StepClock m_clock;
  std::unique_ptr<PlayerInfo> m_panel;
  ClientPlayerState m_player;
};

TEST_F(PlayerInfoTest, ShowsTheFourFiguresAndJoinsTheOpenWindows) {
  m_panel->Update(m_player);
  EXPECT_EQ(Label("GoldLbl").GetCaption(), CStrW(u"120"));
  EXPECT_EQ(Label("ManaLbl").GetCaption(), CStrW(u"30/60"));
  EXPECT_EQ(Label("LpLbl").GetCaption(), CStrW(u"4/5"));
  EXPECT_EQ(Label("XpLbl").GetCaption(), CStrW(u"700"));
  // The list is held by reference and searched by address, so the test proves that this very panel
  // has joined and not just some window.
  const auto& open = m_game.GetGameWindows().Windows();
  EXPECT_NE(std::find(open.begin(), open.end(), m_panel.get()), open.end());
  m_panel.reset();
  EXPECT_TRUE(m_game.GetGameWindows().Windows().empty()) << "the panel leaves the list when destroyed";
}

TEST_F(PlayerInfoTest, MoreLpInUseThanOwnedTurnsTheAlertColour) {
  m_player.usedLifePoints = 5;
  m_panel->Update(m_player);
  EXPECT_NE(Colour("LpLbl"), PlayerInfo::kAlertColour) << "equal is not too many";
  // The alert needs strictly more in use than owned: 5 of 5 keeps the normal colour, 6 of 5 raises
  // the alert, and 2 of 5 takes it back on the next update.
  m_player.usedLifePoints = 6;
  m_panel->Update(m_player);
  EXPECT_EQ(Colour("LpLbl"), PlayerInfo::kAlertColour);
  EXPECT_EQ(Label("LpLbl").m_captionColor, CStrW(u"@90ff0000"));
  m_player.usedLifePoints = 2;
  m_panel->Update(m_player);
  EXPECT_EQ(Colour("LpLbl"), Normal());
}

// The period is 300 clock units, counted from the last change and looked at only inside Update.
// The first update starts the count, 299 is too early, and one more unit makes the first change.
TEST_F(PlayerInfoTest, DrainingManaBlinksAtMostOncePerPeriodAndOnlyOnUpdates) {
  const uint32_t normal = Normal();
  m_player.manaDraining = 1;
  m_panel->Update(m_player);
  EXPECT_EQ(Colour("ManaLbl"), normal) << "the clock starts at the first update";
  m_clock.Advance(299);
  m_panel->Update(m_player);
  EXPECT_EQ(Colour("ManaLbl"), normal);
  m_clock.Advance(1);
  m_panel->Update(m_player);
  EXPECT_EQ(Colour("ManaLbl"), PlayerInfo::kAlertColour);
  m_clock.Advance(5000);
  EXPECT_EQ(Colour("ManaLbl"), PlayerInfo::kAlertColour) << "no update, no change";
  // 5000 units hold 16 whole periods. Catching up on them would mean 16 changes and end on the
  // alert colour again, so the normal colour shows that one update makes one change however late
  // it comes.
  m_panel->Update(m_player);
  EXPECT_EQ(Colour("ManaLbl"), normal);
  // No time has passed since the last change, so this update must leave the colour alone. It would
  // flip again if the count went on from the old change and not from the update that made the new
  // one.
  m_panel->Update(m_player);
  EXPECT_EQ(Colour("ManaLbl"), normal) << "one change per period";
  m_clock.Advance(300);
  m_panel->Update(m_player);
  EXPECT_EQ(Colour("ManaLbl"), PlayerInfo::kAlertColour);
  // The clock is not advanced here, so the colour cannot come from a due blink. Ending the drain
  // has to restore it without waiting for a period.
  m_player.manaDraining = 0;
  m_panel->Update(m_player);
  EXPECT_EQ(Colour("ManaLbl"), normal) << "the drain's end puts the normal colour back at once";
}

struct ManaCase {
  int16_t mana, maxMana;
  int32_t percent;
};

class PlayerInfoMana : public PlayerInfoTest, public ::testing::WithParamInterface<ManaCase> {};

TEST_P(PlayerInfoMana, TheBarTakesItsShareOfTheLabel) {
  m_player.mana = GetParam().mana;
  m_player.maxMana = GetParam().maxMana;
  m_panel->Update(m_player);
  EXPECT_EQ(m_panel->GetManaPercent(), GetParam().percent);
}

// 59 of 60 is 98.3 and reads 98. More mana than the maximum, 90 of 60, stops at 100, and negative
// mana stops at 0. A maximum of zero or below gives 0 whatever the mana is, so nothing is divided
// by it.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerInfoMana,
                         ::testing::Values(ManaCase{30, 60, 50}, ManaCase{59, 60, 98}, ManaCase{0, 0, 0},
                                           ManaCase{10, 0, 0}, ManaCase{90, 60, 100}, ManaCase{-5, 60, 0},
                                           ManaCase{5, -60, 0}));

TEST_F(PlayerInfoTest, WithoutOneLabelNothingChanges) {
  std::string dialog = ShippedDialog();
  const std::string xp = "name=\"XpLbl\"";
  // If the shipped file stops spelling the name this way, find returns npos and replace throws, so
  // the test cannot pass on an unchanged dialog.
  dialog.replace(dialog.find(xp), xp.size(), "name=\"XpLabel\"");
  WriteData(kPlayerInfoDialog, dialog);
  PlayerInfo partial(CStr(PlayerInfo::kDialogFile), m_game, nullptr);
  // Full mana, 60 of 60, would give 100 percent, so the 0 expected below can only mean that the
  // update was skipped as a whole. The gold label is present and still keeps its 0, though the
  // player has 120.
  m_player.mana = 60;
  partial.Update(m_player);
  EXPECT_EQ(partial.FindChildByName(CStr("GoldLbl"))->GetCaption(), CStrW(u"0"));
  EXPECT_EQ(partial.GetManaPercent(), 0);
}

TEST_F(PlayerInfoTest, TheButtonsPressTheSpellBookAndPlayerWindowImpulses) {
  m_game.SetDefaultBindings();
  GameMode = GS_GAME;
  // Each button presses and releases its own impulse. The third command is answered with 1 as well
  // but presses nothing, and its empty result also shows that Take hands over the recorded calls
  // and forgets them.
  for (const auto& [command, calls] : {std::pair{PlayerInfo::kOpenSpellBook, "44+"},
                                       std::pair{PlayerInfo::kOpenPlayerWnd, "42+"}, std::pair{600102, ""}}) {
    EXPECT_EQ(m_panel->OnCommand(nullptr, 0, command), 1);
    EXPECT_EQ(m_game.Take(), calls) << command;
  }
  EXPECT_EQ(m_game.PollImpulse(44), 0) << "released again at once";
}

}  // namespace
