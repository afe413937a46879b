// The visibility half of the scene grid: the ring walk from the camera cell, the cells the
// view frustum flags, the per-class visible lists and their drawing, and the fade factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SceneTestSupport.h"
#include "core/EngineCfg.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/GridSceneContext.h"
#include "engine/scene/NodeLines.h"
#include "engine/scene/NodePointLightSource.h"
#include "engine/scene/NodeSoundSource.h"
#include "engine/scene/NodeSprite.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/ViewCamera.h"
#include "support/FakeRenderer.h"

namespace {

using scene_tests::SceneTest;

// Eight cells of 320 units make a level 2560 units wide, with its middle at 1280.
constexpr int32_t kLevelSize = 8;
constexpr float kCell = SceneGraph::CELL_UNITS;

// A CVar of the engine configuration set for one test and restored after it.
class ScopedCVar {
 public:
  // The old text is saved in the initializer list, before the body sets the new value. It is a
  // copy, since the variable's own text changes with SetValue.
  ScopedCVar(CVar& var, const char* value) : m_var(var), m_saved(var.GetText()) { m_var.SetValue(value); }
  ~ScopedCVar() { m_var.SetValue(m_saved.c_str()); }

 private:
  CVar& m_var;
  std::string m_saved;
};

// Runs the grid against a fake renderer, with the camera given in two places: the renderer's view
// matrix, from which the grid finds the camera cell, and the frustum, which decides what is seen.
// LookFrom sets both, Collect runs the passes of a frame, and Listed reads the result for one
// class.
class SceneVisibilityTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    SetSceneContext(&m_context);
    m_grid.SetLevelSize(kLevelSize);
    m_grid.SetRenderer(&m_renderer);
    // Replaces the projection with a plain factor, so a node's size in pixels does not depend on
    // its distance. The factor is read at each call, so a test may change m_screenScale after
    // SetUp.
    m_grid.SetScreenRadius([this](const CVector&, float radius) { return m_screenScale * radius; });
  }
  void TearDown() override {
    // The nodes go first, while the context, the servers and the renderer they may need are still
    // in place.
    m_grid.Clear();
    SetSceneContext(nullptr);
    SceneTest::TearDown();
  }

  // The camera at the point, looking along the heading (radians from the x axis toward y) and
  // the elevation (radians above the horizontal), on the renderer and in the frustum; the view
  // reaches 13 cells.
  void LookFrom(const CVector& eye, float heading, float elevation) {
    // Heading 0 looks along +x, which for the camera is a yaw of a quarter turn, and an upward
    // elevation is a negative pitch. The same matrix goes to the renderer and to the frustum, so
    // that the ring walk and the visibility tests agree on the camera.
    ViewCamera camera;
    camera.x = eye.x;
    camera.y = eye.y;
    camera.z = eye.z;
    camera.yaw = heading + 1.5707963f;
    camera.pitch = -elevation;
    m_renderer.MatSet(camera.ViewMatrix());
    m_frustum.Build(eye, camera.ViewMatrix(), 1.2f, 0.9f, 5.0f, 13.0f * kCell);
  }

  // The frame's visibility as the world runs it.
  void Collect(uint8_t bit = SceneGraph::VIEW_BIT_NORMAL) {
    // The order matters: the call with true comes before the cells are flagged, and the call with
    // false comes after, because it fills the class lists from the flagged cells. With the last
    // two steps swapped, it would work without this frame's flags.
    m_grid.CollectVisible(true, &m_frustum);
    m_grid.MarkVisibleCells(&m_frustum, bit);
    m_grid.SetPassMarker(bit);
    m_grid.CollectVisible(false, &m_frustum);
  }

  // A placed top-level node of the class at the point, with a sphere of the radius.
  template <class T>
  T* Place(const CVector& at, float radius, Node* parent = nullptr) {
    T* node = Add<T>(parent ? parent : &m_grid.Root(), "n");
    // The world position has to be brought up to date before Add, which picks the cells from it
    // and the box.
    node->m_origin = at;
    node->MarkTransformDirty(NODE_DIRTY_ORIGIN);
    node->UpdateTransform(false, true);
    node->m_groupBox.min = CVector(-radius, -radius, 0.0f);
    node->m_groupBox.max = CVector(radius, radius, 0.0f);
    node->m_boundingRadius = radius;
    // Marks the bounds as current, so that the box and radius set by hand are the ones in use.
    node->m_boundsDirty = 0;
    // Cells list top-level nodes; a node with a parent is reached through that parent's subtree
    // layers.
    if (!parent) m_grid.Add(node);
    return node;
  }

  // The sample serves just to pick the class. The pointers are copied out, so the result does not
  // change with a later collection, but a node it names may be freed meanwhile.
  std::vector<Node*> Listed(const Node& sample) const {
    const int32_t layer = SceneGraph::LayerOf(sample);
    Node* const* list = m_grid.GetVisibleList(layer);
    return std::vector<Node*>(list, list + m_grid.GetVisibleCount(layer));
  }

  // The grid keeps a pointer to the renderer, so the renderer is declared before it and outlives
  // it.
  FakeRenderer m_renderer;
  Frustum m_frustum;
  SceneGraph m_grid;
  GridSceneContext m_context{m_grid};
  // Pixels per unit of radius: at 10, a node needs a radius of 0.5 to reach the smallest size
  // drawn, 5 pixels.
  float m_screenScale = 10.0f;
};

// ---- The ring walk ----

struct WalkedCell {
  // The ring is the one NextVisibleCell reported, which can differ from the ring the cell lies in.
  int32_t x, y, ring;
};

// Collects all cells of one walk. The position of the walk is kept in the grid, so it is reset
// first, and BuildRingTable must have run for the current camera.
std::vector<WalkedCell> Walk(SceneGraph& grid) {
  std::vector<WalkedCell> cells;
  grid.ResetRingCursor();
  int32_t x = 0;
  int32_t y = 0;
  int32_t ring = 0;
  bool flagged = false;
  while (grid.NextVisibleCell(x, y, flagged, ring)) cells.push_back({x, y, ring});
  return cells;
}

// The ring of a cell is its straight-line distance from the camera cell in whole cells, rounded
// down. A diagonal neighbour is 1.41 away and so in ring 1, like the four direct ones; two columns
// and one row away is 2.24, ring 2.
int32_t RingOf(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  return static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>((cx - x) * (cx - x) + (cy - y) * (cy - y)))));
}

struct RingLimitCase {
  const char* divider;
  int32_t limit;
};

TEST_F(SceneVisibilityTest, WalkGoesRingByRingFromTheCameraCellUpToTheViewDistance) {
  // The limits fit 5 + 8 times the divider, with the result held between 5 and 13: 0.5 gives 9,
  // while 2.0 and 1e30 stop at 13. Not a number falls back to the lowest limit.
  const RingLimitCase cases[] = {{"0", 5}, {"0.5", 9}, {"1.0", 13}, {"2.0", 13}, {"nan", 5}, {"1e30", 13}};
  // The camera stands in cell (2, 3). The farthest cell, (7, 7), is in ring 6, so limits of 9 and
  // 13 take in all 64 cells, and a limit of 5 leaves out 12 of them.
  LookFrom(CVector(2.5f * kCell, 3.5f * kCell, 100.0f), 0.0f, 0.0f);
  // Built once for all cases: the limit applies when the table is walked, so a changed divider
  // needs no new table.
  m_grid.BuildRingTable();
  for (const RingLimitCase& c : cases) {
    ScopedCVar divider(g_Kernel->GetEngineCfg().m_lsViewDistanceDivider, c.divider);
    EXPECT_EQ(SceneGraph::RingLimit(), c.limit) << c.divider;
    std::set<std::pair<int32_t, int32_t>> expected;
    for (int32_t x = 0; x < kLevelSize; ++x) {
      for (int32_t y = 0; y < kLevelSize; ++y) {
        if (RingOf(2, 3, x, y) < c.limit) expected.insert({x, y});
      }
    }
    const std::vector<WalkedCell> cells = Walk(m_grid);
    std::set<std::pair<int32_t, int32_t>> walked;
    int32_t previous = 0;
    for (const WalkedCell& cell : cells) {
      walked.insert({cell.x, cell.y});
      EXPECT_GE(RingOf(2, 3, cell.x, cell.y), previous) << c.divider;
      previous = RingOf(2, 3, cell.x, cell.y);
    }
    // The set hides duplicates, so the sizes are compared as well.
    EXPECT_EQ(cells.size(), expected.size()) << c.divider << ": every cell once";
    EXPECT_EQ(walked, expected) << c.divider;
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front().x, 2);
    EXPECT_EQ(cells.front().y, 3);
  }
}

TEST_F(SceneVisibilityTest, WalkReportsTheRingCurrentWhenTheCallBegan) {
  // In the corner cell (0, 0), ring 1 holds three cells of the level, which makes cells[2] the
  // second one of that ring. The reported ring trails by one call wherever a new ring begins, so
  // it must not be taken for the exact distance of the cell.
  LookFrom(CVector(0.5f * kCell, 0.5f * kCell, 100.0f), 0.0f, 0.0f);
  m_grid.BuildRingTable();
  const std::vector<WalkedCell> cells = Walk(m_grid);
  ASSERT_GE(cells.size(), 3u);
  // Ring 0 holds the camera cell alone; the first cell of ring 1 still reports ring 0.
  EXPECT_EQ(cells[0].ring, 0);
  EXPECT_EQ(cells[1].ring, 0);
  EXPECT_EQ(cells[2].ring, 1);
}

TEST_F(SceneVisibilityTest, CameraFarOutsideTheLevelWalksOnlyTheRingsTheTableHolds) {
  // The first eye is over 31000 cells away on both axes, and the last one has no valid column at
  // all. The walk may be empty for these, so the loop just checks that whatever comes out lies
  // inside the level and under the limit.
  const CVector eyes[] = {{1.0e7f, 1.0e7f, 0.0f}, {-200.0f * kCell, 0.0f, 0.0f}, {-10.0f * kCell, 2.0f * kCell, 0.0f},
                          {std::nanf(""), 0.0f, 0.0f}};
  for (const CVector& eye : eyes) {
    // The walk takes the camera from the renderer's matrix alone; the frustum plays no part in it.
    m_renderer.MatSet(CMatrix::Translation(-eye.x, -eye.y, -eye.z));
    m_grid.BuildRingTable();
    for (const WalkedCell& cell : Walk(m_grid)) {
      EXPECT_LT(cell.ring, SceneGraph::RingLimit());
      EXPECT_TRUE(cell.x >= 0 && cell.x < kLevelSize && cell.y >= 0 && cell.y < kLevelSize);
    }
  }
  // Ten cells west of the level the nearest column is ring 10 away: rings 10 to 12 are walked,
  // within a ring by column, then row.
  m_renderer.MatSet(CMatrix::Translation(10.0f * kCell, -2.5f * kCell, 0.0f));
  m_grid.BuildRingTable();
  size_t expected = 0;
  for (int32_t x = 0; x < kLevelSize; ++x) {
    // Counts 8 cells in column 0, 8 in column 1 and 7 in column 2, where row 7 is exactly 13 away
    // and drops out: 23 in all. The 13 is the limit at the default divider.
    for (int32_t y = 0; y < kLevelSize; ++y) expected += RingOf(-10, 2, x, y) < 13;
  }
  const std::vector<WalkedCell> cells = Walk(m_grid);
  EXPECT_EQ(cells.size(), expected);
  ASSERT_FALSE(cells.empty());
  // Cell (0, 2) is nearer, but (0, 0) at a distance of 10.2 shares ring 10 with it and comes first
  // by row.
  EXPECT_EQ(cells.front().x, 0);
  EXPECT_EQ(cells.front().y, 0);
}

// ---- The cells the frustum sees ----

TEST_F(SceneVisibilityTest, FlaggedCellsAreThoseTheFrustumDoesNotReject) {
  struct Camera {
    CVector eye;
    float heading, elevation;
  };
  // The last camera stands outside the level, south of row 0, and looks into it.
  const Camera cameras[] = {{{1280.0f, 1280.0f, 300.0f}, 0.0f, -0.3f},
                            {{100.0f, 100.0f, 500.0f}, 0.8f, -0.6f},
                            {{2400.0f, 300.0f, 200.0f}, 2.5f, -0.2f},
                            {{1280.0f, -900.0f, 800.0f}, 1.0f, -0.5f}};
  for (const Camera& camera : cameras) {
    LookFrom(camera.eye, camera.heading, camera.elevation);
    m_grid.CollectVisible(true, &m_frustum);
    // A bit other than the normal one shows that the cells store the bit passed in.
    m_grid.MarkVisibleCells(&m_frustum, SceneGraph::VIEW_BIT_REFLECTION);
    int flagged = 0;
    for (int32_t x = 0; x < kLevelSize; ++x) {
      for (int32_t y = 0; y < kLevelSize; ++y) {
        // Without a landscape the cells count as flat ground, so the box has no height.
        const float box[6] = {x * kCell, y * kCell, 0.0f, (x + 1) * kCell, (y + 1) * kCell, 0.0f};
        const bool seen = m_frustum.ClassifyBox(0, box, CVector()) != FRUSTUM_OUTSIDE;
        // The whole value is compared, so a bit left over from the previous camera would fail here
        // too.
        EXPECT_EQ(m_grid.GetViewBits(x, y), seen ? SceneGraph::VIEW_BIT_REFLECTION : 0) << x << ", " << y;
        flagged += seen;
      }
    }
    // Guards against a camera that sees nothing or everything, for which the comparison above
    // would prove little.
    EXPECT_GT(flagged, 0);
    EXPECT_LT(flagged, kLevelSize * kLevelSize);
    EXPECT_EQ(m_frustum.GetActiveMask(), -1) << "the plane mask is restored";
  }
}

// A terrain whose cell bounds are not built yet answers an inverted height range: the grid
// takes it as flat ground instead of a box that no frustum sees.
TEST_F(SceneVisibilityTest, TerrainWithoutCellBoundsCountsAsFlatGround) {
  LookFrom(CVector(1280.0f, 1280.0f, 300.0f), 0.0f, -0.3f);
  // Repeats both steps from the start, so that the two calls differ in nothing but the landscape
  // that is set.
  const auto flags = [this] {
    m_grid.CollectVisible(true, &m_frustum);
    m_grid.MarkVisibleCells(&m_frustum, SceneGraph::VIEW_BIT_NORMAL);
    std::vector<uint8_t> bits;
    for (int32_t i = 0; i < kLevelSize * kLevelSize; ++i) bits.push_back(m_grid.GetViewBits(i % kLevelSize, i / kLevelSize));
    return bits;
  };
  const std::vector<uint8_t> flat = flags();
  Landscape unbuilt;
  m_grid.SetLandscape(&unbuilt);
  EXPECT_EQ(flags(), flat);
  // The landscape is a local variable, so the grid must let go of it before the test ends and
  // TearDown runs.
  m_grid.SetLandscape(nullptr);
  // Two lists of zeros would be equal as well; this makes sure that the camera flagged something.
  EXPECT_NE(std::count(flat.begin(), flat.end(), SceneGraph::VIEW_BIT_NORMAL), 0);
}

// ---- Collection ----

TEST_F(SceneVisibilityTest, FixedCamerasListTheStoredCountsPerClass) {
  // A field of models, sprites and lights, one every 100 units.
  for (int i = 0; i < 25; ++i) {
    // The remainder spreads the classes along diagonals: 209 models, 208 sprites and 208 lights,
    // all within the level because the last position is 2450.
    for (int j = 0; j < 25; ++j) {
      const CVector at(50.0f + 100.0f * i, 50.0f + 100.0f * j, 0.0f);
      switch ((i + j) % 3) {
        case 0:
          Place<NodeStaticModel>(at, 20.0f);
          break;
        case 1:
          Place<NodeSprite>(at, 5.0f);
          break;
        default:
          Place<NodePointLightSource>(at, 0.4f);
          break;
      }
    }
  }
  struct Expected {
    CVector eye;
    float heading, elevation;
    int32_t models, sprites, lights;
  };
  // Lights are 0.4 units wide: 4 pixels, too small to draw.
  const Expected cases[] = {{{1280.0f, 1280.0f, 300.0f}, 0.0f, -0.3f, 35, 34, 0},
                            {{100.0f, 100.0f, 500.0f}, 0.8f, -0.6f, 165, 160, 0},
                            {{2400.0f, 300.0f, 200.0f}, 2.5f, -0.2f, 149, 145, 0}};
  // These three never join the scene; they just name the layer of their class.
  NodeStaticModel model;
  NodeSprite sprite;
  NodePointLightSource light;
  for (const Expected& c : cases) {
    LookFrom(c.eye, c.heading, c.elevation);
    Collect();
    EXPECT_EQ(m_grid.GetVisibleCount(SceneGraph::LayerOf(model)), c.models);
    EXPECT_EQ(m_grid.GetVisibleCount(SceneGraph::LayerOf(sprite)), c.sprites);
    EXPECT_EQ(m_grid.GetVisibleCount(SceneGraph::LayerOf(light)), c.lights);
    // Each listed node is inside the frustum, and nearer rings come first: a node is listed
    // from the nearest of its cells.
    const int32_t cx = static_cast<int32_t>(c.eye.x / kCell);
    const int32_t cy = static_cast<int32_t>(c.eye.y / kCell);
    int32_t previousRing = 0;
    for (Node* node : Listed(model)) {
      EXPECT_NE(m_frustum.TestSphere(node->m_worldPos, node->m_boundingRadius), 0);
      // Starts above any ring the level can have, then takes the nearest of the node's cells.
      int32_t ring = 1000;
      for (int32_t key : m_grid.CellKeys(node)) ring = std::min(ring, RingOf(cx, cy, key & 0xFFFF, key >> 16));
      EXPECT_GE(ring, previousRing);
      previousRing = ring;
      // Frame 100 is the one the base fixture sets; listing a node stamps it with the current
      // frame.
      EXPECT_EQ(node->m_lastQueuedFrame, 100);
    }
    // The same counts node by node: a node in a flagged cell whose sphere the frustum holds.
    int32_t counted[SceneGraph::LAYER_COUNT] = {};
    // Works the counts out again without the ring walk, by testing all top-level nodes. A wide
    // node can lie in several flagged cells, so one flagged cell is enough and the node counts
    // once.
    for (Object* child = m_grid.Root().m_firstChild; child; child = child->m_next) {
      Node* node = static_cast<Node*>(child);
      bool flagged = false;
      for (int32_t key : m_grid.CellKeys(node)) flagged = flagged || m_grid.GetViewBits(key & 0xFFFF, key >> 16);
      // The three conditions for being listed: a flagged cell, a sphere the frustum does not
      // reject, and a large enough size on screen.
      if (flagged && m_frustum.TestSphere(node->m_worldPos, node->m_boundingRadius) &&
          m_screenScale * node->m_boundingRadius >= SceneGraph::MIN_SCREEN_RADIUS) {
        ++counted[SceneGraph::LayerOf(*node)];
      }
    }
    for (const Node* sample : {static_cast<Node*>(&model), static_cast<Node*>(&sprite)}) {
      const int32_t layer = SceneGraph::LayerOf(*sample);
      EXPECT_EQ(m_grid.GetVisibleCount(layer), counted[layer]);
    }
  }
}

TEST_F(SceneVisibilityTest, NodeSpanningSeveralCellsLiesInEachAndIsListedOnce) {
  LookFrom(CVector(100.0f, 1280.0f, 300.0f), 0.0f, -0.2f);
  // The box runs from 880 to 1680 on both axes, which is cells 2 to 5: 4 by 4 makes the 16 keys.
  // The walk meets the node in several of them and must still list it once.
  NodeStaticModel* wide = Place<NodeStaticModel>(CVector(1280.0f, 1280.0f, 0.0f), 400.0f);
  EXPECT_EQ(m_grid.CellKeys(wide).size(), 16u);
  Collect();
  EXPECT_EQ(Listed(*wide), std::vector<Node*>{wide});
  // A second collection in the same frame lists it again, once.
  m_grid.CollectVisible(false, &m_frustum);
  EXPECT_EQ(Listed(*wide), std::vector<Node*>{wide});
}

TEST_F(SceneVisibilityTest, AClassListsAtMost999NodesAFrame) {
  LookFrom(CVector(100.0f, 160.0f, 100.0f), 0.0f, -0.1f);
  // The sprites stand 0.1 apart from 500 to 599.9, so all of them are in cell (1, 0) and in view.
  // The list stops at its limit, and the last node is left out rather than written past the end.
  for (int i = 0; i < 1000; ++i) Place<NodeSprite>(CVector(500.0f + 0.1f * i, 160.0f, 0.0f), 5.0f);
  Collect();
  NodeSprite sprite;
  EXPECT_EQ(m_grid.GetVisibleCount(SceneGraph::LayerOf(sprite)), SceneGraph::VISIBLE_LIST_LIMIT);
}

TEST_F(SceneVisibilityTest, NodesSmallerThanFivePixelsAreNotListed) {
  LookFrom(CVector(100.0f, 160.0f, 100.0f), 0.0f, -0.1f);
  // At one pixel per unit the radius is the size in pixels, so 4.9 falls just short and 5.0 is
  // just enough: the limit itself still counts as large enough.
  m_screenScale = 1.0f;
  NodeSprite* small = Place<NodeSprite>(CVector(500.0f, 160.0f, 0.0f), 4.9f);
  NodeSprite* large = Place<NodeSprite>(CVector(600.0f, 160.0f, 0.0f), 5.0f);
  Collect();
  EXPECT_EQ(Listed(*small), std::vector<Node*>{large});
  EXPECT_FLOAT_EQ(small->m_screenRadius, 4.9f);
  EXPECT_EQ(small->m_lastVisibleFrame, 100) << "seen, though not drawn";
}

TEST_F(SceneVisibilityTest, SoundsAreHeardWithinTheirParentsRangeEvenBehindTheCamera) {
  // The camera looks east from the middle of the level; the sounds are west of it.
  const CVector eye(1280.0f, 1200.0f, 0.0f);
  LookFrom(eye, 0.0f, 0.0f);
  // The distances of 700 and 800 lie on either side of the default hearing range, so near is heard
  // and far is not. The value in m_client[4] replaces that range for ranged, whose 900 takes in
  // the 800.
  Node* near = Place<Node>(eye - CVector(700.0f, 0.0f, 0.0f), 10.0f);
  Node* far = Place<Node>(eye - CVector(800.0f, 0.0f, 0.0f), 10.0f);
  Node* ranged = Place<Node>(eye - CVector(800.0f, 0.0f, 0.0f), 10.0f);
  ranged->m_client[4] = 900;
  for (Node* parent : {near, far, ranged}) {
    parent->m_client[8] = 1;  // drawn with its subtree even when it is not itself
    NodeSoundSource* sound = Add<NodeSoundSource>(parent, "sound");
    // The sound's own transform must be current, as its parent was updated before the sound
    // existed.
    sound->UpdateTransform(false, true);
    // The parent was placed while it had no child. Moving it without a change of position files
    // its subtree again, now with the sound in it.
    m_grid.Move(parent);
  }
  // Every cell flagged (a frustum without planes sees everything), so that the west cells are
  // walked; the nodes themselves are tested against the camera's frustum.
  m_grid.CollectVisible(true, &m_frustum);
  Frustum everything;
  everything.BuildFromPolygon(nullptr, 0, CVector());
  m_grid.MarkVisibleCells(&everything, SceneGraph::VIEW_BIT_NORMAL);
  // Back to the camera's own frustum: the parents are behind the camera and fail its test, so the
  // sounds come in by distance and not by sight.
  m_grid.CollectVisible(false, &m_frustum);
  NodeSoundSource sample;
  std::vector<Node*> parents;
  for (Node* sound : Listed(sample)) parents.push_back(sound->ParentNode());
  // All three parents lie in cell (1, 3), so the order here is that in which they were placed.
  EXPECT_EQ(parents, (std::vector<Node*>{near, ranged}));
}

TEST_F(SceneVisibilityTest, SoundReachedTwiceIsListedTwice) {
  LookFrom(CVector(100.0f, 320.0f, 100.0f), 0.0f, -0.1f);
  Node* unit = Add<Node>(&m_grid.Root(), "unit");
  unit->m_client[8] = 1;
  NodeSoundSource* sound = Add<NodeSoundSource>(unit, "sound");
  unit->m_origin = CVector(640.0f, 320.0f, 0.0f);
  unit->MarkTransformDirty(NODE_DIRTY_ORIGIN);
  unit->UpdateTransform(true, true);
  unit->m_groupBox.min = CVector(-100.0f, -100.0f, 0.0f);
  unit->m_groupBox.max = CVector(100.0f, 100.0f, 0.0f);
  // The sound is already attached at this point, so one Add files it with the unit and no Move is
  // needed.
  m_grid.Add(unit);
  Collect();
  size_t flagged = 0;
  for (int32_t key : m_grid.CellKeys(unit)) flagged += m_grid.GetViewBits(key & 0xFFFF, key >> 16) != 0;
  // The unit spans 540 to 740 by 220 to 420, which is four cells. At least two must be flagged, or
  // the test could not show a repeat.
  ASSERT_GE(flagged, 2u);
  NodeSoundSource sample;
  // Models are listed once however many cells they span; a sound appears once for each flagged
  // cell of its parent.
  EXPECT_EQ(Listed(sample), std::vector<Node*>(flagged, sound));
}

// ---- Drawing ----

TEST_F(SceneVisibilityTest, PassesDrawTheirClassesInOrderEachInOneBatch) {
  LookFrom(CVector(100.0f, 160.0f, 100.0f), 0.0f, -0.1f);
  // Item numbers follow the order in which the base fixture adds the items to a server: alpha is 0
  // and beta is 1.
  int32_t alpha = 0;
  int32_t beta = 1;
  Place<NodeStaticModel>(CVector(500.0f, 160.0f, 0.0f), 10.0f)->SetProperty(NODE_PROP_ITEM, &alpha);
  Place<NodeStaticModel>(CVector(700.0f, 160.0f, 0.0f), 10.0f)->SetProperty(NODE_PROP_ITEM, &beta);
  Place<NodeSprite>(CVector(600.0f, 160.0f, 0.0f), 10.0f)->SetProperty(NODE_PROP_ITEM, &alpha);
  Collect();
  // One pair of batch marks encloses both models, and alpha comes first because its cell is nearer
  // to the camera.
  const std::vector<int> models = {DS_BEGIN_BATCH, alpha, beta, DS_END_BATCH};
  m_grid.RenderPass(0);
  EXPECT_EQ(Server(SERVER_STATIC_MODELS).m_renders, models);
  // Classes draw through their own server, so the sprite does not show up among the models
  // although both belong to pass 0.
  EXPECT_FALSE(Server(SERVER_SPRITES).m_renders.empty());
  EXPECT_EQ(Server(SERVER_SPRITES).m_renders.front(), DS_BEGIN_BATCH);
  EXPECT_EQ(Server(SERVER_SPRITES).m_renders.back(), DS_END_BATCH);

  // None of these passes may draw models, and -1 is not a pass at all.
  for (int pass : {1, 2, 4, -1}) {
    Server(SERVER_STATIC_MODELS).m_renders.clear();
    m_grid.RenderPass(pass);
    EXPECT_TRUE(Server(SERVER_STATIC_MODELS).m_renders.empty()) << pass;
  }
  // No collection ran in between, so drawing leaves the visible lists as they were and a later
  // pass can use them again.
  m_grid.RenderPass(3);
  EXPECT_EQ(Server(SERVER_STATIC_MODELS).m_renders, models);

  // Stays in force to the end of the test; the lists are still full, so the setting alone keeps
  // the models from being drawn.
  ScopedCVar off(g_Kernel->GetEngineCfg().m_ssRender, "0");
  Server(SERVER_STATIC_MODELS).m_renders.clear();
  m_grid.RenderPass(0);
  EXPECT_TRUE(Server(SERVER_STATIC_MODELS).m_renders.empty());
}

// A listed node that expires, or the scene cleared, before the pass draws: nothing freed is
// drawn.
TEST_F(SceneVisibilityTest, NodesRemovedAfterCollectionAreNotDrawn) {
  LookFrom(CVector(100.0f, 160.0f, 100.0f), 0.0f, -0.1f);
  int32_t alpha = 0;
  NodeStaticModel* gone = Place<NodeStaticModel>(CVector(500.0f, 160.0f, 0.0f), 10.0f);
  NodeStaticModel* stays = Place<NodeStaticModel>(CVector(700.0f, 160.0f, 0.0f), 10.0f);
  gone->SetProperty(NODE_PROP_ITEM, &alpha);
  stays->SetProperty(NODE_PROP_ITEM, &alpha);
  Collect();
  // Both nodes must be listed at first, or their later absence would prove nothing.
  ASSERT_EQ(Listed(*stays).size(), 2u);
  gone->m_expiry = 50;
  // The expiry was set after the node was placed, so it has to be put on the list by hand.
  m_grid.AddToExpiryList(gone);
  SetTime(100);
  // Frees the expired node and must drop it from the visible list too, since RenderPass reads that
  // list without collecting again.
  m_grid.Update();
  EXPECT_EQ(Listed(*stays), std::vector<Node*>{stays});
  m_grid.Clear();
  const NodeStaticModel sample;
  EXPECT_TRUE(Listed(sample).empty());
  m_grid.RenderPass(0);
  // An empty list sends nothing to the server, not even the batch marks.
  EXPECT_TRUE(Server(SERVER_STATIC_MODELS).m_renders.empty());
}

TEST_F(SceneVisibilityTest, GridMakesAClampedShadowTextureOnItsRenderer) {
  // The texture comes with the renderer set in SetUp; a grid that was given none answers -1.
  EXPECT_GE(m_grid.GetShadowTexture(), 0);
  SceneGraph bare;
  EXPECT_EQ(bare.GetShadowTexture(), -1);
}

// ---- Fade ----

struct VisibilityFadeCase {
  const char* name;
  float screenRadius;
  int32_t expiresIn;  // ms from now; 0: no expiry
  bool keep;
  float fade;
};

TEST_F(SceneVisibilityTest, FadeCombinesExpiryAndScreenSize) {
  // Expiry fades over 1500 ms: 750 left gives 0.5 and 300 left gives 0.2. With a radius of 12,
  // worth 0.8, the smaller value wins: 0.2 and not the product 0.16. The rows of kept nodes fit
  // the reverse course, 1 - 0.2 = 0.8 at 300 ms, which at 750 ms is the same 0.5.
  const VisibilityFadeCase cases[] = {
      {"large, expiring in 750 ms", 20.0f, 750, false, 0.5f},
      {"large, expiring in 750 ms, kept", 40.0f, 750, true, 0.5f},
      {"radius 12, no expiry", 12.0f, 0, false, 0.8f},
      {"radius 12, expiring in 300 ms", 12.0f, 300, false, 0.2f},
      {"radius 12, expiring in 300 ms, kept", 12.0f, 300, true, 0.8f},
      {"large, no expiry", 100.0f, 0, false, 1.0f},
      {"expired", 100.0f, -50, false, 0.0f},
  };
  // Far enough from 0 that 50 ms ago is still a positive time, 9950, which counts as expired
  // rather than as no expiry.
  SetTime(10000);
  for (const VisibilityFadeCase& c : cases) {
    // The node is never placed: the fade comes from its fields, the clock and the settings.
    NodeSprite node;
    node.m_screenRadius = c.screenRadius;
    node.m_expiry = c.expiresIn ? 10000 + c.expiresIn : 0;
    node.m_keepAfterExpiry = c.keep ? 1 : 0;
    EXPECT_NEAR(m_grid.GetFade(&node), c.fade, 1e-5f) << c.name;
  }
}

TEST_F(SceneVisibilityTest, FadeSurvivesAnyAlphaTestSetting) {
  NodeSprite node;
  node.m_screenRadius = 100.0f;
  // Covers both ends of the byte range and values beyond them. The radius of 100 gives full size
  // and there is no expiry, so the result must be exactly 1 whatever the setting.
  for (const char* value : {"-1", "0", "255", "256", "100000"}) {
    ScopedCVar alpha(g_Kernel->GetEngineCfg().m_alphaTestWorld, value);
    const float fade = m_grid.GetFade(&node);
    EXPECT_TRUE(std::isfinite(fade)) << value;
    EXPECT_FLOAT_EQ(fade, 1.0f) << value;
  }
}

}  // namespace
