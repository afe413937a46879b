// Scripts run the way a level's triggers run them, against a headless game server: the
// server's own natives, the container's and the objects' methods, the services the server
// installs for them (the spatial grid, the peers of players, free places for dropped things),
// the vocabulary the server's start makes known, and the objects' debug labels.

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "../../engine/script/ScriptTestSupport.h"
#include "GameServerFixture.h"
#include "SentRecords.h"
#include "Server/gameserver/ContainerScriptServices.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/LevelObjectPlacer.h"
#include "Server/net/NetTestSupport.h"
#include "core/EngineCfg.h"
#include "script/ScriptError.h"
#include "support/EngineTest.h"

namespace {

// An object that carries others: a troop with its units, an army with its troops.
class Carrier : public GAllocObj {
  // The children are plain pointers in Children and no reference is taken. Nothing here stops the
  // lists from forming a loop, and the cinematic tests build one on purpose.
  RT_DECLARE_CLASS(Carrier)

 public:
  // An index outside the list gives null. The check for a negative index comes first, since the
  // cast to size_t would turn it into a huge position.
  GObj* GetChild(int index) override {
    return index >= 0 && index < static_cast<int>(Children.size()) ? Children[static_cast<size_t>(index)] : nullptr;
  }
  std::vector<GObj*> Children;
};

// Stands in for the chest class, which keeps its amount behind its "Amount" property.
class GChest : public GObj {
  RT_DECLARE_CLASS(GChest)

 public:
  // Only "Amount" is taken here, and true reports it as handled; every other name goes on to the
  // base class. The drop test reads Amount afterwards to see that the 25 pieces of gold arrived
  // through this path.
  bool SetProperty(const CStr& name, const GAIParam& value) override {
    if (name != "Amount") return GObj::SetProperty(name, value);
    Amount = value.GetInt();
    return true;
  }
  int32_t Amount = 0;
};

// Drops its things three units east of itself.
class Dropper : public GObj {
  RT_DECLARE_CLASS(Dropper)

 public:
  Repository* GetRepository() override { return &Store; }
  // The place is worked out from the current position, so a dropper at (40, 40) answers (43, 40).
  // It is the middle of the drop: the two things of the drop test are meant for the points three
  // units to either side, (46, 40) and (40, 40).
  bool PrepareDrop(CVector& place) override {
    place = m_Pos + CVector(3.0f, 0.0f, 0.0f);
    return true;
  }
  Repository Store;
};

}  // namespace

// These lines stand between two unnamed namespace blocks, so the macros expand at global scope
// while the classes themselves stay local to the file.
RT_IMPLEMENT_CLASS(Carrier, GAllocObj, nullptr)
RT_IMPLEMENT_CLASS(GChest, GObj, nullptr)
RT_IMPLEMENT_CLASS(Dropper, GObj, nullptr)

namespace {

// One row of an expected vocabulary, used for the event names as well as for the types, groups and
// professions of the model table.
struct NamedFlag {
  const char* Name;
  int32_t Value;
};

// The order matters as much as the values, because the test compares row by row with the names in
// the order the server made them known. The values run from 1 to 37 without a gap, so a new event
// needs its row at the same position here.
const NamedFlag kEvents[] = {
    {"GE_GAME_START", 1},
    {"GE_SUBSCRIBE", 2},
    {"GE_UNSUBSCRIBE", 3},
    {"GE_OBJECT_ENTERS_LOCATION", 4},
    {"GE_OBJECT_LEAVES_LOCATION", 5},
    {"GE_OBJECT_IN_LOCATION", 6},
    {"GE_OBJECT_ACTIVATED", 7},
    {"GE_OBJECT_DEACTIVATED", 8},
    {"GE_OBJECT_DIE", 9},
    {"GE_OBJECT_DIE_SENSE", 10},
    {"GE_END_TTL", 11},
    {"GE_END_ANIMATION", 12},
    {"GE_TIME_PERIOD", 13},
    {"GE_FREE", 14},
    {"GE_ENEMY_LOST", 15},
    {"GE_ENEMY_DESTROYED", 16},
    {"GE_UNDER_ATTACK", 17},
    {"GE_NOTICE_ENEMY", 18},
    {"GE_TARGET_REACHED", 19},
    {"GE_TARGET_UNREACHED", 20},
    {"GE_OBJECT_ENTERS_OBJECT", 21},
    {"GE_OBJECT_LEAVES_OBJECT", 22},
    {"GE_MAKE_STRIKE", 23},
    {"GE_MAKE_SHOT", 24},
    {"GE_PICKUP_THING", 25},
    {"GE_QUEST_SUBSCRIBE", 26},
    {"GE_END_CINEMATIC", 27},
    {"GE_SKIP_CINEMATIC", 28},
    {"GE_OPEN_CHARSKILLS_SCREEN", 29},
    {"GE_OPEN_SPELLBOOK_SCREEN", 30},
    {"GE_OPEN_TOWN_SCREEN", 31},
    {"GE_OPEN_TROOP_INVENTORY_SCREEN", 32},
    {"GE_OPEN_FINAL_SCREEN", 33},
    {"GE_CLOSE_CHARSKILLS_SCREEN", 34},
    {"GE_CLOSE_SPELLBOOK_SCREEN", 35},
    {"GE_CLOSE_TOWN_SCREEN", 36},
    {"GE_CLOSE_TROOP_INVENTORY_SCREEN", 37},
};


// The records of one packet type the server sent to the host's own view; the others go.
std::vector<std::vector<uint8_t>> TakeRecordsOf(SmartNetManager& net, uint8_t packType) {
  // Taking the records empties the whole store, not just the wanted type. Records of another type
  // are lost after this call, so a test that needs two types from one script call cannot fetch
  // them one after the other.
  std::vector<std::vector<uint8_t>> records;
  for (auto& record : sent_records::TakeRecords(net)) {
    // Byte 5 of a record holds its packet type, so a record must be at least six bytes long.
    if (record[5] == packType) records.push_back(std::move(record));
  }
  return records;
}

// The texts of the debug records on the holding queue, taken off it.
std::vector<std::string> TakeDebugTexts(SmartNetManager& net) {
  std::vector<std::string> texts;
  // Pop hands the packet over, so each one is freed here whether or not it is a debug record. The
  // loop ends at the null of an empty queue.
  while (SimpleNetPacket* packet = net.HoldingQueue().Pop()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
    // The text starts at byte 38 and runs to its zero. It is copied into a string before the
    // packet is freed, so the results outlive the queue.
    if (packet->PackType == PACKET_DEBUG_DRAW) texts.emplace_back(reinterpret_cast<const char*>(bytes + 38));
    VOK_FREE(packet);
  }
  return texts;
}

// Each test gets a script server of its own, put in the kernel's place for the length of the test.
// The game server comes only with Start, so a test can first set up the level, or call Host for a
// hosted game, and then load.
class ServerScriptTest : public GameServerTest {
 protected:
  void SetUp() override {
    GameServerTest::SetUp();
    UseTestClasses({Carrier::GetClassRecord(), GChest::GetClassRecord(), Dropper::GetClassRecord()});
    // "tree" is the model name the scripts hand to CreateDummy, so it must be known before a level
    // starts.
    m_engine.AnimatedModels = {"tree"};
    m_scripts = script_test::NewServer();
    ASSERT_EQ(m_scripts->init(), SCRIPT_SUCCESS);
    // Kept so that TearDown can put the kernel's former script server back.
    m_previousScripts = g_Kernel->m_scriptServer;
    g_Kernel->m_scriptServer = m_scripts;
  }

  void TearDown() override {
    // The kernel gets its former script server back before this one is deleted, so it does not
    // hold a pointer to a deleted server.
    g_Kernel->m_scriptServer = m_previousScripts;
    script_test::DeleteServer(m_scripts);
    m_server.reset();
    // The process-wide pointer is cleared before the host it may point to is destroyed.
    SmartNetManager::g_NetManager = nullptr;
    m_host.reset();
    // The configuration is a member of the fixture and goes with it, so the kernel must not keep
    // pointing at it after the test.
    g_Kernel->m_engineCfg = m_previousCfg;
    SmartNetManager::g_NetManager = nullptr;
    GameServerTest::TearDown();
  }

  // A game of the sample level, local or hosted; the container is the script's C.
  void Start(int32_t netMode = SmartNetManager::MODE_LOCAL) {
    // What the level load reads, such as the level size of the stub engine, must be set before
    // this call. The script global C set at the end is what the later chunks call the container's
    // methods on. A failed assertion here leaves only this helper; the calling test goes on.
    m_server = NewServer();
    m_server->MergePassMaps();
    m_server->LoadLevel(netMode, CStr());
    m_server->SetStarted(true);
    ASSERT_EQ(Run("C = GET_GLOBAL_OBJECT('g_ObjContainer')"), SCRIPT_SUCCESS);
  }

  // A started host on loopback, the process-wide net manager until the test ends.
  SmartNetManager& Host() {
    // The tests for a hosted game call this before Start, so that the manager is already in place
    // when the level loads.
    m_host = std::make_unique<SmartNetManager>(net_tests::LoopbackSettings());
    EXPECT_TRUE(m_host->Start(SmartNetManager::MODE_HOST));
    SmartNetManager::g_NetManager = m_host.get();
    return *m_host;
  }

  // The configuration the server and its objects read, for the rest of the test.
  EngineCfg& UseConfig() {
    // The kernel keeps a pointer, not a copy, so values set through the returned reference later
    // in the test still reach the server.
    g_Kernel->m_engineCfg = &m_cfg;
    return m_cfg;
  }

  int32_t Run(const std::string& text) { return script_test::RunChunk(m_scripts, text); }
  std::vector<funcArg> Eval(const std::string& expressions) { return script_test::EvalIn(m_scripts, expressions); }
  // Takes the first value of the expression and cuts its fraction off, so 2.9 would read as 2.
  // Script numbers arrive as floating point, also when they stand for object ids.
  int32_t EvalInt(const std::string& expression) { return static_cast<int32_t>(Eval(expression)[0].GetFloat()); }
  GObj* Find(int32_t id) const { return m_server->GetContainer()->GetEntityByObjID(static_cast<uint32_t>(id)); }
  GObjContainer& Container() const { return *m_server->GetContainer(); }

  template <class T>
  T* Add(const char* name, const CVector& at) {
    T* object = new T();
    object->AddRef();
    object->m_Name = name;
    Container().Add(object, -1);
    // A GAllocObj is placed through MoveTo, which makes the spatial grid know it. Any other object
    // only gets its position written, so lists by area do not find it; "unplaced" in the grid test
    // relies on that. With if constexpr the MoveTo branch is not compiled for such types.
    if constexpr (std::is_base_of_v<GAllocObj, T>) {
      object->MoveTo(at);
    } else {
      object->m_Pos = at;
    }
    return object;
  }

  vokScriptServer* m_scripts = nullptr;
  vokScriptServer* m_previousScripts = nullptr;
  std::unique_ptr<SmartNetManager> m_host;
  std::unique_ptr<GameServer> m_server;
  EngineCfg m_cfg;
  // Read when the fixture is built, before a test can call UseConfig, so TearDown can put it back
  // whether or not the test changed the configuration.
  EngineCfg* m_previousCfg = g_Kernel->m_engineCfg;
};

TEST_F(ServerScriptTest, TheStartMakesTheEventNamesConstantsAndNativesKnown) {
  Start();
  // An assertion rather than an expectation, because the loop indexes the recorded names by the
  // length of the table and would read past their end if there were fewer.
  ASSERT_EQ(m_events.Names.size(), std::size(kEvents));
  for (std::size_t i = 0; i < std::size(kEvents); ++i) {
    EXPECT_EQ(m_events.Names[i].first, kEvents[i].Name);
    EXPECT_EQ(m_events.Names[i].second, kEvents[i].Value);
  }
  const GModelTable& models = Container().m_Models;
  // The three lists share one set of bits without overlap: types use 0x1 to 0x400, groups 0x800 to
  // 0x8000, professions 0x10000 to 0x80000. Each list has its own lookup.
  const NamedFlag types[] = {{"TYPE_DECOR", 0x1},    {"TYPE_ORC", 0x2},      {"TYPE_MAN", 0x4},
                             {"TYPE_ELF", 0x8},      {"TYPE_GOBLIN", 0x10},  {"TYPE_DWARF", 0x20},
                             {"TYPE_UNDEAD", 0x40},  {"TYPE_ANIMAL", 0x80},  {"TYPE_CHAOS", 0x100},
                             {"TYPE_ENERGY", 0x200}, {"TYPE_NATURE", 0x400}};
  for (const NamedFlag& type : types) EXPECT_EQ(models.FindConstant(type.Name), type.Value) << type.Name;
  const NamedFlag groups[] = {{"GROUP_WALKABLE", 0x800},
                              {"GROUP_HOVER", 0x1000},
                              {"GROUP_FLY", 0x2000},
                              {"GROUP_CAVALERY", 0x4000},
                              {"GROUP_MECHANICAL", 0x8000}};
  for (const NamedFlag& group : groups) EXPECT_EQ(models.FindGroup(group.Name), group.Value) << group.Name;
  const NamedFlag professions[] = {
      {"PROF_CIVILIAN", 0x10000}, {"PROF_MELEE", 0x20000}, {"PROF_RANGE", 0x40000}, {"PROF_MAGE", 0x80000}};
  for (const NamedFlag& profession : professions) {
    EXPECT_EQ(models.FindProfession(profession.Name), profession.Value) << profession.Name;
  }
  const auto& natives = m_scripts->GetNatives();
  for (const char* name : {"clientToServerCoord", "serverToClientCoord", "AddToCinematic", "EndCinematic"}) {
    EXPECT_TRUE(natives.count(name)) << name;
  }
}

TEST_F(ServerScriptTest, CoordinatesConvertBothWaysOnALevelOf64) {
  // Must come before Start, since the conversion depends on the size of the loaded level. At 64
  // the server's origin is the client's (10240, 10240), and the height is left alone.
  m_engine.Level.LevelSize = 64;
  Start();
  ASSERT_EQ(Run("c = serverToClientCoord(CVector(0, 0, 0))\n"
                "s = clientToServerCoord(CVector(10240, 10240, 0))\n"
                "r = clientToServerCoord(serverToClientCoord(CVector(1, 2, 3)))"),
            SCRIPT_SUCCESS);
  const auto values = Eval("c, s, r");
  ASSERT_EQ(values.size(), 3u);
  const CVector expected[] = {CVector(10240.0f, 10240.0f, 0.0f), CVector(), CVector(1.0f, 2.0f, 3.0f)};
  for (int i = 0; i < 3; ++i) {
    // Asserted before GetVector is called, so a nil result stops the test here and does not get
    // read as a vector.
    ASSERT_EQ(values[i].GetType(), ARGTYPE_VECTOR) << i;
    EXPECT_LT((values[i].GetVector() - expected[i]).length(), 1e-3f) << i;
  }
}

// A refused call does not break off the script: the chunk succeeds, the call's result is nil, and
// the next statement still runs. What tells the level's author is the failure line in the log.
TEST_F(ServerScriptTest, ACoordinateCallWithoutAVectorIsRefusedWithALine) {
  Start();
  for (const char* call : {"clientToServerCoord()", "serverToClientCoord(5)", "clientToServerCoord('x')"}) {
    // A fresh capture for each call, so a line logged by one call cannot satisfy the check of the
    // next.
    testing_support::LogCapture log;
    ASSERT_EQ(Run(std::string("v = ") + call + "\nafter = 1"), SCRIPT_SUCCESS) << call;
    EXPECT_EQ(Eval("v")[0].GetType(), ARGTYPE_BOOL) << call;  // nil
    EXPECT_EQ(EvalInt("after"), 1) << call;
    EXPECT_FALSE(log.Failures().empty()) << call;
  }
}

// The children lists form a loop, Boss to Guard and back to Boss. Marking with descendants has to
// come to an end all the same, whichever of the two it starts from. Other hangs on nobody and
// shows that marking does not spread further.
class CinematicTest : public ServerScriptTest {
 protected:
  void SetUp() override {
    ServerScriptTest::SetUp();
    Start();
    // Boss carries Guard, Guard carries Page and, through a faulty list, Boss again.
    m_boss = Add<Carrier>("Boss", CVector(10.0f, 10.0f, 0.0f));
    m_guard = Add<Carrier>("Guard", CVector(12.0f, 10.0f, 0.0f));
    m_page = Add<CountingObj>("Page", CVector(14.0f, 10.0f, 0.0f));
    m_other = Add<CountingObj>("Other", CVector(16.0f, 10.0f, 0.0f));
    m_boss->Children = {m_guard};
    m_guard->Children = {m_page, m_boss};
  }

  // The names of the marked objects among the four.
  std::set<std::string> Marked() const {
    std::set<std::string> names;
    // The casts give the list one element type, since the four members have two different classes.
    for (GObj* object : {static_cast<GObj*>(m_boss), static_cast<GObj*>(m_guard), static_cast<GObj*>(m_page),
                         static_cast<GObj*>(m_other)}) {
      if (object->IsInCinematicList()) names.insert(object->m_Name.c_str());
    }
    return names;
  }

  Carrier* m_boss = nullptr;
  Carrier* m_guard = nullptr;
  CountingObj* m_page = nullptr;
  CountingObj* m_other = nullptr;
};

TEST_F(CinematicTest, AnObjectIsMarkedWithOrWithoutItsDescendants) {
  const std::string boss = std::to_string(m_boss->m_ObjID);
  const std::string guard = std::to_string(m_guard->m_ObjID);
  struct Case {
    std::string call;
    std::set<std::string> marked;
  };
  // The second argument is on when left out. Only false and 0 switch the descendants off: 0.5 is
  // not cut to 0, and the text 'no' counts as on. An id loses its fraction, so with Guard at id 12
  // the call with 12.7 finds Guard. Unknown names, wrong types, a third argument, no argument and
  // a number far beyond any id mark nothing.
  const Case cases[] = {
      {"AddToCinematic('Boss')", {"Boss", "Guard", "Page"}},
      {"AddToCinematic(" + boss + ", false)", {"Boss"}},
      {"AddToCinematic(" + boss + ", 0)", {"Boss"}},
      {"AddToCinematic(" + boss + ", 0.5)", {"Boss", "Guard", "Page"}},
      {"AddToCinematic(" + guard + ".7, true)", {"Guard", "Page", "Boss"}},
      {"AddToCinematic(C:GetEntityByObjName('Guard'), false)", {"Guard"}},
      {"AddToCinematic('Boss', 'no')", {"Boss", "Guard", "Page"}},
      {"AddToCinematic('Nobody')", {}},
      {"AddToCinematic(true)", {}},
      {"AddToCinematic(CVector(1, 2, 3))", {}},
      {"AddToCinematic('Boss', true, 1)", {}},
      {"AddToCinematic()", {}},
      {"AddToCinematic(1e30)", {}},
  };
  for (const Case& c : cases) {
    // The call and the end run in one chunk first, to show that the end clears what the call
    // marked. The call then runs alone, so its marks can be looked at. Refused calls must succeed
    // as scripts too.
    ASSERT_EQ(Run(c.call + "\nEndCinematic()"), SCRIPT_SUCCESS) << c.call;
    EXPECT_TRUE(Marked().empty()) << c.call;
    ASSERT_EQ(Run(c.call), SCRIPT_SUCCESS) << c.call;
    EXPECT_EQ(Marked(), c.marked) << c.call;
    ASSERT_EQ(Run("EndCinematic()"), SCRIPT_SUCCESS);
  }
}

TEST_F(CinematicTest, DuringACinematicOnlyTheMarkedObjectsMoveUntilItEnds) {
  EngineCfg& cfg = UseConfig();
  cfg.m_useCinematicUpdate.SetValue("1");
  // Set directly on the flags. The update counted below shows that switching the mode on leaves
  // earlier marks in place.
  m_page->m_Flags |= GOBJ_IN_CINEMATIC;  // marked before the cinematic began
  m_server->SetCinematicMode(true);
  ASSERT_EQ(Run("AddToCinematic('Other')"), SCRIPT_SUCCESS);
  TickAfter(*m_server, 100);
  EXPECT_EQ(m_page->Updates, 1);
  EXPECT_EQ(m_other->Updates, 1);
  ASSERT_EQ(Run("EndCinematic()"), SCRIPT_SUCCESS);
  EXPECT_TRUE(Marked().empty());
  const int32_t before = m_page->Updates;
  // EndCinematic has already cleared the mark. Clearing it once more makes sure that the update
  // counted next comes from the mode being over, not from a mark left behind.
  m_page->m_Flags &= ~static_cast<uint32_t>(GOBJ_IN_CINEMATIC);
  TickAfter(*m_server, 100);
  EXPECT_EQ(m_page->Updates, before + 1);  // the mode ended with the marks
}

TEST_F(ServerScriptTest, ADummyMadeWithFalseWalksOverThreeSecondsOfServerTicks) {
  Start();
  ASSERT_EQ(Run("id = C:CreateDummy('tree', 'walker', CVector(0, 0, 0), 0, 1, -1, 1000, 10, false)\n"
                "local o = C:GetEntityByObjID(id)\n"
                "o:SetWalkTime(3)\n"
                "o:WalkToPos(serverToClientCoord(CVector(6, 0, 0)), serverToClientCoord(CVector(7, 0, 0)))"),
            SCRIPT_SUCCESS);
  GObj* walker = Find(EvalInt("id"));
  ASSERT_NE(walker, nullptr);
  EXPECT_FALSE(walker->m_TTLActive);
  // The dummy stands at a server point; the walk's target is a client point. The clock's
  // milliseconds make steps of about a quarter second.
  for (int tick = 0; tick < 6; ++tick) TickAfter(*m_server, 250);
  EXPECT_NEAR(walker->m_Pos.x, 3.0f, 1e-3f);
  for (int tick = 0; tick < 5; ++tick) TickAfter(*m_server, 250);
  EXPECT_NEAR(walker->m_Pos.x, 5.5f, 1e-3f);
  // One tick covers the last half unit. The second allows for steps slightly shorter than a
  // quarter second, after which the position is exactly the target and the walk time exactly 0.
  TickAfter(*m_server, 250);
  TickAfter(*m_server, 250);
  EXPECT_EQ(walker->m_Pos.x, 6.0f);
  EXPECT_EQ(walker->m_WalkTime, 0.0f);
}

TEST_F(ServerScriptTest, ObjListsComeFromTheServersSpatialGrid) {
  Start();
  // Lists take server coordinates and count from 0.
  ASSERT_EQ(Run("before = C:GetObjList('All', CVector(-100, -100, 0), 5).AsNumList"), SCRIPT_SUCCESS);
  // With nothing there the list is still a table, and its first place is nil.
  ASSERT_TRUE(Eval("before[0] == nil")[0].GetBool());
  GObj* near = Add<CountingObj>("near", CVector(-100.0f, -100.0f, 0.0f));
  // Four units from the centre and so inside the radius of 5, while "far" is 20 units away. It is
  // also the only GUnit, which makes it the whole answer to the second list.
  GObj* edge = Add<GUnit>("edge", CVector(-96.0f, -100.0f, 0.0f));
  Add<CountingObj>("far", CVector(-80.0f, -100.0f, 0.0f));
  Add<GObj>("unplaced", CVector(-100.0f, -100.0f, 0.0f));
  ASSERT_EQ(Run("all = C:GetObjList('All', CVector(-100, -100, 0), 5).AsNumList\n"
                "units = C:GetObjList('GUnit', CVector(-100, -100, 0), 5).AsNumList"),
            SCRIPT_SUCCESS);
  const auto values = Eval("all[0], all[1], all[2] == nil, units[0], units[1] == nil");
  ASSERT_EQ(values.size(), 5u);
  // Compared as a set, because the order of objects in a list is not part of what is checked.
  const std::set<int32_t> all = {static_cast<int32_t>(values[0].GetFloat()), static_cast<int32_t>(values[1].GetFloat())};
  EXPECT_EQ(all, (std::set<int32_t>{near->m_ObjID, edge->m_ObjID}));
  EXPECT_TRUE(values[2].GetBool());
  EXPECT_EQ(static_cast<int32_t>(values[3].GetFloat()), edge->m_ObjID);
  EXPECT_TRUE(values[4].GetBool());
}

TEST_F(ServerScriptTest, BoxesForTheHostsPlayerReachItsOwnViewByteForByte) {
  SmartNetManager& host = Host();
  Start(SmartNetManager::MODE_HOST);
  ASSERT_EQ(m_server->GetPeerPlayers().count(0), 1u);
  // Throws away what the start itself sent, so that the three boxes counted below come from the
  // script.
  TakeRecordsOf(host, PACKET_TOWN_QUEST_INFO);
  ASSERT_EQ(Run("local p = C:GetEntityByObjName('Player1')\n"
                "C:MessageBox(0, 9900, p)\n"
                "C:MessageBox(7, 1234, p)\n"
                "C:MessageBox(0, 9900)"),
            SCRIPT_SUCCESS);
  const auto boxes = TakeRecordsOf(host, PACKET_TOWN_QUEST_INFO);
  ASSERT_EQ(boxes.size(), 3u);
  // For a player, 9900 goes out as 9920, while without one it stays 9900. The box called with 7
  // goes out under command 0 and keeps its number 1234, although it is for the player too.
  const std::pair<uint8_t, int32_t> expected[] = {{SRV_CMD_MBX, 9920}, {0, 1234}, {SRV_CMD_MBX, 9900}};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i], sent_records::ExpectedBox(expected[i].first, expected[i].second)) << i;
  }
  ASSERT_EQ(Run("C:CounterBox(1, 'T', '', 42, C:GetEntityByObjName('Player1'))"), SCRIPT_SUCCESS);
  const auto counters = TakeRecordsOf(host, PACKET_TEXT);
  ASSERT_EQ(counters.size(), 1u);
  // The counter's value lies at the front of the record, the command at byte 4, and the title at
  // byte 106.
  EXPECT_EQ(sent_records::Int32At(counters[0], 0), 42);
  EXPECT_EQ(counters[0][4], SRV_CMD_SETCOUNTERBOX);
  EXPECT_STREQ(reinterpret_cast<const char*>(counters[0].data() + 106), "T");
}

TEST_F(ServerScriptTest, DroppedThingsLandOnFreePlacesAsNewObjects) {
  Start();
  GModelEntry gold;
  gold.ModelName = "gold heap";
  gold.Class = "GChest";
  const int32_t goldModel = Container().m_Models.AddModel(gold);
  GModelEntry sword;
  sword.ModelName = "old sword";
  sword.Class = "GObj";
  const int32_t swordModel = Container().m_Models.AddModel(sword);
  auto* dropper = Add<Dropper>("dropper", CVector(40.0f, 40.0f, 0.0f));
  dropper->Store.AddItem(RepositoryItem(goldModel, 25));
  dropper->Store.AddItem(RepositoryItem(swordModel, 1));
  // Something stands where the first thing would fall.
  Add<CountingObj>("blocker", CVector(46.0f, 40.0f, 0.0f));
  // New objects go to the end of the container's list, so the old size is also the index of the
  // first dropped thing and the next index that of the second. They come in the order in which
  // they were put into the store.
  const std::size_t before = Container().GetObjects().size();
  ASSERT_EQ(Run("C:GetEntityByObjName('dropper'):DropAll()"), SCRIPT_SUCCESS);
  ASSERT_EQ(Container().GetObjects().size(), before + 2);
  EXPECT_TRUE(dropper->Store.IsEmpty());
  auto* chest = RT_DYNCAST(Container().GetObjects()[before], GChest);
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->Amount, 25);
  EXPECT_EQ(chest->m_ModelNum, goldModel);
  // The first thing was meant for (46, 40): the blocker's sphere reaches the whole first ring
  // of 3 units, the second ring is free.
  EXPECT_LT((chest->m_Pos - CVector(52.0f, 40.0f, 0.0f)).length(), 1e-3f);
  // The second was meant for (40, 40), far enough from the blocker.
  GObj* thing = Container().GetObjects()[before + 1];
  EXPECT_EQ(thing->m_ModelNum, swordModel);
  EXPECT_LT((thing->m_Pos - CVector(40.0f, 40.0f, 0.0f)).length(), 1e-3f);
}

TEST_F(ServerScriptTest, WithoutAnyFreePlaceAThingFallsWhereItWasMeant) {
  Start();
  auto* blocker = new CountingObj();
  blocker->AddRef();
  // A sphere of 30 around (40, 40) covers the wanted point and leaves the search no free place
  // around it. The search reports no failure then: the caller gets its own point back unchanged.
  blocker->m_ColRadius = 30.0f;
  Container().Add(blocker, -1);
  blocker->MoveTo(CVector(40.0f, 40.0f, 0.0f));
  LevelObjectPlacer placer;
  const CVector at = placer.FindFreePlace(CVector(41.0f, 40.0f, 0.0f), 3.0f);
  EXPECT_LT((at - CVector(41.0f, 40.0f, 0.0f)).length(), 1e-6f);
}

TEST_F(ServerScriptTest, ALevelsServicesLeaveWithIt) {
  Start();
  EXPECT_NE(GetContainerScriptServices(), nullptr);
  EXPECT_NE(g_ObjectPlacer, nullptr);
  // Called by hand here, and TearDown destroys the same server afterwards, so a server must bear
  // being destroyed after its shutdown.
  m_server->Shutdown();
  EXPECT_EQ(GetContainerScriptServices(), nullptr);
  EXPECT_EQ(g_ObjectPlacer, nullptr);
}

TEST_F(ServerScriptTest, AScriptWrittenForLua40ReachesTheServer) {
  Start();
  // The chunk uses what Lua 4.0 had and later versions dropped or changed: %name for a local of
  // the enclosing function, and the plain functions tinsert and getn. The table counts from 1, so
  // made[2] is the id of 'b'.
  ASSERT_EQ(Run("local here = serverToClientCoord(CVector(20, 20, 0))\n"
                "local made = {}\n"
                "function place(name) tinsert(%made, C:CreateDummy('tree', name, %here, 0, 1, -1, 1000, 0, nil)) "
                "end\n"
                "place('a')\n"
                "place('b')\n"
                "count = getn(made)\n"
                "AddToCinematic(made[2], 1)\n"
                "back = clientToServerCoord(%here)"),
            SCRIPT_SUCCESS);
  EXPECT_EQ(EvalInt("count"), 2);
  GObj* second = Container().GetEntityByObjName("b");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsInCinematicList());
  EXPECT_FALSE(Container().GetEntityByObjName("a")->IsInCinematicList());
  EXPECT_LT((Eval("back")[0].GetVector() - CVector(20.0f, 20.0f, 0.0f)).length(), 1e-3f);
}

TEST_F(ServerScriptTest, IdLabelsFollowTheConfigurationAndStayOnTheHost) {
  SmartNetManager& host = Host();
  Start(SmartNetManager::MODE_HOST);
  CountingObj* object = Add<CountingObj>("labelled", CVector(0.0f, 0.0f, 0.0f));
  object->m_TTL = 1.5f;
  EngineCfg& cfg = UseConfig();
  TickAfter(*m_server, 100);
  EXPECT_TRUE(TakeDebugTexts(host).empty());
  cfg.m_IDDebug.SetValue("1");
  // Empties the host's own view first, so that the last check sees only what the labelled tick
  // sent.
  TakeRecordsOf(host, PACKET_DEBUG_DRAW);
  TickAfter(*m_server, 100);
  const auto texts = TakeDebugTexts(host);
  // One label for each object in the container, not just for the one added here. The labels lie on
  // the holding queue, and none is found among the records sent to the host's own view.
  EXPECT_EQ(texts.size(), Container().GetObjects().size());
  const std::string label = std::to_string(object->m_ObjID) + " ttl=1.500";
  EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end());
  EXPECT_TRUE(TakeRecordsOf(host, PACKET_DEBUG_DRAW).empty());
}

}  // namespace
