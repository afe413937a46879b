// The player's commands to its troops and armies, sent through the local view's queue as the
// client sends them: each with a valid and an invalid argument, and a troop of another player
// that the commands do not reach.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "PlayerFixture.h"
#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/XmlFixture.h"
#include "Server/sites/GTown.h"
#include "Server/units/GUnit.h"
#include "support/EngineTest.h"

namespace {

// Own troops A and B, each in an army of its own; B's army is current and selected. Unit U
// belongs to A. X is a troop of player 2 (an enemy), F one of player 3 (a friend), R a rock.
class ArmyCommandTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    AddModel("Army", "GArmy");
    player = CreatePlainPlayer();
    ASSERT_NE(player, nullptr);
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
    a = Troop("A", 1);
    b = Troop("B", 1);
    x = Troop("X", 2);
    f = Troop("F", 3);
    player->AddChild(a);
    player->AddChild(b);
    player->GetArmies().back()->Select();
    unit = AddUnit(CVector(0.0f, 0.0f, 0.0f), 1);
    unit->m_ParentID = a->m_ObjID;
    rock = AddObject<UnitStandIn>(0);
    rock->m_Name = "R";
    XmlFixture relations(
        "<relationship MinPlayerID=\"0\" MaxPlayerID=\"5\" DefaultTolerance=\"enemy\">"
        "<set forwhom=\"3\" who=\"1\" tolerance=\"ally\"/></relationship>");
    GameServer::GetRelationship()->Load(relations.Document(), relations.Root());
    TakePackets();
  }

  TroopStandIn* Troop(const char* name, int32_t belong) {
    TroopStandIn* troop = AddObject<TroopStandIn>(belong);
    troop->m_Name = name;
    return troop;
  }

  // The player's client sends the command; the server routes it.
  void Command(uint8_t command, int32_t arg1, int32_t arg2, const CVector& point = CVector(),
               const CVector& facing = CVector(0.0f, 0.0f, -1.0f)) {
    CClientPacket packet;
    packet.hdr.ObjID = -1;
    packet.hdr.Command = command;
    packet.Param1 = arg1;
    packet.Param2 = arg2;
    const float values[6] = {point.x, point.y, point.z, facing.x, facing.y, facing.z};
    std::copy(values, values + 3, packet.Point);
    std::copy(values + 3, values + 6, packet.Vector);
    SmartNetManager::g_NetManager->ClientToServer().PushCopy(&packet.hdr);
    m_server->ProcessClientCommands();
  }

  // The armies in order (* selected, the current one last), then the troops' commands.
  std::string Describe() {
    std::string text = "armies=";
    for (const GArmy* army : player->GetArmies()) {
      text += "[";
      for (const GTroop* troop : army->GetTroops()) text += troop->m_Name.c_str();
      text += army->IsSelected() ? "*]" : "]";
    }
    for (const TroopStandIn* troop : {a, b, x, f}) {
      for (const AICommand& command : troop->m_Commands) {
        text += std::string(" ") + troop->m_Name.c_str() + ":" + std::to_string(command.ID) + "(";
        for (const GAIParam& param : command.Params) text += std::string(param.ToString().c_str()) + ";";
        text += ")";
      }
    }
    for (const Sent& sent : TakePackets()) text += " sent" + std::to_string(sent.Command);
    return text;
  }

  GPlayer* player = nullptr;
  TroopStandIn* a = nullptr;
  TroopStandIn* b = nullptr;
  TroopStandIn* x = nullptr;
  TroopStandIn* f = nullptr;
  UnitStandIn* unit = nullptr;
  UnitStandIn* rock = nullptr;
};

constexpr const char* kUnchanged = "armies=[A][B*]";

// The objects of the fixture by letter; any other letter is an id that names nothing.
enum class Target { A, B, X, F, U, R, None };

struct ArmyCase {
  const char* Name;
  uint8_t Command;
  Target Arg1;
  std::string Expected;
};

class ArmyCommandTableTest : public ArmyCommandTest, public ::testing::WithParamInterface<ArmyCase> {
 protected:
  int32_t IdOf(Target target) const {
    switch (target) {
      case Target::A: return a->m_ObjID;
      case Target::B: return b->m_ObjID;
      case Target::X: return x->m_ObjID;
      case Target::F: return f->m_ObjID;
      case Target::U: return unit->m_ObjID;
      case Target::R: return rock->m_ObjID;
      default: return 9999;
    }
  }
};

TEST_P(ArmyCommandTableTest, TheCommandReachesOwnTroopsOnly) {
  const ArmyCase& c = GetParam();
  std::string expected = c.Expected;
  for (const auto& [letter, object] : {std::pair{'X', static_cast<GObj*>(x)}, {'F', f}, {'R', rock}}) {
    const std::string mark = std::string("#") + letter;
    for (auto at = expected.find(mark); at != std::string::npos; at = expected.find(mark)) {
      expected.replace(at, mark.size(), std::to_string(object->m_ObjID));
    }
  }
  Command(c.Command, IdOf(c.Arg1), 0);
  EXPECT_EQ(Describe(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ArmyCommandTableTest,
    ::testing::Values(
        ArmyCase{"SelectTroop", CNT_CMD_SELECTUNIT, Target::A, "armies=[][B][A*]"},
        ArmyCase{"SelectByUnit", CNT_CMD_SELECTUNIT, Target::U, "armies=[][B][A*]"},
        ArmyCase{"SelectForeign", CNT_CMD_SELECTUNIT, Target::X, kUnchanged},
        ArmyCase{"SelectRock", CNT_CMD_SELECTUNIT, Target::R, kUnchanged},
        ArmyCase{"SelectNothing", CNT_CMD_SELECTUNIT, Target::None, kUnchanged},
        ArmyCase{"AddToSelection", CNT_CMD_ADDSELECTUNIT, Target::A, "armies=[][BA*]"},
        ArmyCase{"AddForeign", CNT_CMD_ADDSELECTUNIT, Target::X, kUnchanged},
        ArmyCase{"DeselectOne", CNT_CMD_DESELECT_ONEUNIT, Target::B, "armies=[B][A][*]"},
        ArmyCase{"DeselectForeign", CNT_CMD_DESELECT_ONEUNIT, Target::F, kUnchanged},
        ArmyCase{"DeselectAll", CNT_CMD_DESELECTUNIT, Target::None, "armies=[A][B]"},
        ArmyCase{"Hold", CNT_CMD_IF_HOLDPOSITION, Target::None, "armies=[A][B*] B:10()"},
        ArmyCase{"Stop", CNT_CMD_IF_STOP, Target::None, "armies=[A][B*] B:4()"},
        ArmyCase{"AttackEnemy", CNT_CMD_ATTACKUNIT, Target::X, "armies=[A][B*] B:2(#X;)"},
        ArmyCase{"AttackFriend", CNT_CMD_ATTACKUNIT, Target::F, kUnchanged},
        ArmyCase{"AttackNothing", CNT_CMD_ATTACKUNIT, Target::None, kUnchanged},
        ArmyCase{"AttackRockWalksToIt", CNT_CMD_ATTACKUNIT, Target::R, "armies=[A][B*] B:1(#R;)"},
        ArmyCase{"ForceAttackFriend", CNT_CMD_FORCEATTACKUNIT, Target::F, "armies=[A][B*] B:2(#F;)"},
        ArmyCase{"TroopSpellChosen", CNT_CMD_TROOP_SELECTSPELL, Target::A, kUnchanged},
        ArmyCase{"PauseIsNothing", CNT_CMD_PAUSE, Target::A, kUnchanged},
        ArmyCase{"HealIsNothing", CNT_CMD_TROOP_HEAL, Target::A, kUnchanged}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// The client's points: the 16-cell level's server origin is the client's (2560, 2560).
constexpr float kOrigin = 2560.0f;

TEST_F(ArmyCommandTest, AMoveToAnObjectNamedWinsOverThePoint) {
  Command(CNT_CMD_ATTACKMOVE, 0, rock->m_ObjID, CVector(kOrigin, kOrigin, 0.0f));
  ASSERT_EQ(b->m_Commands.size(), 1u);
  EXPECT_EQ(b->m_Commands[0].ID, 1) << "to an object both moves walk";
  ASSERT_EQ(b->m_Commands[0].Params.size(), 1u);
  EXPECT_EQ(b->m_Commands[0].Params[0].GetInt(), rock->m_ObjID);
  EXPECT_TRUE(a->m_Commands.empty()) << "only the selected army moves";
}

TEST_F(ArmyCommandTest, AMoveToAPointThatIsNotFiniteIsRefusedWithALogLine) {
  testing_support::LogCapture log;
  Command(CNT_CMD_MOVETO, 0, -1, CVector(kOrigin, std::numeric_limits<float>::infinity(), 0.0f));
  Command(CNT_CMD_MOVETO, 0, -1, CVector(kOrigin, kOrigin, 0.0f), CVector(std::nanf(""), 0.0f, 0.0f));
  EXPECT_EQ(Describe(), kUnchanged);
  EXPECT_TRUE(log.Contains("not finite"));
}

TEST_F(ArmyCommandTest, NoArmyOrderReachesAnArmyThatIsNotSelected) {
  Command(CNT_CMD_DESELECTUNIT, 0, 0);
  for (uint8_t command : {CNT_CMD_IF_HOLDPOSITION, CNT_CMD_IF_STOP, CNT_CMD_ATTACKUNIT, CNT_CMD_MOVETO}) {
    Command(command, x->m_ObjID, -1, CVector(kOrigin, kOrigin, 0.0f));
  }
  EXPECT_EQ(Describe(), "armies=[A][B]");
}

TEST_F(ArmyCommandTest, ATroopTakesTheChosenSpellAndLeavesATownForItsDeployPoint) {
  Command(CNT_CMD_TROOP_SELECTSPELL, a->m_ObjID, 12);
  Command(CNT_CMD_TROOP_SELECTSPELL, x->m_ObjID, 12);
  ASSERT_EQ(a->m_Modifiers.size(), 1u);
  EXPECT_EQ(a->m_Modifiers[0].PropertyName, CStr("curmagic"));
  EXPECT_EQ(a->m_Modifiers[0].Value.GetInt(), 12);
  EXPECT_TRUE(x->m_Modifiers.empty()) << "another player's troop is not reached";
  GTown* town = AddObject<GTown>(2);
  town->m_Pos = CVector(4.0f, 5.0f, 0.0f);
  Command(CNT_CMD_TROOP_OUTTOWN, a->m_ObjID, rock->m_ObjID);
  Command(CNT_CMD_TROOP_OUTTOWN, x->m_ObjID, town->m_ObjID);
  Command(CNT_CMD_TROOP_OUTTOWN, a->m_ObjID, town->m_ObjID);
  EXPECT_TRUE(x->m_Commands.empty());
  ASSERT_EQ(a->m_Commands.size(), 1u);
  EXPECT_EQ(a->m_Commands[0].ID, 1);
  ASSERT_EQ(a->m_Commands[0].Params.size(), 1u);
  const CVector deploy = a->m_Commands[0].Params[0].GetVector();
  EXPECT_EQ(deploy.x, town->GetDeployPos().x);
  EXPECT_EQ(deploy.y, town->GetDeployPos().y);
}

}  // namespace

namespace {

// Troop A has a living and a dead unit; the armed spell G of the player's book acts on every
// target of A's model (the first of the table).
class OverrollTest : public ArmyCommandTest {
 protected:
  void SetUp() override {
    ArmyCommandTest::SetUp();
    for (GUnit* unit : {&living, &dead}) {
      unit->AddRef();
      unit->AddRef();
      Container().Add(unit, -1);
      a->AttachUnit(unit);
    }
    dead.m_Flags |= GOBJ_DESTROYED;
    auto* record = new GMagicModelProperties();
    record->Action.push_back(std::make_unique<GActionProperties>());
    record->Action.back()->AllTargets = true;
    a->m_ModelNum = 0;
    spell = AddModel("G", "GSelectMagic", record);
    player->Spells = {spell};
  }

  std::string Marks() const {
    return std::to_string((living.m_Flags & GOBJ_POS_STATE_4) != 0) + std::to_string((dead.m_Flags & GOBJ_POS_STATE_4) != 0);
  }

  void Overroll(int32_t troop, int32_t model, int32_t source) {
    CClientPacket packet;
    packet.hdr.ObjID = -1;
    packet.hdr.Command = CNT_CMD_OVERROLLUNIT;
    packet.Param1 = troop;
    packet.Param2 = model;
    packet.Param3 = source;
    SmartNetManager::g_NetManager->ClientToServer().PushCopy(&packet.hdr);
    m_server->ProcessClientCommands();
  }

  GUnit living;
  GUnit dead;
  int32_t spell = -1;
};

TEST_F(OverrollTest, TheLivingUnitsThatTheArmedSpellActsOnAreMarkedAndOthersCleared) {
  Overroll(a->m_ObjID, spell, 2);
  EXPECT_EQ(Marks(), "10");
  Overroll(a->m_ObjID, spell, 0);
  EXPECT_EQ(Marks(), "10") << "a spell not on the bar changes nothing";
  Overroll(a->m_ObjID, spell, 7);
  EXPECT_EQ(Marks(), "10") << "an unknown source changes nothing";
  Overroll(a->m_ObjID, -1, 0);
  EXPECT_EQ(Marks(), "00") << "no armed spell clears the marks";
  Overroll(rock->m_ObjID, spell, 2);
  EXPECT_EQ(Marks(), "00");
}

}  // namespace
