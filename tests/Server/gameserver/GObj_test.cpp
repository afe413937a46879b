/*
 * Drives GObj through short scenes and checks fields, posted events, log lines and sent packets.
 * Time passes only through explicit Update calls, so positions and event counts follow from the
 * steps a test passes in. Objects that need an id, a parent or a target are added to the fixture's
 * container, while tests of plain state use an object on the stack. Helper services register
 * themselves globally for their lifetime and record what GObj asks of them. Objects with an AI
 * state queue their orders there; without one GObj carries them out itself.
 */
#include "Server/gameserver/GObj.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GObjTestSupport.h"
#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/GAIStateBase.h"
#include "Server/gameserver/GameMapServices.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

// A quarter turn in radians. SetRotation takes radians, while GetAngle answers in degrees.
constexpr float kHalfPi = 1.5707963f;

// Stands in as the global map service from construction to destruction and keeps the position of
// each stamped footprint. Declare it before the calls that stamp; its destructor sets the service
// back to null, so no pointer to a dead object remains.
struct RecordingMaps final : GameMapServices {
  RecordingMaps() { SetGameMapServices(this); }
  ~RecordingMaps() override { SetGameMapServices(nullptr); }
  void StampFootprint(const NodeFootprint& footprint) override { Stamped.push_back(footprint.Position); }
  std::vector<CVector> Stamped;
};

// Gives GObj a time step that the test chooses through Step. It is registered globally for its
// lifetime in the same way as RecordingMaps.
struct StepAI final : AIServices {
  StepAI() { SetAIServices(this); }
  ~StepAI() override { SetAIServices(nullptr); }
  uint16_t FindMatrix(const char*) override { return kNoMatrix; }
  void LoadMatrix(const char*) override {}
  float GetTimeStep() const override { return Step; }
  float Step = 0.0f;
};

// Keeps each pushed command and its first parameter at the same index of the two vectors. The
// other two parameters are dropped.
struct RecordingTestAIState final : GAIStateBase {
  void PushCommand(int32_t command, const GAIParam& param1, const GAIParam&, const GAIParam&) override {
    Commands.push_back(command);
    Targets.push_back(param1);
  }
  std::vector<int32_t> Commands;
  std::vector<GAIParam> Targets;
};

// Returning a state from GetAIState is what makes GObj push its orders as commands instead of
// carrying them out.
class ThinkingTestObj : public GObj {
 public:
  GAIStateBase* GetAIState() override { return &State; }
  RecordingTestAIState State;
};

TEST_F(GObjTest, ANewObjectHasTheDefaults) {
  // This object never enters the container, so its id stays -1.
  GObj object;
  EXPECT_EQ(object.m_Flags, GOBJ_CREATE_PENDING);
  EXPECT_EQ(object.m_Belong, 1000);
  EXPECT_EQ(object.m_Scale, 1.0f);
  EXPECT_EQ(object.m_ColRadius, 0.5f);
  EXPECT_EQ(object.GetAngle(), 0.0f);
  EXPECT_EQ(object.m_ObjID, -1);
  EXPECT_EQ(object.m_ParentID, -1);
  EXPECT_TRUE(object.IsAlive());
  EXPECT_TRUE(object.NeedsSend());
  EXPECT_EQ(object.m_LastServerPacket.ModelNum, 0xFFFF);
  EXPECT_EQ(object.m_LastServerPacket.ParentID, -1);
}

TEST_F(GObjTest, RotationAddsToTheFacing) {
  GObj object;
  object.SetRotation(kHalfPi);
  EXPECT_NEAR(object.m_Dir.x, 1.0f, 1e-6f);
  EXPECT_NEAR(object.m_Dir.y, 0.0f, 1e-6f);
  EXPECT_NEAR(object.GetAngle(), 90.0f, 1e-4f);
  object.SetRotation(kHalfPi);
  // 180 and -180 degrees are the same facing and rounding can give either, so only the size is
  // compared.
  EXPECT_NEAR(std::fabs(object.GetAngle()), 180.0f, 1e-4f);
}

TEST_F(GObjTest, SetToMarksAChangeOnlyForANewScale) {
  GObj object;
  object.m_Changed = false;
  // The position is new but the scale equals the default 1.0, so no change is marked.
  object.SetTo(CVector(1, 2, 3), 1.0f);
  EXPECT_FALSE(object.m_Changed);
  object.SetTo(CVector(1, 2, 3), 2.0f);
  EXPECT_TRUE(object.m_Changed);
  // The radius is half the diagonal of the size: sqrt(9 + 16) / 2 = 2.5.
  object.SetSize(CVector(3, 4, 0));
  EXPECT_FLOAT_EQ(object.m_ColRadius, 2.5f);
}

TEST_F(GObjTest, TimeToLiveEndsOnceEvenWhenUpdatesGoOn) {
  GObj* object = AddObject();
  object->m_TTLActive = true;
  object->m_TTL = 0.05f;
  // Without erasing, the end of the time to live hides the object and keeps it in the container,
  // so it can be shown again below.
  object->m_EraseAfterTTL = false;
  // This step brings the time to exactly 0 but posts nothing. The end is handled by a following
  // update, and the five updates in the loop must post it just once.
  object->Update(0.05f, 2);
  EXPECT_EQ(object->m_TTL, 0.0f);
  EXPECT_TRUE(m_events.Of(GE_END_TTL).empty());
  for (int i = 0; i < 5; ++i) object->Update(0.05f, 2);
  EXPECT_EQ(m_events.Of(GE_END_TTL).size(), 1u);
  EXPECT_EQ(object->m_Flags & GOBJ_HIDDEN, GOBJ_HIDDEN);
  // Shown again, it stays shown: the time to live is over.
  object->Show();
  object->Update(0.05f, 2);
  EXPECT_TRUE(object->IsAlive());
}

TEST_F(GObjTest, TimedWalkArrivesInTheSetTimeAndPostsTargetReached) {
  GObj* walker = AddObject();
  walker->SetWalkTime(2.0f);
  // WalkToPos takes client coordinates, while m_Pos is in server units, hence the conversion. Ten
  // units in 2 seconds give 2.5 after 0.5 seconds and 7.5 after 1.5.
  walker->WalkToPos(GObj::ServerToClient(CVector(10, 0, 0)), CVector());
  walker->Update(0.5f, 2);
  EXPECT_NEAR(walker->m_Pos.x, 2.5f, 1e-4f);
  walker->Update(1.0f, 2);
  EXPECT_NEAR(walker->m_Pos.x, 7.5f, 1e-4f);
  EXPECT_TRUE(m_events.Of(GE_TARGET_REACHED).empty());
  walker->Update(0.5f, 2);
  EXPECT_NEAR(walker->m_Pos.x, 10.0f, 1e-4f);
  ASSERT_EQ(m_events.Of(GE_TARGET_REACHED).size(), 1u);
  EXPECT_EQ(m_events.Of(GE_TARGET_REACHED)[0].SenderID, walker->m_ObjID);
  // The walk is over, so a further update must not post the event again.
  walker->Update(0.5f, 2);
  EXPECT_EQ(m_events.Of(GE_TARGET_REACHED).size(), 1u);
}

TEST_F(GObjTest, AWalkTowardsAnObjectThatLeavesEndsAtItsLastPosition) {
  GObj* target = AddObject();
  target->m_Pos = CVector(0, 8, 0);
  GObj* walker = AddObject();
  walker->SetWalkTime(2.0f);
  walker->WalkToID(target->m_ObjID);
  walker->Update(1.0f, 2);
  EXPECT_NEAR(walker->m_Pos.y, 4.0f, 1e-4f);
  // The walker gets no update between this move and the removal, so the last position it knows is
  // still y = 8, and the walk ends there and not at 6.
  target->m_Pos = CVector(0, 6, 0);
  target->Remove();
  // The target has to be out of the container before the walker's next update, which then finds no
  // object for the id and clears m_WalkTargetID.
  m_container.RemoveDeleted();
  walker->Update(0.5f, 2);
  EXPECT_EQ(walker->m_WalkTargetID, -1);
  walker->Update(0.5f, 2);
  EXPECT_NEAR(walker->m_Pos.y, 8.0f, 1e-4f);
  EXPECT_EQ(m_events.Of(GE_TARGET_REACHED).size(), 1u);
}

TEST_F(GObjTest, AWalkWithoutWalkTimeArrivesAtTheNextUpdate) {
  GObj* walker = AddObject();
  walker->SetTTL(3.0f);
  walker->WalkToPos(GObj::ServerToClient(CVector(5, 5, 0)), CVector());
  // With no walk time set, the walk takes over the time to live of 3.0. The object is nevertheless
  // at its goal after an update of only 0.1.
  EXPECT_EQ(walker->m_WalkTime, 3.0f);
  walker->Update(0.1f, 2);
  EXPECT_NEAR(walker->m_Pos.x, 5.0f, 1e-4f);
  EXPECT_EQ(m_events.Of(GE_TARGET_REACHED).size(), 1u);
}

TEST_F(GObjTest, AnimationEndsWithAnEvent) {
  GObj* object = AddObject();
  object->PlayAnimation(4, 1.0f);
  object->Update(0.6f, 2);
  EXPECT_EQ(object->m_AnimationID, 4);
  // 0.6 + 0.4 reaches the full second, which resets the id to -1 and posts the event.
  object->Update(0.4f, 2);
  EXPECT_EQ(object->m_AnimationID, -1);
  EXPECT_EQ(m_events.Of(GE_END_ANIMATION).size(), 1u);
}

TEST_F(GObjTest, SubscribersAndTheParentHearTheEvents) {
  GObj* parent = AddObject();
  GObj* object = AddObject();
  object->m_ParentID = parent->m_ObjID;
  object->Subscribe(GE_OBJECT_DIE, 7);
  // A repeated subscription must not add the id again, or the subscriber would hear each event
  // twice.
  object->Subscribe(GE_OBJECT_DIE, 7);
  object->Subscribe(GE_OBJECT_DIE, 9);
  // The parent is left out of the list because it is told anyway; the events below reach it once,
  // after the subscribers.
  object->Subscribe(GE_OBJECT_DIE, parent->m_ObjID);
  ASSERT_EQ(object->m_Recipients.size(), 1u);
  EXPECT_EQ(object->m_Recipients[0].Objects, (std::vector<int32_t>{7, 9}));

  // The status 5 travels to each recipient as the first parameter, of kind ID.
  object->SetDeletedStatus(5);
  const std::vector<GAIEvent> died = m_events.Of(GE_OBJECT_DIE);
  ASSERT_EQ(died.size(), 3u);
  const int32_t recipients[] = {7, 9, parent->m_ObjID};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(died[i].RecipientID, recipients[i]);
    EXPECT_EQ(died[i].SenderID, object->m_ObjID);
    EXPECT_EQ(died[i].Param1.GetKind(), GAIPARAM_ID);
    EXPECT_EQ(died[i].Param1.GetInt(), 5);
  }

  object->Unsubscribe(GE_OBJECT_DIE, 7);
  EXPECT_EQ(object->m_Recipients[0].Objects, std::vector<int32_t>{9});
  // An event that nobody has subscribed to has no entry, which is reported as -1.
  EXPECT_EQ(object->FindSubscription(GE_END_TTL), -1);
}

TEST_F(GObjTest, SubscribeAndUnsubscribeEventsChangeTheList) {
  GObj* object = AddObject();
  GAIEvent event;
  event.EventID = GE_SUBSCRIBE;
  // The sender of the event is the one who gets subscribed; Param1 only names the event wanted.
  event.SenderID = 12;
  event.Param1 = GAIParam(GE_END_TTL);
  EXPECT_EQ(object->OnEvent(event), 1);
  EXPECT_EQ(object->m_Recipients[0].Objects, std::vector<int32_t>{12});
  event.EventID = GE_UNSUBSCRIBE;
  EXPECT_EQ(object->OnEvent(event), 1);
  // The entry for the event stays in m_Recipients with an empty list.
  EXPECT_TRUE(object->m_Recipients[0].Objects.empty());
  event.EventID = GE_FREE;
  // OnEvent answers 1 for an event it handled and 0 for one it leaves alone.
  EXPECT_EQ(object->OnEvent(event), 0);

  // A script's subscription with a parameter of another kind is refused with a log line.
  LogCapture log;
  event.EventID = GE_SUBSCRIBE;
  // The number is that of GE_END_TTL, but its kind is float, and the kind decides. OnEvent still
  // returns 1, since the event counts as handled even when refused.
  event.Param1.SetFloat(11.0f);
  EXPECT_EQ(object->OnEvent(event), 1);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Error: event 2 from 12 needs an event id of kind ID"});
  EXPECT_TRUE(object->m_Recipients[0].Objects.empty());
  EXPECT_EQ(object->m_Recipients.size(), 1u);
}

TEST_F(GObjTest, ParentChainGivesOwnerAndPlayer) {
  GPlayer* player = AddObject<GPlayer>();
  GObj* army = AddObject();
  army->m_ParentID = player->m_ObjID;
  GObj* troop = AddObject();
  troop->m_ParentID = army->m_ObjID;
  GObj* lone = AddObject();
  GObj* orphan = AddObject();
  // No object has the id 500, so the chain is broken. GetOwner then gives null, whereas an object
  // without any parent is its own owner.
  orphan->m_ParentID = 500;

  EXPECT_EQ(troop->GetOwner(), player);
  EXPECT_EQ(troop->GetPlayer(), player);
  EXPECT_EQ(troop->GetParent(), army);
  EXPECT_EQ(player->GetPlayer(), player);
  // With no parent the search for the owner ends at the object itself, but there is no player to
  // be found.
  EXPECT_EQ(lone->GetOwner(), lone);
  EXPECT_EQ(lone->GetPlayer(), nullptr);
  EXPECT_EQ(orphan->GetOwner(), nullptr);
  EXPECT_EQ(orphan->GetParent(), nullptr);
}

TEST_F(GObjTest, AddingNoChildWarnsWithTheName) {
  GObj* object = AddObject(-1, "gate");
  LogCapture log;
  EXPECT_EQ(object->AddChild(static_cast<GObj*>(nullptr)), 0);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"warning: null object is added to gate"});
}

// Both radii are 0.5 by default, so the sum is 1.0. At exactly that distance the objects only
// touch, which does not count.
TEST_F(GObjTest, IntersectsByTheSumOfRadii) {
  GObj a;
  GObj b;
  b.m_Pos = CVector(0.99f, 0, 0);
  EXPECT_TRUE(a.Intersects(b));
  b.m_Pos = CVector(1.0f, 0, 0);
  EXPECT_FALSE(a.Intersects(b));
}

TEST_F(GObjTest, DummyNamesAndIdsPrintWithoutFailing) {
  // Alive for the whole test, so the check at the end covers the calls without a model too.
  testing_support::AssertCapture asserts;
  GObj object;
  EXPECT_EQ(object.GetType(), CStr("Undefined"));
  // The id -1 is printed as an unsigned number, hence 4294967295.
  EXPECT_EQ(object.GetDebugIdText(), CStr("4294967295 ttl=0.000"));
  AddModel("orc", "GObj", 1.0f, 0x2);
  // Runs after the model was added, so that the type name TYPE_ORC can be formed from "orc".
  m_container.m_Models.DefineGameConstants();
  object.m_ModelNum = 0;
  EXPECT_EQ(object.GetType(), CStr("TYPE_ORC"));
  EXPECT_TRUE(asserts.Expressions().empty());
}

TEST_F(GObjTest, SetToMapStampsTheFootprintAndTellsTheClients) {
  RecordingMaps maps;
  GObj* object = AddObject();
  // The engine has no footprint for the object yet, so nothing is stamped or sent and the object
  // stays off the map.
  object->SetToMap();
  EXPECT_FALSE(object->m_OnMap);
  EXPECT_TRUE(TakePackets().empty());

  NodeFootprint footprint;
  footprint.Position = CVector(3, 4, 0);
  footprint.Bitmap = {1, 1, 7};
  // Footprints are looked up by object id; from here on the same call succeeds and sends one
  // packet.
  m_engine.Footprints[object->m_ObjID] = footprint;
  object->SetToMap();
  EXPECT_TRUE(object->m_OnMap);
  ASSERT_EQ(maps.Stamped.size(), 1u);
  EXPECT_EQ(maps.Stamped[0].x, 3.0f);
  const std::vector<SentPacket> sent = TakePackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, SRV_CMD_MAKE_COLLISION_STUFF);
  EXPECT_EQ(sent[0].PackType, PACKET_SERVER);
  EXPECT_EQ(sent[0].ObjID, object->m_ObjID);
}

TEST_F(GObjTest, ALoadedMapRequestRunsAtTheSecondUpdate) {
  RecordingMaps maps;
  GObj* object = AddObject();
  NodeFootprint footprint;
  footprint.Bitmap = {1, 1, 7};
  m_engine.Footprints[object->m_ObjID] = footprint;
  object->m_SetToMapPending = true;
  // The first update leaves the request pending. The second one stamps the footprint and clears
  // the flag, so it runs once.
  object->Update(0.1f, 2);
  EXPECT_TRUE(maps.Stamped.empty());
  object->Update(0.1f, 2);
  EXPECT_EQ(maps.Stamped.size(), 1u);
  EXPECT_FALSE(object->m_SetToMapPending);
}

TEST_F(GObjTest, SnapToGroundTakesTheGroundHeightInServerUnits) {
  GObj object;
  object.m_Pos = CVector(1, 2, 9);
  // The engine's height is in client units, ten to one server unit: 25 becomes 2.5. The old height
  // of 9 plays no part.
  m_engine.GroundHeight = 25.0f;
  object.SnapToGround();
  EXPECT_EQ(object.m_Pos.x, 1.0f);
  EXPECT_EQ(object.m_Pos.y, 2.0f);
  EXPECT_FLOAT_EQ(object.m_Pos.z, 2.5f);
}

TEST_F(GObjTest, CoordinatesConvertAroundTheMapCentre) {
  // LEVELSIZE 4: half extent 64.
  EXPECT_EQ(GObj::ServerToClient(CVector(0, 0, 2)).x, 640.0f);
  // Height is only scaled, 2 * 10 = 20, while x is also shifted by the half extent: (0 + 64) * 10
  // = 640.
  EXPECT_EQ(GObj::ServerToClient(CVector(0, 0, 2)).z, 20.0f);
  const CVector back = GObj::ClientToServer(GObj::ServerToClient(CVector(-3, 5, 1)));
  EXPECT_NEAR(back.x, -3.0f, 1e-4f);
  EXPECT_NEAR(back.y, 5.0f, 1e-4f);
  EXPECT_NEAR(back.z, 1.0f, 1e-4f);
}

TEST_F(GObjTest, TimeOutCountsDownByTheTickStep) {
  StepAI ai;
  ai.Step = 0.5f;
  GObj object;
  object.SetTimeOut(1.0f);
  EXPECT_TRUE(object.IsTimeOutSet());
  // Two steps of 0.5 use up the 1.0 without reporting it. The third call returns true and clears
  // the time-out, so the end is reported once.
  EXPECT_FALSE(object.UpdateTimeOut());
  EXPECT_FALSE(object.UpdateTimeOut());
  EXPECT_TRUE(object.UpdateTimeOut());
  EXPECT_FALSE(object.IsTimeOutSet());
}

TEST_F(GObjTest, OrdersGoToTheAIStateWhenThereIsOne) {
  ThinkingTestObj* object = AddObject<ThinkingTestObj>();
  object->Hide();
  object->Show();
  object->WalkToID(4);
  // Opening and closing the stack only switches m_OpenQueue; no command is pushed for it.
  object->StackOpen();
  EXPECT_TRUE(object->State.m_OpenQueue);
  object->StackClose();
  EXPECT_FALSE(object->State.m_OpenQueue);
  // Hide and Show both push command 5, and the walk pushes 1 with the target's id as its first
  // parameter.
  EXPECT_EQ(object->State.Commands, (std::vector<int32_t>{5, 5, 1}));
  EXPECT_EQ(object->State.Targets[2].GetInt(), 4);
  // The hide order was only queued, so the object itself has not changed.
  EXPECT_TRUE(object->IsAlive());
}

TEST_F(GObjTest, OrderCommandsOfAThinkingObject) {
  ThinkingTestObj* object = AddObject<ThinkingTestObj>();
  GObj* target = AddObject(-1, "tower");
  object->AttackID(9);
  object->AttackObj(target);
  // A null target pushes nothing, and neither does the unknown name "nobody" below. That leaves
  // seven commands for nine orders.
  object->AttackObj(nullptr);
  object->HoldPosition();
  object->Stop();
  object->StackLoop();
  GAIParam point;
  // The point is given in client coordinates and has to arrive in the queue in server units, where
  // y is 3 again.
  point.SetVector(GObj::ServerToClient(CVector(2, 3, 0)));
  object->AttackWalk(point, GAIParam());
  object->AttackWalk(GAIParam(CStr("tower")), GAIParam());
  object->AttackWalk(GAIParam(CStr("nobody")), GAIParam());
  EXPECT_EQ(object->State.Commands, (std::vector<int32_t>{2, 2, 10, 4, 17, 7, 7}));
  EXPECT_EQ(object->State.Targets[0].GetInt(), 9);
  EXPECT_EQ(object->State.Targets[1].GetInt(), target->m_ObjID);
  EXPECT_NEAR(object->State.Targets[5].GetVector().y, 3.0f, 1e-4f);
  // The name was resolved to the object's id before the command was pushed.
  EXPECT_EQ(object->State.Targets[6].GetInt(), target->m_ObjID);
}

TEST_F(GObjTest, APlainObjectAttackWalksLikeAWalk) {
  GObj* target = AddObject(-1, "tower");
  target->m_Pos = CVector(4, 0, 0);
  GObj* walker = AddObject();
  walker->SetWalkTime(1.0f);
  // Without an AI state the attack walk is an ordinary walk to the named object: 4 units in 1
  // second, so 2 after half of it.
  walker->AttackWalk(GAIParam(CStr("tower")), GAIParam());
  walker->Update(0.5f, 2);
  EXPECT_NEAR(walker->m_Pos.x, 2.0f, 1e-4f);
  // An attack order does nothing here and must not stop the walk in progress.
  walker->AttackID(3);
  walker->Update(0.5f, 2);
  EXPECT_NEAR(walker->m_Pos.x, 4.0f, 1e-4f);
  EXPECT_EQ(m_events.Of(GE_TARGET_REACHED).size(), 1u);
}

// Supplying a repository is what lets an object hold things; the base object in the test below has
// none.
class StoreTestObj : public GObj {
 public:
  Repository* GetRepository() override { return &Store; }
  Repository Store;
};

TEST_F(GObjTest, ThingsGoInAndOutOfTheRepository) {
  AddModel("gold");
  AddModel("sword");
  StoreTestObj* store = AddObject<StoreTestObj>();
  store->AddThing("gold", 10);
  store->AddThing("gold", 5);
  // No model has this name, so nothing is stored. The size of 0 checked further down would show a
  // leftover entry.
  store->AddThing("nothing", 5);
  EXPECT_EQ(store->GetThingAmount("gold"), 15);
  // Only the 15 that are there can be given up, not the 20 asked for, and the emptied entry
  // disappears.
  EXPECT_EQ(store->GiveUpThing("gold", 20), 15);
  EXPECT_EQ(store->Store.GetSize(), 0);
  EXPECT_EQ(store->GiveUpThing("sword", 1), 0);
  // Without a repository, adding is ignored and the amount reads as 0.
  GObj* plain = AddObject();
  plain->AddThing("gold", 1);
  EXPECT_EQ(plain->GetThingAmount("gold"), 0);
}

}  // namespace
