// Locations on their own: the scan of the spatial grid with its troops, filters and timer,
// the properties, the script's object list and the saved state.

#include <limits>
#include <memory>
#include <vector>

#include "../gameserver/GObjTestSupport.h"
#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/GAllocObj.h"
#include "SitesTestSupport.h"
#include "core/XmlDocument.h"

namespace {

constexpr int32_t kLocationListener = 99;
constexpr float kLocationStep = 0.25f;

// Supplies the fixed time step for the locations. It registers itself when made and takes itself
// out when destroyed, so it has to live as long as locations are updated; as a member of the
// fixture it does.
class StepServices final : public AIServices {
 public:
  StepServices() { SetAIServices(this); }
  ~StepServices() override { SetAIServices(nullptr); }
  uint16_t FindMatrix(const char*) override { return kNoMatrix; }
  void LoadMatrix(const char*) override {}
  float GetTimeStep() const override { return kLocationStep; }
};

class LocationTest : public GObjTest {
 protected:
  void SetUp() override {
    GObjTest::SetUp();
    UseSitesClasses();
    // The grid has to be in place before the first object is added or moved, as locations find
    // others only through it.
    GSpatialGrid::SetInstance(&m_grid);
    m_location = AddObject<GLocation>(-1, "Gate");
    m_location->m_ColRadius = 5.0f;
    for (int32_t id : {GE_OBJECT_ENTERS_LOCATION, GE_OBJECT_LEAVES_LOCATION, GE_OBJECT_IN_LOCATION}) {
      m_location->Subscribe(id, kLocationListener);
    }
  }
  void TearDown() override {
    // The objects go first, while the grid they are linked into is still set. Taking the grid away
    // before that would leave them without it when they unlink.
    m_container.Clear();
    GSpatialGrid::SetInstance(nullptr);
    GObjTest::TearDown();
  }

  TroopStandIn* AddTroop(const CVector& pos, int32_t belong = 1) {
    auto* troop = AddObject<TroopStandIn>();
    troop->m_Belong = belong;
    auto* unit = AddObject<UnitStandIn>();
    unit->m_Belong = belong;
    unit->m_ParentID = troop->m_ObjID;
    // Only the unit is moved to the place. The location finds the unit in the grid and reaches the
    // troop through the unit's parent id, so owner and parent are set before the move.
    unit->MoveTo(pos);
    return troop;
  }

  // What the listener heard since the last call: event id and object id.
  std::vector<std::pair<int32_t, int32_t>> Heard() {
    std::vector<std::pair<int32_t, int32_t>> heard;
    for (const GAIEvent& event : m_events.Events) {
      if (event.RecipientID == kLocationListener) heard.emplace_back(event.EventID, event.Param1.GetInt());
    }
    // Drops the events for other recipients too, so each call starts from an empty record.
    m_events.Events.clear();
    return heard;
  }

  StepServices m_step;
  GSpatialGrid m_grid{4.0f, 4.0f, 64.0f, 128.0f, 128.0f, 64.0f};
  GLocation* m_location = nullptr;
};

using Reports = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(LocationTest, AFirstScanReportsATroopFoundThroughItsUnitAsEnteringAndInside) {
  TroopStandIn* troop = AddTroop(CVector(1.0f, 0.0f, 0.0f));
  m_location->Update(kLocationStep, 2);
  // Entering and being inside are reported in the same scan, in this order, and for the troop
  // only.
  EXPECT_EQ(Heard(), (Reports{{GE_OBJECT_ENTERS_LOCATION, troop->m_ObjID}, {GE_OBJECT_IN_LOCATION, troop->m_ObjID}}));
  // The unit is remembered beside its troop, although no event was posted for it.
  EXPECT_EQ(m_location->m_KnownIDs.size(), 2u);
  m_location->Update(kLocationStep, 2);
  // The second scan finds the same objects: they are already known, and the timer for inside
  // reports has not run out yet.
  EXPECT_TRUE(Heard().empty());
}

TEST_F(LocationTest, InsideReportsComeEveryLookingTimeOutAndATick) {
  TroopStandIn* troop = AddTroop(CVector(1.0f, 0.0f, 0.0f));
  int32_t inside = 0;
  // 3.0 s at 0.25 s a step are 12 ticks, and one more finds the timer run out, so reports are 13
  // ticks apart. 27 ticks are just enough to reach the one at tick 26.
  for (int32_t tick = 0; tick < 27; ++tick) {
    m_location->Update(kLocationStep, 2);
    for (const auto& [event, id] : Heard()) inside += event == GE_OBJECT_IN_LOCATION && id == troop->m_ObjID ? 1 : 0;
  }
  // At ticks 0, 13 and 26: 3.0 s of count-down plus the tick that finds it run out.
  EXPECT_EQ(inside, 3);
}

TEST_F(LocationTest, AnOwnedLocationReportsOnlyTheRelationsOfItsTolerance) {
  const int32_t mine = AddTroop(CVector(1.0f, 0.0f, 0.0f), 1)->m_ObjID;
  AddTroop(CVector(-1.0f, 0.0f, 0.0f), 2);
  m_location->m_LookingTimeOut = 100.0f;
  m_location->Update(kLocationStep, 2);
  Reports all = Heard();
  // A location without an owner reports both troops, each as entering and as inside: 2 x 2 = 4.
  EXPECT_EQ(all.size(), 4u);

  GLocation* owned = AddObject<GLocation>(-1, "Owned");
  owned->m_ColRadius = 5.0f;
  owned->m_Belong = 1;
  owned->Subscribe(GE_OBJECT_ENTERS_LOCATION, kLocationListener);
  owned->Update(kLocationStep, 2);
  // With an owner set, the tolerance a new location starts with lets the owner's own troop through
  // and holds back player 2's.
  EXPECT_EQ(Heard(), (Reports{{GE_OBJECT_ENTERS_LOCATION, mine}}));

  GLocation* none = AddObject<GLocation>(-1, "None");
  none->m_ColRadius = 5.0f;
  none->m_Belong = 1;
  // "Friends" is no relation's name, so the list ends up empty. An owned location with an empty
  // list reports nobody, not even its owner's troops.
  none->SetProperty("tolerance", GAIParam(CStr("Friends")));
  none->Subscribe(GE_OBJECT_ENTERS_LOCATION, kLocationListener);
  none->Update(kLocationStep, 2);
  EXPECT_TRUE(Heard().empty());
}

TEST_F(LocationTest, LeavingIsReportedOnceAndAVanishedObjectNotAtAll) {
  TroopStandIn* walker = AddTroop(CVector(1.0f, 0.0f, 0.0f));
  TroopStandIn* doomed = AddTroop(CVector(-1.0f, 0.0f, 0.0f));
  // The long time-out keeps further inside reports out of the way, so that only leaving can show
  // up below.
  m_location->m_LookingTimeOut = 100.0f;
  m_location->Update(kLocationStep, 2);
  Heard();
  for (GObj* object : m_container.GetObjects()) {
    // At 30 units the walker's unit is far outside the radius of 5. The troop leaves because none
    // of its units is found any more.
    if (object->m_ParentID == walker->m_ObjID) object->MoveTo(CVector(30.0f, 0.0f, 0.0f));
    if (object->m_ParentID == doomed->m_ObjID) object->SetDeletedStatus(-1);
  }
  doomed->SetDeletedStatus(-1);
  // The doomed troop is taken out of the container before the next scan. Its id leads to no object
  // then, so the location forgets it without a report.
  m_container.RemoveDeleted();
  m_events.Events.clear();
  m_location->Update(kLocationStep, 2);
  // The second scan shows that the walker was dropped from the known ids with the first report.
  m_location->Update(kLocationStep, 2);
  EXPECT_EQ(Heard(), (Reports{{GE_OBJECT_LEAVES_LOCATION, walker->m_ObjID}}));
}

TEST_F(LocationTest, AnInactiveLocationPostsNothingAndItsTimerStandsStill) {
  AddTroop(CVector(1.0f, 0.0f, 0.0f));
  m_location->SetProperty("active", GAIParam(CStr("0")));
  m_location->SetTimeOut(2.0f);
  m_location->Update(kLocationStep, 2);
  EXPECT_TRUE(Heard().empty());
  // An inactive location returns before it counts down or scans, so the timer keeps its value and
  // no id is remembered. Once active again, it would report those inside as entering.
  EXPECT_EQ(m_location->m_TimeOut, 2.0f);
  EXPECT_TRUE(m_location->m_KnownIDs.empty());
}

TEST_F(LocationTest, EveryEventCarriesTheFeedbackValue) {
  TroopStandIn* troop = AddTroop(CVector(1.0f, 0.0f, 0.0f));
  // The location hands this value on untouched as the second parameter. Buildings keep their
  // zone's kind here and so learn which zone an event came from.
  m_location->m_FeedBackParam = GAIParam(3);
  m_location->Update(kLocationStep, 2);
  for (const GAIEvent& event : m_events.Events) {
    if (event.RecipientID != kLocationListener) continue;
    EXPECT_EQ(event.SenderID, m_location->m_ObjID);
    EXPECT_EQ(event.Param1, GAIParam(troop->m_ObjID));
    EXPECT_EQ(event.Param2, GAIParam(3));
  }
}

TEST_F(LocationTest, PropertiesReadAndWriteInTheirOwnUnitsAndNames) {
  // The property counts in client units, ten to one server unit: 30 is stored as a radius of 3.0
  // and read back as 30.
  m_location->SetProperty("radius", GAIParam(CStr("30")));
  EXPECT_FLOAT_EQ(m_location->m_ColRadius, 3.0f);
  EXPECT_FLOAT_EQ(m_location->GetProperty("radius").GetFloat(), 30.0f);
  GAIParam notFinite;
  notFinite.SetFloat(std::numeric_limits<float>::quiet_NaN());
  // A value that is not finite is refused and the old radius stays.
  m_location->SetProperty("radius", notFinite);
  EXPECT_FLOAT_EQ(m_location->m_ColRadius, 3.0f);

  struct Case {
    const char* text;
    std::vector<int32_t> levels;
  };
  // Names and numbers may be mixed. Words that name no relation and numbers outside the levels are
  // left out, so "RS_ENEMY 2 -1" gives {1, 2}.
  for (const Case& c : {Case{"RS_ALLY RS_OWN", {3, 4}}, Case{"Friends", {}}, Case{"RS_ENEMY 2 -1", {1, 2}}}) {
    SCOPED_TRACE(c.text);
    m_location->SetProperty("tolerance", GAIParam(CStr(c.text)));
    EXPECT_EQ(m_location->m_Tolerance, c.levels);
  }
  m_location->SetProperty("tolerance", GAIParam(CStr("RS_NEUTRAL")));
  // Stored as a number and given back as a name, so the value that is read can be written again.
  EXPECT_EQ(m_location->GetProperty("tolerance").GetNameList(), std::vector<CStr>{CStr("RS_NEUTRAL")});
  m_location->SetProperty("TargetClasses", GAIParam(CStr("GTroop GUnit")));
  EXPECT_EQ(m_location->m_TargetClasses, (std::vector<CStr>{CStr("GTroop"), CStr("GUnit")}));
  EXPECT_EQ(m_location->GetProperty("ClassName").ToString(), CStr("GLocation"));
  EXPECT_EQ(m_location->GetPropertyFlag(PROP_MODEL_NAME), PROPERTY_SAVE_NEVER);
  EXPECT_EQ(m_location->m_Belong, -1);
}

TEST_F(LocationTest, TheObjectListFiltersByTheExactClassName) {
  TroopStandIn* troop = AddTroop(CVector(1.0f, 0.0f, 0.0f));
  m_location->Update(kLocationStep, 2);
  const std::vector<int32_t> all = m_location->GetObjList("").GetNumList();
  EXPECT_EQ(all.size(), 2u);
  // Null, an empty text and "All" mean no filter, and each gives the unit and the troop.
  EXPECT_EQ(m_location->GetObjList(nullptr).GetNumList(), all);
  EXPECT_EQ(m_location->GetObjList("All").GetNumList(), all);
  EXPECT_EQ(m_location->GetObjList("GTroop").GetNumList(), std::vector<int32_t>{troop->m_ObjID});
  // The class name is compared with its case, unlike property names, so this finds nothing.
  EXPECT_TRUE(m_location->GetObjList("gtroop").GetNumList().empty());
}

TEST_F(LocationTest, TheSavedStateHoldsTheKnownIdsAndTheFeedbackValue) {
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> state = document->CreateNode(XML_ELEMENT, "Runtime");
  document->LinkEndChild(state.get());
  m_location->SaveState(document.get(), state.get());
  // An empty list writes no attribute at all.
  EXPECT_EQ(state->GetAttribute("KnownIDs"), nullptr);

  // Negative numbers, words and numbers too large for 32 bits are skipped one by one, and the ids
  // after them are still read: 12 and 7 remain, in their order.
  state->SetAttribute("KnownIDs", "12 -1 7 x 99999999999");
  m_location->LoadState(document.get(), state.get());
  EXPECT_EQ(m_location->m_KnownIDs, (std::vector<int32_t>{12, 7}));
  // The element holds no feedback value, which leaves the parameter undefined.
  EXPECT_EQ(m_location->m_FeedBackParam.GetKind(), GAIPARAM_UNDEFINE);

  GLocation* copy = AddObject<GLocation>();
  // A text is used here where the zones hold a number, so the round trip has to keep the kind of
  // the value as well as its content.
  m_location->m_FeedBackParam = GAIParam(CStr("zone"));
  ref_ptr<XmlNode> saved = document->CreateNode(XML_ELEMENT, "Runtime");
  m_location->SaveState(document.get(), saved.get());
  EXPECT_STREQ(saved->GetAttribute("KnownIDs"), "12 7");
  copy->LoadState(document.get(), saved.get());
  EXPECT_EQ(copy->m_KnownIDs, m_location->m_KnownIDs);
  EXPECT_EQ(copy->m_FeedBackParam, m_location->m_FeedBackParam);
}

}  // namespace
