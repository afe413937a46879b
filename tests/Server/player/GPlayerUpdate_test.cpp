// The player's tick: the mana field, mana and charges, the time played, music and the
// warning of attacks out of sight.

#include "PlayerFixture.h"
#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/support/OuterStates.h"

namespace {

// One row of the mana field table. The name becomes the suffix of the generated test, so it must
// be unique and hold only letters, digits or underscores.
struct FieldCase {
  const char* name;
  // The unit's distance from the mage; negative: no unit at all.
  float distance;
  // The owner of the unit: 1 in the rows of the player's own units, 2 in the enemy's.
  int32_t unitBelong;
  // The mana rate after the scan. At 51.0, one unit past the field of 50, the rate is halfway
  // between 5 and -0.1: 5 + (-5.1) x 0.5 = 2.45. At 52.5 nothing of the gain is left.
  float expected;
};

// ManaFOV 50, mpr 5, ManaTricklingMult 0.1.
const FieldCase kFieldCases[] = {
    {"OwnUnitInside", 49.9f, 1, 5.0f},
    {"OwnUnitAtTheEdge", 51.0f, 1, 5.0f + (-0.1f - 5.0f) * 0.5f},
    {"NoUnitNear", -1.0f, 1, -0.1f},
    {"OwnUnitBeyondTheEdge", 52.5f, 1, -0.1f},
    {"EnemyUnitInside", 10.0f, 2, -0.1f},
};

class ManaFieldTest : public PlayerTest, public ::testing::WithParamInterface<FieldCase> {};

// The two steps add up to 0.6 s and then 1.2 s, so the scan may only run in the second one. Until
// then the rate keeps its starting value of 0.
TEST_P(ManaFieldTest, TheOnceASecondScanSetsTheManaRate) {
  const FieldCase& c = GetParam();
  GPlayer* player = CreatePlainPlayer();
  ASSERT_NE(player, nullptr);
  if (c.distance >= 0.0f) AddUnit(CVector(c.distance, 0.0f, 0.0f), c.unitBelong);
  Step(*player, 600);
  EXPECT_FLOAT_EQ(player->mprMult, 0.0f) << "no scan before a second has passed";
  Step(*player, 600);
  EXPECT_NEAR(player->mprMult, c.expected, 1e-4f);
  // The last packet counts, since earlier ones may carry the rate from before the scan. The
  // falling mark follows the sign of the rate, not whether mana has changed.
  const auto resources = TakePackets(SRV_CMD_PLAYERRESOURCE);
  ASSERT_FALSE(resources.empty());
  EXPECT_EQ(+resources.back().As<CPlayerResourcePacket>().ManaFalling, c.expected < 0.0f ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Player, ManaFieldTest, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// The steps add up to 402 ms, less than the second after which a scan would replace the rates that
// are set here by hand. The modifier "hp" acts on Mana, and "mana" and "Mana" both reach it.
TEST_F(PlayerTest, ManaStaysWithinZeroAndMaxManaThroughTheUpdateAndModifiers) {
  GPlayer* player = CreatePlainPlayer();
  player->mprMult = 5.0f;
  Step(*player, 200);
  EXPECT_FLOAT_EQ(player->Mana, 100.0f);
  player->AddModifier("hp", "- 10");
  Step(*player, 1);
  // The tolerance covers the regeneration of the step itself: 1 ms at a rate of 5 adds 0.005.
  EXPECT_NEAR(player->Mana, 90.0f, 0.01f);
  player->AddModifier("mana", "- 500");
  player->mprMult = -0.1f;
  Step(*player, 200);
  EXPECT_FLOAT_EQ(player->Mana, 0.0f);
  player->AddModifier("Mana", "+ 500");
  // With a rate of 0 the modifier alone must bring mana back, and its surplus of 400 must be cut
  // off at the maximum.
  player->mprMult = 0.0f;
  Step(*player, 1);
  EXPECT_FLOAT_EQ(player->Mana, 100.0f);
}

// Half a second at mpr 2 adds 1 charge: the quick one goes from 0 to 1, the common one from 9 to
// its maximum of 10. With mprMult the quick one would reach only 0.25. A negative mprMult stops
// the growth, though mpr is still 2.
TEST_F(PlayerTest, ChargesGrowAtTheRegenerationRateOnlyWhileManaDoesNotDrain) {
  auto* record = new GPlayerModelProperties();
  record->mpr = 2.0f;
  GPlayer* player = CreatePlayer(AddPlayerModel(record));
  player->MagicList = {AddSpell("Fireball", 25)};
  player->m_QuickMaxCharges = {25.0f};
  player->m_QuickCharges = {0.0f};
  player->m_CommonMaxCharges = {10.0f};
  player->m_CommonCharges = {9.0f};
  player->mprMult = 0.5f;
  Step(*player, 500);
  EXPECT_FLOAT_EQ(player->m_QuickCharges[0], 1.0f) << "dt x mpr, not x mprMult";
  EXPECT_FLOAT_EQ(player->m_CommonCharges[0], 10.0f) << "kept at the maximum";
  player->mprMult = -0.1f;
  Step(*player, 500);
  EXPECT_FLOAT_EQ(player->m_QuickCharges[0], 1.0f);
}

// Without the cinematic, half a second at a rate of 5 would raise mana to 52.5.
TEST_F(PlayerTest, ACinematicStopsManaAndCharges) {
  GPlayer* player = CreatePlainPlayer();
  player->Mana = 50.0f;
  player->mprMult = 5.0f;
  m_server->SetCinematicMode(true);
  Step(*player, 500);
  EXPECT_FLOAT_EQ(player->Mana, 50.0f);
}

// The half second left over is not carried to the next update: two steps of 2.5 s count 4 seconds,
// not 5.
TEST_F(PlayerTest, UpdatesTwoAndAHalfSecondsApartCountTwoWholeSecondsEach) {
  GPlayer* player = CreatePlainPlayer();
  Step(*player, 2500);
  EXPECT_EQ(player->ElapsedTime, 2);
  Step(*player, 2500);
  EXPECT_EQ(player->ElapsedTime, 4);
}

// The first far attack warns, the second comes 4 s later and stays silent, the third comes 10.1 s
// after the first and warns again. The near attack comes before them and must not start the ten
// seconds, or the first far one would be silent too.
TEST_F(PlayerTest, AnAttackFarAwayWarnsOnceInTenSecondsAndOneNearbyNever) {
  GPlayer* player = CreatePlainPlayer();
  TroopStandIn* far = AddObject<TroopStandIn>(1);
  far->m_Pos = CVector(100.0f, 0.0f, 50.0f);
  TroopStandIn* near = AddObject<TroopStandIn>(1);
  near->m_Pos = CVector(40.0f, 0.0f, 0.0f);
  Step(*player, 3100);
  TakePackets();
  GAIEvent attack;
  attack.EventID = GE_UNDER_ATTACK;
  attack.SenderID = near->m_ObjID;
  player->OnEvent(attack);
  EXPECT_TRUE(TakePackets(SRV_CMD_PLAYER_SOUND).empty()) << "40 units away is within sight";
  attack.SenderID = far->m_ObjID;
  player->OnEvent(attack);
  Step(*player, 4000);
  player->OnEvent(attack);
  const auto sounds = TakePackets(SRV_CMD_PLAYER_SOUND);
  ASSERT_EQ(sounds.size(), 1u);
  const auto sound = sounds[0].As<CServerPacket>();
  EXPECT_EQ(+sound.hdr.ObjID, -1);
  EXPECT_EQ(+sound.hdr.PackType, PACKET_SERVER);
  EXPECT_EQ(+sound.Action, GPlayer::kSoundUnderAttack);
  EXPECT_EQ(+sound.ModelNum, 0xFFFF);
  EXPECT_EQ(+sound.ParentID, -1);
  Step(*player, 6100);
  player->OnEvent(attack);
  EXPECT_EQ(TakePackets(SRV_CMD_PLAYER_SOUND).size(), 1u) << "ten seconds later it warns again";
}

TEST_F(PlayerTest, TheMusicFollowsTheArmiesFightsWithinASecond) {
  GPlayer* player = CreatePlainPlayer();
  AddModel("Army", "GArmy");
  // The army model is added after the player was made, so its number is set by hand before
  // AddChild has to put the troop into an army.
  player->m_ArmyModelNum = Container().m_Models.GetModelNum("Army");
  TroopStandIn* troop = AddObject<TroopStandIn>(1);
  player->AddChild(troop);
  ASSERT_EQ(player->GetArmies().size(), 1u);
  const int32_t army = player->GetArmies()[0]->m_ObjID;
  Step(*player, 1100);
  EXPECT_TRUE(TakePackets(SRV_CMD_MUS_FLY).empty()) << "travel music plays from the start";
  OuterStates states;
  // The state's parameter is the player's own army. Each step of 1100 ms is long enough for the
  // once-a-second look at the armies.
  states.Put(*troop, "Attack", GAIParam(army));
  Step(*player, 1100);
  EXPECT_EQ(player->MusicState, GPlayer::kMusicFight);
  const auto fight = TakePackets(SRV_CMD_MUS_ATTACK);
  ASSERT_EQ(fight.size(), 1u);
  EXPECT_EQ(+fight[0].As<CServerPacket>().EngineModel, 0xFFFF);
  Step(*player, 1100);
  EXPECT_TRUE(TakePackets(SRV_CMD_MUS_ATTACK).empty()) << "no packet while the state holds";
  states.Put(*troop, "Defend", GAIParam());
  Step(*player, 1100);
  EXPECT_EQ(TakePackets(SRV_CMD_MUS_FLY).size(), 1u);
}

}  // namespace

namespace {

// Stands in for the AI services with a fixed time step of 0.25 s. It registers itself while it
// lives and clears the registration at its end, so a copy is forbidden: the copy's end would
// unregister the original.
class StepServices final : public AIServices {
 public:
  StepServices() { SetAIServices(this); }
  ~StepServices() override { SetAIServices(nullptr); }
  StepServices(const StepServices&) = delete;
  StepServices& operator=(const StepServices&) = delete;
  uint16_t FindMatrix(const char*) override { return kNoMatrix; }
  void LoadMatrix(const char*) override {}
  float GetTimeStep() const override { return 0.25f; }
};

// An animation of 0.5 s lasts two steps of 0.25 s. Walking sets no time-out; an idle action gets
// one as long as its animation.
TEST_F(PlayerTest, TheAvatarWalksWhileItMovesAndIdlesWhenItsAnimationRunsOut) {
  StepServices steps;
  m_engine.AnimationSeconds = 0.5f;
  GPlayer* player = CreatePlainPlayer();
  player->m_Velocity = 0.5f;
  player->MoveStep(0.25f);
  EXPECT_EQ(player->m_ActionID, 2);
  player->MoveStep(0.25f);
  EXPECT_FALSE(player->IsTimeOutSet());
  player->m_Velocity = 0.0f;
  player->MoveStep(0.25f);
  EXPECT_EQ(player->m_ActionID, 0);
  player->MoveStep(0.25f);
  // Either idle action may be chosen, so only the time-out is checked exactly.
  EXPECT_TRUE(player->m_ActionID == 0 || player->m_ActionID == 1);
  EXPECT_TRUE(player->IsTimeOutSet());
  EXPECT_FLOAT_EQ(player->m_TimeOut, 0.5f) << "the length of the chosen animation";
  player->m_ActionID = 5;
  player->MoveStep(0.25f);
  player->MoveStep(0.25f);
  EXPECT_EQ(player->m_ActionID, 5) << "its animation still runs";
  player->MoveStep(0.25f);
  EXPECT_EQ(player->m_ActionID, 0);
  // Action 5 lasted two steps because a time-out was running; action 3 gives way at the next step.
  player->m_ActionID = 3;
  player->MoveStep(0.25f);
  EXPECT_EQ(player->m_ActionID, 0);
}

}  // namespace
