/*
 * Gives an army orders, events and updates by direct calls and checks what comes out at its edges.
 * An order ends as a command waiting in each troop concerned, events that the army passes on
 * collect in m_events, and acknowledgements are read from the packets sent to the local view. No
 * server tick runs here, so a test that needs the army to drop lost troops or recompute its
 * position calls Update itself. Building an army can leave events and packets behind, so tests
 * that count them empty those stores just before the step they check.
 */
#include "Server/units/GArmy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "ArmyTestSupport.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/XmlFixture.h"
#include "Server/units/GBuildingPoints.h"
#include "core/XmlDocument.h"

namespace {

constexpr float kEps = 1e-4f;

inline constexpr char kTownName[] = "GTown";
inline constexpr char kChestName[] = "GChest";

// A town of the sites library as the army sees it: troops come out at its gate.
class TownStandIn : public NamedStandIn<TownStandIn, kTownName, GObj>, public GBuildingPoints {
 public:
  CVector GetEnterPos() const override { return m_Pos; }
  // A fixed point away from the town's own position, so that a test can tell a troop sent to the
  // gate from one sent to the town.
  CVector GetDeployPos() const override { return CVector(5.0f, -7.0f, 0.0f); }
};

class ChestStandIn : public NamedStandIn<ChestStandIn, kChestName, GObj> {};

// The troop's one command: its id and parameters.
const AICommand& OnlyCommand(const GTroop& troop) {
  // This check does not stop the test, so the function must still return something when the troop
  // has no command. The empty command is static because a reference to it leaves the function.
  EXPECT_EQ(troop.m_Commands.size(), 1u);
  static const AICommand none;
  return troop.m_Commands.empty() ? none : troop.m_Commands.back();
}

// Compares x and y only; the height plays no part in the formation checks.
void ExpectNear(const CVector& actual, const CVector& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kEps) << what;
  EXPECT_NEAR(actual.y, expected.y, kEps) << what;
}

TEST_F(ArmyTest, WalkOrderFormsTheTroopsInBlocksByProfession) {
  GTroop* bows = AddTroop("bows", CVector(-20.0f, 0.0f, 0.0f));
  GTroop* left = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* right = AddTroop("swords", CVector(-20.0f, -20.0f, 0.0f));
  // The archers are added first on purpose: the order of the troops after the command must come
  // from their professions, not from the order in which they joined.
  GArmy* army = AddArmy({bows, left, right});
  army->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  GAIParam target;
  target.SetVector(CVector(20.0f, 0.0f, 0.0f));
  GAIParam facing;
  // A length of 3 shows that the facing is normalised: the troops are expected to receive (1, 0,
  // 0).
  facing.SetVector(CVector(3.0f, 0.0f, 0.0f));

  // A formation order answers 1 even for three troops, whereas the walk to an object further down
  // answers 2 for its two troops.
  EXPECT_EQ(army->Command(GArmy::kWalk, target, facing), 1);

  // The melee block first, then the archers behind it.
  ASSERT_EQ(army->GetTroops(), (std::vector<GTroop*>{left, right, bows}));
  // Two columns; the sword block is (3.75 + 1) x 2 = 9.5 apart and centred on the target.
  const float s = (left->m_ColRadius + 1.0f) * 2.0f;
  EXPECT_FLOAT_EQ(s, 9.5f);
  // The swords share one row at y = -9.5 / 2 = -4.75 and +4.75. The archers are alone in their
  // row, hence y = 0, and stand at x = 20 - 2 - 9.5 = 8.5.
  const struct {
    GTroop* troop;
    CVector slot;
  } expected[] = {
      {left, CVector(20.0f, -4.75f, 0.0f)},
      {right, CVector(20.0f, 4.75f, 0.0f)},
      // One row of swords and the gap of 2 in front of the archers.
      {bows, CVector(20.0f - 2.0f - s, 0.0f, 0.0f)},
  };
  for (const auto& e : expected) {
    const AICommand& command = OnlyCommand(*e.troop);
    EXPECT_EQ(command.ID, GArmy::kWalk);
    ASSERT_EQ(command.Params.size(), 2u);
    ExpectNear(command.Params[0].GetVector(), e.slot, "slot");
    ExpectNear(command.Params[1].GetVector(), CVector(1.0f, 0.0f, 0.0f), "facing");
  }
}

TEST_F(ArmyTest, TurningAboutKeepsEachTroopOnItsSide) {
  GTroop* first = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* second = AddTroop("swords", CVector(-20.0f, -20.0f, 0.0f));
  GArmy* army = AddArmy({first, second});
  army->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  // Tells the side by the sign of the slot's y. The test fixes no side in advance; it only demands
  // that the two differ and that both stay the same after the turn.
  auto sideOf = [](const GTroop& troop) { return troop.m_Commands.back().Params[0].GetVector().y > 0.0f; };
  army->PlaceFormation(GArmy::kWalk, CVector(30.0f, 0.0f, 0.0f), CVector(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(army->GetTroops(), (std::vector<GTroop*>{first, second}));
  const bool firstSide = sideOf(*first);
  EXPECT_NE(sideOf(*second), firstSide);

  // Facing the other way mirrors the columns, so the same list order would make the troops swap
  // sides and cross each other. The army reverses its list instead: the first troop moves from
  // index 0 to index 1 and keeps its side.
  army->PlaceFormation(GArmy::kWalk, CVector(-30.0f, 0.0f, 0.0f), CVector(-1.0f, 0.0f, 0.0f));
  EXPECT_EQ(army->GetTroops(), (std::vector<GTroop*>{second, first}));
  EXPECT_EQ(sideOf(*first), firstSide);
  EXPECT_NE(sideOf(*second), firstSide);
}

TEST_F(ArmyTest, FacingOfNoLengthKeepsTheArmysFacing) {
  GTroop* troop = AddTroop("swords", CVector(0.0f, 0.0f, 0.0f));
  GArmy* army = AddArmy({troop});
  army->m_Dir = CVector(0.0f, 2.0f, 0.0f);
  // A facing only 0.0005 long counts as none. The army's own direction is used in its place and is
  // normalised too, from (0, 2) to (0, 1).
  EXPECT_TRUE(army->PlaceFormation(GArmy::kWalk, CVector(10.0f, 10.0f, 0.0f), CVector(0.0005f, 0.0f, 0.0f)));
  ExpectNear(OnlyCommand(*troop).Params[1].GetVector(), CVector(0.0f, 1.0f, 0.0f), "facing");
}

TEST_F(ArmyTest, FormationListsEveryTroopOnceAndTheUngroupedLast) {
  GTroop* golems = AddTroop("golems", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* banner = AddTroop("banner", CVector(-20.0f, 0.0f, 0.0f));
  GTroop* swords = AddTroop("swords", CVector(-20.0f, -20.0f, 0.0f));
  GTroop* farmers = AddTroop("farmers", CVector(20.0f, -20.0f, 0.0f));
  // The banner model names no child model, so its troop has no units; the formation has to cope
  // with that.
  ASSERT_EQ(banner->GetAmount(), 0);
  GArmy* army = AddArmy({golems, banner, swords, farmers});
  army->m_Dir = CVector(1.0f, 0.0f, 0.0f);

  // The second round starts from the list that the first one rearranged, so a troop listed twice,
  // lost or shuffled by repeated sorting would show up here.
  for (int order = 0; order < 2; ++order) {
    EXPECT_TRUE(army->PlaceFormation(GArmy::kWalk, CVector(30.0f, 0.0f, 0.0f), CVector(1.0f, 0.0f, 0.0f)));
    // Swords, then the civilians of the "any profession" block; golems and the empty troop
    // join no group and follow in their order.
    EXPECT_EQ(army->GetTroops(), (std::vector<GTroop*>{swords, farmers, golems, banner})) << order;
  }
  // Two orders were given but one command remains: a new formation order replaces the earlier one
  // instead of queueing behind it. Troops outside the groups keep their place in the army yet
  // receive no command.
  EXPECT_EQ(swords->m_Commands.size(), 1u);
  EXPECT_EQ(farmers->m_Commands.size(), 1u);
  EXPECT_TRUE(golems->m_Commands.empty());
  EXPECT_TRUE(banner->m_Commands.empty());
}

TEST_F(ArmyTest, SelectedArmyAcknowledgesOrdersThatSomeTroopTook) {
  GTroop* bows = AddTroop("bows", CVector(-20.0f, 0.0f, 0.0f));
  GTroop* swords = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  // The stronger troop is second in the army, so the check on the speaker below fails if the army
  // merely picks its first troop.
  swords->m_Strength = 100.0f;
  bows->m_Strength = 50.0f;
  GArmy* army = AddArmy({bows, swords});
  GiveToPlayer(*army);
  army->Select();
  // Throws away what creating and selecting the army sent, so that the counts below belong to the
  // orders alone.
  TakePackets();
  GAIParam point;
  point.SetVector(CVector(10.0f, 0.0f, 0.0f));
  const struct {
    int32_t kind;
    GAIParam p1;
    int sounds;
    uint8_t code;
  } orders[] = {
      {GArmy::kWalk, point, 1, GArmy::kWalkSound},
      {GArmy::kAttackWalk, point, 1, GArmy::kWalkSound},
      {GArmy::kAttack, GAIParam(bows->m_ObjID), 1, GArmy::kAttackSound},
      {GArmy::kHold, GAIParam(), 1, GArmy::kAttackSound},
      {GArmy::kStop, GAIParam(), 0, 0},
      // A walk to an object that is not there reaches no troop and is not acknowledged.
      {GArmy::kWalk, GAIParam(9999), 0, 0},
  };
  for (const auto& order : orders) {
    army->Command(order.kind, order.p1, GAIParam());
    const std::vector<SentPacket> sounds = TakeSounds();
    ASSERT_EQ(static_cast<int>(sounds.size()), order.sounds) << order.kind;
    // The count was checked just above, so an empty list here means an order that is meant to be
    // silent and has no record to read.
    if (sounds.empty()) continue;
    const std::vector<uint8_t>& b = sounds[0].Bytes;
    ASSERT_EQ(b.size(), 35u);
    // The strongest troop speaks through its first unit.
    int32_t objId = 0;
    std::memcpy(&objId, b.data(), 4);
    EXPECT_EQ(objId, swords->GetUnits().front().Unit->m_ObjID);
    EXPECT_EQ(b[4], SRV_CMD_UPDATESOUND);
    EXPECT_EQ(b[5], PACKET_SERVER);
    EXPECT_EQ(b[18], 0xFF);
    EXPECT_EQ(b[19], 0xFF);
    EXPECT_EQ(b[20], 0xFF);
    EXPECT_EQ(b[21], 0xFF);
    EXPECT_EQ(b[22], 0);
    int32_t parent = 0;
    std::memcpy(&parent, b.data() + 24, 4);
    EXPECT_EQ(parent, -1);
    EXPECT_EQ(b[28], order.code);
    const size_t zeros[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 23, 29, 30, 31, 32, 33, 34};
    // Together with the checks above this covers all 35 bytes of the record, so a field that is
    // shifted or left unset is noticed.
    for (size_t z : zeros) EXPECT_EQ(b[z], 0) << z;
  }
  army->Deselect();
  // The same walk was acknowledged while the army was selected; deselecting is the one thing that
  // makes it silent.
  army->Command(GArmy::kWalk, point, GAIParam());
  EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(ArmyTest, WalkToAnObjectSendsEveryTroopToIt) {
  GTroop* first = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* second = AddTroop("bows", CVector(-20.0f, -20.0f, 0.0f));
  GTroop* enemy = AddTroop("swords", CVector(20.0f, 0.0f, 0.0f), 2);
  GArmy* army = AddArmy({first, second});
  GAIParam facing;
  facing.SetVector(CVector(1.0f, 0.0f, 0.0f));
  // The result is the number of troops that took the order. No formation is built for an object as
  // target; each troop gets the id itself.
  EXPECT_EQ(army->Command(GArmy::kWalk, GAIParam(enemy->m_ObjID), facing), 2);
  for (const GTroop* troop : {first, second}) {
    const AICommand& command = OnlyCommand(*troop);
    EXPECT_EQ(command.ID, GArmy::kWalk);
    // The facing is not passed on.
    ASSERT_EQ(command.Params.size(), 1u);
    EXPECT_EQ(command.Params[0], GAIParam(enemy->m_ObjID));
  }
}

TEST_F(ArmyTest, AttackedTroopMakesItsIdleNeighboursRetaliate) {
  GTroop* attacked = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* bows = AddTroop("bows", CVector(-20.0f, 0.0f, 0.0f));
  GTroop* farmers = AddTroop("farmers", CVector(-20.0f, -20.0f, 0.0f));
  GTroop* banner = AddTroop("banner", CVector(20.0f, -20.0f, 0.0f));
  GTroop* enemy = AddTroop("swords", CVector(20.0f, 20.0f, 0.0f), 2);
  GArmy* army = AddArmy({attacked, bows, farmers, banner});
  auto* watcher = AddObject<GObj>(1);
  army->Subscribe(GE_UNDER_ATTACK, watcher->m_ObjID);
  // Building the troops and subscribing may have raised events; the count and the indices below
  // rely on starting from none.
  m_events.Events.clear();

  GAIEvent attack;
  attack.EventID = GE_UNDER_ATTACK;
  attack.SenderID = attacked->m_ObjID;
  attack.Param1 = GAIParam(enemy->m_ObjID);
  EXPECT_EQ(army->OnEvent(attack), 1);

  // Of the four troops only the archers answer: the attacked troop has its own fight, the farmers
  // are civilians and the banner has no units.
  ASSERT_EQ(bows->m_Commands.size(), 1u);
  EXPECT_EQ(bows->m_Commands[0].ID, GArmy::kRetaliate);
  EXPECT_EQ(bows->m_Commands[0].Params[0], GAIParam(enemy->m_ObjID));
  EXPECT_EQ(bows->m_Commands[0].Remove, 1);
  EXPECT_TRUE(attacked->m_Commands.empty());
  EXPECT_TRUE(farmers->m_Commands.empty());
  EXPECT_TRUE(banner->m_Commands.empty());
  // The watcher and the army's parent hear of it.
  ASSERT_EQ(m_events.Count(GE_UNDER_ATTACK), 2);
  EXPECT_EQ(m_events.Events[0].RecipientID, watcher->m_ObjID);
  // The army reports that it is under attack without naming the attacker, although the troop's
  // event carried the id.
  EXPECT_EQ(m_events.Events[0].Param1.GetKind(), GAIPARAM_UNDEFINE);

  // An attacker given as anything but an object id is no attack.
  attack.Param1 = GAIParam(CStr("7"));
  m_events.Events.clear();
  army->OnEvent(attack);
  EXPECT_TRUE(m_events.Events.empty());
}

TEST_F(ArmyTest, TroopEventsReachTheArmysSubscribers) {
  GTroop* first = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* second = AddTroop("swords", CVector(-20.0f, -20.0f, 0.0f));
  GArmy* army = AddArmy({first, second});
  auto* watcher = AddObject<GObj>(1);
  for (int32_t id : {GE_OBJECT_DIE_SENSE, GE_ENEMY_LOST, GE_ENEMY_DESTROYED, GE_OBJECT_ENTERS_OBJECT}) {
    army->Subscribe(id, watcher->m_ObjID);
  }
  // Clears the store first and returns a copy of it, so each result holds just the events of that
  // one delivery and survives the next call.
  auto deliver = [&](int32_t id, const GAIParam& p1) {
    m_events.Events.clear();
    GAIEvent event;
    event.EventID = id;
    event.SenderID = first->m_ObjID;
    event.Param1 = p1;
    EXPECT_EQ(army->OnEvent(event), 1);
    return m_events.Events;
  };
  // Sensed death only while one troop is left.
  EXPECT_TRUE(deliver(GE_OBJECT_DIE_SENSE, GAIParam()).empty());
  // Two events come of one: the first goes to the subscriber and the second to the army's parent.
  std::vector<GAIEvent> sent = deliver(GE_ENEMY_LOST, GAIParam(55));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Param1, GAIParam(55));
  EXPECT_EQ(sent[1].RecipientID, army->m_ParentID);
  // The same number given as a text is not an object id, and the army passes nothing on.
  EXPECT_TRUE(deliver(GE_ENEMY_DESTROYED, GAIParam(CStr("55"))).empty());
  // Here the army adds what the listener could not know otherwise: the second parameter names the
  // troop that sent the event.
  sent = deliver(GE_OBJECT_ENTERS_OBJECT, GAIParam(77));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Param1, GAIParam(77));
  EXPECT_EQ(sent[0].Param2, GAIParam(first->m_ObjID));

  // The troop's death drops it and names its killer.
  GAIEvent death;
  death.EventID = GE_OBJECT_DIE;
  death.SenderID = second->m_ObjID;
  death.Param1 = GAIParam(42);
  army->OnEvent(death);
  EXPECT_EQ(army->GetTroops(), std::vector<GTroop*>{first});
  EXPECT_EQ(army->LastDamageObjID, 42);
  // The same event from the same troop was held back above while two troops lived. With the second
  // one gone it is passed on, to subscriber and parent.
  ASSERT_EQ(deliver(GE_OBJECT_DIE_SENSE, GAIParam()).size(), 2u);
}

TEST_F(ArmyTest, ArmyDropsLostTroopsAndDeletesItselfWithoutThem) {
  GTroop* first = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* second = AddTroop("bows", CVector(-20.0f, -20.0f, 0.0f));
  GArmy* army = AddArmy({first, second});
  army->LastDamageObjID = 13;
  army->Update(0.1f, 2);
  // Its place and facing are the troops' means.
  const CVector mean = (first->GetCenter() + second->GetCenter()) * 0.5f;
  ExpectNear(army->m_Pos, mean, "position");
  // The slowest troop sets the pace: the swords walk at 2 and the bows at 3.
  EXPECT_FLOAT_EQ(army->GetSpeed(), 2.0f);

  // Two ways to lose a troop: one is marked deleted, the other still lives but no longer names the
  // army as its parent. Update must drop both.
  first->SetDeletedStatus(-1);
  second->m_ParentID = -1;
  m_events.Events.clear();
  army->Update(0.1f, 2);
  EXPECT_TRUE(army->GetTroops().empty());
  EXPECT_TRUE(army->m_Flags & GOBJ_DELETED);
  // The army announces its own end once and names the killer stored in LastDamageObjID, the 13 set
  // at the start.
  ASSERT_EQ(m_events.Count(GE_OBJECT_DIE), 1);
  EXPECT_EQ(m_events.Events.back().Param1, GAIParam(13));
}

TEST_F(ArmyTest, TroopsOnAPathWalkAtTheArmysPace) {
  GTroop* swords = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* bows = AddTroop("bows", CVector(-20.0f, -20.0f, 0.0f));
  GArmy* army = AddArmy({bows});
  EXPECT_FLOAT_EQ(army->GetSpeed(), 3.0f);
  army->AddChild(swords);
  EXPECT_FLOAT_EQ(army->GetSpeed(), 2.0f);
  // Current speeds are scaled by the ground, so the expected values take the factor from the
  // coarse map instead of assuming 1.
  const float factor = m_container.m_GameRules.GetSpeedFactor(m_coarse.GetValueAt(0.0f, 0.0f));

  EXPECT_FLOAT_EQ(bows->GetCurrentSpeed(), factor * 3.0f);
  // A path object and a path number suffice to count as walking a path; no search needs to run.
  // The bows then drop from their own 3 to the army's 2.
  bows->Path = std::make_unique<GPathSearch>();
  bows->PathNum = 1;
  EXPECT_FLOAT_EQ(bows->GetCurrentSpeed(), factor * 2.0f);
  // This path number is the exception: the troop still has its path but walks at its own speed
  // again.
  bows->PathNum = GTroop::kOwnSpeedPathNum;
  EXPECT_FLOAT_EQ(bows->GetCurrentSpeed(), factor * 3.0f);

  // A slower unit slows the army.
  swords->GetUnits().front().Unit->WalkSpeed = 1.0f;
  // Changing a unit's speed does not reach the troop by itself; the troop recomputes its speed
  // here, and the army's then follows the slowest unit.
  swords->UpdateSpeedAndRadius();
  EXPECT_FLOAT_EQ(army->GetSpeed(), 1.0f);
}

TEST_F(ArmyTest, MergeMovesEveryUnitIntoTheLargestTroop) {
  GTroop* small = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  // Leaves 3 units against 4, so the largest sword troop is the second child and the merge cannot
  // succeed by taking the first.
  small->RemoveLastUnits(1);
  GTroop* large = AddTroop("swords", CVector(-20.0f, -20.0f, 0.0f));
  GTroop* other = AddTroop("bows", CVector(20.0f, -20.0f, 0.0f));
  large->SetPromoLevel(0);
  other->m_Repository.AddItem(RepositoryItem(-1, 0, 30));
  GArmy* army = AddArmy({small, large, other});
  // Read before the merge, because the walk order is expected to lead to the place where the large
  // troop stood before the others joined it.
  const CVector centre = large->GetCenter();

  army->MergeTroops();

  // 3 + 4 + 4 units: the archers join the swordsmen too, so the merge does not stop at troops of
  // the same kind.
  EXPECT_EQ(large->GetAmount(), 11);
  for (const GTroop::UnitEntry& entry : large->GetUnits()) EXPECT_EQ(entry.Unit->m_ParentID, large->m_ObjID);
  EXPECT_EQ(small->GetAmount(), 0);
  EXPECT_TRUE(small->m_Flags & GOBJ_DELETED);
  EXPECT_TRUE(other->m_Flags & GOBJ_DELETED);
  // The goods of a dissolved troop move along with its units and would be lost with it otherwise.
  EXPECT_EQ(large->m_Repository.GetAmountAt(0), 30);
  EXPECT_TRUE(large->m_Flags & GOBJ_SELECTED);
  const AICommand& walk = OnlyCommand(*large);
  EXPECT_EQ(walk.ID, GArmy::kWalk);
  ExpectNear(walk.Params[0].GetVector(), centre, "centre");
  // The merge marks the emptied troops as deleted; after this update the army's list no longer
  // holds them.
  army->Update(0.1f, 2);
  EXPECT_EQ(army->GetTroops(), std::vector<GTroop*>{large});
  EXPECT_EQ(army->GetUnitCount(), 11);
}

TEST_F(ArmyTest, TheLeadershipSumStopsAtTheRangeOfAnInt) {
  GTroop* first = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* second = AddTroop("bows", CVector(-20.0f, -20.0f, 0.0f));
  GArmy* army = AddArmy({first, second});
  // Twice the largest int is 4294967294, which in 32 bits would wrap round to -2 and turn a huge
  // army into a negative one. The sum must stay at the limit, and likewise at the lower end.
  first->lp = second->lp = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(army->GetLP(), std::numeric_limits<int32_t>::max());
  first->lp = second->lp = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(army->GetLP(), std::numeric_limits<int32_t>::min());
}

TEST_F(ArmyTest, ArmySumsItsTroopsAndTellsCombat) {
  GTroop* first = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* second = AddTroop("bows", CVector(-20.0f, -20.0f, 0.0f));
  GArmy* army = AddArmy({first, second});
  // Two troops of lp 2 each, and below, two troops of 4 units each, as the fixture's models define
  // them.
  EXPECT_EQ(army->GetLP(), 4);
  EXPECT_EQ(army->GetUnitCount(), 8);
  EXPECT_FALSE(army->IsInCombat());
  PutInState(*first, "Defend", GAIParam());
  EXPECT_FALSE(army->IsInCombat());
  // One troop in a state such as "Grab" is enough to put the whole army in combat, while "Defend"
  // counts as peace.
  PutInState(*second, "Grab", GAIParam());
  EXPECT_TRUE(army->IsInCombat());
  EXPECT_EQ(army->GetChild(1), second);
  EXPECT_EQ(army->GetChild(2), nullptr);
  // An index outside the list, negative ones included, gives null, so a caller may walk the
  // children until it meets null.
  EXPECT_EQ(army->GetChild(-1), nullptr);
  army->SetBelong(3);
  // The new owner goes down through the troop to its last unit, as the selection below does to the
  // first troop's first unit.
  EXPECT_EQ(second->GetUnits().back().Unit->m_Belong, 3);
  army->Select();
  EXPECT_TRUE(first->GetUnits().front().Unit->m_Flags & GOBJ_SELECTED);
  EXPECT_TRUE(army->RemoveChild(first));
  // A second removal reports false, since the troop is no longer a child; the first one also
  // cleared its parent to -1.
  EXPECT_FALSE(army->RemoveChild(first));
  EXPECT_EQ(first->m_ParentID, -1);
  army->StackOpen();
  EXPECT_TRUE(second->m_OpenQueue);
}

TEST_F(ArmyTest, WalkToATownSendsTheFirstTroopInAndTheOthersToItsGate) {
  GTroop* first = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* second = AddTroop("bows", CVector(-20.0f, -20.0f, 0.0f));
  GArmy* army = AddArmy({first, second});
  auto* town = AddObject<TownStandIn>(1);
  // Both troops took the order, though with different targets: the first gets the town's id to
  // enter it, the second just a point.
  EXPECT_EQ(army->Command(GArmy::kWalk, GAIParam(town->m_ObjID), GAIParam()), 2);
  EXPECT_EQ(OnlyCommand(*first).Params[0], GAIParam(town->m_ObjID));
  ExpectNear(OnlyCommand(*second).Params[0].GetVector(), CVector(5.0f, -7.0f, 0.0f), "gate");
}

TEST_F(ArmyTest, WalkToAChestFormsBeforeItAndSendsTheStrongestTroopOn) {
  GTroop* weak = AddTroop("swords", CVector(-20.0f, 20.0f, 0.0f));
  GTroop* strong = AddTroop("swords", CVector(-20.0f, -20.0f, 0.0f));
  weak->m_Strength = 1.0f;
  strong->m_Strength = 5.0f;
  GArmy* army = AddArmy({weak, strong});
  army->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  auto* chest = AddObject<ChestStandIn>(1000);
  chest->m_Pos = CVector(30.0f, 0.0f, 0.0f);
  chest->m_ColRadius = 0.5f;
  GAIParam facing;
  facing.SetVector(CVector(2.0f, 0.0f, 0.0f));
  // The answer is 1 as for a formation, because the army does form up; afterwards one troop's
  // command is replaced.
  EXPECT_EQ(army->Command(GArmy::kWalk, GAIParam(chest->m_ObjID), facing), 1);

  // The block is centred chest radius + 2 x troop radius + 1 before the chest, facing it.
  const float back = 0.5f + 2.0f * strong->m_ColRadius + 1.0f;
  const float s = (weak->m_ColRadius + 1.0f) * 2.0f;
  const AICommand& slot = OnlyCommand(*weak);
  ExpectNear(slot.Params[0].GetVector(), CVector(30.0f - back, -s / 2.0f, 0.0f), "slot");
  ExpectNear(slot.Params[1].GetVector(), CVector(1.0f, 0.0f, 0.0f), "facing");
  // The strongest troop's slot gives way to the chest itself.
  const AICommand& grab = OnlyCommand(*strong);
  EXPECT_EQ(grab.ID, GArmy::kWalk);
  ASSERT_EQ(grab.Params.size(), 1u);
  EXPECT_EQ(grab.Params[0], GAIParam(chest->m_ObjID));
}

TEST_F(ArmyTest, ScriptOrdersBecomeArmyCommands) {
  // Set before the half extent is read, as the last check converts client points with it.
  m_engine.Level.LevelSize = 4;
  const float half = GObj::HalfLevelExtent();
  GTroop* troop = AddTroop("swords", CVector(0.0f, 0.0f, 0.0f));
  GArmy* army = AddArmy({troop});
  // Gives the orders by name something to find; "Nobody" below matches no object.
  troop->m_Name = "Blades";
  // Hide and Show give the same command kind, so the table cannot tell them apart. Show comes
  // last, and the flag check after the loop proves that it undid Hide.
  const struct {
    const char* what;
    std::function<void()> order;
    int32_t kind;
    GAIParam p1;
  } orders[] = {
      {"WalkToID", [&] { army->WalkToID(troop->m_ObjID); }, GArmy::kWalk, GAIParam(troop->m_ObjID)},
      {"WalkToName", [&] { army->WalkToName("Blades"); }, GArmy::kWalk, GAIParam(troop->m_ObjID)},
      {"AttackID", [&] { army->AttackID(77); }, GArmy::kAttack, GAIParam(77)},
      {"AttackObj", [&] { army->AttackObj(troop); }, GArmy::kAttack, GAIParam(troop->m_ObjID)},
      {"AttackWalk", [&] { army->AttackWalk(GAIParam(CStr("Blades")), GAIParam()); }, GArmy::kAttackWalk,
       GAIParam(troop->m_ObjID)},
      {"HoldPosition", [&] { army->HoldPosition(); }, GArmy::kHold, GAIParam()},
      {"Hide", [&] { army->Hide(); }, GArmy::kHide, GAIParam()},
      {"Show", [&] { army->Show(); }, GArmy::kHide, GAIParam()},
  };
  for (const auto& o : orders) {
    // Every row starts without commands, so a leftover of the previous order cannot pass for a
    // result.
    troop->m_Commands.clear();
    o.order();
    ASSERT_EQ(troop->m_Commands.size(), 1u) << o.what;
    EXPECT_EQ(troop->m_Commands[0].ID, o.kind) << o.what;
    // An undefined parameter in the table means the order has none to compare, and the command's
    // list may then be empty.
    if (o.p1.GetKind() != GAIPARAM_UNDEFINE) {
      EXPECT_EQ(troop->m_Commands[0].Params.at(0), o.p1) << o.what;
    }
  }
  EXPECT_FALSE(army->m_Flags & GOBJ_HIDDEN);

  // Orders that name nothing give no command, and an army has no AI state to stop.
  troop->m_Commands.clear();
  army->WalkToName("Nobody");
  army->WalkToObj(nullptr);
  army->AttackObj(nullptr);
  army->AttackWalk(GAIParam(CStr("Nobody")), GAIParam());
  army->Stop();
  EXPECT_TRUE(troop->m_Commands.empty());

  // A walk to a client point: server coordinates and a tenth of the look as the facing.
  army->WalkToPos(CVector(400.0f, 600.0f, 0.0f), CVector(420.0f, 600.0f, 0.0f));
  // Client 400 and 600 become 40 and 60, less half the level. The look point lies 20 further along
  // x, so the facing is normalised to (1, 0).
  const AICommand& walk = OnlyCommand(*troop);
  ExpectNear(walk.Params[0].GetVector(), CVector(40.0f - half, 60.0f - half, 0.0f), "target");
  ExpectNear(walk.Params[1].GetVector(), CVector(1.0f, 0.0f, 0.0f), "facing");
}

TEST_F(ArmyTest, SavedStateHoldsTheTaskAndTheLastKiller) {
  GArmy* army = AddArmy({});
  army->TaskID = 5;
  army->LastDamageObjID = 9;
  XmlFixture xml("<object/>");
  army->SaveState(xml.Document(), xml.Root());
  EXPECT_STREQ(xml.Root()->GetAttribute("TaskID"), "5");
  EXPECT_STREQ(xml.Root()->GetAttribute("LastDamageObjID"), "9");
  EXPECT_EQ(xml.Root()->GetAttribute("Flags"), nullptr) << "an army's place and flags come from its troops";

  // A fresh army reads the very element just written, so a name spelled differently in saving and
  // loading would fail here.
  auto* loaded = AddObject<GArmy>(1);
  loaded->LoadState(xml.Document(), xml.Root());
  EXPECT_EQ(loaded->TaskID, 5);
  EXPECT_EQ(loaded->LastDamageObjID, 9);

  // A level file's army names its owner.
  XmlFixture level("<object Belong=\"4\"/>");
  // The army was created for player 1; reading the level's element replaces that owner with 4.
  loaded->LoadFromXML(level.Document(), level.Root());
  EXPECT_EQ(loaded->m_Belong, 4);
}

}  // namespace
