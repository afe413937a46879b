// Quick spells on a level with its game server: a spell armed from its key at full charge,
// cast with a left click and carried out by the server; a flying spell's cast into the fog of
// war refused with its message; a targeted spell announced once per troop the cursor enters.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "LevelGameView.h"
#include "Server/player/GFlyMagic.h"
#include "platform/input/ScanCodes.h"

namespace level_tests {
namespace {

using client_tests::SentCommand;

class LevelCasts : public LevelGameView {
 protected:
  static constexpr float kCharge = 10.0f;

  // The spell alone on the mage's quick bar at full charge, as the next frame's player
  // information and charges report it to the view.
  int32_t PutOnQuickBar(const char* spell) {
    const int32_t model = Model(spell);
    GPlayer& mage = Mage();
    mage.MagicList = {model};
    mage.m_QuickMaxCharges = {kCharge};
    mage.m_QuickCharges = {kCharge};
    // The server reports at its tick; the view takes the report at the next frame's start.
    Frames(2);
    const std::optional<MagicLabelInfo>& label = m_game.GetMirrors().QuickSpellLabels()[0];
    EXPECT_TRUE(label && label->modelNum == model && label->charge == 100) << "the view was not told of " << spell;
    return model;
  }
  template <typename Spell>
  int CountSpells() const {
    const std::vector<GObj*>& objects = Objects().GetObjects();
    return static_cast<int>(std::count_if(objects.begin(), objects.end(),
                                          [](GObj* object) { return RT_DYNCAST(object, Spell) != nullptr; }));
  }
  static std::vector<SentCommand> Of(uint8_t command, const std::vector<SentCommand>& sent) {
    std::vector<SentCommand> found;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(found),
                 [command](const SentCommand& c) { return c.Command == command; });
    return found;
  }
};

TEST_F(LevelCasts, AQuickSpellAtFullChargeArmsAndALeftClickCastsIt) {
  const int32_t bolt = PutOnQuickBar("FireBolt");
  Key(plat::DIK_F5, true);
  Key(plat::DIK_F5, false);
  ASSERT_EQ(CommandState, CS_SPELL);
  EXPECT_EQ(m_SpellId, bolt);
  const auto [x, y] = PixelOfGround(1980.0f, 760.0f);
  MoveTo(x, y);
  Click(x, y);
  EXPECT_EQ(CommandState, CS_NONE);
  const std::vector<SentCommand> casts = Of(CNT_CMD_CAST_TO_DIR, Posted());
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(casts[0].Param1, bolt);
  EXPECT_EQ(casts[0].Param3, 0);
  EXPECT_NEAR(casts[0].Point[0], 1980.0f, 2.0f);
  EXPECT_NEAR(casts[0].Point[1], 760.0f, 2.0f);

  const int before = CountSpells<GFlyMagic>();
  Frame();
  EXPECT_EQ(CountSpells<GFlyMagic>(), before + 1) << "the server made no fire bolt";
  ASSERT_EQ(Mage().m_QuickCharges.size(), 1u);
  // Spent; the tick has recharged a little of it since.
  EXPECT_LT(Mage().m_QuickCharges[0], 1.0f) << "the charge was not spent";
}

TEST_F(LevelCasts, AnAreaCastIntoTheFogOfWarIsRefusedWithItsMessage) {
  g_Kernel->GetEngineCfg().m_FogOfWar.SetInt(1);
  PutOnQuickBar("Fireball");
  // The south-west plain, far from every unit of the mage's.
  LookAt(CVector(700.0f, 2000.0f, 0.0f));
  Frame();
  ASSERT_EQ(World()->Landscape::GetFogOfWar(700.0f, 2000.0f), 0) << "the target must lie in the fog";
  Key(plat::DIK_F5, true);
  ASSERT_EQ(CommandState, CS_SPELL);
  const auto [x, y] = PixelOfGround(700.0f, 2000.0f);
  Click(x, y);
  EXPECT_EQ(CommandState, CS_NONE);
  EXPECT_TRUE(Of(CNT_CMD_CAST_TO_AREA, Posted()).empty());
  ASSERT_EQ(m_windows.lines.size(), 1u);
  EXPECT_EQ(std::u16string(m_windows.lines[0].c_str()), u"The spell cannot be cast into the fog of war.");
  Frame();
  EXPECT_FLOAT_EQ(Mage().m_QuickCharges[0], kCharge);

  // Where the mage's units see, the same spell goes, once the fog has been renewed around them.
  LookAt(CVector(1880.0f, 720.0f, 0.0f));
  Frames(kFogRenewalFrames);
  Key(plat::DIK_F5, false);
  Key(plat::DIK_F5, true);
  const auto [ox, oy] = PixelOfGround(1850.0f, 620.0f);
  ASSERT_NE(World()->Landscape::GetFogOfWar(1850.0f, 620.0f), 0);
  Click(ox, oy);
  EXPECT_EQ(Of(CNT_CMD_CAST_TO_AREA, Posted()).size(), 1u);
}

TEST_F(LevelCasts, ATargetedSpellAnnouncesEachTroopOnceAndCastsOnTheLastOne) {
  const int32_t heal = PutOnQuickBar("Heal");
  Key(plat::DIK_F5, true);
  ASSERT_EQ(CommandState, CS_SPELL);
  const GTroop& left = Troop("Left");
  const GTroop& right = Troop("Right");
  // Over two units of one troop, twice each: one announcement.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t unit : {UnitIds(left)[0], UnitIds(left)[1]}) {
      const auto [x, y] = PixelOfUnit(unit);
      MoveTo(x, y);
    }
  }
  std::vector<SentCommand> overrolls = Of(CNT_CMD_OVERROLLUNIT, Posted());
  ASSERT_EQ(overrolls.size(), 1u);
  EXPECT_EQ(overrolls[0].Param1, left.m_ObjID);
  EXPECT_EQ(overrolls[0].Param2, heal);
  Frame();
  // To the other troop: the first is withdrawn, the second announced.
  const auto [rx, ry] = PixelOfUnit(UnitIds(right)[0]);
  MoveTo(rx, ry);
  MoveTo(rx, ry);
  overrolls = Of(CNT_CMD_OVERROLLUNIT, Posted());
  ASSERT_EQ(overrolls.size(), 2u);
  EXPECT_EQ(overrolls[0].Param1, left.m_ObjID);
  EXPECT_EQ(overrolls[0].Param2, -1);
  EXPECT_EQ(overrolls[1].Param1, right.m_ObjID);
  EXPECT_EQ(overrolls[1].Param2, heal);
  Frame();

  Click(rx, ry);
  const std::vector<SentCommand> sent = Posted();
  const std::vector<SentCommand> casts = Of(CNT_CMD_CAST_TO_ID, sent);
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(casts[0].Param1, heal);
  EXPECT_EQ(casts[0].Param2, right.m_ObjID);
  EXPECT_EQ(Of(CNT_CMD_OVERROLLUNIT, sent).size(), 1u) << "the cast withdraws the announcement";
  Frame();
  EXPECT_LT(Mage().m_QuickCharges[0], 1.0f) << "the server cast no heal";
}

}  // namespace
}  // namespace level_tests
