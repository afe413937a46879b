/*
 * Exercises a Repository, an ordered list of items with a model, a resource type and an amount,
 * together with its changed flag. Tests build one with Holding or AddItem, run one operation and
 * compare the result through Contents. Adding, taking and assigning set the flag, and FillPacket
 * clears it after writing the record. The drop tests put a RecordingPlacer behind g_ObjectPlacer,
 * so the objects that would appear in a level can be inspected. FakeModels supplies the model
 * table behind names and resource types.
 */
#include "Server/param/Repository.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FakeModels.h"
#include "Server/param/ObjectPlacer.h"
#include "support/EngineTest.h"

namespace {

using Items = std::vector<std::pair<int32_t, int32_t>>;

Items Contents(const Repository& repository) {
  Items items;
  for (int32_t i = 0; i < repository.GetSize(); ++i) {
    items.emplace_back(repository.GetItem(i).ModelNum, repository.GetAmountAt(i));
  }
  return items;
}

// Items go in through AddItem, so equal models would merge, the resource type is -1 and the result
// is already marked changed. Tests that need the flag clear call FillPacket first.
Repository Holding(const Items& items) {
  Repository repository;
  for (auto [model, amount] : items) repository.AddItem(RepositoryItem(model, -1, amount));
  return repository;
}

class RepositoryTest : public ::testing::Test {
 protected:
  FakeModels m_models;
};

TEST_F(RepositoryTest, AddItemMergesByModel) {
  Repository repository;
  EXPECT_FALSE(repository.IsChanged());
  repository.AddItem(RepositoryItem(5, -1, 3));
  repository.AddItem(RepositoryItem(5, -1, 4));
  repository.AddItem(RepositoryItem(6, -1, 0));
  EXPECT_EQ(Contents(repository), (Items{{5, 7}, {6, 0}}));
  EXPECT_TRUE(repository.IsChanged());
}

// Emptiness goes by amounts and not by list size: 0 and -2 both count as nothing, so RemoveEmpty
// leaves the entries with 7 and 1.
TEST_F(RepositoryTest, ItemsWithoutAmountDoNotCount) {
  Repository repository = Holding({{6, 0}, {5, 7}, {4, -2}, {3, 1}});
  EXPECT_FALSE(repository.IsEmpty());
  repository.RemoveEmpty();
  EXPECT_EQ(Contents(repository), (Items{{5, 7}, {3, 1}}));
  EXPECT_TRUE(Holding({{6, 0}}).IsEmpty());
  EXPECT_TRUE(Repository().IsEmpty());
}

TEST_F(RepositoryTest, AmountsStopAtTheIntRange) {
  Repository repository = Holding({{5, std::numeric_limits<int32_t>::max()}});
  repository.AddItem(RepositoryItem(5, -1, 10));
  EXPECT_EQ(repository.GetAmountByModel(5), std::numeric_limits<int32_t>::max());
}

TEST_F(RepositoryTest, LookupsFindTheFirstMatchOrNothing) {
  Repository repository;
  repository.AddItem(RepositoryItem(FakeModels::GOLD, 10));
  repository.AddItem(RepositoryItem(FakeModels::WOOD, 4));
  EXPECT_EQ(repository.FindByModel(FakeModels::WOOD), 1);
  EXPECT_EQ(repository.FindByModel(3), -1);
  EXPECT_EQ(repository.FindByResourceType(1), 1);
  EXPECT_EQ(repository.GetAmountByResourceType(0), 10);
  EXPECT_EQ(repository.GetAmountByResourceType(5), 0);
  EXPECT_EQ(repository.GetAmountAt(2), 0);
  EXPECT_EQ(repository.GetAmountAt(-1), 0);
  RepositoryItem outside = repository.GetItem(7);
  EXPECT_EQ(outside.ModelNum, -1);
  EXPECT_EQ(outside.ResourceType, -1);
  EXPECT_EQ(outside.Amount, 0);
}

// ---------------------------------------------------------------------------------------

struct SubtractCase {
  const char* Label;
  int32_t Held;
  int32_t Asked;
  // Taken plus Left equals Held in every row, as nothing may be lost or go below zero.
  int32_t Taken;
  int32_t Left;
};
void PrintTo(const SubtractCase& c, std::ostream* os) { *os << c.Label; }

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the one of RepositoryTest.
class RepositorySubtract : public RepositoryTest, public ::testing::WithParamInterface<SubtractCase> {};

TEST_P(RepositorySubtract, TakesAtMostWhatIsHeld) {
  const SubtractCase& c = GetParam();
  // Each way of subtracting gets its own repository, because the call changes the amount that the
  // next one would see.
  Repository byModel = Holding({{5, c.Held}});
  EXPECT_EQ(byModel.SubtractByModel(5, c.Asked), c.Taken);
  EXPECT_EQ(byModel.GetAmountByModel(5), c.Left);

  Repository byIndex = Holding({{5, c.Held}});
  EXPECT_EQ(byIndex.SubtractAt(0, c.Asked), c.Taken);
  EXPECT_EQ(byIndex.GetAmountAt(0), c.Left);

  Repository byItem = Holding({{5, c.Held}});
  EXPECT_EQ(byItem.Subtract(RepositoryItem(5, -1, c.Asked)), c.Taken);
  EXPECT_EQ(byItem.GetAmountAt(0), c.Left);

  Repository byType;
  // Holding would store resource type -1, which a search for type 1 cannot match, so the item is
  // built from its model.
  byType.AddItem(RepositoryItem(FakeModels::WOOD, c.Held));
  EXPECT_EQ(byType.SubtractByResourceType(1, c.Asked), c.Taken);
  EXPECT_EQ(byType.GetAmountAt(0), c.Left);
}

INSTANTIATE_TEST_SUITE_P(Amounts, RepositorySubtract,
                         ::testing::Values(SubtractCase{"MoreThanHeld", 7, 10, 7, 0},
                                           SubtractCase{"LessThanHeld", 12, 10, 10, 2},
                                           SubtractCase{"AllThatIsHeld", 4, 4, 4, 0},
                                           SubtractCase{"FromEmptyItem", 0, 3, 0, 0}),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(RepositoryTest, SubtractFindingNothingChangesNothing) {
  Repository repository = Holding({{5, 3}});
  std::array<uint8_t, Repository::PACKET_SIZE> record{};
  // Clears the flag that Holding left set, so a subtraction that wrongly marks a change would show
  // below.
  repository.FillPacket(record);
  EXPECT_EQ(repository.SubtractByModel(6, 2), 0);
  EXPECT_EQ(repository.SubtractByResourceType(4, 2), 0);
  EXPECT_EQ(repository.SubtractAt(1, 2), 0);
  EXPECT_EQ(repository.SubtractAt(-1, 2), 0);
  EXPECT_FALSE(repository.IsChanged());
  EXPECT_EQ(Contents(repository), (Items{{5, 3}}));
}

// The entry stays with amount 0, so the indexes of the other items do not move.
TEST_F(RepositoryTest, ExtractItemKeepsTheItemEmptied) {
  Repository repository = Holding({{5, 3}, {6, 2}});
  RepositoryItem taken = repository.ExtractItem(1);
  EXPECT_EQ(taken.ModelNum, 6);
  EXPECT_EQ(taken.Amount, 2);
  EXPECT_EQ(Contents(repository), (Items{{5, 3}, {6, 0}}));
  EXPECT_EQ(repository.ExtractItem(2).ModelNum, -1);
}

TEST_F(RepositoryTest, SetItemOverwritesInsideTheListOnly) {
  Repository repository = Holding({{5, 3}});
  repository.SetItem(0, RepositoryItem(8, 1, 9));
  // Index 1 is just past the end, and the call is ignored instead of appending.
  repository.SetItem(1, RepositoryItem(6, -1, 1));
  EXPECT_EQ(Contents(repository), (Items{{8, 9}}));
}

// ---------------------------------------------------------------------------------------

TEST_F(RepositoryTest, TakeAllMovesEveryHeldItem) {
  Repository mine = Holding({{5, 1}});
  Repository other = Holding({{5, 2}, {6, 0}, {7, 4}});
  // Model 5 merges to 1 + 2 = 3, model 6 has nothing to move and is dropped, and model 7 is
  // appended.
  mine.TakeAll(other);
  EXPECT_EQ(Contents(mine), (Items{{5, 3}, {7, 4}}));
  EXPECT_EQ(other.GetSize(), 0);
  EXPECT_TRUE(mine.IsChanged());
  EXPECT_TRUE(other.IsChanged());
}

// With one list as both source and target, plain adding and clearing would lose the items, so they
// must come out unchanged.
TEST_F(RepositoryTest, TakeAllFromItselfKeepsTheItems) {
  Repository repository = Holding({{5, 2}, {7, 4}});
  repository.TakeAll(repository);
  EXPECT_EQ(Contents(repository), (Items{{5, 2}, {7, 4}}));
}

TEST_F(RepositoryTest, TakeFromMovesAtMostWhatTheOtherHolds) {
  Repository mine;
  Repository other;
  other.AddItem(RepositoryItem(FakeModels::GOLD, 5));
  mine.TakeFrom(other, FakeModels::GOLD, 8);
  EXPECT_EQ(Contents(mine), (Items{{FakeModels::GOLD, 5}}));
  EXPECT_EQ(mine.GetItem(0).ResourceType, 0);
  // Unlike TakeAll, the source keeps its entry with amount 0.
  EXPECT_EQ(Contents(other), (Items{{FakeModels::GOLD, 0}}));

  // The gold is used up and wood was not there at all, so neither call may add an empty entry.
  mine.TakeFrom(other, FakeModels::GOLD, 8);
  mine.TakeFrom(other, FakeModels::WOOD, 8);
  EXPECT_EQ(Contents(mine), (Items{{FakeModels::GOLD, 5}}));
}

// ---------------------------------------------------------------------------------------

TEST_F(RepositoryTest, CopiesKeepTheFlagAndAssignmentSetsIt) {
  Repository sent = Holding({{5, 1}});
  std::array<uint8_t, Repository::PACKET_SIZE> record{};
  sent.FillPacket(record);
  Repository copy(sent);
  EXPECT_FALSE(copy.IsChanged());
  Repository assigned;
  std::array<uint8_t, Repository::PACKET_SIZE> other{};
  // Both flags are clear before the assignment, so the flag seen afterwards comes from the
  // assignment itself.
  assigned.FillPacket(other);
  assigned = sent;
  EXPECT_TRUE(assigned.IsChanged());
  EXPECT_EQ(Contents(assigned), (Items{{5, 1}}));
}

// Seven header bytes stay untouched, then come eight 16-bit models from offset 7 and eight 16-bit
// amounts from offset 23, which is 7 + 8 * 2. Unused slots hold model -1 and amount 0. The 0xAB
// fill shows which bytes were not written.
TEST_F(RepositoryTest, FillPacketWritesEightSlotsAndClearsTheFlag) {
  Repository repository = Holding({{5, 3}, {-1, 300}, {7, -2}});
  std::array<uint8_t, Repository::PACKET_SIZE> record;
  record.fill(0xAB);
  repository.FillPacket(record);

  for (int i = 0; i < 7; ++i) EXPECT_EQ(record[static_cast<std::size_t>(i)], 0xAB) << "header byte " << i;
  // The low byte comes first: 300 is stored as 0x2C, 0x01. The cast to int16_t restores the sign,
  // so 0xFF, 0xFF reads as -1.
  auto read16 = [&](int offset) {
    return static_cast<int16_t>(record[static_cast<std::size_t>(offset)] |
                                (record[static_cast<std::size_t>(offset) + 1] << 8));
  };
  const int16_t models[8] = {5, -1, 7, -1, -1, -1, -1, -1};
  const int16_t amounts[8] = {3, 300, -2, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(read16(7 + 2 * i), models[i]) << "slot " << i;
    EXPECT_EQ(read16(23 + 2 * i), amounts[i]) << "slot " << i;
  }
  EXPECT_FALSE(repository.IsChanged());
}

// One byte too few must stop the call before it writes anything, and the changed flag stays set.
// AssertCapture collects the failed assertion so that the test can go on and count it.
TEST_F(RepositoryTest, FillPacketRefusesAShortRecord) {
  testing_support::AssertCapture asserts;
  Repository repository = Holding({{5, 3}});
  std::array<uint8_t, Repository::PACKET_SIZE - 1> record{};
  repository.FillPacket(record);
  EXPECT_EQ(asserts.Expressions().size(), 1u);
  EXPECT_TRUE(repository.IsChanged());
  for (uint8_t byte : record) EXPECT_EQ(byte, 0);
}

// ---------------------------------------------------------------------------------------

TEST_F(RepositoryTest, ItemTakesTheResourceTypeOfChestModelsOnly) {
  EXPECT_EQ(RepositoryItem(FakeModels::WOOD, 3).ResourceType, 1);
  EXPECT_EQ(RepositoryItem(FakeModels::ARCHER, 3).ResourceType, -1);
  RepositoryItem fromType = RepositoryItem::FromResourceType(0, 6);
  EXPECT_EQ(fromType.ModelNum, FakeModels::GOLD);
  EXPECT_EQ(fromType.ResourceType, 0);
  EXPECT_EQ(fromType.Amount, 6);
  // No model is found for type 4, so the asked amount of 6 is dropped too.
  EXPECT_EQ(RepositoryItem::FromResourceType(4, 6).ModelNum, -1);
  EXPECT_EQ(RepositoryItem::FromResourceType(4, 6).Amount, 0);
}

// A number past the end and -1 both fail the same check, which for -1 takes an unsigned
// comparison. The item is still built, with resource type -1 and its amount kept.
TEST_F(RepositoryTest, ItemOfAModelOutsideTheTableIsAnAssertion) {
  testing_support::AssertCapture asserts;
  RepositoryItem item(10, 3);
  RepositoryItem negative(-1, 3);
  EXPECT_EQ(asserts.Expressions(),
            (std::vector<std::string>{"m_Models.size() > modelNum", "m_Models.size() > modelNum"}));
  EXPECT_EQ(item.ResourceType, -1);
  EXPECT_EQ(item.Amount, 3);
}

// ---------------------------------------------------------------------------------------
// Dropping items as objects.

class RecordingPlacer final : public IObjectPlacer {
 public:
  struct Created {
    int32_t ModelNum;
    std::string Name;
    CVector Position;
    float Angle;
    int32_t Parent;
    int32_t Belong;
    // Not known at creation; SetChestAmount fills it in later.
    int32_t Amount = 0;
  };

  // The repository reaches the placer through this global, so just one placer may exist at a time.
  RecordingPlacer() { g_ObjectPlacer = this; }
  ~RecordingPlacer() { g_ObjectPlacer = nullptr; }
  // A copy's destructor would reset g_ObjectPlacer while the first placer is still in use.
  RecordingPlacer(const RecordingPlacer&) = delete;
  RecordingPlacer& operator=(const RecordingPlacer&) = delete;

  int32_t CreateNewObject(int32_t modelNum, const CStr& name, const CVector& position, float angle, int32_t parent,
                          int32_t belong) override {
    m_created.push_back({modelNum, name.c_str(), position, angle, parent, belong});
    // Ids start at 100, so the first object gets 100 + 1 - 1 = 100. SetChestAmount subtracts 100
    // to get back to the index, so it accepts just the ids handed out here.
    return 100 + static_cast<int32_t>(m_created.size()) - 1;
  }
  void SetChestAmount(int32_t objId, int32_t amount) override {
    m_created[static_cast<std::size_t>(objId - 100)].Amount = amount;
  }
  // Moves every spot up by one so that the test sees the free place was used.
  CVector FindFreePlace(const CVector& position, float radius) override {
    m_radii.push_back(radius);
    return position + CVector(0, 0, 1);
  }

  std::vector<Created> m_created;
  std::vector<float> m_radii;
};

class RepositoryDrop : public RepositoryTest {
 protected:
  RecordingPlacer m_placer;
};

void ExpectNear(const CVector& actual, const CVector& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Places are chosen by item index: the four axis points, then the four diagonals at the same
// distance, then a ring twice as far out. Item 3 has amount 0, so no object is made and its place
// at (0, -3, 0) stays free.
TEST_F(RepositoryDrop, DropToGroundPlacesRingsOfEight) {
  Repository repository;
  for (int32_t i = 0; i < 10; ++i) repository.AddItem(RepositoryItem(i, i == 3 ? 0 : i + 1));
  const CVector center(10, 20, 5);
  repository.DropToGround(center);

  ASSERT_EQ(m_placer.m_created.size(), 9u);
  const float d = 3.0f * 0.70710677f;
  const CVector offsets[10] = {{3, 0, 0},  {-3, 0, 0}, {0, 3, 0},   {0, -3, 0}, {d, d, 0},
                               {-d, d, 0}, {d, -d, 0}, {-d, -d, 0}, {6, 0, 0},  {-6, 0, 0}};
  std::size_t created = 0;
  for (int32_t i = 0; i < 10; ++i) {
    if (i == 3) continue;
    // Skipping item 3 shifts the objects against the items, so item 4 is object 3 but still stands
    // at offset 4.
    const auto& object = m_placer.m_created[created++];
    EXPECT_EQ(object.ModelNum, i);
    ExpectNear(object.Position, center + offsets[i] + CVector(0, 0, 1));
    EXPECT_EQ(object.Amount, i + 1);
  }
  EXPECT_EQ(m_placer.m_created[0].Name, "Archer");
  EXPECT_EQ(m_placer.m_created[0].Angle, 0.0f);
  EXPECT_EQ(m_placer.m_created[0].Parent, -1);
  EXPECT_EQ(m_placer.m_created[0].Belong, 1000);
  EXPECT_EQ(m_placer.m_radii, std::vector<float>(9, 3.0f));
  EXPECT_EQ(repository.GetSize(), 0);
  EXPECT_TRUE(repository.IsChanged());
}

// The given position is used as it is, with no search for a free place. Unlike after DropToGround,
// the entry stays in the list with amount 0. An empty item and an index past the end create
// nothing.
TEST_F(RepositoryDrop, DropItemAtPlacesOneItemAndEmptiesIt) {
  Repository repository = Holding({{FakeModels::GOLD, 25}, {FakeModels::SWORD, 0}});
  repository.DropItemAt(0, CVector(1, 2, 3));
  repository.DropItemAt(1, CVector(1, 2, 3));
  repository.DropItemAt(2, CVector(1, 2, 3));
  ASSERT_EQ(m_placer.m_created.size(), 1u);
  EXPECT_EQ(m_placer.m_created[0].Name, "Gold");
  ExpectNear(m_placer.m_created[0].Position, CVector(1, 2, 3));
  EXPECT_EQ(m_placer.m_created[0].Amount, 25);
  EXPECT_EQ(Contents(repository), (Items{{FakeModels::GOLD, 0}, {FakeModels::SWORD, 0}}));
  EXPECT_TRUE(m_placer.m_radii.empty());
}

// The plain fixture sets no RecordingPlacer. Each call must assert once and keep the items, which
// would otherwise vanish without an object to hold them.
TEST_F(RepositoryTest, DroppingWithoutALevelIsAnAssertionAndKeepsTheItems) {
  testing_support::AssertCapture asserts;
  Repository repository = Holding({{5, 3}});
  repository.DropItemAt(0, CVector());
  repository.DropToGround(CVector());
  EXPECT_EQ(asserts.Expressions().size(), 2u);
  EXPECT_EQ(Contents(repository), (Items{{5, 3}}));
}

}  // namespace
