// The player's commands that need no armies or spell objects, sent through the local view's
// queue as the client sends them: each with a valid and an invalid argument.

#include <algorithm>
#include <cmath>
#include <string>

#include "PlayerFixture.h"
#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/XmlFixture.h"
#include "support/EngineTest.h"

namespace {

// The bar holds A, B and C (20 mana each) of a book of A to D (D costs 30); E is no spell of
// the book. Perk 3 costs 25 experience, perk 4 costs 50; statistic 0 costs 10 and raises maxmana by 10,
// statistic 1 costs 40, statistic 2 has a negative cost.
class CommandTest : public PlayerTest {
 protected:
  // The order of the models fixes their numbers, which the tests use directly: A to E are 0 to 4,
  // the mage is 5 and the four spells of the loop are 6 to 9. A model added in between shifts
  // kLevel1 and its neighbours.
  void SetUp() override {
    PlayerTest::SetUp();
    for (const char* spell : {"A", "B", "C"}) AddSpell(spell, 20);
    AddSpell("D", 30);
    AddSpell("E", 30);
    XmlFixture perks(R"(<Properties><Perk Name="Toughness" ID="3" xp="25"/><Perk Name="Spy" ID="4" xp="50"/></Properties>)");
    Container().m_Perks.LoadFromXML(perks.Document(), perks.Root());
    GStatSkill skill;
    GModifier more;
    more.Set("maxmana", MO_ADD, GAIParam(10));
    skill.Modifiers.push_back(more);
    // Three statistics, so index 3 is the first one past the rules.
    Container().m_GameRules.PlayerStats = {skill, skill, skill};
    auto* record = new GPlayerModelProperties();
    record->magic_skill = 5;
    // Room for five spells with three in use, so a spell can still be appended.
    record->quickspell_size = 5;
    record->MagicList = {0, 1, 2};
    player = CreatePlayer(AddPlayerModel(record));
    for (int32_t level : {1, 0, 2, -1}) {
      auto* spell = new GMagicModelProperties();
      spell->Level = level;
      AddModel("L", "GSelectMagic", spell);
    }
    // Indexed by spell level. With 30 experience, level 1 (10) can be paid and level 0 (40)
    // cannot; level 2 (5) is cheap, so only the school rank can refuse it.
    Container().m_GameRules.SpellCost = {40, 10, 5};
    // The rank must be above the spell's level: 2 admits level 1 and refuses level 2.
    player->School_Rank = 2;
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
    // Three different charges, so a swap or a removal that moves a spell without its charge is
    // noticed.
    player->m_QuickCharges = {5.0f, 10.0f, 20.0f};
    player->Spells = {0, 1, 2, 3};
    player->m_SpellBookOpen = true;
    player->m_School = 1;
    player->Cur_Exp = 30.0f;
    player->SetStatCost(0, 10);
    player->SetStatCost(1, 40);
    // A negative cost would add experience if it were paid, so the purchase has to be refused.
    player->SetStatCost(2, -5);
    // Relies on the event numbers being consecutive; the table expects events 27 to 33.
    for (int32_t event = GE_END_CINEMATIC; event <= GE_OPEN_FINAL_SCREEN; ++event) player->Subscribe(event, 99);
    // Events and packets of the set-up go last, so that a description holds only what the command
    // caused.
    m_events.Pending.clear();
    TakePackets();
  }

  // The player's client sends the command; the server routes it.
  void Command(uint8_t command, int32_t arg1, int32_t arg2, int32_t objId = -1) {
    CClientPacket packet;
    packet.hdr.ObjID = objId;
    packet.hdr.Command = command;
    packet.Param1 = arg1;
    packet.Param2 = arg2;
    SmartNetManager::g_NetManager->ClientToServer().PushCopy(&packet.hdr);
    // Processed at once and without a tick, which is why Describe applies the modifiers itself.
    m_server->ProcessClientCommands();
  }

  // What a command may change, with the queued modifiers applied as the next tick applies them.
  std::string Describe() {
    // Without this, a bought statistic would still show the old maximum of 100 mana.
    player->ApplyModifiers();
    std::string text = "book=" + std::to_string(player->m_SpellBookOpen) + " school=" + std::to_string(player->m_School);
    text += " bar=";
    // Charges and maxima are read at the index of the spell, so a command that changes the bar
    // must keep all three lists equally long.
    for (std::size_t i = 0; i < player->MagicList.size(); ++i) {
      text += Container().m_Models.GetModelName(static_cast<uint32_t>(player->MagicList[i])).c_str();
      text += ":" + std::to_string(static_cast<int>(player->m_QuickCharges[i])) + "/" +
              std::to_string(static_cast<int>(player->m_QuickMaxCharges[i])) + ",";
    }
    text += " exp=" + std::to_string(static_cast<int>(player->Cur_Exp));
    text += " max=" + std::to_string(static_cast<int>(player->MaxMana));
    text += " perks=" + std::string(player->GetProperty("Perks").ToString().c_str());
    // The events are read but not removed, unlike the packets below; a second description in one
    // test repeats them.
    for (const GAIEvent& event : m_events.Pending) {
      text += " event" + std::to_string(event.EventID) + "(" + event.Param1.ToString().c_str() + ")";
    }
    for (const Sent& sent : TakePackets()) {
      text += " sent" + std::to_string(sent.Command);
      // Message boxes and sounds also show their number, since the command alone would not tell
      // one refusal or purchase from another.
      if (sent.Command == SRV_CMD_MBX) text += "(" + std::to_string(sent.As<CTownQuestInfoPacket>().QuestID) + ")";
      if (sent.Command == SRV_CMD_EVENT_SOUND) text += "(" + std::to_string(sent.As<CServerPacket>().Action) + ")";
    }
    return text;
  }

  GPlayer* player = nullptr;
};

// The spells of levels 1, 0, 2 and none (model numbers after the five spells and the mage).
constexpr int32_t kLevel1 = 6;
constexpr int32_t kLevel0 = 7;
constexpr int32_t kLevel2 = 8;

// The state that SetUp leaves, in the form of Describe; a change to either must be made here too.
// It ends after the empty perk list, so expected events and packets can be appended.
constexpr const char* kUnchanged = "book=1 school=1 bar=A:5/20,B:10/20,C:20/20, exp=30 max=100 perks=";

// One row of the table. Name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct CommandCase {
  const char* Name;
  uint8_t Command;
  int32_t Arg1;
  int32_t Arg2;
  std::string Expected;
};

// Each row gets a fresh fixture, so no command sees the effect of another row.
class CommandTableTest : public CommandTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTableTest, TheCommandChangesWhatItNamesOrNothing) {
  const CommandCase& c = GetParam();
  // The object id 7 comes back as the parameter of the two cinematic events, while the town event
  // carries Arg2.
  Command(c.Command, c.Arg1, c.Arg2, 7);
  EXPECT_EQ(Describe(), c.Expected);
}

// Called while the table is built during static initialisation; kUnchanged is a compile-time
// constant and so is ready by then.
std::string Unchanged(const std::string& rest = "") { return kUnchanged + rest; }

// Prices are taken from 30 experience: the perk leaves 30 - 25 = 5, the statistic 30 - 10 = 20
// with 100 + 10 = 110 mana, the level 1 spell 20. What costs more only sends message 9906, while a
// bad index or number sends nothing. A spell newly put on the bar starts with charge 0, one set
// again in its own slot keeps its charge, and a slot past the end, such as 9, appends at the next
// free place.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTableTest,
    ::testing::Values(
        CommandCase{"EndCinematic", CNT_CMD_END_CINEMATIC, 0, 0, Unchanged(" event27(7)")},
        CommandCase{"SkipCinematic", CNT_CMD_SKIP_CINEMATIC, 0, 0, Unchanged(" event28(7)")},
        CommandCase{"PerkBought", CNT_CMD_GOT_PERK, 3, 0,
                    "book=1 school=1 bar=A:5/20,B:10/20,C:20/20, exp=5 max=100 perks=3 sent" +
                        std::to_string(SRV_CMD_GOT_PERK) + " sent17(5)"},
        CommandCase{"PerkTooDear", CNT_CMD_GOT_PERK, 4, 0, Unchanged(" sent" + std::to_string(SRV_CMD_MBX) + "(9906)")},
        CommandCase{"PerkUnknown", CNT_CMD_GOT_PERK, 9, 0, Unchanged()},
        CommandCase{"SchoolChosen", CNT_CMD_CHANGESCHOOL, 2, 0,
                    "book=1 school=2 bar=A:5/20,B:10/20,C:20/20, exp=30 max=100 perks="},
        CommandCase{"SchoolKept", CNT_CMD_CHANGESCHOOL, -1, 0, Unchanged()},
        CommandCase{"QuickSetAppends", CNT_CMD_QUICKSET, 3, 3,
                    "book=1 school=1 bar=A:5/20,B:10/20,C:20/20,D:0/30, exp=30 max=100 perks="},
        CommandCase{"QuickSetBeyondTheBarAppends", CNT_CMD_QUICKSET, 3, 9,
                    "book=1 school=1 bar=A:5/20,B:10/20,C:20/20,D:0/30, exp=30 max=100 perks="},
        CommandCase{"QuickSetReplaces", CNT_CMD_QUICKSET, 3, 1,
                    "book=1 school=1 bar=A:5/20,D:0/30,C:20/20, exp=30 max=100 perks="},
        CommandCase{"QuickSetSameSpellKeepsItsCharge", CNT_CMD_QUICKSET, 1, 1, Unchanged()},
        CommandCase{"QuickSetNotLearnt", CNT_CMD_QUICKSET, 4, 3, Unchanged()},
        CommandCase{"QuickSetNoModel", CNT_CMD_QUICKSET, 99, 3, Unchanged()},
        CommandCase{"QuickSetNegativeSlot", CNT_CMD_QUICKSET, 3, -1, Unchanged()},
        CommandCase{"SlotsSwapped", CNT_CMD_QUICKCHANGE, 0, 2,
                    "book=1 school=1 bar=C:20/20,B:10/20,A:5/20, exp=30 max=100 perks="},
        CommandCase{"SwapPastTheBar", CNT_CMD_QUICKCHANGE, 0, 3, Unchanged()},
        CommandCase{"SwapNegative", CNT_CMD_QUICKCHANGE, -1, 0, Unchanged()},
        CommandCase{"SlotDeleted", CNT_CMD_QUICKDELETE, 1, 0,
                    "book=1 school=1 bar=A:5/20,C:20/20, exp=30 max=100 perks="},
        CommandCase{"DeletePastTheBar", CNT_CMD_QUICKDELETE, 3, 0, Unchanged()},
        CommandCase{"BookClosed", CNT_CMD_SPELLBOOK_OUT, 0, 0,
                    "book=0 school=1 bar=A:5/20,B:10/20,C:20/20, exp=30 max=100 perks="},
        CommandCase{"StatisticBought", CNT_CMD_BUYSTATS, 0, 0,
                    "book=1 school=1 bar=A:5/20,B:10/20,C:20/20, exp=20 max=110 perks= sent17(4)"},
        CommandCase{"StatisticTooDear", CNT_CMD_BUYSTATS, 1, 0,
                    Unchanged(" sent" + std::to_string(SRV_CMD_MBX) + "(9906)")},
        CommandCase{"StatisticNegativeCost", CNT_CMD_BUYSTATS, 2, 0, Unchanged()},
        CommandCase{"StatisticNegativeIndex", CNT_CMD_BUYSTATS, -1, 0, Unchanged()},
        CommandCase{"StatisticPastTheRules", CNT_CMD_BUYSTATS, 3, 0, Unchanged()},
        CommandCase{"CharSkillsOpened", CNT_CMD_OPENED_CHARSKILLS_SCREEN, 0, 0, Unchanged(" event29()")},
        CommandCase{"SpellBookOpened", CNT_CMD_OPENED_SPELLBOOK_SCREEN, 0, 0, Unchanged(" event30()")},
        CommandCase{"TownOpened", CNT_CMD_OPENED_TOWN_SCREEN, 0, 12, Unchanged(" event31(12)")},
        CommandCase{"InventoryOpened", CNT_CMD_OPENED_TROOP_INVENTORY_SCREEN, 0, 0, Unchanged(" event32()")},
        CommandCase{"FinalOpened", CNT_CMD_OPENED_FINAL_SCREEN, 0, 0, Unchanged(" event33()")},
        CommandCase{"SpellLearnt", CNT_CMD_LEARNSPELL, kLevel1, 0, "book=1 school=1 bar=A:5/20,B:10/20,C:20/20, exp=20 max=100 perks= sent17(3)"},
        CommandCase{"SpellTooDear", CNT_CMD_LEARNSPELL, kLevel0, 0, Unchanged(" sent" + std::to_string(SRV_CMD_MBX) + "(9906)")},
        CommandCase{"SpellAboveTheSchoolRank", CNT_CMD_LEARNSPELL, kLevel2, 0, Unchanged()},
        CommandCase{"SpellWithoutLevel", CNT_CMD_LEARNSPELL, kLevel2 + 1, 0, Unchanged()},
        CommandCase{"SpellOfNoRecord", CNT_CMD_LEARNSPELL, 3, 0, Unchanged()},
        CommandCase{"SpellPastTheModels", CNT_CMD_LEARNSPELL, 99, 0, Unchanged()},
        CommandCase{"SpellNegative", CNT_CMD_LEARNSPELL, -1, 0, Unchanged()},
        CommandCase{"FollowIsNothing", CNT_CMD_FOLLOWBY, 1, 1, Unchanged()},
        CommandCase{"ClosedScreenIsNothing", CNT_CMD_OPENED_FINAL_SCREEN + 1, 1, 1, Unchanged()}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CommandTest, ASpellOfTheBookIsNotLearntAgain) {
  Command(CNT_CMD_LEARNSPELL, kLevel1, 0);
  // The 20 experience left would pay for it again, so only the check of the book stops the second
  // purchase.
  Command(CNT_CMD_LEARNSPELL, kLevel1, 0);
  EXPECT_EQ(player->Spells, (std::vector<int32_t>{0, 1, 2, 3, kLevel1}));
  EXPECT_EQ(player->Cur_Exp, 20.0f) << "paid once";
}

TEST_F(CommandTest, ASpellIsLearntOnlyAfterTheSpellsItBuildsOn) {
  auto* record = dynamic_cast<GMagicModelProperties*>(Container().m_Models.GetModel(kLevel1).Properties);
  ASSERT_NE(record, nullptr);
  // A is in the book and the level 0 spell is not, so one fulfilled requirement out of two must
  // not be enough.
  record->RequiredMagicNums = {0, kLevel0};
  Command(CNT_CMD_LEARNSPELL, kLevel1, 0);
  EXPECT_EQ(Describe(), kUnchanged) << "the level-0 spell is not in the book";
  // Put in directly, because its price of 40 is above the 30 experience the player has.
  player->Spells.push_back(kLevel0);
  Command(CNT_CMD_LEARNSPELL, kLevel1, 0);
  EXPECT_EQ(player->Spells.back(), kLevel1);
  EXPECT_EQ(player->Cur_Exp, 20.0f);
}

TEST_F(CommandTest, AFullBarTakesNoMoreSpells) {
  // The size now equals the three spells on the bar, so slot 3 would be a fourth.
  player->QuickSpell_Size = 3;
  Command(CNT_CMD_QUICKSET, 3, 3);
  EXPECT_EQ(Describe(), kUnchanged);
  Command(CNT_CMD_QUICKSET, 3, 0);
  EXPECT_EQ(player->MagicList[0], 3) << "a slot of a full bar still changes";
}

// Sends camera reports in client units, ten to one server unit and measured from kOrigin: a point
// 100 to the side of it lies 10 from the server's origin.
class CameraTest : public CommandTest {
 protected:
  // The client's camera at the client point, looking along the client direction.
  void Camera(const CVector& point, const CVector& look, int32_t view) {
    CClientPacket packet;
    packet.hdr.ObjID = -1;
    packet.hdr.Command = CNT_CMD_CAMERAUPDATE;
    // The view ends up in the player's tpv: 0 leaves the avatar hidden, 1 shows it.
    packet.Param2 = view;
    const float points[2][3] = {{point.x, point.y, point.z}, {look.x, look.y, look.z}};
    std::copy(points[0], points[0] + 3, packet.Point);
    std::copy(points[1], points[1] + 3, packet.Vector);
    SmartNetManager::g_NetManager->ClientToServer().PushCopy(&packet.hdr);
    m_server->ProcessClientCommands();
  }

  // The sample level is 16 cells: the server's origin is the client's (2560, 2560).
  static constexpr float kOrigin = 2560.0f;
};

TEST_F(CameraTest, TheAvatarGoesHalfWayToTheCameraAndStaysAboveTheGround) {
  // Cleared first, so that the flag seen later can only come from a report.
  player->m_Flags &= ~static_cast<uint32_t>(GOBJ_CREATE_PENDING);
  // The camera is at x 10 and z 10 on the server, so from the origin the avatar moves to 5 and 5.
  // The velocity is the length of that step, the root of 25 + 25, and the look of length 10
  // becomes a unit vector.
  Camera(CVector(kOrigin + 100.0f, kOrigin, 100.0f), CVector(0.0f, -10.0f, 0.0f), 0);
  EXPECT_NEAR(player->m_Pos.x, 5.0f, 1e-4f);
  EXPECT_NEAR(player->m_Pos.z, 5.0f, 1e-4f);
  EXPECT_NEAR(player->m_Velocity, std::sqrt(50.0f), 1e-4f);
  EXPECT_NEAR(player->m_Dir.y, -1.0f, 1e-5f);
  EXPECT_EQ(player->m_Flags & GOBJ_CREATE_PENDING, 0u) << "the avatar stays hidden";
  // Half way from 5 to -10 would be -2.5, below the ground, so the height is raised to 0.5. The
  // zero look has no direction to normalise and must stay zero.
  Camera(CVector(kOrigin + 100.0f, kOrigin, -100.0f), CVector(0.0f, 0.0f, 0.0f), 1);
  EXPECT_NEAR(player->m_Pos.z, 0.5f, 1e-4f) << "lifted to 5 client units above the flat ground";
  EXPECT_EQ(player->m_Dir.length(), 0.0f);
  EXPECT_EQ(player->tpv, 1);
  EXPECT_NE(player->m_Flags & GOBJ_CREATE_PENDING, 0u) << "a client that starts showing the avatar gets it anew";
}

// One report has a bad position, the other a bad direction. Both ask for view 1, so tpv still
// being 0 shows that the whole report is dropped, not just the bad part.
TEST_F(CameraTest, AReportThatIsNotFiniteMovesNothing) {
  // Has to exist before the reports are sent, or their log lines would be missed.
  testing_support::LogCapture log;
  Camera(CVector(std::nanf(""), kOrigin, 0.0f), CVector(0.0f, -10.0f, 0.0f), 1);
  Camera(CVector(kOrigin, kOrigin, 0.0f), CVector(INFINITY, 0.0f, 0.0f), 1);
  EXPECT_EQ(player->m_Pos.length(), 0.0f);
  EXPECT_EQ(player->tpv, 0);
  EXPECT_TRUE(log.Contains("not finite"));
}

}  // namespace
