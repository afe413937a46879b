#include "Server/gameserver/GSpatialGrid.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/rtClass.h"
#include "support/EngineTest.h"

namespace {

rtClass g_UnitClass = {"TestUnit", 0, nullptr, nullptr, -1, nullptr, 0};
rtClass g_SpellClass = {"TestSpell", 0, nullptr, nullptr, -1, nullptr, 0};

// What the game's registered objects give the grid: a position, a collision radius and a
// class record, with the back-references of the cells it occupies, left when it dies.
struct Body {
  Body(CVector pos, float radius, const rtClass* cls = &g_UnitClass) : m_Pos(pos), m_ColRadius(radius), m_Class(cls) {}
  ~Body();
  const rtClass* GetClass() const { return m_Class; }

  CVector m_Pos;
  float m_ColRadius;
  const rtClass* m_Class;
  GObjCellList<GObjCellNode<Body>> m_CellLinks;
};

using Grid = GSpatialGridOf<Body>;

Body::~Body() { Grid::Unlink(m_CellLinks); }

// Cells of 4 x 4 x 100 over a 64 x 64 x 100 box, as the server makes it for a map of size 2.
class SpatialGrid : public testing::Test {
 protected:
  SpatialGrid() : m_grid(4.0f, 4.0f, 100.0f, 64.0f, 64.0f, 100.0f) {}
  void Link(Body& body) { m_grid.Link(&body, body.m_CellLinks); }
  std::vector<Body*> Query(CVector center, float radius) const {
    std::vector<Body*> out = {nullptr};  // cleared first
    m_grid.QueryRadius(out, center, radius);
    return out;
  }

  Grid m_grid;
};

TEST_F(SpatialGrid, CountsAndCellsFollowTheBox) {
  EXPECT_EQ(m_grid.GetCountX(), 17);
  EXPECT_EQ(m_grid.GetCountY(), 17);
  EXPECT_EQ(m_grid.GetCountZ(), 2);
  // Heights above -150 and below 50 truncate into z cell 0, 50 up to 150 into cell 1.
  const struct {
    float z;
    int32_t cell;
    bool inside;
  } heights[] = {{-149.0f, 0, true}, {0.0f, 0, true}, {49.9f, 0, true}, {50.0f, 1, true},
                 {149.0f, 1, true},  {150.0f, 2, false}, {-150.0f, -1, false}};
  for (const auto& h : heights) {
    const Grid::Cell cell = m_grid.CellOf(CVector(0.0f, 0.0f, h.z));
    EXPECT_EQ(cell.z, h.cell) << h.z;
    EXPECT_EQ(m_grid.Contains(cell), h.inside) << h.z;
  }
  const Grid::Cell corner = m_grid.CellOf(CVector(-31.0f, 31.0f, 0.0f));
  EXPECT_EQ(corner.x, 0);
  EXPECT_EQ(corner.y, 15);
  EXPECT_FALSE(m_grid.Contains(m_grid.CellOf(CVector(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f))));
}

TEST_F(SpatialGrid, ObjectSpanningCellsIsLinkedInEachAndReturnedOnce) {
  Body wide(CVector(0.0f, 0.0f, 0.0f), 3.0f);  // its cube spans x and y cells 7 to 8
  Body small(CVector(1.0f, 1.0f, 0.0f), 0.5f);
  Link(wide);
  Link(small);
  EXPECT_EQ(wide.m_CellLinks.Count(), 4u);
  EXPECT_EQ(small.m_CellLinks.Count(), 1u);
  EXPECT_EQ(m_grid.GetCell(7, 7, 0).Count(), 1u);
  EXPECT_EQ(m_grid.GetCell(8, 8, 0).Count(), 2u);
  const std::vector<Body*> found = Query(CVector(0.0f, 0.0f, 0.0f), 5.0f);
  EXPECT_EQ(found, (std::vector<Body*>{&wide, &small}));
  // Unlinked, it is in no cell.
  Grid::Unlink(wide.m_CellLinks);
  EXPECT_TRUE(wide.m_CellLinks.IsEmpty());
  EXPECT_EQ(Query(CVector(0.0f, 0.0f, 0.0f), 5.0f), std::vector<Body*>{&small});
  EXPECT_EQ(m_grid.GetCell(7, 7, 0).Count(), 0u);
}

TEST_F(SpatialGrid, TouchingSpheresMeet) {
  Body body(CVector(3.0f, 4.0f, 0.0f), 2.0f);
  Link(body);
  // Distance 5 from the origin: radius 3 touches, anything less misses.
  EXPECT_EQ(Query(CVector(0.0f, 0.0f, 0.0f), 3.0f), std::vector<Body*>{&body});
  EXPECT_TRUE(Query(CVector(0.0f, 0.0f, 0.0f), 2.9f).empty());
  EXPECT_FALSE(m_grid.IsPlaceFree(CVector(0.0f, 0.0f, 0.0f), 3.0f));
  EXPECT_TRUE(m_grid.IsPlaceFree(CVector(0.0f, 0.0f, 0.0f), 2.9f));
}

TEST_F(SpatialGrid, PlaceFreeLooksOnlyOneUnitUpAndDown) {
  Body high(CVector(0.0f, 0.0f, 30.0f), 1.0f);
  Link(high);
  EXPECT_TRUE(m_grid.IsPlaceFree(CVector(10.0f, 10.0f, 30.0f), 1.0f));
  EXPECT_FALSE(m_grid.IsPlaceFree(CVector(0.5f, 0.0f, 30.0f), 0.1f));
  // The walk spans one unit up and down, not the radius: a sphere that lies wholly in the
  // next z cell is not met, though the spheres overlap; the radius query meets it.
  Body higher(CVector(0.0f, 0.0f, 52.0f), 1.8f);
  Link(higher);
  EXPECT_TRUE(m_grid.IsPlaceFree(CVector(0.0f, 0.0f, 48.0f), 3.0f));
  EXPECT_EQ(Query(CVector(0.0f, 0.0f, 48.0f), 3.0f), std::vector<Body*>{&higher});
}

TEST_F(SpatialGrid, QueriesByClassKeepTheListedClasses) {
  Body unit(CVector(0.0f, 0.0f, 0.0f), 1.0f, &g_UnitClass);
  Body spell(CVector(1.0f, 0.0f, 0.0f), 1.0f, &g_SpellClass);
  Link(unit);
  Link(spell);
  std::vector<Body*> out;
  m_grid.QueryRadiusByClass(out, CVector(), 2.0f, {&g_SpellClass});
  EXPECT_EQ(out, std::vector<Body*>{&spell});
  m_grid.QueryRadiusByClass(out, CVector(), 2.0f, {&g_SpellClass, &g_UnitClass});
  EXPECT_EQ(out, (std::vector<Body*>{&unit, &spell}));
  m_grid.QueryRadiusByClass(out, CVector(), 2.0f, {});
  EXPECT_TRUE(out.empty());
}

TEST_F(SpatialGrid, QueriesOutsideTheBoxWalkOnlyCellsInside) {
  Body edge(CVector(35.0f, 35.0f, 0.0f), 2.0f);  // its cube reaches past the last cells
  Link(edge);
  EXPECT_EQ(edge.m_CellLinks.Count(), 1u);
  EXPECT_EQ(Query(CVector(37.0f, 35.0f, 0.0f), 2.0f), std::vector<Body*>{&edge});
  EXPECT_TRUE(Query(CVector(500.0f, 0.0f, 0.0f), 10.0f).empty());
  EXPECT_TRUE(Query(CVector(0.0f, 0.0f, -1000.0f), 10.0f).empty());
  EXPECT_TRUE(Query(CVector(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f), 10.0f).empty());
  // A huge radius walks the whole grid once.
  EXPECT_EQ(Query(CVector(), 1e30f), std::vector<Body*>{&edge});
}

TEST(SpatialGridGeometry, UnusableGeometryGivesAGridWithoutCells) {
  testing_support::LogCapture log;
  Grid zero(0.0f, 4.0f, 100.0f, 64.0f, 64.0f, 100.0f);
  Grid huge(0.001f, 0.001f, 0.001f, 1000.0f, 1000.0f, 1000.0f);
  for (Grid* grid : {&zero, &huge}) {
    EXPECT_EQ(grid->GetCountX() * grid->GetCountY() * grid->GetCountZ(), 0);
    Body body(CVector(), 1.0f);
    grid->Link(&body, body.m_CellLinks);
    EXPECT_TRUE(body.m_CellLinks.IsEmpty());
    EXPECT_TRUE(grid->IsPlaceFree(CVector(), 1.0f));
  }
  EXPECT_TRUE(log.Contains("GSpatialGrid: invalid geometry"));
}

TEST(SpatialGridGeometry, InstanceIsPublished) {
  Grid grid(4.0f, 4.0f, 100.0f, 64.0f, 64.0f, 100.0f);
  Grid::SetInstance(&grid);
  EXPECT_EQ(Grid::GetInstance(), &grid);
  Grid::SetInstance(nullptr);
  EXPECT_EQ(Grid::GetInstance(), nullptr);
}

TEST(GObjCellList, IteratesInPushOrderAndUnlinksByHandle) {
  Body a(CVector(), 1.0f), b(CVector(), 1.0f), c(CVector(), 1.0f);
  GObjCellList<Body> list;
  EXPECT_TRUE(list.IsEmpty());
  list.Push(&a);
  GObjCellNode<Body>* handle = list.Push(&b);
  list.Push(&c);
  EXPECT_EQ(list.Push(nullptr), nullptr);
  std::vector<Body*> order;
  list.ForEach([&order](Body* body) {
    order.push_back(body);
    return true;
  });
  EXPECT_EQ(order, (std::vector<Body*>{&a, &b, &c}));
  GObjCellList<Body>::Unlink(handle);
  order.clear();
  list.ForEach([&order](Body* body) {
    order.push_back(body);
    return true;
  });
  EXPECT_EQ(order, (std::vector<Body*>{&a, &c}));
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  list.Push(&b);
  EXPECT_EQ(list.Count(), 1u);
}

}  // namespace
