// The object container's script methods, called from Lua chunks on the real script server,
// and the boxes and lists behind them.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "SentRecords.h"
#include "Server/gameserver/ContainerScriptServices.h"
#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GObjContainerScript.h"
#include "Server/gameserver/GRelationship.h"
#include "XmlFixture.h"
#include "support/EngineTest.h"

namespace {

// Stand-ins for the unit class and a class derived from it.
class GUnit : public GObj {
  RT_DECLARE_CLASS(GUnit)
};
class GUnitDerived : public GUnit {
  RT_DECLARE_CLASS(GUnitDerived)
};

}  // namespace

RT_IMPLEMENT_CLASS(GUnit, GObj, nullptr)
RT_IMPLEMENT_CLASS(GUnitDerived, GUnit, nullptr)

namespace {

using sent_records::ExpectedBox;
using sent_records::Int32At;
using sent_records::TakeRecords;

// The running game as the container's scripts see it: every object of the container counts
// as placed, the peers of players are given by the test.
class StubScriptServices final : public ContainerScriptServices {
 public:
  // Registers the stub by its address as the services the container's scripts use, and the
  // destructor takes it out again. Copying is deleted because a copy's destructor would clear the
  // registration while the first stub is still in use.
  StubScriptServices() { SetContainerScriptServices(this); }
  ~StubScriptServices() override { SetContainerScriptServices(nullptr); }
  StubScriptServices(const StubScriptServices&) = delete;
  StubScriptServices& operator=(const StubScriptServices&) = delete;

  // The answer replaces whatever the caller's vector held. An object counts when its collision
  // sphere reaches the query sphere, touching included: with radius 3 and a collision radius of
  // 0.5, a centre 3.5 away is still taken. The hits keep the container's list order, which the
  // tests rely on when they compare id lists.
  void QueryRadius(std::vector<GObj*>& out, const CVector& centre, float radius) override {
    out.clear();
    for (GObj* object : GObjContainer::Instance()->GetObjects()) {
      if ((object->m_Pos - centre).length() <= radius + object->m_ColRadius) out.push_back(object);
    }
  }
  GRelationship* GetRelations() override { return Relations; }
  int32_t GetPlayerPeer(GObj*) override { return Peer; }

  // Null stands for a game without relations; a test that needs them points this at its own
  // object.
  GRelationship* Relations = nullptr;
  int32_t Peer = 0;
};

class ContainerScriptTest : public GObjScriptTest {
 protected:
  void SetUp() override {
    GObjScriptTest::SetUp();
    UseTestClasses({GUnit::GetClassRecord(), GUnitDerived::GetClassRecord()});
  }

  // Moves the object and hands the same pointer back, so that a test can add, place and read the
  // id in one expression.
  GObj* Placed(const CVector& at, GObj* object) {
    object->m_Pos = at;
    return object;
  }

  // As a member of the derived fixture it is registered before SetUp runs and is unregistered
  // before the base fixture's members are destroyed.
  StubScriptServices m_services;
};

// The rows are walked until one has a null name, so the table must end with such a row. Names are
// compared as one list: an added, dropped or swapped method fails the test. Row 9, counted from
// zero, is CounterBox.
TEST(GObjContainerExports, TheTableHoldsTheFifteenMethodsInOrder) {
  std::vector<std::string> names;
  for (const ExportRow* row = GObjContainerExportTable(); row->name; ++row) names.emplace_back(row->name);
  const std::vector<std::string> expected = {
      "CreateDummy",   "CreateEntity", "CreateNewObject", "GetSize",      "GetEntityByObjID",
      "GetEntityByObjName", "GetModelNum", "GetObjList", "MessageBox",   "CounterBox",
      "SetTolerance",  "GetTolerance", "IncTolerance",    "UnitsStatistic", "GetPlayer"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(GObjContainer::GetClassRecord()->m_exports, GObjContainerExportTable());
  EXPECT_STREQ(GObjContainerExportTable()[9].arguments, "int show, const char* text, int number, GObj* pPlayer");
}

// The object added from C++ takes id 0, so the two script creations get 1 and 2. Model number 99
// is out of range, gives -1 and adds nothing, which is why the size is 3. Failed lookups reach the
// script as a null object or as -1 for a model number.
TEST_F(ContainerScriptTest, ScriptsCreateAndFindObjects) {
  const int32_t stone = AddModel("stone");
  AddObject(-1, "first");
  ASSERT_EQ(Run("a = C:CreateEntity(" + std::to_string(stone) + ", 'e', CVector(1, 2, 0), 90, -1, 500)\n"
                "b = C:CreateNewObject(" + std::to_string(stone) + ", 'n', CVector(0, 0, 0), 0, -1, 4)\n"
                "bad = C:CreateEntity(99, 'x', CVector(0, 0, 0), 0, -1)"),
            SCRIPT_SUCCESS);
  const auto values = Eval("a, b, bad, C:GetSize(), C:GetEntityByObjName('n'):GetID(), C:GetEntityByObjName('none'), "
                           "C:GetModelNum('stone'), C:GetModelNum('none'), C:GetEntityByObjID(12345)");
  // Stops the test here if the count is off, since the lines below index into the values.
  ASSERT_EQ(values.size(), 9u);
  // A script never chooses the id: the sixth argument is not read.
  EXPECT_EQ(IntOf(values[0]), 1);
  EXPECT_EQ(IntOf(values[1]), 2);
  EXPECT_EQ(IntOf(values[2]), -1);
  EXPECT_EQ(IntOf(values[3]), 3);
  EXPECT_EQ(IntOf(values[4]), 2);
  EXPECT_EQ(values[5].GetObject(), nullptr);
  EXPECT_EQ(IntOf(values[6]), stone);
  EXPECT_EQ(IntOf(values[7]), -1);
  EXPECT_EQ(values[8].GetObject(), nullptr);
  // Unlike in CreateEntity, the sixth argument of CreateNewObject is read: it is the owner, here
  // 4.
  EXPECT_EQ(Find(2)->m_Belong, 4);
}

// Three objects stand one unit from the origin and a fourth, a GUnit, at 50, so the radius of 3
// must drop it even when its class matches. "All", "all", an empty name and null mean no filter.
// "ALL" is taken as a class name and finds nothing, and "GUnit" does not bring in the derived
// class.
TEST_F(ContainerScriptTest, ObjListFiltersByTheExactClass) {
  const int32_t unit = Placed(CVector(1, 0, 0), AddObject<GUnit>())->m_ObjID;
  const int32_t derived = Placed(CVector(0, 1, 0), AddObject<GUnitDerived>())->m_ObjID;
  const int32_t plain = Placed(CVector(-1, 0, 0), AddObject())->m_ObjID;
  Placed(CVector(50, 0, 0), AddObject<GUnit>());
  const std::pair<const char*, std::vector<int32_t>> cases[] = {
      {"All", {unit, derived, plain}}, {"all", {unit, derived, plain}}, {"", {unit, derived, plain}},
      {nullptr, {unit, derived, plain}}, {"GUnit", {unit}}, {"GUnitDerived", {derived}}, {"ALL", {}}};
  for (const auto& [name, ids] : cases) {
    GAIParam list = m_container.GetObjList(name, CVector(), 3.0f);
    EXPECT_EQ(list.GetKind(), GAIPARAM_NUM_LIST);
    EXPECT_EQ(list.GetNumList(), ids) << (name ? name : "null");
  }
  // Nothing in range still gives a number list, an empty one, so a script can index the result
  // without checking its kind first.
  EXPECT_EQ(m_container.GetObjList("All", CVector(-30, -30, 0), 1.0f).GetKind(), GAIPARAM_NUM_LIST);
  ASSERT_EQ(Run("l = C:GetObjList('GUnit', CVector(0, 0, 0), 3).AsNumList\n"
                "n = C:GetObjList(nil, CVector(0, 0, 0), 3).AsNumList\n"
                "e = C:GetObjList('All', CVector(-30, -30, 0), 1).AsNumList"),
            SCRIPT_SUCCESS);
  // The list counts from 0 in Lua, and an index past its end reads as nil. So l[1] == nil proves
  // that exactly one unit was found, and n[2] is the third of the three unfiltered ids.
  const auto values = Eval("l[0], l[1] == nil, n[2], e[0] == nil");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(IntOf(values[0]), unit);
  EXPECT_TRUE(values[1].GetBool());
  EXPECT_EQ(IntOf(values[2]), plain);
  EXPECT_TRUE(values[3].GetBool());
}

TEST_F(ContainerScriptTest, MessageBoxKindsBecomeCommands) {
  // Pairs of the box kind a script passes and the command byte that must go out. The kinds 7 and
  // -1 lie outside the known ones: a record is still sent, with command 0.
  const std::pair<int32_t, uint8_t> cases[] = {{0, 40}, {1, 45}, {2, 46}, {3, 43}, {4, 44}, {5, 47}, {7, 0}, {-1, 0}};
  for (const auto& [kind, command] : cases) {
    ASSERT_EQ(Run("C:MessageBox(" + std::to_string(kind) + ", 1234)"), SCRIPT_SUCCESS);
    // Taking the records also empties the queue, so each round counts only its own box.
    const auto records = TakeRecords(m_net);
    ASSERT_EQ(records.size(), 1u) << kind;
    EXPECT_EQ(records[0], ExpectedBox(command, 1234)) << kind;
  }
}

// Swaps the fixture's local game for a real host. For an exact GPlayer the texts 9900 and 9901 go
// out raised by 20, as 9920 and 9921, and both as SRV_CMD_MBX, even though kind 1 elsewhere
// becomes command 45. The records come back in the order of the four script calls.
TEST_F(ContainerScriptTest, TheEndBoxesOfAHostBecomeItsOwnForAPlayer) {
  // The global pointer is cleared and the local game disconnected before the host is built, so the
  // two managers are not in use side by side.
  SmartNetManager::g_NetManager = nullptr;
  m_net.Disconnect();
  NetSettings settings;
  settings.defaultPort = 0;
  settings.broadcastPort = 0;
  SmartNetManager host(settings);
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  SmartNetManager::g_NetManager = &host;
  GObj* player = AddObject<GPlayer>(-1, "P");
  // Its class only derives from GPlayer, so a box naming it is handled like one that names no
  // player.
  GObj* other = AddObject<GPlayerDerived>(-1, "Q");
  m_services.Peer = 0;
  const std::string p = Obj(player->m_ObjID);
  ASSERT_EQ(Run("C:MessageBox(1, 9900, " + p + ")\nC:MessageBox(0, 9901, " + p + ")\nC:MessageBox(0, 9900, " +
                Obj(other->m_ObjID) + ")\nC:MessageBox(0, 9900)"),
            SCRIPT_SUCCESS);
  const auto records = TakeRecords(host);
  // Cleared before the asserts below, since a failing one returns from the test and destroys the
  // host the pointer refers to.
  SmartNetManager::g_NetManager = nullptr;
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], ExpectedBox(SRV_CMD_MBX, 9920));
  EXPECT_EQ(records[1], ExpectedBox(SRV_CMD_MBX, 9921));
  // No player (or a class that is not exactly the player's): every peer, text as it stands.
  EXPECT_EQ(records[2], ExpectedBox(SRV_CMD_MBX, 9900));
  EXPECT_EQ(records[3], ExpectedBox(SRV_CMD_MBX, 9900));
  int index = 0;
  // Sending an end box to a player also moves that player's peer to PEER_MESSAGE_SENT; peer 0 is
  // the one the stub names for the player.
  NetPeer* peer = host.FindPeer(0, index);
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->state, PEER_MESSAGE_SENT);
}

// The same call that gives 9920 on a host leaves 9900 untouched here: an exact player alone is not
// enough, the game must be hosted too.
TEST_F(ContainerScriptTest, OnALocalGameTheEndBoxKeepsItsText) {
  GObj* player = AddObject<GPlayer>(-1, "P");
  ASSERT_EQ(Run("C:MessageBox(0, 9900, " + Obj(player->m_ObjID) + ")"), SCRIPT_SUCCESS);
  const auto records = TakeRecords(m_net);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], ExpectedBox(SRV_CMD_MBX, 9900));
}

TEST_F(ContainerScriptTest, ABoxForAPlayerGoesToItsPeerOnly) {
  GObj* player = AddObject<GPlayer>(-1, "P");
  m_services.Peer = 3;
  ASSERT_EQ(Run("C:CounterBox(1, 'x', '', 1, " + Obj(player->m_ObjID) + ")"), SCRIPT_SUCCESS);
  // Peer 3 is no one in a local game: the local view hears nothing.
  EXPECT_TRUE(TakeRecords(m_net).empty());
}

// The record is 206 bytes: the number at 0, the command at 4, the second text at 6 and the first
// text at 106. Each text has 100 bytes, so the 150 letters are cut to 99 and a closing zero. When
// the second text is filled the number goes out as -1 instead of 42; an empty or nil second text
// lets the number through.
TEST_F(ContainerScriptTest, CounterBoxesCarryTheirTextsCutToTheField) {
  const std::string longText(150, 'L');
  ASSERT_EQ(Run("C:CounterBox(1, 'T', '', 42)\nC:CounterBox(1, 'T', 'S', 42)\n"
                "C:CounterBox(1, '" + longText + "', nil, 7)\nC:CounterBox(0, '', '', 0)"),
            SCRIPT_SUCCESS);
  const auto records = TakeRecords(m_net);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].size(), 206u);
  EXPECT_EQ(Int32At(records[0], 0), 42);
  EXPECT_EQ(records[0][4], SRV_CMD_SETCOUNTERBOX);
  EXPECT_EQ(records[0][6], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&records[0][106]), "T");
  EXPECT_EQ(Int32At(records[1], 0), -1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&records[1][6]), "S");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[2][106])), longText.substr(0, 99));
  EXPECT_EQ(Int32At(records[2], 0), 7);
  // With show at 0 a different, 35-byte record goes out. It is built by hand: the command and
  // packet type at 4 and 5, and -1 in the three four-byte fields at 0, 18 and 24, where four 0xFF
  // bytes are the same as an int32 of -1. All other bytes must be zero.
  std::vector<uint8_t> removal(35, 0);
  const int32_t minusOne = -1;
  std::memcpy(removal.data(), &minusOne, 4);
  removal[4] = SRV_CMD_DELETECOUNTERBOX;
  removal[5] = PACKET_SERVER;
  removal[18] = removal[19] = removal[20] = removal[21] = 0xFF;
  std::memcpy(removal.data() + 24, &minusOne, 4);
  EXPECT_EQ(records[3], removal);
}

TEST_F(ContainerScriptTest, TolerancesGoToTheGamesRelations) {
  // Without relations the script gets 0 rather than an error.
  EXPECT_FLOAT_EQ(Eval("C:GetTolerance(1, 2)")[0].GetFloat(), 0.0f);
  XmlFixture xml("<relationship MinPlayerID=\"1\" MaxPlayerID=\"3\" />");
  GRelationship relations;
  relations.Load(xml.Document(), xml.Root());
  m_services.Relations = &relations;
  ASSERT_EQ(Run("C:SetTolerance(1, 2, 1.5)\nC:IncTolerance(2, 3, 10)"), SCRIPT_SUCCESS);
  // Both pairs are read with their players swapped, so a tolerance must hold in both directions.
  // The increase by 10 reads back as 3, not as its full amount.
  const auto values = Eval("C:GetTolerance(2, 1), C:GetTolerance(3, 2)");
  EXPECT_FLOAT_EQ(values[0].GetFloat(), 1.5f);
  EXPECT_FLOAT_EQ(values[1].GetFloat(), 3.0f);
  // No player owns side 1 yet, so the script gets a null object; once one does, the same pointer
  // comes back through Lua.
  EXPECT_EQ(Eval("C:GetPlayer(1)")[0].GetObject(), nullptr);
  GObj* player = AddObject<GPlayer>(-1, "P");
  player->m_Belong = 1;
  EXPECT_EQ(Eval("C:GetPlayer(1)")[0].GetObject(), player);
}

// Fills only a few fields, at array positions other than the first, so that a column printed in
// the wrong place shows up in the dump. The fields left alone must print as 0.000.
class FakeUnitRecord final : public GModelProperties {
 public:
  bool GetUnitStatistics(GUnitStatistics& out) const override {
    out.MaxHp = 100.0f;
    out.Resist[2] = 0.25f;
    out.MeleeDamage[1] = 7.5f;
    // Holds a model number, not a spell: the dump follows it to that model's record to find the
    // mana cost and the power.
    out.FirstRangeMagic = Spell;
    out.CombatValue = 12.0f;
    return true;
  }
  int32_t Spell = -1;
};

class FakeSpellRecord final : public GModelProperties {
 public:
  bool GetSpellStatistics(int32_t& manaCost, int32_t& power) const override {
    manaCost = 20;
    power = 3;
    return true;
  }
};

class FakeTroopRecord final : public GModelProperties {
 public:
  bool GetTroopStatistics(int32_t& amount, int32_t& price) const override {
    amount = 8;
    price = 150;
    return true;
  }
};

// The spell is added first because the unit's record needs its model number. The archer's line
// ends with the spell's 20 and 3 before its own 12.000. The spell gets no line itself, since its
// class is neither a unit nor a troop.
TEST_F(ContainerScriptTest, TheStatisticsDumpListsUnitsAndTroops) {
  GModelEntry spell;
  spell.ModelName = "fireball";
  spell.Class = "GFlyMagic";
  spell.Properties = new FakeSpellRecord();
  const int32_t spellNum = m_container.m_Models.AddModel(spell);
  GModelEntry unit;
  unit.ModelName = "archer";
  unit.Class = "GUnit";
  auto* unitRecord = new FakeUnitRecord();
  unitRecord->Spell = spellNum;
  unit.Properties = unitRecord;
  m_container.m_Models.AddModel(unit);
  GModelEntry troop;
  troop.ModelName = "archers";
  troop.Class = "GTroop";
  troop.Properties = new FakeTroopRecord();
  m_container.m_Models.AddModel(troop);
  // Starts after the models are added and just before the run, so that the message count covers
  // the dump alone.
  testing_support::LogCapture log;
  ASSERT_EQ(Run("C:UnitsStatistic()"), SCRIPT_SUCCESS);
  const auto messages = log.Messages();
  const std::vector<std::string> expected = {
      "------------- server units stats -------------------",
      "archer, 100.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.250, 0.000, 0.000, "
      "7.500, 20, 3, 12.000",
      "------------- server troops stats -------------------",
      "archers, 8, 150",
      "----------------------------------------------------"};
  ASSERT_EQ(messages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Compares only the end of each message, so a prefix added by the log does not matter. The min
    // keeps the start position from wrapping below zero when a message is shorter than the
    // expected text.
    EXPECT_EQ(messages[i].substr(messages[i].size() - std::min(messages[i].size(), expected[i].size())), expected[i]);
  }
}

}  // namespace
