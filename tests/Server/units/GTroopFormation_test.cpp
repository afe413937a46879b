#include "Server/units/GTroopFormation.h"

#include <gtest/gtest.h>

#include "UnitTestSupport.h"

namespace {

class GTroopFormationTest : public UnitTest {};

TEST_F(GTroopFormationTest, FiveSlotsStandInTwoRowsWithTheShortRowCentred) {
  const struct {
    int32_t index;
    float x;
    float y;
  } slots[] = {{0, 0.0f, -2.0f}, {1, 0.0f, 0.0f}, {2, 0.0f, 2.0f}, {3, -2.0f, 1.0f}, {4, -2.0f, -1.0f}};
  for (const auto& slot : slots) {
    const CVector p = GTroopFormation::GetFormationSlot(slot.index, 5, 2.0f, CVector(0.0f, 0.0f, 0.0f),
                                                        CVector(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p.x, slot.x, 1e-5f) << slot.index;
    EXPECT_NEAR(p.y, slot.y, 1e-5f) << slot.index;
  }
}

TEST_F(GTroopFormationTest, NineSlotsMakeAFullSquareAroundTheCentre) {
  CVector sum;
  for (int32_t i = 0; i < 9; ++i) {
    sum = sum + GTroopFormation::GetFormationSlot(i, 9, 3.0f, CVector(5.0f, 5.0f, 0.0f), CVector(0.0f, 2.0f, 0.0f));
  }
  // The centre is the front row's middle; the rows run back by one and two spacings.
  EXPECT_NEAR(sum.x / 9.0f, 5.0f, 1e-4f);
  EXPECT_NEAR(sum.y / 9.0f, 2.0f, 1e-4f);
}

TEST_F(GTroopFormationTest, SlotsBeyondAFullSquareGoOnInWholeRows) {
  // Four units stand in two rows of two; a fifth and sixth, bought beyond the amount, make a
  // third row behind them.
  const CVector fifth = GTroopFormation::GetFormationSlot(4, 4, 2.0f, CVector(), CVector(1.0f, 0.0f, 0.0f));
  const CVector sixth = GTroopFormation::GetFormationSlot(5, 4, 2.0f, CVector(), CVector(1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(fifth.x, -4.0f, 1e-5f);
  EXPECT_NEAR(fifth.y, -1.0f, 1e-5f);
  EXPECT_NEAR(sixth.y, 1.0f, 1e-5f);
}

TEST_F(GTroopFormationTest, FreeSpotIsKeptAndAnOccupiedOneMovesToTheBestRingPoint) {
  const std::vector<CVector> slots = {CVector(0.0f, 0.0f, 0.0f), CVector(10.0f, 0.0f, 0.0f)};
  CVector out;
  ASSERT_TRUE(GTroopFormation::FindFormationSpot(slots[0], out, slots, 1.0f, 0, CVector(0.0f, 0.0f, 0.0f)));
  EXPECT_FLOAT_EQ(out.x, 0.0f);
  m_fine.AddRect(-1.2f, -1.2f, 1.2f, 1.2f, 50);
  ASSERT_TRUE(GTroopFormation::FindFormationSpot(slots[0], out, slots, 1.0f, 0, CVector(-6.0f, 0.0f, 0.0f)));
  EXPECT_FALSE(m_fine.IsOccupiedAround(out.x, out.y, GTroopFormation::kOccupiedValue));
  // Nearest to the centre first: the spot moves toward it, onto the first open ring.
  EXPECT_LT(out.x, -1.0f);
  EXPECT_NEAR(out.y, 0.0f, 1e-5f);
}

TEST_F(GTroopFormationTest, WideUnitsOrNoRoomFindNoSpot) {
  const std::vector<CVector> slots = {CVector(0.0f, 0.0f, 0.0f), CVector(1.0f, 0.0f, 0.0f)};
  CVector out;
  EXPECT_FALSE(GTroopFormation::FindFormationSpot(slots[0], out, slots, 20.0f, 0, CVector()));
  m_fine.AddRect(-64.0f, -64.0f, 64.0f, 64.0f, 50);
  EXPECT_FALSE(GTroopFormation::FindFormationSpot(slots[0], out, slots, 0.5f, 0, CVector()));
  EXPECT_FALSE(GTroopFormation::FindFormationSpot(slots[0], out, slots, 0.0f, 0, CVector()));
}

}  // namespace
