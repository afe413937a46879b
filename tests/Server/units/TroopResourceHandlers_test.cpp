// The troop's gathering handlers: the chest search in reach, the lead point while harvesting,
// and the timed stays at a mine and at the destination, with the mine's load and the notices.

#include "Server/units/TroopResourceHandlers.h"

#include <gtest/gtest.h>

#include "Server/gameserver/ChestServices.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GTroop.h"
#include "UnitTestSupport.h"
#include "core/XmlDocument.h"

namespace {

// Calls the troop's gathering handlers directly, without a game loop, on chests and mines made for
// the test. The fixture registers SiteRecord as the model data of both classes, loads the models
// and creates a troop of two peasants. A handler reads the site's id from the top of m_Stack1 and
// answers an integer signal; the chest search leaves the chest's id on top of m_Stack2. StayAt
// repeats a handler step by step, so the tests can check the final signal and the length of the
// stay.
constexpr char kResourceChestName[] = "GChest";
constexpr char kMineName[] = "GMine";

// The chest derives from GAllocObj so that Place can link it to the grid, where the search looks;
// the mine is a plain GObj, reached by id. The names are arrays because a string literal cannot be
// a template argument.
class ResourceChestStandIn final : public NamedStandIn<ResourceChestStandIn, kResourceChestName, GAllocObj> {};
class MineStandIn final : public NamedStandIn<MineStandIn, kMineName, GObj> {};

// The model figures the handlers ask of chests and mines.
class SiteRecord final : public GModelProperties {
 public:
  void LoadFromXML(XmlDocument* document, XmlNode* element) override {
    ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
    // Models without a Properties element, such as gold and drymine, keep the defaults: free for
    // any unit to take, and no resource model (-1).
    if (properties->IsNull()) return;
    ReadBoolAttr(properties.get(), "PlayerPickUp", PlayerPickUp);
    ReadIntAttr(properties.get(), "LoadingAmount", LoadingAmount);
    ReadTextAttr(properties.get(), "ResourceModel", ResourceName);
  }
  void ResolveModelNames() override {
    const GObjContainer* container = GObjContainer::Instance();
    if (container && !ResourceName.empty()) ResourceModel = container->m_Models.GetModelNum(ResourceName);
  }
  bool GetMineLoad(int32_t& resourceModel, int32_t& loadingAmount) const override {
    resourceModel = ResourceModel;
    loadingAmount = LoadingAmount;
    // True even while ResourceModel is -1, so a caller has to look at the number too: drymine
    // answers true with -1 and 50.
    return true;
  }

  bool PlayerPickUp = false;
  int32_t LoadingAmount = 50;
  int32_t ResourceModel = -1;
  CStr ResourceName;
};

GModelProperties* NewSiteRecord() { return new SiteRecord(); }

// Chests as the sites library answers for them: any unit takes a chest of a model without
// PlayerPickUp.
class RecordChests final : public ChestServices {
 public:
  // Stays installed as long as the fixture lives; the destructor puts the previous services back,
  // so no pointer to a dead object remains.
  RecordChests() : m_previous(GetChestServices()) { SetChestServices(this); }
  ~RecordChests() override { SetChestServices(m_previous); }
  bool CanTake(GObj& object, bool byPlayerUnit) override {
    const GObjContainer* container = GObjContainer::Instance();
    const auto* record =
        dynamic_cast<const SiteRecord*>(container->m_Models.GetModel(static_cast<uint32_t>(object.m_ModelNum)).Properties);
    // A model without a SiteRecord, such as rock, gives a null record and is refused. A relic is
    // granted to a player's unit only, gold to any.
    return record && (byPlayerUnit || !record->PlayerPickUp);
  }
  RepositoryItem TakeContents(GObj&) override { return {}; }
  void SetOffset(GObj&, const CVector&) override {}

 private:
  ChestServices* m_previous;
};

// A quarter is exact in binary, so 1.0 s counts down to exactly 0 in four steps and the expected
// step counts hold.
constexpr float kResourceStep = 0.25f;

class TroopResourceTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    UseTestClasses({ResourceChestStandIn::GetClassRecord(), MineStandIn::GetClassRecord(), GAllocObj::GetClassRecord()});
    // Registered before LoadModels so that the models below get SiteRecords; the former factories
    // are kept for TearDown.
    m_oldChest = RegisterModelProperties("GChest", &NewSiteRecord);
    m_oldMine = RegisterModelProperties("GMine", &NewSiteRecord);
    LoadModels("<Models>" + UnitModel("peasant", "ColRadius=\"0.5\" AttackRadius=\"10\"") +
               "<Troop ModelName=\"peasants\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
               "<Properties ChildModel=\"peasant\" amount=\"2\" RANK_dist=\"1\"/></Troop>"
               "<Gold ModelName=\"gold\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GChest\" Scale=\"1\"/>"
               "<Gold ModelName=\"relic\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GChest\" Scale=\"1\">"
               "<Properties PlayerPickUp=\"1\"/></Gold>"
               "<Mine ModelName=\"goldmine\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GMine\" Scale=\"1\">"
               "<Properties ResourceModel=\"gold\" LoadingAmount=\"30\"/></Mine>"
               "<Mine ModelName=\"drymine\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GMine\" Scale=\"1\"/>"
               "<Gold ModelName=\"rock\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GAllocObj\" Scale=\"1\"/>"
               "</Models>");
    m_container.m_GameRules.ResourceHarvest = 1.0f;
    SetTimeStep(kResourceStep);
    const int32_t id =
        m_container.CreateNewObject(m_container.m_Models.GetModelNum("peasants"), "troop", CVector(), 0.0f, -1, 1);
    m_troop = dynamic_cast<GTroop*>(m_container.GetEntityByObjID(static_cast<uint32_t>(id)));
    ASSERT_NE(m_troop, nullptr);
    ASSERT_EQ(m_troop->GetAmount(), 2);
    // The tests work on the top of both stacks, and back() needs an element there, so each level
    // gets one without parameters.
    m_troop->m_Stack2.push_back({});
    m_troop->m_Stack1.push_back({});
  }
  void TearDown() override {
    UnitTest::TearDown();
    RegisterModelProperties("GChest", m_oldChest);
    RegisterModelProperties("GMine", m_oldMine);
  }

  GObj* Place(const char* model, const CVector& pos) {
    const int32_t id = m_container.CreateNewObject(m_container.m_Models.GetModelNum(model), model, pos, 0.0f, -1, 1000);
    GObj* object = m_container.GetEntityByObjID(static_cast<uint32_t>(id));
    if (auto* placed = dynamic_cast<GAllocObj*>(object)) placed->LinkToGrid();
    return object;
  }

  // Steps the handler until it answers something else than 0; that answer and the steps taken.
  std::pair<int32_t, int32_t> StayAt(GAIParam (*handler)(GObj*), int32_t siteId) {
    // Only the site's id is replaced. A time-out already running goes on, which two of the tests
    // depend on.
    m_troop->m_Stack1.back().Params = {GAIParam(siteId)};
    for (int32_t step = 1; step <= 100; ++step) {
      const int32_t signal = handler(m_troop).GetInt();
      if (signal != 0) return {signal, step};
    }
    // The stay did not end; the bound keeps a handler that never finishes from hanging the run.
    return {0, 100};
  }

  int32_t UnitCommands(size_t index, int32_t id) const {
    int32_t n = 0;
    for (const AICommand& command : GAIState::Of(m_troop->GetUnits()[index].Unit)->m_Commands) n += command.ID == id;
    return n;
  }

  int32_t Gold() const { return m_troop->m_Repository.GetAmountByModel(m_container.m_Models.GetModelNum("gold")); }

  RecordChests m_chests;
  GTroop* m_troop = nullptr;
  ModelPropertiesFactory m_oldChest = nullptr;
  ModelPropertiesFactory m_oldMine = nullptr;
};

TEST_F(TroopResourceTest, TheChestFoundIsTheGridsFirstFreeChestInReach) {
  // Both are in reach but neither will do: rock is no chest, and relic is for player units only.
  // Signal 2 means nothing was found.
  Place("rock", CVector(1.0f, 0.0f, 0.0f));
  Place("relic", CVector(1.0f, 1.0f, 0.0f));
  EXPECT_EQ(TroopAIOnLookingForThing(m_troop).GetInt(), 2);
  GObj* far = Place("gold", CVector(30.0f, 0.0f, 0.0f));
  EXPECT_EQ(TroopAIOnLookingForThing(m_troop).GetInt(), 2);

  GObj* first = Place("gold", CVector(5.0f, 0.0f, 0.0f));
  Place("gold", CVector(2.0f, 0.0f, 0.0f));
  std::vector<GAllocObj*> order;
  // The same query yields the expected answer: the first gold chest in grid order, be it the one 5
  // away or the one 2 away. Distance does not decide within the reach of 10.
  GSpatialGrid::GetInstance()->QueryRadius(order, m_troop->GetCenter(), 10.0f);
  GObj* listedFirst = nullptr;
  for (GAllocObj* object : order) {
    if (!listedFirst && object->GetClassName() == CStr("GChest") && object->m_ModelNum == first->m_ModelNum) {
      listedFirst = object;
    }
  }
  ASSERT_NE(listedFirst, nullptr);
  EXPECT_EQ(TroopAIOnLookingForThing(m_troop).GetInt(), 1);
  EXPECT_EQ(m_troop->m_Stack2.back().Params.at(0).GetInt(), listedFirst->m_ObjID);
  EXPECT_NE(listedFirst, far);
}

TEST_F(TroopResourceTest, ATroopWithoutUnitsFindsNothing) {
  Place("gold", CVector(1.0f, 0.0f, 0.0f));
  // The gold is only 1 away, so it is the lack of units that makes the search fail and write no
  // parameter.
  m_troop->RemoveLastUnits(2);
  EXPECT_EQ(TroopAIOnLookingForThing(m_troop).GetInt(), 2);
  EXPECT_TRUE(m_troop->m_Stack2.back().Params.empty());
}

TEST_F(TroopResourceTest, HarvestingKeepsTheTroopBehindItsLeadingUnit) {
  m_troop->m_Flags |= GOBJ_HIDDEN;
  GUnit* lead = m_troop->GetUnits()[0].Unit;
  // The troop is put one length behind this unit, against its direction: x = 4 - 1 = 3, y
  // unchanged. It also takes over the direction and is shown again.
  lead->m_Pos = CVector(4.0f, 4.0f, 0.0f);
  lead->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(TroopAIOnHarvest(m_troop).GetInt(), 0);
  EXPECT_EQ(m_troop->m_Flags & GOBJ_HIDDEN, 0u);
  EXPECT_FLOAT_EQ(m_troop->m_Pos.x, 3.0f);
  EXPECT_FLOAT_EQ(m_troop->m_Pos.y, 4.0f);
  EXPECT_FLOAT_EQ(m_troop->m_Dir.x, 1.0f);
}

TEST_F(TroopResourceTest, LoadingAnnouncesTheTroopHidesItsUnitsAndTakesTheLoadAtTheEnd) {
  GObj* mine = Place("goldmine", CVector(3.0f, 0.0f, 0.0f));
  const auto [signal, steps] = StayAt(&TroopAIOnResourceLoading, mine->m_ObjID);
  EXPECT_EQ(signal, 1);
  // 1.0 s of 0.25 s steps, and the step that finds it run out.
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(Gold(), 30);
  EXPECT_EQ(m_troop->PathNum, GTroop::kOwnSpeedPathNum);
  EXPECT_FALSE(m_troop->IsTimeOutSet());
  // One notice over all five steps: it goes out as the stay starts, while the gold comes at its
  // end.
  ASSERT_EQ(m_events.Count(GE_OBJECT_ENTERS_OBJECT), 1);
  const GAIEvent& notice = m_events.Events.front();
  EXPECT_EQ(notice.RecipientID, mine->m_ObjID);
  EXPECT_EQ(notice.SenderID, m_troop->m_ObjID);
  EXPECT_EQ(notice.Param1.GetKind(), GAIPARAM_ID);
  EXPECT_EQ(notice.Param1.GetInt(), mine->m_ObjID);
  EXPECT_EQ(UnitCommands(0, 5), 1);
  EXPECT_EQ(UnitCommands(1, 5), 1);

  // The first stay cleared its time-out, so this one starts afresh. Its 30 gold join the item
  // already held: 60 in one entry.
  EXPECT_EQ(StayAt(&TroopAIOnResourceLoading, mine->m_ObjID).first, 1);
  EXPECT_EQ(Gold(), 60);
  EXPECT_EQ(m_troop->m_Repository.GetSize(), 1);
}

TEST_F(TroopResourceTest, LoadingWhereNoMineGivesAnythingEndsTheStayWithTheFailureSignal) {
  const int32_t rock = Place("rock", CVector(3.0f, 0.0f, 0.0f))->m_ObjID;
  const int32_t dry = Place("drymine", CVector(6.0f, 0.0f, 0.0f))->m_ObjID;
  // A plain object, a mine without a resource and an id under which nothing was placed fail alike,
  // and only after the full five steps.
  for (int32_t site : {rock, dry, 4711}) {
    const auto [signal, steps] = StayAt(&TroopAIOnResourceLoading, site);
    EXPECT_EQ(signal, 2) << site;
    EXPECT_EQ(steps, 5) << site;
  }
  EXPECT_TRUE(m_troop->m_Repository.IsEmpty());
}

TEST_F(TroopResourceTest, AStayStartedByAnotherHandlersTimeOutAnnouncesNothing) {
  GObj* mine = Place("goldmine", CVector(3.0f, 0.0f, 0.0f));
  // The handler takes the running time-out for its own stay and skips the start, and with it the
  // notice and the units' command 5. 0.5 s gives two steps and the one that finds it run out.
  m_troop->SetTimeOut(0.5f);
  const auto [signal, steps] = StayAt(&TroopAIOnResourceLoading, mine->m_ObjID);
  EXPECT_EQ(signal, 1);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(m_events.Count(GE_OBJECT_ENTERS_OBJECT), 0);
  EXPECT_EQ(UnitCommands(0, 5), 0);
}

TEST_F(TroopResourceTest, UnloadingAnnouncesTheTroopWhenTheStayIsOverAndKeepsItsGoods) {
  GObj* town = Place("rock", CVector(3.0f, 0.0f, 0.0f));
  m_troop->m_Repository.AddItem(RepositoryItem(m_container.m_Models.GetModelNum("gold"), 30));
  m_troop->m_Stack1.back().Params = {GAIParam(town->m_ObjID)};
  // This call starts the stay and gives the units command 5 but sends no notice yet, unlike
  // loading. StayAt goes on with the same time-out, so 4 more calls make five in all.
  EXPECT_EQ(TroopAIOnResourceUnloading(m_troop).GetInt(), 0);
  EXPECT_EQ(m_events.Count(GE_OBJECT_ENTERS_OBJECT), 0);
  EXPECT_EQ(UnitCommands(1, 5), 1);
  const auto [signal, steps] = StayAt(&TroopAIOnResourceUnloading, town->m_ObjID);
  EXPECT_EQ(signal, 1);
  EXPECT_EQ(steps, 4);
  ASSERT_EQ(m_events.Count(GE_OBJECT_ENTERS_OBJECT), 1);
  EXPECT_EQ(m_events.Events.back().RecipientID, town->m_ObjID);
  EXPECT_EQ(m_events.Events.back().SenderID, m_troop->m_ObjID);
  EXPECT_EQ(Gold(), 30);
}

}  // namespace
