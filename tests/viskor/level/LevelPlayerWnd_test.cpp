// The player window on a level with its game server: raising a statistic sends its command,
// the server's next tick buys it with the mage's experience, and the client hears of the new
// values.
#include <gtest/gtest.h>

#include <memory>

#include "LevelGameView.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/ui_game/PlayerWnd.h"

namespace level_tests {
namespace {

class LevelPlayerWnd : public LevelGameView {
 protected:
  void SetUp() override {
    LevelGameView::SetUp();
    if (HasFatalFailure()) return;
    m_window = std::make_unique<PlayerWnd>(CStr(PlayerWnd::kDialogFile), m_game, nullptr, &Objects().m_Perks);
  }
  void TearDown() override { m_window.reset(); }

  std::unique_ptr<PlayerWnd> m_window;
};

TEST_F(LevelPlayerWnd, RaisingTheMaximumManaBuysItOnTheServerWithExperience) {
  // The first statistic of the level's rules raises the maximum mana by 10; its price came
  // with the server's first packets.
  constexpr int32_t kRaiseFirst = 500401;
  const int32_t price = g_statCosts[0];
  ASSERT_GE(price, 0) << "no price came";
  ASSERT_LE(static_cast<float>(price), Mage().Cur_Exp);
  const float maxMana = Mage().MaxMana;
  const float experience = Mage().Cur_Exp;

  m_window->OnCommand(nullptr, 0, kRaiseFirst);
  const std::vector<client_tests::SentCommand> sent = Posted();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, CNT_CMD_BUYSTATS);
  EXPECT_EQ(sent[0].Param1, 0);
  Frames(3);
  EXPECT_FLOAT_EQ(Mage().MaxMana, maxMana + 10.0f);
  EXPECT_FLOAT_EQ(Mage().Cur_Exp, experience - static_cast<float>(price));
  EXPECT_EQ(g_playerState.maxMana, static_cast<int32_t>(Mage().MaxMana)) << "the client heard of it";
  EXPECT_EQ(g_playerState.experience, static_cast<int32_t>(Mage().Cur_Exp));
}

}  // namespace
}  // namespace level_tests
