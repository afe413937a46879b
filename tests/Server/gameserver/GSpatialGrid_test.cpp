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
  const rtClass* GetClass() const { return m_Class; }

  CVector m_Pos;
  float m_ColRadius;
  const rtClass* m_Class;
  GObjCellLinks<Body> m_CellLinks;
};

using Grid = GSpatialGridOf<Body>;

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
  // A query whose cells begin inside the object's still finds it, once.
  EXPECT_EQ(Query(CVector(2.5f, 2.5f, 0.0f), 1.0f), std::vector<Body*>{&wide});
  EXPECT_EQ(Query(CVector(0.0f, 3.5f, 0.0f), 1.0f), std::vector<Body*>{&wide});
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
  Grid longAxis(0.001f, 100.0f, 100.0f, 100.0f, 64.0f, 100.0f);  // 100,001 cells in x
  for (Grid* grid : {&zero, &huge, &longAxis}) {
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

std::vector<Body*> Listed(const GObjCellPool<Body>& pool, size_t list) {
  std::vector<Body*> order;
  pool.ForEach(list, [&order](Body* body) {
    order.push_back(body);
    return true;
  });
  return order;
}

TEST(GObjCellPool, IteratesInPushOrderAndUnlinksByHandle) {
  Body a(CVector(), 1.0f), b(CVector(), 1.0f), c(CVector(), 1.0f);
  GObjCellPool<Body> pool(2);
  EXPECT_TRUE(pool.IsEmpty(0));
  pool.Push(0, &a, nullptr);
  const int32_t handle = pool.Push(0, &b, nullptr);
  pool.Push(0, &c, nullptr);
  EXPECT_EQ(pool.Push(0, nullptr, nullptr), -1);
  EXPECT_EQ(Listed(pool, 0), (std::vector<Body*>{&a, &b, &c}));
  EXPECT_TRUE(pool.IsEmpty(1));
  pool.Unlink(handle);
  EXPECT_EQ(Listed(pool, 0), (std::vector<Body*>{&a, &c}));
  // A freed node serves the next push.
  EXPECT_EQ(pool.Push(1, &b, nullptr), handle);
  EXPECT_EQ(Listed(pool, 1), std::vector<Body*>{&b});
  pool.MoveLast(handle, 0, &b);
  EXPECT_EQ(Listed(pool, 0), (std::vector<Body*>{&a, &c, &b}));
  EXPECT_TRUE(pool.IsEmpty(1));
  pool.SetAway(handle);
  EXPECT_EQ(pool.Count(0), 2u);
  pool.MoveLast(handle, 0, &b);  // last already: stays, back from away
  EXPECT_EQ(Listed(pool, 0), (std::vector<Body*>{&a, &c, &b}));
}

TEST(GObjCellPool, APoolGoneFirstLeavesItsObjectsLinksEmpty) {
  Body body(CVector(), 1.0f);
  {
    GObjCellPool<Body> pool(3);
    body.m_CellLinks.Link(pool, &body, 2, GObjCellCorner{}, [](auto add) {
      add(0);
      add(2);
    });
    EXPECT_EQ(body.m_CellLinks.Count(), 2u);
    EXPECT_EQ(pool.Count(2), 1u);
  }
  EXPECT_TRUE(body.m_CellLinks.IsEmpty());
  body.m_CellLinks.Clear();
  body.m_CellLinks.StepOut();
  EXPECT_TRUE(body.m_CellLinks.IsEmpty());
}

TEST_F(SpatialGrid, ALinkedObjectLinkedAgainIsListedOnceAndWideOnesSpill) {
  Body body(CVector(0.0f, 0.0f, 0.0f), 1.0f);
  Link(body);
  Link(body);
  EXPECT_EQ(body.m_CellLinks.Count(), 4u);
  EXPECT_EQ(m_grid.GetCell(8, 8, 0).Count(), 1u);
  // 5 x 5 cells: more than the links keep inline.
  body.m_ColRadius = 8.0f;
  Link(body);
  EXPECT_EQ(body.m_CellLinks.Count(), 25u);
  EXPECT_EQ(m_grid.GetCell(6, 10, 0).Count(), 1u);
  body.m_ColRadius = 1.0f;
  Link(body);
  EXPECT_EQ(body.m_CellLinks.Count(), 4u);
  EXPECT_EQ(m_grid.GetCell(6, 10, 0).Count(), 0u);
  EXPECT_EQ(Query(CVector(), 20.0f), std::vector<Body*>{&body});
}

// Stepping out and linking again is an unlink and a link as queries see them: out of every
// walk meanwhile, last in each cell afterwards.
TEST_F(SpatialGrid, AnObjectSteppedOutIsUnseenAndRelinkedLast) {
  Body a(CVector(1.0f, 1.0f, 0.0f), 0.5f), b(CVector(1.5f, 1.5f, 0.0f), 0.5f);
  Link(a);
  Link(b);
  Grid::StepOut(a.m_CellLinks);
  EXPECT_EQ(Query(CVector(1.0f, 1.0f, 0.0f), 2.0f), std::vector<Body*>{&b});
  EXPECT_EQ(m_grid.GetCell(8, 8, 0).Count(), 1u);
  EXPECT_TRUE(a.m_CellLinks.IsEmpty());
  EXPECT_FALSE(m_grid.IsPlaceFree(CVector(1.5f, 1.5f, 0.0f), 0.1f));
  EXPECT_TRUE(m_grid.IsPlaceFree(CVector(0.8f, 0.8f, 0.0f), 0.1f));
  Link(a);
  EXPECT_EQ(Query(CVector(1.0f, 1.0f, 0.0f), 2.0f), (std::vector<Body*>{&b, &a}));
  // Last already, it stays; moved, it leaves its old cell for the new one.
  Grid::StepOut(a.m_CellLinks);
  Link(a);
  EXPECT_EQ(Query(CVector(1.0f, 1.0f, 0.0f), 2.0f), (std::vector<Body*>{&b, &a}));
  Grid::StepOut(a.m_CellLinks);
  a.m_Pos = CVector(5.0f, 1.0f, 0.0f);
  Link(a);
  EXPECT_EQ(m_grid.GetCell(8, 8, 0).Count(), 1u);
  EXPECT_EQ(m_grid.GetCell(9, 8, 0).Count(), 1u);
  EXPECT_EQ(a.m_CellLinks.Count(), 1u);
  // Stepped out, then unlinked: gone from every cell.
  Grid::StepOut(b.m_CellLinks);
  Grid::Unlink(b.m_CellLinks);
  EXPECT_TRUE(m_grid.GetCell(8, 8, 0).IsEmpty());
}

TEST(SpatialGridGeometry, AGridFreedBeforeItsObjectsLeavesThemUnlinkable) {
  Body body(CVector(), 1.0f);
  {
    Grid grid(4.0f, 4.0f, 100.0f, 64.0f, 64.0f, 100.0f);
    grid.Link(&body, body.m_CellLinks);
    EXPECT_EQ(body.m_CellLinks.Count(), 4u);
    Grid::StepOut(body.m_CellLinks);
  }
  Grid::Unlink(body.m_CellLinks);
  EXPECT_TRUE(body.m_CellLinks.IsEmpty());
}

}  // namespace
