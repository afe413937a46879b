// Triggers on a running headless server: the level's trigger document, its locations, the
// period timer, script errors, refused names and save games.

#include <filesystem>
#include <string>
#include <vector>

#include "../../engine/script/ScriptTestSupport.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "SitesTestSupport.h"
#include "core/XmlDocument.h"

using testing_support::LogCapture;

namespace {

// A location round the server point (10, 10), radius 5 server units.
const std::string kGate = "<location name=\"Gate\" pos=\"1380 1380 0\" radius=\"50\"/>\n";
const CVector kInside(10.0f, 10.0f, 0.0f);
const CVector kOutside(40.0f, 40.0f, 0.0f);
// A period of 5 s comes due after 20 ticks of a quarter second, or one tick later when the
// clock's steps add up to a little less; the script runs on the tick after.
constexpr float kSlack = 0.25f + 0.001f;

std::string TriggerXml(const std::string& name, const std::string& events, const std::string& script,
                       const std::string& attributes = "") {
  return "<trigger name=\"" + name + "\"" + attributes + ">" + events + "<script>" + script + "</script></trigger>\n";
}

std::string Event(const char* id, const char* objName = nullptr, const char* timeout = nullptr) {
  std::string text = std::string("<event eventid=\"") + id + "\"";
  if (objName) text += std::string(" ObjName=\"") + objName + "\"";
  if (timeout) text += std::string(" timeout=\"") + timeout + "\"";
  return text + "/>";
}

const std::string kCounting = "Runs = (Runs or 0) + 1";
const std::string kRecording =
    "Runs = (Runs or 0) + 1; Amount = trigger:GetTriggeredObjectAmount(); First = trigger:GetTriggeredObjectID(0)";

// The log lines written as errors.
int32_t ErrorLines(const LogCapture& log) {
  int32_t count = 0;
  for (const std::string& line : log.Lines()) count += line.rfind("E ", 0) == 0 ? 1 : 0;
  return count;
}

class TriggerTest : public SitesServerTest {
 protected:
  void SetUp() override {
    SitesServerTest::SetUp();
    script_test::RunChunk(m_script, "Runs = nil; Amount = nil; First = nil");
  }

  // Ticks until the count of runs changes or the ticks run out; the game time of the change
  // in seconds, or -1.
  float TickUntilRun(int32_t limit) {
    const int32_t before = Global("Runs");
    for (int32_t i = 0; i < limit; ++i) {
      Tick();
      if (Global("Runs") != before) return m_time;
    }
    return -1.0f;
  }

  // The period's runs: the first one a period and a tick after the start, the next ones a
  // period apart.
  void ExpectPeriodicRuns(float start, int32_t runs) {
    float last = start + 0.25f;
    for (int32_t i = 0; i < runs; ++i) {
      SCOPED_TRACE(i);
      const float run = TickUntilRun(100);
      EXPECT_GE(run, last + 5.0f - 0.001f);
      EXPECT_LE(run, last + 5.0f + kSlack);
      last = run;
    }
  }
};

TEST_F(TriggerTest, ATroopWalkingIntoALocationRunsTheFunctionOnceOnTheNextTick) {
  WriteTriggers(kGate + TriggerXml("OnGate", Event("GE_OBJECT_ENTERS_LOCATION", "Gate"), kRecording));
  StartLevel();
  TroopStandIn* troop = AddTroop(kOutside);
  Tick(3);
  UnitOf(*troop)->MoveTo(kInside);
  Tick();
  EXPECT_EQ(Global("Runs"), -1);
  EXPECT_EQ(Trigger("OnGate")->m_State, TS_ACTION);
  Tick();
  EXPECT_EQ(Global("Runs"), 1);
  EXPECT_EQ(Global("Amount"), 1);
  EXPECT_EQ(Global("First"), troop->m_ObjID);
  EXPECT_TRUE(Trigger("OnGate")->m_ObjectIDs.empty());
  EXPECT_EQ(Trigger("OnGate")->m_State, TS_EVENTWAIT);
  Tick(20);
  EXPECT_EQ(Global("Runs"), 1);
}

TEST_F(TriggerTest, EntryAndInsideReportOfOneTroopListItOnce) {
  WriteTriggers(kGate + TriggerXml("Both",
                                   Event("GE_OBJECT_ENTERS_LOCATION", "Gate") + Event("GE_OBJECT_IN_LOCATION", "Gate"),
                                   kRecording));
  StartLevel();
  TroopStandIn* troop = AddTroop(kInside);
  Tick(2);
  EXPECT_EQ(Global("Runs"), 1);
  EXPECT_EQ(Global("Amount"), 1);
  EXPECT_EQ(Global("First"), troop->m_ObjID);
}

TEST_F(TriggerTest, APeriodRunsEveryFiveSecondsAndStopsAfterDeactivate) {
  WriteTriggers(TriggerXml("Clock", Event("GE_TIME_PERIOD", nullptr, "5"),
                           kCounting + "; if Runs == 3 then trigger:Deactivate() end"));
  StartLevel();
  ExpectPeriodicRuns(0.0f, 3);
  EXPECT_EQ(TickUntilRun(120), -1.0f);
  EXPECT_EQ(Trigger("Clock")->m_State, TS_OFF);
  const float activated = m_time;
  Trigger("Clock")->Activate();
  ExpectPeriodicRuns(activated, 2);
}

// The trigger is already armed by the location's report when the period event of the same
// delivery arrives: the period goes on.
TEST_F(TriggerTest, APeriodArrivingWithALocationEventKeepsRunning) {
  WriteTriggers(kGate + TriggerXml("Watch",
                                   Event("GE_OBJECT_ENTERS_LOCATION", "Gate") + Event("GE_TIME_PERIOD", nullptr, "5"),
                                   kCounting, " active=\"0\""));
  StartLevel();
  TroopStandIn* troop = AddTroop(kOutside);
  GTrigger* watch = Trigger("Watch");
  ASSERT_EQ(watch->m_State, TS_OFF);
  GAIEvent entry;
  entry.EventID = GE_OBJECT_ENTERS_LOCATION;
  entry.RecipientID = watch->m_ObjID;
  entry.SenderID = Location("Gate")->m_ObjID;
  entry.TimeOut = 5.0f;
  entry.Param1 = GAIParam(troop->m_ObjID);
  PostGameEvent(entry);
  watch->Activate();
  ExpectPeriodicRuns(0.0f, 3);
}

TEST_F(TriggerTest, AScriptThatDoesNotCompileGivesOneErrorLineAndNeverRuns) {
  LogCapture log;
  WriteTriggers(kGate + TriggerXml("Broken", Event("GE_OBJECT_ENTERS_LOCATION", "Gate"), "Runs = = 1 then"));
  StartLevel();
  EXPECT_EQ(ErrorLines(log), 1);
  AddTroop(kInside);
  Tick(10);
  EXPECT_EQ(Global("Runs"), -1);
  EXPECT_EQ(ErrorLines(log), 1);
  // Armed for good, it still collects what it hears.
  EXPECT_EQ(Trigger("Broken")->m_State, TS_ACTION);
  EXPECT_EQ(Trigger("Broken")->GetTriggeredObjectAmount(), 1);
}

TEST_F(TriggerTest, AFunctionFailingAtRunTimeIsNotCalledAgain) {
  LogCapture log;
  WriteTriggers(TriggerXml("Faulty", Event("GE_TIME_PERIOD", nullptr, "1"), kCounting + "; nothing.here = 1"));
  StartLevel();
  Tick(40);
  EXPECT_EQ(Global("Runs"), 1);
  EXPECT_EQ(ErrorLines(log), 1);
}

TEST_F(TriggerTest, OnlyPlainNamesBecomeFunctions) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"Gate_2", true}, {"9lives", true}, {"two words", false}, {"a.b", false}, {"x()end Runs=99 function y", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    script_test::RunChunk(m_script, "Runs = nil");
    WriteTriggers(TriggerXml(c.name, Event("GE_TIME_PERIOD", nullptr, "1"), kCounting));
    StartLevel();
    Tick(10);
    EXPECT_EQ(Global("Runs") != -1, c.taken);
    EXPECT_EQ(ErrorLines(log), c.taken ? 0 : 1);
    EXPECT_EQ(Trigger(c.name)->m_State == TS_OFF, !c.taken);
  }
}

TEST_F(TriggerTest, ALevelTriggerWithActiveZeroWaitsForActivate) {
  WriteTriggers(TriggerXml("Later", Event("GE_TIME_PERIOD", nullptr, "1"), kCounting, " active=\"0\""));
  StartLevel();
  Tick(20);
  EXPECT_EQ(Global("Runs"), -1);
  script_test::RunChunk(m_script, "C = GET_GLOBAL_OBJECT('g_ObjContainer'); C:GetEntityByObjName('Later'):Activate()");
  EXPECT_NE(TickUntilRun(10), -1.0f);
}

TEST_F(TriggerTest, AnUnknownObjectNameIsLoggedAndTheOtherEntriesStillSubscribe) {
  LogCapture log;
  WriteTriggers(kGate + TriggerXml("Half",
                                   Event("GE_OBJECT_ENTERS_LOCATION", "Nowhere") + Event("GE_NO_SUCH_EVENT", "Gate") +
                                       Event("GE_OBJECT_ENTERS_LOCATION", "Gate"),
                                   kCounting));
  StartLevel();
  EXPECT_TRUE(log.Contains("error: object Nowhere not found. Trigger Half can't subscribe for GE_OBJECT_ENTERS_LOCATION"));
  EXPECT_EQ(Trigger("Half")->m_Events.size(), 2u);
  AddTroop(kInside);
  EXPECT_NE(TickUntilRun(3), -1.0f);
}

TEST_F(TriggerTest, AWrongPeriodIsRefusedAndTheDefaultStays) {
  for (const char* timeout : {"0", "-2", "nan", "inf"}) {
    SCOPED_TRACE(timeout);
    LogCapture log;
    WriteTriggers(TriggerXml("Odd", Event("GE_TIME_PERIOD", nullptr, timeout), kCounting));
    StartLevel();
    EXPECT_EQ(Trigger("Odd")->m_Pause, 1.0f);
    int32_t refusals = 0;
    for (const std::string& message : log.Failures()) refusals += message.find("trigger Odd") != std::string::npos ? 1 : 0;
    EXPECT_EQ(refusals, 1);
    Tick(8);
  }
}

TEST_F(TriggerTest, TheScriptMethodsAnswerAsTheirRowsSay) {
  WriteTriggers(TriggerXml("Methods", Event("GE_TIME_PERIOD", nullptr, "1"),
                           "Below = trigger:GetTriggeredObjectID(-1) "
                           "Past = trigger:GetTriggeredObjectID(trigger:GetTriggeredObjectAmount()) "
                           "trigger:AddTriggeredObjectID(42) Added = trigger:GetTriggeredObjectID(0) "
                           "Counted = trigger:IncCount() On = trigger:IsActivated() "
                           "local never = trigger:Var('never') trigger:SetVar('kept', 5) "
                           "trigger:Deactivate() Off = trigger:IsActivated()"));
  StartLevel();
  Tick(6);
  EXPECT_EQ(Global("Below"), -1);
  EXPECT_EQ(Global("Past"), -1);
  EXPECT_EQ(Global("Added"), 42);
  EXPECT_EQ(Global("Counted"), 1);
  EXPECT_EQ(Global("On"), 1);
  EXPECT_EQ(Global("Off"), 0);
  GTrigger* methods = Trigger("Methods");
  ASSERT_EQ(methods->m_Variables.size(), 2u);
  EXPECT_EQ(methods->m_Variables.at("never").GetKind(), GAIPARAM_UNDEFINE);
  EXPECT_EQ(methods->m_Variables.at("kept").GetInt(), 5);
  methods->Activate();
  EXPECT_EQ(methods->m_Count, 0);

  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> state = document->CreateNode(XML_ELEMENT, "Runtime");
  document->LinkEndChild(state.get());
  methods->SaveState(document.get(), state.get());
  ref_ptr<XmlNode> variable = document->CreateNode(XML_NONE, nullptr);
  ASSERT_TRUE(state->FirstChild(variable.get(), "Variable"));
  EXPECT_STREQ(variable->GetAttribute("name"), "kept");
  ASSERT_TRUE(variable->NextSibling(variable.get(), "Variable"));
  EXPECT_STREQ(variable->GetAttribute("name"), "never");
}

TEST_F(TriggerTest, ASaveGameKeepsTheTriggerAndTheLocationAsTheyWere) {
  WriteTriggers(kGate + TriggerXml("Keeper",
                                   Event("GE_OBJECT_ENTERS_LOCATION", "Gate") + Event("GE_TIME_PERIOD", nullptr, "5"),
                                   kRecording + "; trigger:IncCount(); trigger:SetVar('last', First)"));
  StartLevel();
  TroopStandIn* troop = AddTroop(kOutside);
  const int32_t troopId = troop->m_ObjID;
  Tick(2);
  UnitOf(*troop)->MoveTo(kInside);
  Tick();
  GTrigger* keeper = Trigger("Keeper");
  ASSERT_EQ(keeper->m_State, TS_ACTION);
  keeper->m_Count = 7;
  keeper->Var("mood") = GAIParam(CStr("calm"));
  const std::vector<int32_t> known = Location("Gate")->m_KnownIDs;
  ASSERT_EQ(known.size(), 2u);
  Save(m_dir.File("save.xml"));

  script_test::RunChunk(m_script, "Runs = nil");
  StartLevel(m_dir.File("save.xml"));
  keeper = Trigger("Keeper");
  ASSERT_NE(keeper, nullptr);
  EXPECT_EQ(keeper->m_State, TS_ACTION);
  EXPECT_EQ(keeper->m_Count, 7);
  EXPECT_EQ(keeper->m_Pause, 5.0f);
  EXPECT_EQ(keeper->m_ObjectIDs, std::vector<int32_t>{troopId});
  EXPECT_EQ(keeper->Var("mood").ToString(), CStr("calm"));
  EXPECT_EQ(Location("Gate")->m_KnownIDs, known);

  // The armed trigger runs with what it had; nobody enters anew.
  Tick();
  EXPECT_EQ(Global("Runs"), 1);
  EXPECT_EQ(Global("First"), troopId);
  EXPECT_EQ(keeper->m_Count, 8);
  EXPECT_EQ(keeper->Var("last").GetInt(), troopId);
  // One period, still the saved one: due 5 s after it was started, 0.75 s before the save.
  ExpectPeriodicRuns(-0.75f, 2);
  // The subscription to the location holds again.
  auto* loaded = static_cast<TroopStandIn*>(m_server->GetContainer()->GetEntityByObjID(static_cast<uint32_t>(troopId)));
  ASSERT_NE(loaded, nullptr);
  UnitOf(*loaded)->MoveTo(kOutside);
  Tick(2);
  UnitOf(*loaded)->MoveTo(kInside);
  EXPECT_NE(TickUntilRun(3), -1.0f);
  EXPECT_EQ(Global("First"), troopId);
}

// A trigger that removed itself after its one run, and a location the game removed, are not
// brought back by the trigger document when the save is loaded; the triggers the save holds
// still read their events and scripts from it.
TEST_F(TriggerTest, ASaveGameKeepsRemovedTriggersAndLocationsRemoved) {
  const std::string kField = "<location name=\"Field\" pos=\"1380 1380 0\" radius=\"80\"/>\n";
  WriteTriggers(kGate + kField + TriggerXml("Once", Event("GE_OBJECT_ENTERS_LOCATION", "Gate"), kCounting + "; trigger:Remove()") +
                TriggerXml("Always", Event("GE_OBJECT_ENTERS_LOCATION", "Field"), "Seen = (Seen or 0) + 1"));
  StartLevel();
  TroopStandIn* troop = AddTroop(kOutside);
  const int32_t troopId = troop->m_ObjID;
  Tick(2);
  UnitOf(*troop)->MoveTo(kInside);
  Tick(2);
  ASSERT_EQ(Global("Runs"), 1);
  ASSERT_EQ(Global("Seen"), 1);
  Location("Gate")->Remove();
  Tick(4);
  // The removed objects leave once their removal went out to the views.
  m_server->ReplicateState();
  ASSERT_EQ(Find("Once"), nullptr);
  ASSERT_EQ(Find("Gate"), nullptr);
  UnitOf(*troop)->MoveTo(kOutside);
  Tick(2);
  Save(m_dir.File("save.xml"));

  script_test::RunChunk(m_script, "Runs = nil; Seen = nil");
  StartLevel(m_dir.File("save.xml"));
  EXPECT_EQ(Find("Once"), nullptr);
  EXPECT_EQ(Find("Gate"), nullptr);
  ASSERT_NE(Trigger("Always"), nullptr);
  ASSERT_NE(Location("Field"), nullptr);
  auto* loaded = static_cast<TroopStandIn*>(m_server->GetContainer()->GetEntityByObjID(static_cast<uint32_t>(troopId)));
  ASSERT_NE(loaded, nullptr);
  UnitOf(*loaded)->MoveTo(kInside);
  Tick(4);
  EXPECT_EQ(Global("Runs"), -1);
  EXPECT_EQ(Global("Seen"), 1);
}

// A saved counter beyond the int32 range stops at its end, with a line naming the trigger; a
// counter at the end stays there when the script counts on.
TEST_F(TriggerTest, ASavedCountBeyondTheInt32RangeIsCappedAndCountsNoFurther) {
  struct Case {
    const char* saved;
    int32_t loaded;
    bool logged;
  };
  const Case cases[] = {
      {"12", 12, false},
      {"2147483647", 2147483647, false},
      {"2147483648", 2147483647, true},
      {"4294967297", 2147483647, true},
      {"-2147483649", -2147483647 - 1, true},
      {"99999999999999999999999", 2147483647, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    GTrigger trigger;
    trigger.m_Name = "Counter";
    ref_ptr<XmlDocument> document = NewXmlDocument();
    ref_ptr<XmlNode> state = document->CreateNode(XML_ELEMENT, "Runtime");
    state->SetAttribute("State", "TS_EVENTWAIT");
    state->SetAttribute("Count", c.saved);
    LogCapture log;
    trigger.LoadState(document.get(), state.get());
    EXPECT_EQ(trigger.m_Count, c.loaded);
    EXPECT_EQ(log.Contains("Counter"), c.logged);
  }
  GTrigger trigger;
  trigger.m_Count = 2147483647;
  EXPECT_EQ(trigger.IncCount(), 2147483647);
}

// A script that loops for ever, also one that catches the stop in a pcall and one that loops
// while its chunk is read, is stopped with a line naming its trigger, and never runs again;
// the console's own chunks have no such budget.
TEST_F(TriggerTest, AScriptRunningPastItsBudgetIsStoppedWithALineNamingItsTrigger) {
  struct Case {
    const char* name;
    const char* body;
  };
  const Case cases[] = {
      {"Spinner", "Runs = (Runs or 0) + 1; while true do end"},
      {"Catcher", "Runs = (Runs or 0) + 1; while true do pcall(function() while true do end end) end"},
      {"Reader", "end while true do end function Tail()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    script_test::RunChunk(m_script, "Runs = nil");
    WriteTriggers(TriggerXml(c.name, Event("GE_TIME_PERIOD", nullptr, "1"), c.body));
    StartLevel();
    Tick(20);
    EXPECT_TRUE(log.Contains(std::string("trigger ") + c.name + " ran past its budget"));
    EXPECT_EQ(Trigger(c.name)->m_ScriptReady, 0);
    EXPECT_LE(Global("Runs"), 1);
  }
  EXPECT_EQ(script_test::RunChunk(m_script, "local n = 0; for i = 1, 11000000 do n = i end"), SCRIPT_SUCCESS);
}

// A level's trigger reaches files under the game's folder only: no absolute path, no "..",
// no link out of the folder. The console keeps the whole file system.
TEST_F(TriggerTest, TheFileFunctionsOfATriggerReachOnlyTheGamesFolder) {
  testing_support::TempDir outside;
  outside.Write("keep.txt", "kept");
  std::filesystem::create_directory_symlink(outside.Path(), m_dir.File("out"));
  std::filesystem::create_symlink(outside.File("ghost.txt"), m_dir.File("ghost"));
  const std::string kept = outside.File("keep.txt");
  struct Case {
    std::string call;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"closefile(openfile('inside.txt', 'w'))", true},
      {"write(io.open('inside.txt', 'a'), 'x')", true},
      {"writeto('" + outside.File("a.txt") + "')", false},
      {"openfile('../escape.txt', 'w')", false},
      {"openfile('sub/../inside.txt', 'w')", false},
      {"openfile('out/b.txt', 'w')", false},
      {"io.open('out/c.txt', 'w')", false},
      {"openfile('ghost', 'w')", false},
      {"appendto('out/d.txt')", false},
      {"io.output('out/e.txt')", false},
      {"io.lines('" + kept + "')", false},
      {"remove('" + kept + "')", false},
      {"remove('out/keep.txt')", false},
      {"rename('inside.txt', 'out/moved.txt')", false},
      {"tmpname()", false},
      {"io.tmpfile()", false},
  };
  std::string triggers;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string n = std::to_string(i);
    triggers += TriggerXml("Case" + n, Event("GE_TIME_PERIOD", nullptr, "1"),
                           "Ok" + n + " = pcall(function() return " + cases[i].call + " end) and 1 or 0");
  }
  WriteTriggers(triggers);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(m_dir.Path());
  StartLevel();
  Tick(8);
  std::filesystem::current_path(before);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].call);
    EXPECT_EQ(Global("Ok" + std::to_string(i)), cases[i].allowed ? 1 : 0);
  }
  EXPECT_TRUE(std::filesystem::exists(m_dir.File("inside.txt")));
  EXPECT_EQ(testing_support::ReadFile(kept), "kept");
  for (const char* made : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "moved.txt", "ghost.txt"}) {
    EXPECT_FALSE(std::filesystem::exists(outside.File(made))) << made;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_dir.Path()).parent_path() / "escape.txt"));
  const std::string console = outside.File("console.txt");
  EXPECT_EQ(script_test::RunChunk(m_script, "closefile(openfile('" + console + "', 'w'))"), SCRIPT_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(console));
}

}  // namespace
