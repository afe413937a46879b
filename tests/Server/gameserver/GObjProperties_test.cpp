/*
 * Checks an object's named properties: finding them by name or id, reading and setting them, and
 * changing them through modifiers. Names are matched without regard to case, and values given as
 * text are converted to the property's own kind. A modifier is queued on the object with its
 * sender's id and takes effect when ApplyModifiers works through the queue in order. Direct
 * setting and modifiers alike can change the model, which also sends a packet to the clients; the
 * tests empty the packet queue to see exactly what each step sent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GObjTestSupport.h"
#include "Server/gameserver/GObj.h"

namespace {

using GObjPropertiesTest = GObjTest;

// Several spellings of one name must lead to the same id, while an unknown or empty name gives -1.
// In the other direction an unknown id gives an empty name.
TEST_F(GObjPropertiesTest, IdsByNameInAnyCaseAndNamesById) {
  GObj object;
  const struct {
    const char* Name;
    int32_t Id;
  } rows[] = {{"belong", 2}, {"Belong", 2}, {"BELONG", 2}, {"pos", 0},        {"SERVER_POS", 1},
              {"modelname", 3}, {"ModelNum", 4}, {"angle", 5}, {"Name", 6}, {"prevmodelname", 7},
              {"classname", 70}, {"hp", -1},   {"", -1}};
  for (const auto& row : rows) EXPECT_EQ(object.GetPropertyId(row.Name), row.Id) << row.Name;
  EXPECT_EQ(object.GetPropertyName(2), CStr("Belong"));
  EXPECT_EQ(object.GetPropertyName(999), CStr());
}

// An id that belongs to no property, such as 999, has flag 0, the same as the known property 2.
TEST_F(GObjPropertiesTest, SaveFlagsOfTheIds) {
  GObj object;
  const std::pair<int32_t, int32_t> rows[] = {{6, 1}, {2, 0}, {1, 2}, {4, 2}, {3, 1}, {70, 1}, {999, 0}};
  for (const auto& [id, flag] : rows) EXPECT_EQ(object.GetPropertyFlag(id), flag) << id;
}

TEST_F(GObjPropertiesTest, GetAndSetByName) {
  AddModel("tree");
  GObj* object = AddObject(-1, "gate");
  object->m_ModelNum = 0;
  EXPECT_EQ(object->GetProperty("NAME").ToString(), CStr("gate"));
  EXPECT_EQ(object->GetProperty("modelname").ToString(), CStr("tree"));
  EXPECT_EQ(object->GetProperty("ClassName").ToString(), CStr("GObj"));
  EXPECT_EQ(object->GetProperty("nothing").GetKind(), GAIPARAM_UNDEFINE);

  EXPECT_TRUE(object->SetProperty("belong", GAIParam(CStr("4"))));
  EXPECT_EQ(object->m_Belong, 4);
  EXPECT_TRUE(object->SetProperty("Server_Pos", GAIParam(CStr("1 2 3"))));
  EXPECT_EQ(object->m_Pos.y, 2.0f);
  // Client coordinates: half extent 64 at LEVELSIZE 4.
  EXPECT_TRUE(object->SetProperty("pos", GAIParam(CStr("650 630 10"))));
  EXPECT_NEAR(object->m_Pos.x, 1.0f, 1e-4f);
  EXPECT_NEAR(object->m_Pos.y, -1.0f, 1e-4f);
  EXPECT_NEAR(object->m_Pos.z, 1.0f, 1e-4f);
  EXPECT_NEAR(object->GetProperty("pos").GetVector().x, 650.0f, 1e-3f);
  EXPECT_TRUE(object->SetProperty("name", GAIParam(CStr(""))));
  EXPECT_TRUE(object->m_Name.empty());
  // False means that nothing was set: "hp" is no property of this class, and the class name can be
  // read but not written.
  EXPECT_FALSE(object->SetProperty("hp", GAIParam(CStr("5"))));
  EXPECT_FALSE(object->SetProperty("ClassName", GAIParam(CStr("GUnit"))));
}

// The value is added to the present angle, so setting 90 twice ends at 180. The absolute value is
// compared because 180 and -180 are the same direction.
TEST_F(GObjPropertiesTest, SettingTheAngleTurnsByIt) {
  GObj object;
  object.SetProperty("Angle", GAIParam(CStr("90")));
  EXPECT_NEAR(object.GetProperty("Angle").GetFloat(), 90.0f, 1e-3f);
  object.SetProperty("Angle", GAIParam(CStr("90")));
  EXPECT_NEAR(std::fabs(object.GetProperty("Angle").GetFloat()), 180.0f, 1e-3f);
}

TEST_F(GObjPropertiesTest, ModelChangeSendsOneDestroyThenTheNextPacketCreates) {
  AddModel("tree");
  AddModel("oak");
  AddModel("hall", "GPlayer");
  GObj* object = AddObject();
  object->m_ModelNum = 0;
  object->m_PrevModelNum = 0;
  // Clears the pending-create flag and the changed mark of a new object, so that finding them set
  // later proves the model change did it.
  object->m_Flags = GOBJ_VISIBLE;
  object->m_Changed = false;

  // Setting the model the object already has succeeds but sends nothing and marks no change.
  EXPECT_TRUE(object->SetProperty("ModelNum", GAIParam(0)));
  EXPECT_TRUE(TakePackets().empty());
  EXPECT_FALSE(object->m_Changed);

  EXPECT_TRUE(object->SetProperty("ModelName", GAIParam(CStr("oak"))));
  const std::vector<SentPacket> sent = TakePackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, SRV_CMD_DESTROYUNIT);
  EXPECT_EQ(sent[0].PackType, PACKET_POSITION);
  EXPECT_EQ(sent[0].ObjID, object->m_ObjID);
  EXPECT_EQ(object->m_ModelNum, 1);
  // The former model stays on record after the switch.
  EXPECT_EQ(object->m_PrevModelNum, 0);
  EXPECT_EQ(object->m_Flags & GOBJ_CREATE_PENDING, GOBJ_CREATE_PENDING);
  EXPECT_TRUE(object->m_Changed);

  // Another class, a number out of range and an unknown name change nothing.
  for (const GAIParam& model : {GAIParam(2), GAIParam(3), GAIParam(-1)}) {
    EXPECT_TRUE(object->SetProperty("ModelNum", model));
  }
  EXPECT_TRUE(object->SetProperty("ModelName", GAIParam(CStr("nowhere"))));
  EXPECT_EQ(object->m_ModelNum, 1);
  EXPECT_TRUE(TakePackets().empty());

  // While an object loads, its model changes without a packet to the clients.
  object->m_Loading = true;
  object->SetProperty("ModelNum", GAIParam(0));
  EXPECT_EQ(object->m_ModelNum, 0);
  EXPECT_TRUE(TakePackets().empty());
}

TEST_F(GObjPropertiesTest, ModifiersChangeTheirPropertiesInOrder) {
  AddModel("tree");
  AddModel("oak");
  AddModel("hall", "GPlayer");
  GObj* object = AddObject();
  GObj* sender = AddObject();
  object->m_ModelNum = 0;
  object->m_PrevModelNum = 0;
  object->AddModifier("Belong", "+ 3");
  sender->Send(object, "ModelName", "= oak");
  // A null receiver is allowed and queues nothing, which is why three modifiers are counted and
  // not four.
  sender->Send(nullptr, "ModelName", "= oak");
  object->AddModifier("pos", "(1, 2, 3)");
  ASSERT_EQ(object->m_Modifiers.size(), 3u);
  EXPECT_EQ(object->m_Modifiers[1].SenderID, sender->m_ObjID);
  EXPECT_EQ(object->m_Modifiers[0].PropertyName, CStr("belong"));
  object->ApplyModifiers();
  EXPECT_TRUE(object->m_Modifiers.empty());
  // A new object's owner is 1000, so "+ 3" gives 1003. The other two modifiers assign instead of
  // adding.
  EXPECT_EQ(object->m_Belong, 1003);
  EXPECT_EQ(object->m_ModelNum, 1);
  EXPECT_EQ(object->m_PrevModelNum, 0);
  // Only the model change sends a packet; owner and position do not.
  EXPECT_EQ(TakePackets().size(), 1u);
  EXPECT_EQ(object->m_Pos.z, 3.0f);
}

// The return value tells whether the modifier suited the property, not whether it changed
// anything. A model of another class gives 1 yet leaves the model alone. A plain number for a
// position and an unknown property both give 0.
TEST_F(GObjPropertiesTest, ModifiersThatDoNotFitChangeNothing) {
  AddModel("tree");
  AddModel("hall", "GPlayer");
  GObj* object = AddObject();
  object->m_ModelNum = 0;
  GModifier model;
  model.PropertyName = "modelname";
  model.Parse("= hall");
  EXPECT_EQ(object->ApplyModifier(model), 1);
  EXPECT_EQ(object->m_ModelNum, 0);

  GModifier number;
  number.PropertyName = "pos";
  number.Parse("+ 5");
  EXPECT_EQ(object->ApplyModifier(number), 0);
  EXPECT_EQ(object->m_Pos.x, 0.0f);

  GModifier other;
  other.PropertyName = "hp";
  other.Parse("+ 5");
  EXPECT_EQ(object->ApplyModifier(other), 0);
  EXPECT_TRUE(TakePackets().empty());
}

TEST_F(GObjPropertiesTest, ObjectsServeAsPerkTargets) {
  GObj* object = AddObject();
  // Goes through the interface so that the calls take the path perks use; they must reach the same
  // properties and the same owner field.
  IPerkTarget& target = *object;
  EXPECT_EQ(target.GetPerkClassName(), CStr("GObj"));
  EXPECT_EQ(target.GetPerkProperty("Belong").GetInt(), 1000);
  GModifier modifier;
  modifier.PropertyName = "belong";
  modifier.Parse("= 2");
  target.ApplyPerkModifier(modifier);
  EXPECT_EQ(object->m_Belong, 2);
}

}  // namespace
