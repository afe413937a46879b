// The lair's model, its properties, its troops with their roles, the creation of its zones and
// monsters, and its saved state.

#include "Server/sites/GLair.h"

#include <gtest/gtest.h>

#include "LairTestSupport.h"
#include "Server/sites/GLairModelProperties.h"
#include "core/XmlDocument.h"
#include "support/EngineTest.h"

namespace {

class GLairTest : public LairTest {};

// The attributes cover three cases: values copied as written, names resolved to model numbers, and
// a field left out so that its default shows. MaxFighters is the one left out, so the 1 expected
// below comes from the record itself.
TEST_F(GLairTest, TheModelRecordReadsItsPropertiesAndKeepsItsDefaultsOtherwise) {
  LoadLairModels("Troop=\"wolves\" MaxPopulation=\"2\" MaxGuards=\"3\" ReproductTimeOut=\"5.5\" PlayerID=\"2\" "
                 "DeadModelFile=\"soldier_laden\" MagicList=\"bones nothing wolves\"",
                 "<zone action=\"defend\" radius=\"15\"/>");
  const int32_t den = m_container.m_Models.GetModelNum("den");
  const auto* record = dynamic_cast<const GLairModelProperties*>(m_container.m_Models.GetModel(static_cast<uint32_t>(den)).Properties);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Troop, CStr("wolves"));
  EXPECT_EQ(record->MaxPopulation, 2);
  EXPECT_EQ(record->MaxGuards, 3);
  EXPECT_EQ(record->MaxFighters, 1);
  EXPECT_FLOAT_EQ(record->ReproductTimeOut, 5.5f);
  EXPECT_EQ(record->PlayerID, 2);
  EXPECT_EQ(record->DeadModel, engine_services::ModelNumberByName("soldier_laden"));
  // The list is resolved to model numbers in its written order, and a name without a model is
  // dropped instead of leaving a -1 behind. Three names go in, "nothing" matches no model, and two
  // numbers remain.
  EXPECT_EQ(record->MagicList, (std::vector<int32_t>{m_container.m_Models.GetModelNum("bones"), m_container.m_Models.GetModelNum("wolves")}));
  ASSERT_EQ(record->zones.size(), 1u);
  EXPECT_FLOAT_EQ(record->zones[0].radius, 15.0f);

  // A record that has read no XML shows the bare defaults. DeadModel is -1 here, so 0 stays usable
  // as a real model number.
  GLairModelProperties plain;
  EXPECT_EQ(plain.DeadModel, -1);
  EXPECT_FLOAT_EQ(plain.ReproductTimeOut, 30.0f);
  EXPECT_TRUE(plain.Troop.empty());
}

TEST_F(GLairTest, AModelAskingForMoreTroopsThanALairKeepsIsRefused) {
  testing_support::LogCapture log;
  LoadLairModels("Troop=\"wolves\" MaxGuards=\"100000\"");
  // The refusal is limited to the offending record: the wolves model from the same load is still
  // registered.
  EXPECT_GE(m_container.m_Models.GetModelNum("wolves"), 0);
  // The model list is searched by name, so the test proves that no entry called den was left
  // behind, not even a half-read one.
  bool listed = false;
  for (int32_t i = 0; i < m_container.m_Models.GetModelCount(); ++i) {
    listed = listed || m_container.m_Models.GetModel(static_cast<uint32_t>(i)).ModelName == CStr("den");
  }
  EXPECT_FALSE(listed);
  EXPECT_TRUE(log.Contains("has MaxGuards 100000"));
}

TEST_F(GLairTest, ALevelLairStartsWithItsHomePopulationInsideAndGetsEnterAndDeployZones) {
  LoadLairModels("Troop=\"wolves\" MaxPopulation=\"2\" MaxGuards=\"1\" MaxFighters=\"1\"");
  GLair* lair = PlaceLair(CVector(10.0f, 10.0f, 0.0f));
  ASSERT_NE(lair, nullptr);
  // Only the home role is filled at the start. The guard and fighter places allowed by the model
  // stay empty, so two troops exist although the limits add up to four.
  EXPECT_EQ(lair->CurPopulation, 2);
  EXPECT_EQ(lair->CurGuards, 0);
  EXPECT_EQ(lair->CurFighters, 0);
  ASSERT_EQ(lair->GetTroopCount(), 2);
  // The order matters as well as the count: the deploy zone comes first and the enter zone second,
  // and the checks below index them that way.
  const std::vector<GLocation*> zones = lair->GetZones();
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0]->m_Name, CStr("Den_deploy"));
  EXPECT_FLOAT_EQ(zones[0]->m_Pos.y, -2.0f);
  EXPECT_FLOAT_EQ(zones[0]->m_ColRadius, 5.0f);
  EXPECT_EQ(zones[0]->m_FeedBackParam.GetInt(), ZONE_DEPLOY);
  EXPECT_EQ(zones[1]->m_Name, CStr("Den_enter"));
  EXPECT_FLOAT_EQ(zones[1]->m_Pos.y, 7.0f);
  EXPECT_FLOAT_EQ(zones[1]->m_ColRadius, 3.0f);
  EXPECT_EQ(zones[1]->m_FeedBackParam.GetInt(), ZONE_ENTER);
  for (GTroop* troop : lair->GetTroops()) {
    EXPECT_EQ(troop->m_ParentID, lair->m_ObjID);
    EXPECT_EQ(troop->m_Belong, GObj::kNoPlayer);
    // Either name is accepted because home monsters are put at the front of the list, so list
    // order is not creation order.
    EXPECT_TRUE(CStr(troop->m_Name.c_str()) == CStr("Den_Monster0") || troop->m_Name == CStr("Den_Monster1"));
    // Made at the lair itself (its enter zone comes after them), farther from the enter point
    // than the lair's radius: they walk in.
    ASSERT_EQ(Commands(*troop), std::vector<int32_t>{GLair::kWalkCommand});
    // The walk order carries the lair's object ID as its first parameter, so the target is the
    // lair as an object and not a fixed point.
    EXPECT_EQ(troop->m_Commands.front().Params.at(0).GetInt(), lair->m_ObjID);
  }
}

TEST_F(GLairTest, ALairMadeByTheContainerHasItsModelsZonesAndMonstersButNoOrdersYet) {
  LoadLairModels("Troop=\"wolves\" MaxPopulation=\"2\"", "<zone action=\"defend\" offset=\"0 0 0\" radius=\"15\"/>");
  const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum("den"), "Den", CVector(), 0.0f, -1, 1000);
  auto* lair = dynamic_cast<GLair*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  ASSERT_NE(lair, nullptr);
  // Only the defend zone written in the model exists at this point; the deploy and enter zones are
  // not there yet.
  EXPECT_EQ(lair->GetZones().size(), 1u);
  ASSERT_EQ(lair->GetTroopCount(), 2);
  for (GTroop* troop : lair->GetTroops()) EXPECT_TRUE(Commands(*troop).empty());
}

TEST_F(GLairTest, TroopsTakeTheFirstRoleWithRoomAndKeepTheRolesInListOrder) {
  LoadLairModels("Troop=\"wolves\" MaxPopulation=\"2\" MaxGuards=\"1\" MaxFighters=\"1\"");
  // The lair starts empty, so the five packs added below are its only troops and every count can
  // be traced to them.
  GLair* lair = PlaceLair(CVector(), 0);
  ASSERT_NE(lair, nullptr);
  std::vector<GTroop*> packs;
  // Roles are tried in the order home, guard, fighter. With limits 2, 1 and 1, packs 0 and 1
  // become home monsters, pack 2 the guard and pack 3 the fighter; pack 4 finds no room but is
  // still kept as a child.
  for (int i = 0; i < 5; ++i) {
    packs.push_back(AddPack(CVector(), 1));
    lair->AddChild(packs.back());
  }
  EXPECT_EQ(lair->CurPopulation, 2);
  EXPECT_EQ(lair->CurGuards, 1);
  EXPECT_EQ(lair->CurFighters, 1);
  // Home monsters at the front, the later first; then the guard, the fighter, the one left over.
  const std::vector<GObj*> expected{packs[1], packs[0], packs[2], packs[3], packs[4]};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lair->GetChild(i), expected[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(lair->GetChild(-1), nullptr);
  EXPECT_EQ(lair->GetChild(5), nullptr);
  EXPECT_EQ(packs[4]->m_Belong, GObj::kNoPlayer);
  // Adding a troop the lair already holds changes nothing; a second entry would make the count 6.
  lair->AddChild(packs[0]);
  EXPECT_EQ(lair->GetTroopCount(), 5);

  GAITask task;
  task.TaskType = TT_DEFEND;
  task.TaskStatus = TS_PROCESSED;
  // The link between task and troop has two sides, the task's ExecutorID and the troop's TaskID.
  // Both are set by hand here, so that the removal below can be seen clearing both.
  task.ExecutorID = packs[2]->m_ObjID;
  lair->GetTasks().AddTask(task);
  packs[2]->TaskID = 0;
  // Leaving frees the place of the troop's own role. The guard stood at index 2, right behind the
  // two home monsters, so CurGuards drops to 0 while CurPopulation and the first two entries stay
  // as they were.
  EXPECT_TRUE(lair->RemoveChild(packs[2]));
  EXPECT_EQ(lair->CurGuards, 0);
  EXPECT_EQ(lair->CurPopulation, 2);
  EXPECT_EQ(lair->GetChild(0), packs[1]);
  EXPECT_EQ(lair->GetChild(1), packs[0]);
  EXPECT_EQ(packs[2]->TaskID, -1);
  EXPECT_EQ(packs[2]->m_ParentID, -1);
  // The task outlives its executor: it stays in the list as broken off, with no troop assigned.
  EXPECT_EQ(lair->GetTasks().GetTasks().front().TaskStatus, TS_BREAKED);
  EXPECT_EQ(lair->GetTasks().GetTasks().front().ExecutorID, -1);
  // A troop that has already left is reported as not found, so the counts cannot be lowered twice
  // for it.
  EXPECT_FALSE(lair->RemoveChild(packs[2]));
}

TEST_F(GLairTest, PropertiesReadTheLairAndTheCurrentCountsSetThePendingOnes) {
  LoadLairModels("Troop=\"wolves\" MaxPopulation=\"3\"");
  GLair* lair = PlaceLair(CVector(), 1);
  ASSERT_NE(lair, nullptr);
  EXPECT_EQ(lair->GetProperty("MaxPopulation").GetInt(), 3);
  // Property names are matched without regard to case.
  EXPECT_EQ(lair->GetProperty("curpopulation").GetInt(), 1);
  EXPECT_EQ(lair->GetProperty("TroopModelname").ToString(), CStr("wolves"));
  EXPECT_TRUE(lair->SetProperty("PlayerBelongToNotify", GAIParam(2)));
  EXPECT_EQ(lair->PlayerBelongToNotify, 2);
  // Writing a current count makes no troops and leaves the live counter alone. The number is
  // parked in the pending field until CreateZones acts on it.
  EXPECT_TRUE(lair->SetProperty("CurGuards", GAIParam(2)));
  EXPECT_EQ(lair->CurGuards, 0);
  EXPECT_EQ(lair->m_PendingGuards, 2);
  // Pending counts are clamped to the range from 0 to kMaxRoleCount: -4 becomes 0, and 1000000
  // becomes the upper limit.
  lair->SetProperty("CurFighters", GAIParam(-4));
  EXPECT_EQ(lair->m_PendingFighters, 0);
  lair->SetProperty("CurGuards", GAIParam(1000000));
  EXPECT_EQ(lair->m_PendingGuards, GLairModelProperties::kMaxRoleCount);
  EXPECT_EQ(lair->GetDefaultPropertyValue(PROP_LAIR_PLAYER_BELONG_TO_NOTIFY).GetInt(), -1);
  // The current population has no default value, unlike PlayerBelongToNotify, whose default is -1.
  EXPECT_EQ(lair->GetDefaultPropertyValue(PROP_LAIR_CUR_POPULATION).GetKind(), GAIPARAM_UNDEFINE);
  EXPECT_EQ(lair->GetPropertyId("DynamicQuestMode"), PROP_BUILDING_DYNAMIC_QUEST_MODE);
}

TEST_F(GLairTest, TheSavedStateComesBackWithItsTasksAndTheSavedCountsRestoreThePopulation) {
  LoadLairModels("Troop=\"wolves\" MaxPopulation=\"2\" MaxGuards=\"1\"");
  GLair* lair = PlaceLair(CVector(), 2);
  ASSERT_NE(lair, nullptr);
  lair->ReproductRemain = 7.5f;
  lair->m_State = LS_DEAD;
  GAITask task;
  task.TaskType = TT_GRAB;
  task.TTL = 4.0f;
  lair->GetTasks().AddTask(task);

  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> state = document->CreateNode(XML_ELEMENT, "Runtime");
  lair->SaveState(document.get(), state.get());
  // The state is stored by its name and the remaining time as text with three decimals.
  EXPECT_STREQ(state->GetAttribute("State"), "LS_DEAD");
  EXPECT_STREQ(state->GetAttribute("ReproductRemain"), "7.500");

  // The copy starts without troops and in its own state, so what is checked after loading must
  // come from the saved node.
  GLair* copy = PlaceLair(CVector(40.0f, 0.0f, 0.0f), 0);
  ASSERT_NE(copy, nullptr);
  copy->LoadState(document.get(), state.get());
  EXPECT_EQ(copy->m_State, LS_DEAD);
  EXPECT_FLOAT_EQ(copy->ReproductRemain, 7.5f);
  ASSERT_EQ(copy->GetTasks().GetTasks().size(), 1u);
  EXPECT_EQ(copy->GetTasks().GetTasks().front().TaskType, TT_GRAB);
  EXPECT_EQ(copy->GetTasks().LastTaskID, 1);

  // An unknown state name falls back to LS_REPRODUCE_WAIT. The copy was LS_DEAD from the first
  // load, so the check also shows that the old state is not simply kept.
  state->SetAttribute("State", "LS_SLEEPING");
  copy->LoadState(document.get(), state.get());
  EXPECT_EQ(copy->m_State, LS_REPRODUCE_WAIT);
}

TEST_F(GLairTest, ZonesCreatedAgainRestoreThePendingPopulationAndRemoveTheSurplus) {
  LoadLairModels("Troop=\"wolves\" MaxPopulation=\"2\" MaxGuards=\"1\"");
  GLair* lair = PlaceLair(CVector(), 2);
  ASSERT_NE(lair, nullptr);
  // A saved lair of two home monsters whose element asks for three troops.
  lair->SetProperty("CurPopulation", GAIParam(2));
  lair->SetProperty("CurGuards", GAIParam(1));
  // CreateZones compares the pending counts with the troops present and makes only the difference.
  // Two home monsters exist and 2 + 1 are asked for, so one guard is added at index 2. Its name
  // ends in 0 although two troops were there before it.
  lair->CreateZones();
  EXPECT_EQ(lair->GetTroopCount(), 3);
  EXPECT_EQ(lair->GetZones().size(), 2u);
  EXPECT_EQ(lair->CurGuards, 1);
  EXPECT_EQ(lair->GetChild(2)->m_Name, CStr("Den_Monster0"));

  // The pointer is taken before the lair shrinks from three troops to one, because the guard can
  // no longer be reached through the lair afterwards. Reading its flags later relies on removal
  // marking the object as deleted without freeing it at once.
  GObj* last = lair->GetChild(2);
  lair->SetProperty("CurPopulation", GAIParam(1));
  lair->SetProperty("CurGuards", GAIParam(0));
  lair->CreateZones();
  EXPECT_EQ(lair->GetTroopCount(), 1);
  EXPECT_EQ(lair->CurPopulation, 1);
  EXPECT_EQ(lair->CurGuards, 0);
  EXPECT_NE(last->m_Flags & GOBJ_DELETED, 0u);
}

TEST_F(GLairTest, ALairWithoutATroopModelMakesNoMonsters) {
  LoadLairModels("Troop=\"nobody\" MaxPopulation=\"2\"");
  GLair* lair = PlaceLair(CVector());
  ASSERT_NE(lair, nullptr);
  EXPECT_EQ(lair->GetTroopCount(), 0);
  // Counting in the whole container also catches a troop that was created but not attached to the
  // lair.
  EXPECT_EQ(CountObjectsOf("GTroop"), 0);
}

// A troop model of another class would make a lair (or a chest) where a troop belongs: a den
// breeding dens makes dens without end. Such a model is refused with a line naming it.
TEST_F(GLairTest, ATroopModelOfAnotherClassIsRefusedAndMakesNoMonsters) {
  testing_support::LogCapture log;
  // Two wrong classes are covered: den names itself as its troop, and the extra model cache names
  // bones.
  LoadLairModels("Troop=\"den\" MaxPopulation=\"2\"", "",
                 "<Lair ModelName=\"cache\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GLair\" Scale=\"1\">"
                 "<Properties Troop=\"bones\" MaxPopulation=\"2\"/></Lair>");
  GLair* den = PlaceLair(CVector());
  ASSERT_NE(den, nullptr);
  const int32_t id = m_container.CreateEntity(m_container.m_Models.GetModelNum("cache"), "Cache", CVector(), 0.0f, -1, -1);
  auto* cache = dynamic_cast<GLair*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
  ASSERT_NE(cache, nullptr);
  // This lair was made directly through the container, so CreateZones, the step that would make
  // its monsters, is called by hand.
  cache->CreateZones();
  EXPECT_EQ(den->GetTroopCount(), 0);
  EXPECT_EQ(cache->GetTroopCount(), 0);
  // The two lairs are den and cache themselves; a third would mean that den had bred another den.
  EXPECT_EQ(CountObjectsOf("GLair"), 2);
  EXPECT_EQ(CountObjectsOf("GChest"), 0);
  EXPECT_TRUE(log.Contains("troop model den"));
  EXPECT_TRUE(log.Contains("troop model bones"));
}

}  // namespace
