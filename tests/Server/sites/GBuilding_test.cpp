// Buildings on a running headless server: the model's zones, their places, kinds and owner,
// turning and moving, the enter and deploy points, the dynamic-quest switch and save games.

#include <cmath>
#include <string>
#include <vector>

#include "../../engine/script/ScriptTestSupport.h"
#include "../gameserver/XmlFixture.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/sites/GBuilding.h"
#include "Server/sites/GBuildingModelProperties.h"
#include "Server/support/TestClasses.h"
#include "SitesTestSupport.h"
#include "core/XmlDocument.h"

namespace {

// A site class of the tests: a building that keeps the events it hears, with the zones'
// record as towns and lairs have theirs.
class KeepBuilding : public GBuilding {
 public:
  // The record's name has to equal the Class attribute of kKeepModel and the name the properties
  // factory is registered under, as the three are matched by text. The parent record makes a keep
  // pass as a GBuilding in RT_DYNCAST.
  static rtClass* GetClassRecord() {
    static rtClass record = {"KeepBuilding", static_cast<int32_t>(sizeof(KeepBuilding)), &CreateInstance,
                             &GBuilding::GetClassRecord, -1, nullptr, 0};
    return &record;
  }
  static Object* CreateInstance() { return new KeepBuilding(); }
  rtClass* GetClass() const override { return GetClassRecord(); }
  // Keeps a copy first and then hands the event on, so the building still reacts as it would
  // without the recording.
  int OnEvent(const GAIEvent& event) override {
    Heard.push_back(event);
    return GBuilding::OnEvent(event);
  }
  std::vector<GAIEvent> Heard;
};

GModelProperties* NewKeepRecord() { return new GBuildingModelProperties(); }

// The first zone sets all three attributes, the second lies off to one side with a negative
// offset, and the third sets nothing, so that the defaults show.
const std::string kKeepModel =
    "<Building ModelName=\"Keep\" ModelFile=\"Keep\" Type=\"TYPE_DECOR\" Class=\"KeepBuilding\" Scale=\"1\">"
    "<Properties>"
    "<zone action=\"enter\" offset=\"1 2 3\" radius=\"4\"/>"
    "<zone action=\"defend\" offset=\"0 -20 0\" radius=\"15\"/>"
    "<zone/>"
    "</Properties></Building>";

const CVector kKeepPos(10.0f, 10.0f, 0.0f);

// Zone places come out of products with direction vectors and a rotation, so they are compared
// with a tolerance instead of exactly.
void ExpectNear(const CVector& actual, const CVector& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class BuildingTest : public SitesServerTest {
 protected:
  void SetUp() override {
    SitesServerTest::SetUp();
    UseTestClasses({KeepBuilding::GetClassRecord()});
    // The registration outlives a single test. The factory that stood there before is kept and put
    // back in TearDown.
    m_previous = RegisterModelProperties("KeepBuilding", &NewKeepRecord);
    m_engine.AnimatedModels = {"Keep", "Stone"};
    WriteModels(kKeepModel);
  }
  void TearDown() override {
    // The server goes first, so no level is still running when the factory for its model class
    // changes.
    SitesServerTest::TearDown();
    RegisterModelProperties("KeepBuilding", m_previous);
  }

  // The default owner 2 differs from player 1, whose troop the zone test sends in. The plain
  // static_cast holds because the model's class is KeepBuilding; a model of another class would
  // need a checked cast.
  KeepBuilding* NewKeep(int32_t belong = 2) {
    GObjContainer* container = m_server->GetContainer();
    const int32_t id = container->CreateNewObject(container->m_Models.GetModelNum("Keep"), "Keep", kKeepPos, 0.0f,
                                                  -1, belong);
    return static_cast<KeepBuilding*>(container->GetEntityByObjID(static_cast<uint32_t>(id)));
  }

  // A plain building without zones, as a model of the class "GBuilding" makes one.
  GBuilding* NewPlain() {
    // Made directly and not through CreateNewObject, so no model gives it zones. The place is set
    // before the container takes the object.
    auto* building = new GBuilding();
    building->AddRef();
    building->m_Pos = kKeepPos;
    m_server->GetContainer()->Add(building, -1);
    return building;
  }

  ModelPropertiesFactory m_previous = nullptr;
};

TEST(BuildingModelTest, ZonesAreReadInOrderWithTheirDefaults) {
  XmlFixture xml(kKeepModel);
  GBuildingModelProperties record;
  record.LoadFromXML(xml.Document(), xml.Root());
  ASSERT_EQ(record.zones.size(), 3u);
  EXPECT_EQ(record.zones[0].action, CStr("enter"));
  ExpectNear(record.zones[0].offset, CVector(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(record.zones[0].radius, 4.0f);
  EXPECT_EQ(record.zones[1].action, CStr("defend"));
  ExpectNear(record.zones[1].offset, CVector(0.0f, -20.0f, 0.0f));
  EXPECT_EQ(record.zones[1].radius, 15.0f);
  // A zone without attributes is still kept: it has an empty action, no offset and a radius of 10.
  EXPECT_TRUE(record.zones[2].action.empty());
  ExpectNear(record.zones[2].offset, CVector());
  EXPECT_EQ(record.zones[2].radius, 10.0f);

  // Here the zone stands directly under the Building element. Zones are read from inside
  // Properties, so the record stays empty.
  XmlFixture bare("<Building ModelName=\"Hut\"><zone action=\"enter\"/></Building>");
  GBuildingModelProperties none;
  none.LoadFromXML(bare.Document(), bare.Root());
  EXPECT_TRUE(none.zones.empty());
}

TEST(BuildingZoneKindTest, TheFirstKindTextInTheNameDecides) {
  // The kinds are tried in a fixed order, and the place of the text in the name does not matter.
  // "Keep_deploy_enter" is an enter zone because enter is tried before deploy, and
  // "Keep_enter_x_defend" is a defend zone because defend is tried before enter. Case counts, so
  // "Keep_Enter" has no kind.
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"Keep_defend", ZONE_DEFEND},        {"Keep_attack", ZONE_ATTACK}, {"Keep_spell", ZONE_SPELL},
      {"Keep_enter", ZONE_ENTER},          {"Keep_deploy", ZONE_DEPLOY}, {"Keep_square", ZONE_SQUARE},
      {"Keep_", ZONE_NONE},                {"Keep_Enter", ZONE_NONE},    {"Keep_deploy_enter", ZONE_ENTER},
      {"Keep_enter_x_defend", ZONE_DEFEND}, {"", ZONE_NONE},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(GBuilding::ZoneKindOf(name), kind) << name;
}

TEST_F(BuildingTest, TheModelsZonesStandAroundTheBuildingWithTheirKindsAndTheOwner) {
  StartLevel();
  KeepBuilding* keep = NewKeep();
  ASSERT_NE(keep, nullptr);
  ASSERT_EQ(keep->GetZoneCount(), 3);
  std::vector<GLocation*> zones = keep->GetZones();
  ASSERT_EQ(zones.size(), 3u);
  // A zone's name is the building's name, an underscore and the action, which leaves "Keep_" for
  // the zone without one. The kind is later read back out of this name.
  EXPECT_EQ(zones[0]->m_Name, CStr("Keep_enter"));
  // Facing (0, -1, 0), up (0, 0, 1): the right vector is (-1, 0, 0). A zone stands on the ground,
  // as a location read from a save game does.
  ExpectNear(zones[0]->m_Pos, CVector(8.0f, 9.0f, 0.0f));
  // The offset's x runs along the facing and its y along the right vector. For "1 2 3" that is 1 x
  // (0, -1) + 2 x (-1, 0) = (-2, -1), which takes (10, 10) to (8, 9); the 3 is not used.
  EXPECT_EQ(zones[0]->m_ColRadius, 4.0f);
  EXPECT_EQ(zones[0]->m_FeedBackParam.GetKind(), GAIPARAM_ID);
  EXPECT_EQ(zones[0]->m_FeedBackParam.GetInt(), ZONE_ENTER);
  EXPECT_EQ(zones[1]->m_Name, CStr("Keep_defend"));
  // The offset of -20 along the right vector (-1, 0, 0) gives +20 in x, so 10 becomes 30.
  ExpectNear(zones[1]->m_Pos, CVector(30.0f, 10.0f, 0.0f));
  EXPECT_EQ(zones[1]->m_FeedBackParam.GetInt(), ZONE_DEFEND);
  EXPECT_EQ(zones[2]->m_Name, CStr("Keep_"));
  EXPECT_EQ(zones[2]->m_ColRadius, 10.0f);
  EXPECT_EQ(zones[2]->m_FeedBackParam.GetInt(), ZONE_NONE);
  for (GLocation* zone : zones) {
    EXPECT_EQ(zone->m_ParentID, keep->m_ObjID);
    EXPECT_EQ(zone->m_Belong, 2);
    // These relation levels leave out the owner's own troops, which is why the next test hears
    // nothing of them.
    EXPECT_EQ(zone->m_Tolerance, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(zone->m_ModelNum, -1);
  }
  EXPECT_EQ(keep->GetChild(0), zones[0]);
  // An index outside 0 to 2 gives null, so a caller can walk the children until null comes back.
  EXPECT_EQ(keep->GetChild(-1), nullptr);
  EXPECT_EQ(keep->GetChild(3), nullptr);

  // The owner is passed on to the zones. They judge relations by their own m_Belong and would go
  // on reporting by the old owner otherwise.
  keep->SetBelong(5);
  for (GLocation* zone : zones) EXPECT_EQ(zone->m_Belong, 5);
}

TEST_F(BuildingTest, ATroopInAZoneIsReportedToTheBuildingWithTheZonesKind) {
  StartLevel();
  KeepBuilding* keep = NewKeep(2);
  // The place is the centre of the enter zone, and player 1 is not the keep's owner.
  TroopStandIn* troop = AddTroop(CVector(8.0f, 9.0f, 0.0f), 1);
  Tick(2);
  bool entered = false;
  for (const GAIEvent& event : keep->Heard) {
    if (event.EventID != GE_OBJECT_ENTERS_LOCATION || event.Param1.GetInt() != troop->m_ObjID) continue;
    // The troop also stands in the zone without a kind, about 2.2 from its centre at (10, 10) with
    // radius 10. Reports with ZONE_NONE may therefore come too, and it is enough that one report
    // names the enter zone.
    entered = entered || event.Param2.GetInt() == ZONE_ENTER;
  }
  EXPECT_TRUE(entered);

  // The building's own troops are not reported.
  keep->Heard.clear();
  TroopStandIn* own = AddTroop(CVector(8.0f, 9.0f, 0.0f), 2);
  Tick(2);
  // The first troop is still standing there and may cause events, so the check goes by the id and
  // does not ask for an empty list.
  for (const GAIEvent& event : keep->Heard) EXPECT_NE(event.Param1.GetInt(), own->m_ObjID);
}

TEST_F(BuildingTest, TheEnterAndDeployPointsComeFromTheLastMatchingZone) {
  StartLevel();
  GBuilding* plain = NewPlain();
  ExpectNear(plain->GetEnterPos(), kKeepPos);
  // Without a deploy zone the point lies 12 units ahead of the building: facing (0, -1, 0), 10 -
  // 12 = -2. The enter point falls back to the building's own place.
  ExpectNear(plain->GetDeployPos(), CVector(10.0f, -2.0f, 0.0f));

  KeepBuilding* keep = NewKeep();
  ExpectNear(keep->GetEnterPos(), CVector(8.0f, 9.0f, 0.0f));
  GObjContainer* container = m_server->GetContainer();
  for (const char* name : {"Keep_deploy_enter", "Keep_enter2"}) {
    auto* zone = new GLocation();
    zone->AddRef();
    container->Add(zone, -1);
    zone->m_Name = name;
    // The count is read before the zone is added, so the two zones stand at x = 3 and x = 4 and
    // each point tells which zone it came from.
    zone->m_Pos = CVector(static_cast<float>(keep->GetZoneCount()), 0.0f, 0.0f);
    keep->AddChild(zone);
  }
  // Zones added by hand carry no kind yet; this derives it from their names.
  keep->AssignZoneKinds();
  // Three zones match enter by now, the model's own and the two added ones. The last one wins, at
  // x = 4.
  ExpectNear(keep->GetEnterPos(), CVector(4.0f, 0.0f, 0.0f));
  // The deploy point goes by the text in the name and not by the kind: "Keep_deploy_enter" serves
  // as the deploy zone although its kind is ZONE_ENTER, as the last check shows.
  ExpectNear(keep->GetDeployPos(), CVector(3.0f, 0.0f, 0.0f));
  // Troops and armies ask the same points through the units library's interface.
  const GBuildingPoints* points = GBuildingPoints::Of(keep);
  ASSERT_NE(points, nullptr);
  ExpectNear(points->GetEnterPos(), CVector(4.0f, 0.0f, 0.0f));
  ExpectNear(points->GetDeployPos(), CVector(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(RT_DYNCAST(keep->GetChild(3), GLocation)->m_FeedBackParam.GetInt(), ZONE_ENTER);
}

TEST_F(BuildingTest, OnlyLocationsBecomeZonesAndRemovingTheBuildingRemovesThem) {
  StartLevel();
  KeepBuilding* keep = NewKeep();
  GObjContainer* container = m_server->GetContainer();
  GObj* stone = container->GetEntityByObjID(static_cast<uint32_t>(
      container->CreateNewObject(container->m_Models.GetModelNum("Stone"), "Stone", kKeepPos, 0.0f, -1, 1)));
  ASSERT_NE(stone, nullptr);
  // An object that is no location is turned away without a change to it, so its parent stays -1.
  // The next line adds a zone that is already there, which must not list it twice.
  keep->AddChild(stone);
  keep->AddChild(keep->GetChild(0));
  EXPECT_EQ(keep->GetZoneCount(), 3);
  EXPECT_EQ(stone->m_ParentID, -1);

  GObj* first = keep->GetChild(0);
  EXPECT_TRUE(keep->RemoveChild(first));
  EXPECT_FALSE(keep->RemoveChild(first));
  // Taking a zone off the list leaves its parent id as it was. The list alone decides what goes
  // with the building, which is why this zone is still alive at the end.
  EXPECT_EQ(first->m_ParentID, keep->m_ObjID);
  ASSERT_EQ(keep->GetZoneCount(), 2);

  // Removing the building empties its list, so the zones are copied out beforehand.
  std::vector<GLocation*> zones = keep->GetZones();
  keep->Remove();
  EXPECT_EQ(keep->GetZoneCount(), 0);
  EXPECT_FALSE(keep->IsAlive());
  for (GLocation* zone : zones) EXPECT_FALSE(zone->IsAlive());
  EXPECT_TRUE(first->IsAlive());
}

TEST_F(BuildingTest, ZonesTurnAndMoveWithTheBuilding) {
  StartLevel();
  KeepBuilding* keep = NewKeep();
  GLocation* defend = keep->GetZones()[1];
  ExpectNear(defend->m_Pos, kKeepPos + CVector(20.0f, 0.0f, 0.0f));
  const CVector dir = defend->m_Dir;
  // A quarter turn takes (x, y) to (-y, x): the defend zone's offset (20, 0) becomes (0, 20), and
  // the building's facing (0, -1) becomes (1, 0). The zone's own direction turns along.
  keep->SetRotation(static_cast<float>(M_PI / 2.0));
  ExpectNear(defend->m_Pos, kKeepPos + CVector(0.0f, 20.0f, 0.0f));
  ExpectNear(defend->m_Dir, CVector(-dir.y, dir.x, 0.0f));
  ExpectNear(keep->m_Dir, CVector(1.0f, 0.0f, 0.0f));

  // Ground 20 client units high: 2 server units.
  m_engine.GroundHeight = 20.0f;
  // Read after the turn, when the enter zone's offset is (1, -2). The move keeps that offset in x
  // and y, so the zone ends at (1, -2), and its height comes from the ground at the new place.
  const CVector enter = keep->GetZones()[0]->m_Pos;
  keep->MoveTo(CVector(0.0f, 0.0f, 0.0f));
  ExpectNear(keep->m_Pos, CVector(0.0f, 0.0f, 2.0f));
  ExpectNear(defend->m_Pos, CVector(0.0f, 20.0f, 2.0f));
  ExpectNear(keep->GetZones()[0]->m_Pos, CVector(enter.x - kKeepPos.x, enter.y - kKeepPos.y, 2.0f));
}

TEST_F(BuildingTest, TheDynamicQuestSwitchIsAPropertyAndAScriptMethod) {
  StartLevel();
  KeepBuilding* keep = NewKeep();
  // The name is given in lower case here and as "DynamicQuestMode" in the saved attribute;
  // property names are found regardless of case.
  EXPECT_EQ(keep->GetProperty(CStr("dynamicquestmode")).GetInt(), 1);
  EXPECT_EQ(keep->GetPropertyValue(PROP_BUILDING_DYNAMIC_QUEST_MODE).GetKind(), GAIPARAM_ID);
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "object");
  keep->SaveToXML(document.get(), element.get());
  // The switch is on by default, and a value equal to the default is not written. Only the changed
  // value 0 appears in the second element.
  EXPECT_EQ(element->GetAttribute("DynamicQuestMode"), nullptr);

  // The script reaches the building by its object name through the global container, so the name
  // given in NewKeep matters here.
  ASSERT_EQ(script_test::RunChunk(
                m_script, "C = GET_GLOBAL_OBJECT('g_ObjContainer'); C:GetEntityByObjName('Keep'):EnableDynamicQuest(0)"),
            SCRIPT_SUCCESS);
  EXPECT_EQ(keep->m_DynamicQuestMode, 0);
  EXPECT_EQ(keep->GetPropertyValue(PROP_BUILDING_DYNAMIC_QUEST_MODE).GetInt(), 0);
  ref_ptr<XmlNode> changed = document->CreateNode(XML_ELEMENT, "object");
  keep->SaveToXML(document.get(), changed.get());
  EXPECT_STREQ(changed->GetAttribute("DynamicQuestMode"), "0");
}

TEST_F(BuildingTest, ASavedBuildingGetsBackExactlyItsZones) {
  StartLevel();
  KeepBuilding* keep = NewKeep();
  keep->m_DynamicQuestMode = 0;
  const int32_t keepId = keep->m_ObjID;
  // Plain copies are kept because starting the second level replaces the objects, and pointers
  // into the first one would no longer hold.
  struct Saved {
    int32_t id;
    CStr name;
    CVector pos;
    int32_t kind;
  };
  std::vector<Saved> saved;
  for (GLocation* zone : keep->GetZones()) {
    saved.push_back({zone->m_ObjID, zone->m_Name, zone->m_Pos, zone->m_FeedBackParam.GetInt()});
  }
  Save(m_dir.File("save.xml"));

  StartLevel(m_dir.File("save.xml"));
  // The object id survives the save, so the loaded building is found under its old one.
  auto* loaded = RT_DYNCAST(m_server->GetContainer()->GetEntityByObjID(static_cast<uint32_t>(keepId)), GBuilding);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_DynamicQuestMode, 0);
  std::vector<GLocation*> zones = loaded->GetZones();
  ASSERT_EQ(zones.size(), saved.size());
  for (size_t i = 0; i < zones.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(zones[i]->m_ObjID, saved[i].id);
    EXPECT_EQ(zones[i]->m_Name, saved[i].name);
    ExpectNear(zones[i]->m_Pos, saved[i].pos);
    EXPECT_EQ(zones[i]->m_FeedBackParam.GetInt(), saved[i].kind);
    EXPECT_EQ(zones[i]->m_Belong, 2);
  }
  // Counts the locations of the whole level. If loading made the model's zones anew beside the
  // saved ones, there would be 6 and not 3.
  int32_t locations = 0;
  for (GObj* object : m_server->GetContainer()->GetObjects()) locations += RT_DYNCAST(object, GLocation) ? 1 : 0;
  EXPECT_EQ(locations, 3);
}

}  // namespace
