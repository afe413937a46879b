// Placed objects in the spatial grid, and the footprints and free places on the level's maps.

#include <vector>

#include "GameServerFixture.h"
#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/PassMap.h"

namespace {

using footprints::FindFreePlace;

// The sample level on a map of 4 cells a side: cells are 4 units, the 128-unit map runs from
// -64 to 64 (server coordinates), client 0 to 1280.
class SmallMapTest : public GameServerTest {
 protected:
  void SetUp() override {
    GameServerTest::SetUp();
    m_engine.Level.LevelSize = 4;
  }
};

TEST_F(SmallMapTest, APlacedObjectIsListedInTheCellsItsSphereTouches) {
  auto server = NewServer();
  CountingObj* object = AddCounting(*server, CVector(2.0f, 2.0f, 0.0f));
  EXPECT_EQ(object->GetCellLinkCount(), 1u);
  object->MoveTo(CVector(0.0f, 0.0f, 0.0f));  // on a corner in x and y
  EXPECT_EQ(object->GetCellLinkCount(), 4u);
  // The last cell in x ends at 68: the sphere reaches past it into a cell that does not exist.
  object->MoveTo(CVector(67.75f, 10.0f, 0.0f));
  EXPECT_EQ(object->GetCellLinkCount(), 1u);

  std::vector<GAllocObj*> found;
  server->GetSpatialGrid()->QueryRadius(found, CVector(67.0f, 10.0f, 0.0f), 1.0f);
  EXPECT_EQ(found, std::vector<GAllocObj*>({object}));
  server->GetSpatialGrid()->QueryRadius(found, CVector(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_TRUE(found.empty());
  object->MoveTo(CVector(4.0f, 2.0f, 0.0f));
  object->Update(0.1f, GameServer::kUpdateKind);
  EXPECT_EQ(object->GetCellLinkCount(), 2u);
}

TEST_F(SmallMapTest, OnlyLivingUnitsBlockAPlacementInsideTheWorld) {
  auto server = NewServer();
  CountingObj* mover = AddCounting(*server, CVector(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(mover->CanPlaceAt(CVector(10.0f, 10.0f, 0.0f)));
  EXPECT_FALSE(mover->CanPlaceAt(CVector(64.5f, 0.0f, 0.0f)));
  EXPECT_FALSE(mover->CanPlaceAt(CVector(0.0f, -70.0f, 0.0f)));
  AddCounting(*server, CVector(10.0f, 10.0f, 0.0f));  // not a unit
  EXPECT_TRUE(mover->CanPlaceAt(CVector(10.0f, 10.0f, 0.0f)));

  auto* unit = new GUnit();
  unit->AddRef();
  server->GetContainer()->Add(unit, -1);
  unit->MoveTo(CVector(20.0f, 20.0f, 0.0f));
  EXPECT_FALSE(mover->CanPlaceAt(CVector(20.5f, 20.0f, 0.0f)));
  EXPECT_TRUE(mover->CanPlaceAt(CVector(22.0f, 20.0f, 0.0f)));
  EXPECT_TRUE(unit->CanPlaceAt(CVector(20.0f, 20.0f, 0.0f)));  // never blocks itself
  unit->m_Flags |= GOBJ_HIDDEN;
  EXPECT_TRUE(mover->CanPlaceAt(CVector(20.5f, 20.0f, 0.0f)));
}

// A 2 x 2 bitmap over a 2 x 2-unit box (client bounds 20 x 20), centred on server (1, 1).
NodeFootprint Square(uint8_t texel) {
  NodeFootprint print;
  print.Position = CVector(650.0f, 650.0f, 0.0f);
  print.R0 = CVector(1.0f, 0.0f, 0.0f);
  print.R1 = CVector(0.0f, 1.0f, 0.0f);
  print.R2 = CVector(0.0f, 0.0f, 1.0f);
  print.BoundsMin = CVector(-10.0f, -10.0f, 0.0f);
  print.BoundsMax = CVector(10.0f, 10.0f, 10.0f);
  print.Bitmap = {2, 2, texel, texel, texel, texel};
  return print;
}

TEST_F(SmallMapTest, BlockingTexelsWallOffTheCellsTheyCover) {
  auto server = NewServer();
  server->StampFootprint(Square(200));
  PassMap* coarse = server->GetCoarseMap();
  PassMap* fine = server->GetFineMap();
  int32_t col = 0, row = 0;
  coarse->WorldToCell(1.0f, 1.0f, &col, &row);
  EXPECT_EQ(coarse->GetCell(col, row), 255);
  fine->WorldToCell(1.0f, 1.0f, &col, &row);
  for (int32_t dy = -1; dy <= 0; ++dy) {
    for (int32_t dx = -1; dx <= 0; ++dx) EXPECT_EQ(fine->GetCell(col + dx, row + dy), 255) << dx << "," << dy;
  }
  EXPECT_EQ(fine->GetCell(col + 2, row), 0);
  EXPECT_EQ(fine->GetCell(col - 3, row), 0);
}

TEST_F(SmallMapTest, APassageTexelOpensFineCellsAndGivesTheCoarseCellThePassageValue) {
  auto server = NewServer();
  PassMap* coarse = server->GetCoarseMap();
  PassMap* fine = server->GetFineMap();
  coarse->SetValueAt(1.0f, 1.0f, 255);
  server->MergePassMaps();
  server->StampFootprint(Square(50));
  EXPECT_EQ(coarse->GetValueAt(1.0f, 1.0f), server->GetContainer()->m_GameRules.PassValueToUnit);
  EXPECT_EQ(fine->GetValueAt(1.0f, 1.0f), 0);
  EXPECT_EQ(fine->GetValueAt(0.8f, 0.8f), 0);
}

TEST(Footprints, TexelsAreReadFromTheCentreAndAreZeroOutside) {
  const std::vector<uint8_t> bitmap = {3, 2, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(footprints::FootprintTexel(bitmap, 0, 0), 5);
  EXPECT_EQ(footprints::FootprintTexel(bitmap, -1, -1), 1);
  EXPECT_EQ(footprints::FootprintTexel(bitmap, 1, 0), 6);
  EXPECT_EQ(footprints::FootprintTexel(bitmap, 2, 0), 0);
  EXPECT_EQ(footprints::FootprintTexel(bitmap, 0, -2), 0);
  EXPECT_EQ(footprints::FootprintTexel({4, 4, 9}, 0, 0), 0);  // shorter than it says
}

TEST_F(GameServerTest, AFreePlaceIsTheFirstOpenDirectionOfTheNearestRing) {
  auto server = NewServer();
  CVector out;
  EXPECT_TRUE(FindFreePlace(CVector(10.0f, 10.0f, 0.0f), 1.0f, out));
  EXPECT_EQ(out.x, 10.0f);

  AddCounting(*server, CVector(10.0f, 10.0f, 0.0f));  // overlaps the whole first ring
  server->GetFineMap()->SetValueAt(16.0f, 10.0f, 1);   // closes +x of the second
  ASSERT_TRUE(FindFreePlace(CVector(10.0f, 10.0f, 0.0f), 3.0f, out));
  EXPECT_FLOAT_EQ(out.x, 4.0f);
  EXPECT_FLOAT_EQ(out.y, 10.0f);

  EXPECT_FALSE(FindFreePlace(CVector(10.0f, 10.0f, 0.0f), 30.0f, out));  // no ring at all
  for (float radius : {0.0f, -2.0f}) EXPECT_FALSE(FindFreePlace(CVector(10.0f, 10.0f, 0.0f), radius, out));
}

TEST(Footprints, CeilSqrtAndClearanceFromOthers) {
  const std::pair<int32_t, int32_t> roots[] = {{10, 4}, {9, 3}, {0, 0}, {1, 1}, {2, 2}, {2147395600, 46340}};
  for (const auto& [n, root] : roots) EXPECT_EQ(footprints::CeilSqrt(n), root) << n;
  const std::vector<CVector> points = {{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 50.0f}};
  EXPECT_FALSE(footprints::IsClearOfOthers(CVector(0.0f, 0.0f, 0.0f), 1.0f, points, 1.0f, 1));
  EXPECT_TRUE(footprints::IsClearOfOthers(CVector(0.0f, 0.0f, 0.0f), 1.0f, points, 1.0f, 0));
  EXPECT_FALSE(footprints::IsClearOfOthers(CVector(0.0f, 0.0f, 0.0f), 1.5f, points, 1.6f, 0));  // height ignored
}

}  // namespace
