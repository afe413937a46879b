// A town through a save game: its levels as differences from its model, its run-time state,
// its troops and armies nested in its element.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Server/gameserver/GObjContainer.h"
#include "Server/units/GTroop.h"
#include "TownTestSupport.h"

namespace {

// Saves a changed town, starts the level again from that file and compares the town with what it
// was. The first test also reads the saved text, to see that a level stores its name and the
// values that differ from the model. StartLevel replaces the running level, so the town has to be
// fetched anew after it and older pointers dropped.
class TownSave : public TownServerTest {
 protected:
  // The file stays in the temporary directory, since the tests load it again after looking at the
  // text.
  std::string SaveAndRead() {
    Save(m_dir.File("save.xml"));
    std::ifstream in(m_dir.File("save.xml"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(TownSave, EditedLevelsAreSavedAsDifferencesFromTheModel) {
  StartLevel();
  GTown* town = Town();
  town->SetPropertyById(PROP_TOWN_CUR_LEVEL, GAIParam(1));
  // T2 has no amount here and is saved with an amount of 1.
  town->SetPropertyById(PROP_TOWN_LEVEL_SELL_LIST, GAIParam(CStr("T1, 2; T2")));
  // The ladder ends at 1, so 2 is held to 1. This also resets prosperity, which is why 237.5 is
  // set afterwards.
  town->SetPropertyById(PROP_TOWN_CUR_LEVEL, GAIParam(2));
  town->Prosperity = 237.5f;
  town->CurPopulation = 7;
  town->StartQuest(5);
  town->m_State = TS_DYING;
  const std::string text = SaveAndRead();
  // An untouched level is saved as its name alone, and the model supplies the rest on loading.
  EXPECT_TRUE(Holds(text, "<Level Level_Name=\"Village\" />")) << text;
  EXPECT_TRUE(Holds(text, "<Level Level_Name=\"Town\" Level_SellList=\"T1, 2; T2, 1\" />")) << text;
  EXPECT_TRUE(Holds(text, "State=\"TS_DYING\"")) << text;

  StartLevel(m_dir.File("save.xml"));
  town = Town();
  ASSERT_NE(town, nullptr);
  ASSERT_EQ(town->GetLevelCount(), 2);
  EXPECT_EQ(town->CurLevel, 1);
  // The level is kept; its prosperity starts again at the level's middle.
  EXPECT_EQ(town->Prosperity, 150.0f);
  EXPECT_EQ(town->CurPopulation, 7);
  EXPECT_EQ(town->m_Levels[1].SellList.GetSize(), 2);
  EXPECT_EQ(town->m_Levels[1].SellList.GetAmountByModel(Model("T1")), 2);
  EXPECT_EQ(town->m_Levels[0].SellList.GetSize(), 2);
  // The visual was not in the saved difference, so it comes from the model again.
  EXPECT_EQ(town->m_Levels[1].EngineModelName, CStr("Castle"));
  ASSERT_EQ(town->m_ScriptQuests.size(), 1u);
  EXPECT_EQ(town->m_ScriptQuests[0].QuestID, 5);
  EXPECT_EQ(town->m_State, TS_DYING);
  // A dying town drops its stock and dies at its next update.
  Tick();
  EXPECT_EQ(town->m_State, TS_DEAD);
}

TEST_F(TownSave, TroopsAndRunTimeStateComeBack) {
  StartLevel();
  GTown* town = Town();
  town->CurPopulation = 6;
  // Created for owner 2. The check for 1 below shows that the troop took over the town's owner.
  town->AddChild(AddTroop("Peasants", CVector(5.0f, 5.0f, 0.0f), 2));
  Tick(4 * 10);
  ASSERT_EQ(town->GetTroops().size(), 1u);
  EXPECT_EQ(town->GetTroops()[0]->m_Belong, 1);
  const int32_t troopId = town->GetTroops()[0]->m_ObjID;
  const int32_t taskCount = static_cast<int32_t>(town->m_TaskManager.GetTasks().size());
  // Ten seconds into the wait for growth. After loading it must go on from here and not start
  // again at the full time-out.
  const float remain = town->ReproductRemain;
  SaveAndRead();
  StartLevel(m_dir.File("save.xml"));
  town = Town();
  ASSERT_NE(town, nullptr);
  ASSERT_EQ(town->GetTroops().size(), 1u);
  EXPECT_EQ(town->GetTroops()[0]->m_ObjID, troopId);
  EXPECT_EQ(static_cast<int32_t>(town->m_TaskManager.GetTasks().size()), taskCount);
  EXPECT_NEAR(town->ReproductRemain, remain, 0.001f);
}

}  // namespace
