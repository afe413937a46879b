// Triggers on a running headless server: the level's trigger document, its locations, the
// period timer, script errors, refused names and save games.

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

}  // namespace
