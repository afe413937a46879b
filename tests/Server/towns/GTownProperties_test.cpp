// The town's properties and what it tells the clients: the current level's fields, the level
// set by property and by modifier, its owner handed to its troops, the town-info record.

#include <gtest/gtest.h>

#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "TownTestSupport.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

// Reads and writes the town's properties by name and by id, then checks both the town's fields and
// the records sent to clients. The level properties reach through CurLevel into the town's own
// copy of its levels, while their defaults come from the model's level of the same name. A level
// set as a property changes the town silently, whereas one reached through a modifier is announced
// on the next tick. TakeSent empties the list of records, so what a test reads depends on when it
// last took them.
class TownProperties : public TownServerTest {};

// One row: the level asked for, the level the town settles on and the prosperity that goes with
// it.
struct LevelCase {
  int32_t set;
  int32_t level;
  float prosperity;
};

TEST_F(TownProperties, CurLevelIsClampedToTheLadderAndSetsProsperity) {
  StartLevel();
  GTown* town = Town();
  // The ladder has levels 0 and 1, so 7 becomes 1 and -3 becomes 0. Prosperity lands in the middle
  // of the level, 100 x level + 50.
  for (const LevelCase& row : {LevelCase{7, 1, 150.0f}, LevelCase{-3, 0, 50.0f}, LevelCase{1, 1, 150.0f}}) {
    SCOPED_TRACE(row.set);
    // Written in lower case and read back in mixed case, since property names ignore case.
    town->SetProperty("curlevel", GAIParam(row.set));
    EXPECT_EQ(town->GetProperty("CurLevel").GetInt(), row.level);
    EXPECT_EQ(town->Prosperity, row.prosperity);
  }
  // By property nothing is sent.
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(TownProperties, LevelFieldsReadTheCurrentLevelAndDefaultToTheModel) {
  StartLevel();
  GTown* town = Town();
  EXPECT_EQ(town->GetProperty("Level_Name").ToString(), CStr("Village"));
  EXPECT_EQ(town->GetProperty("Level_Population").GetInt(), 20);
  EXPECT_EQ(town->GetProperty("Level_MaxPopulation").GetInt(), 27);
  EXPECT_EQ(town->GetProperty("Level_NeedResource").GetRepository().GetAmountByModel(Model("Wood")), 5);
  // Until the level is edited its value equals the model's default.
  EXPECT_TRUE(town->GetProperty("Level_NeedResource") ==
              town->GetDefaultPropertyValue(town->GetPropertyId("Level_NeedResource")));
  // A number given as text is converted to the property's own kind.
  town->SetProperty("Level_Population", GAIParam(CStr("33")));
  EXPECT_EQ(town->GetProperty("Level_Population").GetInt(), 33);
  // The edit touched the town's copy alone, so the model's 20 is still the default.
  EXPECT_EQ(town->GetDefaultPropertyByName("Level_Population").GetInt(), 20);
  town->SetProperty("Level_EngineModelName", GAIParam(CStr("Castle")));
  // The engine number follows the name at once, and an empty name below turns it into -1.
  EXPECT_EQ(town->GetProperty("Level_EngineModelID").GetInt(), ServerEngineServices::kStaticModelBase + 1);
  town->SetProperty("Level_EngineModelName", GAIParam(CStr()));
  EXPECT_EQ(town->GetProperty("Level_EngineModelID").GetInt(), -1);
  // A level renamed away from the model keeps its values and loses its defaults.
  town->SetProperty("Level_Name", GAIParam(CStr("Hamlet")));
  EXPECT_EQ(town->GetProperty("Level_Population").GetInt(), 33);
  // Defaults are found by the level's name, and the model has no level called Hamlet.
  EXPECT_EQ(town->GetDefaultPropertyByName("Level_Population").GetKind(), GAIPARAM_UNDEFINE);
  EXPECT_EQ(town->GetDefaultPropertyByName("Level_EngineModelName").ToString(), CStr());
  // Prosperity that is no number is refused.
  LogCapture log;
  // A NaN would make later comparisons of prosperity with the level borders false, so the old 50
  // must stay and a message must be logged.
  GAIParam notANumber;
  notANumber.SetFloat(std::nanf(""));
  town->SetProperty("Prosperity", notANumber);
  EXPECT_EQ(town->Prosperity, 50.0f);
  EXPECT_FALSE(log.Messages().empty());
  EXPECT_EQ(town->GetPropertyFlag(town->GetPropertyId("Level_SellList")), 3);
  EXPECT_EQ(town->GetPropertyFlag(town->GetPropertyId("Level_EngineModelID")), 2);
  EXPECT_EQ(town->GetPropertyId("DynamicQuestMode"), 54);
}

TEST_F(TownProperties, ATownWithoutLevelsHasNoLevelFields) {
  // Has to come before StartLevel, which loads the model with these properties.
  SetTownProperties("<Properties />");
  StartLevel();
  GTown* town = Town();
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->GetProperty("Level_Name").GetKind(), GAIPARAM_UNDEFINE);
  // There is no level to write to, so the call must pass without effect.
  town->SetProperty("Level_Population", GAIParam(5));
  town->SetProperty("CurLevel", GAIParam(3));
  // With no levels the index stays at 0 and does not become -1.
  EXPECT_EQ(town->CurLevel, 0);
  // 160 ticks are 40 seconds, past the 30 second time-out, yet nobody is born and nothing is
  // produced.
  Tick(4 * 40);
  EXPECT_EQ(town->CurPopulation, 0);
  EXPECT_TRUE(town->m_Repository.IsEmpty());
}

TEST_F(TownProperties, AModifierOfTheLevelAnnouncesIt) {
  StartLevel();
  GTown* town = Town();
  town->AddModifier("CurLevel", "+ 1");
  Tick();
  EXPECT_EQ(town->CurLevel, 1);
  // The tick's hunger follows at once.
  EXPECT_NEAR(town->Prosperity, 150.0f, 0.5f);
  const std::vector<TownSent> sent = TakeSent();
  // Two records of the new level's list, then the same two as the town is made anew.
  EXPECT_EQ(Only(sent, SRV_CMD_TOWN_SELLLIST).size(), 4u);
  EXPECT_EQ(Only(sent, SRV_CMD_DESTROYUNIT).size(), 1u);
  // A modifier is held to the ladder too: 1 + 10 stays at 1.
  town->AddModifier("CurLevel", "+ 10");
  Tick();
  EXPECT_EQ(town->CurLevel, 1);
}

TEST_F(TownProperties, ANewOwnerTakesTheTroopsAndTheGuards) {
  StartLevel();
  GTown* town = Town();
  town->AddChild(AddTroop("Peasants", CVector(), 1));
  town->CurPopulation = 10;
  town->m_Repository.AddItem(RepositoryItem(Model("Gold"), 500));
  town->SetPropertyById(PROP_TOWN_LEVEL_NEED_RESOURCE, GAIParam(CStr()));
  // The task names no enemy. It is there to make the town hire guards.
  GAITask grab;
  grab.TaskType = TT_GRAB;
  grab.TTL = 60.0f;
  town->m_TaskManager.AddTask(grab);
  Tick();
  ASSERT_NE(town->FindGuardsArmy(), nullptr);
  // No tick follows, so the new owner has to reach the troops, the army and the troop inside the
  // army within this call.
  town->SetProperty("Belong", GAIParam(2));
  EXPECT_EQ(town->GetTroops()[0]->m_Belong, 2);
  EXPECT_EQ(town->FindGuardsArmy()->m_Belong, 2);
  EXPECT_EQ(town->FindGuardsArmy()->GetTroops()[0]->m_Belong, 2);
}

TEST_F(TownProperties, TheTownInfoRecordCarriesStockNeedsAndUnits) {
  StartLevel();
  GTown* town = Town();
  town->AddChild(AddTroop("Peasants", CVector(), 1));
  town->m_Repository.AddItem(RepositoryItem(Model("Wood"), 3));
  // More than a 16-bit word holds. The record carries the low part, 70000 - 65536 = 4464.
  town->m_Repository.AddItem(RepositoryItem(Model("Stone"), 70000));
  // The first record creates the town; the town-info record follows its updates.
  Tick(2);
  const std::vector<TownSent> info = Only(TakeSent(), SRV_CMD_TOWNINFO);
  ASSERT_EQ(info.size(), 1u);
  const TownSent& record = info[0];
  // The last field is the four-byte model number at offset 29, which ends the record at 33.
  ASSERT_EQ(record.Bytes.size(), 33u);
  EXPECT_EQ(record.ObjID(), town->m_ObjID);
  EXPECT_EQ(record.PackType(), PACKET_TOWN_INFO);
  EXPECT_EQ(record.Bytes[6], 0);
  EXPECT_EQ(record.Word(7), 10);
  EXPECT_EQ(record.Word(11), static_cast<uint16_t>(70000));
  EXPECT_EQ(record.Word(19), 3);
  EXPECT_EQ(record.Word(21), 5);
  EXPECT_EQ(record.Word(23), 3);
  EXPECT_EQ(record.Word(25), 0);
  EXPECT_EQ(record.Word(27), 1);
  EXPECT_EQ(record.Int(29), town->m_ModelNum);
  // Nothing changed, nothing sent; the server record says the town's sight.
  Tick();
  // The first TakeSent emptied the list, so a record found here would have come from this tick.
  EXPECT_TRUE(Only(TakeSent(), SRV_CMD_TOWNINFO).empty());
  EXPECT_EQ(town->m_LastServerPacket.NetClass, CLASS_GTOWN);
  EXPECT_EQ(town->m_LastServerPacket.ClassValue, 25);
}

TEST_F(TownProperties, TheDebugDumpNamesTheTown) {
  StartLevel();
  // Capturing has to begin before the dump is written.
  LogCapture log;
  Town()->LogDebugInfo();
  EXPECT_TRUE(log.Contains("TownName : Greenvale"));
}

}  // namespace
