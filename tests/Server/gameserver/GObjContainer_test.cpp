/*
 * Checks how the object container hands out ids, lists and finds objects, creates them from models
 * and lets them go. An object enters through Add or one of the create calls, which draw on a
 * shared id counter and fill both the ordered list and the id map. Deletion has two steps: an
 * object is first only flagged, and RemoveDeleted later takes it out of the list and the map. The
 * tests therefore look at the list, the map and the counter together. The fixture's container,
 * models and recorded events are shared by the helpers used here.
 */
#include "Server/gameserver/GObjContainer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GObjTestSupport.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

using GObjContainerTest = GObjTest;

// After each add the counter is the larger of its old value and the id plus one. A given 10 lifts
// it from 3 to 11, a given 5 leaves it at 11, and the next free id is then 11. NewObjID returns
// the counter and raises it, even though no object is added.
TEST_F(GObjContainerTest, IdsFollowTheCounterAndAGivenIdRaisesIt) {
  // {given id, expected id, counter afterwards}
  const struct {
    int32_t Given;
    int32_t Expected;
    int32_t Counter;
  } rows[] = {{-1, 0, 1}, {-1, 1, 2}, {-1, 2, 3}, {10, 10, 11}, {5, 5, 11}, {-1, 11, 12}};
  for (const auto& row : rows) {
    GObj* object = AddObject(row.Given);
    EXPECT_EQ(object->m_ObjID, row.Expected) << row.Given;
    EXPECT_EQ(m_container.m_NextObjID, row.Counter) << row.Given;
    EXPECT_EQ(Find(row.Expected), object);
  }
  EXPECT_EQ(m_container.NewObjID(), 12);
  EXPECT_EQ(m_container.NewObjID(), 13);
}

TEST_F(GObjContainerTest, TheSameObjectAddedTwiceIsListedOnce) {
  GObj* object = AddObject(4);
  // Capturing starts after the first add, so the exact comparison sees only the warning of the
  // second one.
  LogCapture log;
  EXPECT_EQ(m_container.Add(object, 4), 4);
  EXPECT_EQ(log.Messages(),
            std::vector<std::string>{"warning: GObjContainer:Add(). Object with ObjID=4 already exist!"});
  EXPECT_EQ(m_container.GetObjects().size(), 1u);
}

// The clash gives the same warning as a repeated object, but here the newcomer is kept: it gets
// the counter's value, 4, since id 3 had raised it. The first object's entry must not be
// overwritten, or it could no longer be found.
TEST_F(GObjContainerTest, ASecondObjectUnderATakenIdGetsAFreshIdAndBothStayReachable) {
  GObj* first = AddObject(3);
  LogCapture log;
  GObj* second = AddObject(3);
  EXPECT_TRUE(log.Contains("warning: GObjContainer:Add(). Object with ObjID=3 already exist!"));
  EXPECT_EQ(second->m_ObjID, 4);
  EXPECT_EQ(Find(3), first);
  EXPECT_EQ(Find(4), second);
  EXPECT_EQ(m_container.GetObjects().size(), 2u);

  // Deleting either one never unlists the other.
  first->SetDeletedStatus(-1);
  // The status call only flags the object; this pass takes it out of the list and the map.
  m_container.RemoveDeleted();
  EXPECT_EQ(Find(3), nullptr);
  EXPECT_EQ(Find(4), second);
  EXPECT_EQ(m_container.GetObjects(), std::vector<GObj*>{second});
}

// The flagged neighbours 1 and 2 catch a loop that steps over the element after an erased one, and
// 5 covers the end of the list. Ids start at 0 here, so they equal the indexes.
TEST_F(GObjContainerTest, RemoveDeletedTakesAdjacentFlaggedObjectsInOnePassKeepingOrder) {
  std::vector<GObj*> objects;
  for (int i = 0; i < 6; ++i) objects.push_back(AddObject());
  for (int i : {1, 2, 5}) objects[static_cast<std::size_t>(i)]->Remove();
  m_container.RemoveDeleted();
  EXPECT_EQ(m_container.GetObjects(), (std::vector<GObj*>{objects[0], objects[3], objects[4]}));
  EXPECT_EQ(m_container.GetObjectMap().size(), 3u);
  EXPECT_EQ(Find(1), nullptr);
  EXPECT_EQ(Find(3), objects[3]);
}

// Names are matched with their case, so "scout" is passed over although it was added first. The
// derived player also comes first and has the same owner, yet GetPlayer must go past it to the
// exact GPlayer.
TEST_F(GObjContainerTest, LookupsByNameAndExactPlayerClass) {
  AddObject(-1, "scout");
  GObj* second = AddObject(-1, "Scout");
  GPlayerDerived* derived = AddObject<GPlayerDerived>();
  derived->m_Belong = 2;
  GPlayer* player = AddObject<GPlayer>();
  player->m_Belong = 2;
  EXPECT_EQ(m_container.GetEntityByObjName("Scout"), second);
  EXPECT_EQ(m_container.GetEntityByObjName("nobody"), nullptr);
  EXPECT_EQ(m_container.GetPlayer(2), player);
  EXPECT_EQ(m_container.GetPlayer(3), nullptr);
  EXPECT_EQ(Find(99), nullptr);
}

// Clear empties the objects, the models and the display names and resets the counter. Without the
// reset the next id would be 8, following the 7 given above.
TEST_F(GObjContainerTest, ClearStartsIdsAgainAtZero) {
  AddObject(7);
  AddModel("tree");
  m_container.SetObjectDisplayName("gate", CStrW(u"Gate"));
  m_container.Clear();
  EXPECT_TRUE(m_container.GetObjects().empty());
  EXPECT_EQ(m_container.m_Models.GetModelCount(), 0);
  EXPECT_TRUE(m_container.GetObjectDisplayName("gate").empty());
  EXPECT_EQ(AddObject()->m_ObjID, 0);
}

// With two models the valid numbers are 0 and 1, so 2 is the first one past the end. Model 1 is in
// range but its class cannot be made. Each refusal returns -1 and leaves no half-made object in
// the list.
TEST_F(GObjContainerTest, CreateEntityRefusesModelsOutOfRangeAndUnknownClasses) {
  AddModel("tree");
  AddModel("ghost", "GNoSuchClass");
  EXPECT_EQ(m_container.CreateEntity(-1, "a", CVector(), 0.0f, -1, -1), -1);
  EXPECT_EQ(m_container.CreateEntity(2, "a", CVector(), 0.0f, -1, -1), -1);
  EXPECT_EQ(m_container.CreateEntity(1, "a", CVector(), 0.0f, -1, -1), -1);
  EXPECT_EQ(m_container.CreateNewObject(1, "a", CVector(), 0.0f, -1, 2), -1);
  EXPECT_TRUE(m_container.GetObjects().empty());
}

// The model is the second one, so its number 1 cannot be mistaken for a default 0. A free id given
// from C++ is honoured, here 20. The model's 1.5 gives a collision radius of half that, 0.75.
TEST_F(GObjContainerTest, CreateEntityCopiesTheModelTurnsAndScalesTheRadius) {
  AddModel("tree");
  const int32_t model = AddModel("oak", "GObj", 1.5f, 0x8);
  const int32_t id = m_container.CreateEntity(model, "old oak", CVector(1, 2, 3), 90.0f, 7, 20);
  ASSERT_EQ(id, 20);
  GObj* oak = Find(id);
  EXPECT_EQ(oak->m_ModelNum, model);
  EXPECT_EQ(oak->m_PrevModelNum, model);
  EXPECT_EQ(oak->m_ParentID, 7);
  EXPECT_EQ(oak->m_Type, 0x8);
  EXPECT_EQ(oak->m_Name, CStr("old oak"));
  EXPECT_FLOAT_EQ(oak->m_ColRadius, 0.75f);
  EXPECT_NEAR(oak->GetAngle(), 90.0f, 1e-3f);
  // Compared as a whole, so a new object may carry no flag beyond these two.
  EXPECT_EQ(oak->m_Flags, GOBJ_CREATE_PENDING | GOBJ_VISIBLE);
  EXPECT_EQ(oak->GetRefCount(), 1);
}

TEST_F(GObjContainerTest, CreateNewObjectSetsTheOwner) {
  const int32_t model = AddModel("hall", "GPlayer");
  const int32_t id = m_container.CreateNewObject(model, "hall", CVector(), 0.0f, -1, 3);
  EXPECT_EQ(m_container.GetPlayer(3), Find(id));
}

// With a time to live of 5 and steps of one second the dummy goes at the sixth step, when the time
// is past and not merely reached. A time of 0 with erase hides it at the first step instead, and
// without erase nothing happens.
TEST_F(GObjContainerTest, DummyTimeToLiveDeletesOrHidesExactlyOnce) {
  const struct {
    float Ttl;
    bool Erase;
    float Steps;
    uint32_t Flag;
  } rows[] = {{5.0f, true, 6, GOBJ_DELETED}, {0.0f, true, 1, GOBJ_HIDDEN}, {5.0f, false, 6, 0}};
  for (const auto& row : rows) {
    const int32_t id = m_container.CreateDummy("banner", "flag", CVector(), 0.0f, 2.0f, -1, 1, row.Ttl, row.Erase);
    GObj* dummy = Find(id);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->m_EngineModelID, ServerEngineServices::kAnimatedModelBase + 1);
    EXPECT_FLOAT_EQ(dummy->m_ColRadius, 1.0f);
    // Drops the events of the creation and of earlier rows, so the counts below belong to this
    // dummy.
    m_events.Events.clear();
    for (int step = 0; step < 10; ++step) {
      // The steps go on after the end is reached to prove that the events do not repeat. Nothing
      // calls RemoveDeleted meanwhile, so the pointer stays usable.
      dummy->Update(1.0f, 2);
      EXPECT_EQ((dummy->m_Flags & (GOBJ_DELETED | GOBJ_HIDDEN)) != 0, step + 1 >= row.Steps && row.Flag != 0)
          << row.Ttl << " step " << step;
    }
    EXPECT_EQ(dummy->m_Flags & (GOBJ_DELETED | GOBJ_HIDDEN), row.Flag);
    EXPECT_EQ(m_events.Of(GE_END_TTL).size(), row.Flag ? 1u : 0u) << row.Ttl;
    EXPECT_EQ(m_events.Of(GE_OBJECT_DIE).size(), row.Flag == GOBJ_DELETED ? 1u : 0u) << row.Ttl;
  }
}

TEST_F(GObjContainerTest, ServerClassesAreCreatedByNameAndCloneEmpty) {
  for (const char* name : {"GObj", "GObjContainer"}) {
    ::Object* created = g_Kernel->New(name);
    ASSERT_NE(created, nullptr) << name;
    EXPECT_STREQ(created->GetClassName(), name);
    ::Object* clone = created->Clone();
    EXPECT_STREQ(clone->GetClassName(), name);
    delete clone;
    delete created;
  }
}

}  // namespace
