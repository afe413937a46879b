// Drawing particle instances: what each draw mode locks, writes and draws on the recording
// renderer, and the index patterns the restart writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "support/EngineTest.h"
#include "engine/items/ParticleInstance.h"
#include "engine/items/ParticleSystem.h"

namespace {

using particle_tests::LiveParticles;
using particle_tests::ParticleTestHost;

// Holds one definition and one instance. A test adjusts the definition, calls Run with a draw
// mode, and then reads what the last Draw recorded through Args, Written and Indexes.
class ParticleDrawTest : public ::testing::Test {
 protected:
  // Values that make results predictable: particles live for 10, far beyond the few steps of 0.1,
  // start at height 1 and move along x. The particle count therefore equals the number of steps
  // taken.
  void SetUp() override {
    m_definition.m_timing.Set(0.0f, 1.0f, 1.0f);
    m_definition.m_emitAtPeriod = 10.0f;  // one particle every step of 0.1
    m_definition.m_ageMin = m_definition.m_ageMax = 10.0f;
    m_definition.m_enable = 0;
    m_definition.m_spawnType = PSM_CARTESIAN;
    m_definition.m_spawn[2] = ParticleRange{1.0f, 1.0f, 0.0f, 0};
    m_definition.m_spaceAttrs[0].present = 1;
    m_definition.m_spaceAttrs[0].workMode = PWM_VELOCITY;
    m_definition.m_spaceAttrs[0].systemMode = PSM_CARTESIAN;
    m_definition.m_spaceAttrs[0].timing.Set(0.0f, 100.0f, 100.0f);
    m_definition.m_spaceAttrs[0].value[0] = ParticleRange{1.0f, 1.0f, 0.0f, 0};
    m_instance.m_ib = Renderer().AddIb(1200, true);
  }

  FakeRenderer& Renderer() { return m_host.m_renderer; }

  // Draws once to activate the instance, steps it, and draws again with a clean record.
  void Run(int32_t mode, int steps) {
    // The instance is not reset, so a second Run in the same test goes on with the particles of
    // the first. The mode is set each time because Draw may replace it.
    m_definition.m_trailType = mode;
    m_definition.Draw(m_world, m_instance);
    for (int step = 0; step < steps; ++step) {
      m_instance.m_nodeMatrix = m_world;  // as the server copies it before each step
      m_definition.Step(m_instance, 0.1f, 1.0f);
    }
    // Cleared after the steps, so the first Draw and anything recorded while stepping stay out of
    // the comparison.
    Renderer().ClearCalls();
    Renderer().ClearVbWrites();
    m_host.m_quads.clear();
    m_host.m_begins = m_host.m_flushes = 0;
    m_definition.Draw(m_world, m_instance);
  }

  std::vector<std::string> Args(const std::string& call) const {
    std::vector<std::string> args;
    for (const FakeRenderer::Call& c : m_host.m_renderer.CallsNamed(call)) args.push_back(c.args);
    return args;
  }

  std::string Stream(int count) const { return std::to_string(m_host.m_stream) + "," + std::to_string(count); }

  // Joins the bytes of all vertex writes since the last clearing, in order, and copies them into
  // vertices. It relies on each write holding a whole number of vertices.
  std::vector<WorldVertex> Written() const {
    std::vector<WorldVertex> vertices;
    for (const FakeRenderer::VbWrite& write : m_host.m_renderer.VbWrites()) {
      const std::size_t count = write.bytes.size() / sizeof(WorldVertex);
      const std::size_t first = vertices.size();
      vertices.resize(first + count);
      std::memcpy(&vertices[first], write.bytes.data(), write.bytes.size());
    }
    return vertices;
  }

  // Reads from the start of the instance's index buffer, so it shows the pattern stored there and
  // not the range a draw used. The buffer was made for 1200 indexes, which bounds count.
  std::vector<uint16_t> Indexes(int count) const {
    const FakeRenderer::Buffer* ib = m_host.m_renderer.FindIb(m_instance.m_ib);
    std::vector<uint16_t> indexes(static_cast<std::size_t>(count));
    std::memcpy(indexes.data(), ib->data.data(), indexes.size() * sizeof(uint16_t));
    return indexes;
  }

  // Declared first and so destroyed last: the definition and the instance go while their host is
  // still installed.
  ParticleTestHost m_host;
  ParticleSystem m_definition;
  ParticleInstance m_instance;
  // Shifts x and y by different amounts and leaves z at 0, so a test can tell whether a vertex
  // includes the origin.
  CMatrix m_world = CMatrix::Translation(10.0f, 20.0f, 0.0f);
};

TEST_F(ParticleDrawTest, CameraFacingQuadsAreFourVerticesAndTwoTrianglesEach) {
  Run(PDM_FACING_QUADS, 5);
  EXPECT_EQ(m_instance.m_numParticles, 5);
  EXPECT_EQ(Args("LockVbStreaming"), std::vector<std::string>{Stream(20)});
  // Five particles give 5 * 4 = 20 vertices and 5 * 2 = 10 triangles, all in a single draw.
  EXPECT_EQ(Args("DrawIndexedPrimitive"), std::vector<std::string>{"3,0,20,0,10"});
  EXPECT_EQ(Args("SetIndices"), std::vector<std::string>{std::to_string(m_instance.m_ib) + ",0"});
  // The second quad repeats the first one's indexes with 4 added.
  const std::vector<uint16_t> pattern = Indexes(12);
  EXPECT_EQ(pattern, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
  // Without UpdateXForm a particle is drawn at its position plus its origin.
  const std::vector<WorldVertex> v = Written();
  ASSERT_EQ(v.size(), 20u);
  const Particle& head = *m_instance.m_live;
  EXPECT_EQ(head.state.origin.y, 20.0f);
  // Corners 0 and 2 lie opposite each other, so their sum is twice the centre whatever the size or
  // the camera's rotation. This checks the position without repeating the corner arithmetic.
  EXPECT_FLOAT_EQ(v[0].x + v[2].x, 2.0f * (head.state.position.x + 10.0f));
  EXPECT_FLOAT_EQ(v[1].y + v[3].y, 2.0f * (head.state.position.y + 20.0f));
  EXPECT_FLOAT_EQ(v[0].z + v[2].z, 2.0f * head.state.position.z);
  EXPECT_EQ(v[1].v, 1.0f);
  EXPECT_EQ(v[2].u, 1.0f);
}

TEST_F(ParticleDrawTest, FlatQuadsSpinWithTheSpriteAngle) {
  // With this set, the matrix is pushed once around the whole draw and the vertices stay in the
  // instance's own space, so neither 10 nor 20 appears in them below.
  m_definition.m_updateXForm = 1;
  Run(PDM_FLAT_QUADS, 3);
  EXPECT_EQ(Args("DrawIndexedPrimitive"), std::vector<std::string>{"3,0,12,0,6"});
  EXPECT_EQ(Renderer().Count("MatPush"), 1);
  EXPECT_EQ(Renderer().Count("MatPop"), 1);
  const std::vector<WorldVertex> v = Written();
  const float size = m_instance.m_live->state.size;
  EXPECT_FLOAT_EQ(v[0].x, m_instance.m_live->state.position.x - size);
  EXPECT_FLOAT_EQ(v[0].y, m_instance.m_live->state.position.y - size);
  EXPECT_EQ(v[0].z, v[2].z);
}

TEST_F(ParticleDrawTest, StripsWriteTextureCoordinatesInTheFirstHalfOfThePasses) {
  m_definition.m_texTiling = 1.0f;
  Run(PDM_STRIPS, 3);
  // The lock takes 10 vertices for three particles, but the draw uses 6 of them, and a strip of 6
  // vertices makes 6 - 2 = 4 triangles.
  EXPECT_EQ(Args("LockVbStreaming"), std::vector<std::string>{Stream(10)});
  EXPECT_EQ(Args("DrawIndexedPrimitive"), std::vector<std::string>{"4,0,6,0,4"});
  EXPECT_EQ(Indexes(8), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  const std::vector<WorldVertex> v = Written();
  ASSERT_EQ(v.size(), 10u);
  // With a tiling of 1, u flips between 0 and 1 from one pair of vertices to the next, while v
  // tells the two vertices of a pair apart.
  const float expected[8][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(v[static_cast<std::size_t>(i)].u, expected[i][0]) << i;
    EXPECT_EQ(v[static_cast<std::size_t>(i)].v, expected[i][1]) << i;
  }
  // The tail is the spawn position as stored.
  EXPECT_EQ(v[1].x, m_instance.m_live->state.spawnPosition.x);
  // Without tiling the texture runs along the whole strip.
  m_definition.m_texTiling = 0.0f;
  // One more step on the same instance makes four particles, so u now grows by 1/4 from pair to
  // pair: 0.25 at vertex 4 and 0.5 at vertex 6.
  Run(PDM_STRIPS, 1);
  const std::vector<WorldVertex> untiled = Written();
  EXPECT_FLOAT_EQ(untiled[4].u, 0.25f);
  EXPECT_FLOAT_EQ(untiled[6].u, 0.5f);
}

TEST_F(ParticleDrawTest, CurtainsHangDownToTheOriginsHeight) {
  Run(PDM_CURTAINS, 2);
  EXPECT_EQ(Args("DrawIndexedPrimitive"), std::vector<std::string>{"4,0,4,0,2"});
  const std::vector<WorldVertex> v = Written();
  // The lower vertex takes the origin's height, 0 in m_world, and the upper one keeps the spawn
  // height of 1, since the velocity acts along x only.
  EXPECT_EQ(v[1].z, 0.0f);
  EXPECT_FLOAT_EQ(v[1].x, v[0].x);
  EXPECT_EQ(v[0].z, 1.0f);
}

TEST_F(ParticleDrawTest, LinesStandUpTheZAxisUntextured) {
  Run(PDM_LINES, 4);
  // Two vertices and one line for each of the four particles.
  EXPECT_EQ(Args("LockVbStreaming"), std::vector<std::string>{Stream(8)});
  EXPECT_EQ(Args("DrawIndexedPrimitive"), std::vector<std::string>{"1,0,8,0,4"});
  EXPECT_EQ(Args("SetTexture").back(), "0,-1,-1");
  EXPECT_EQ(Indexes(4), (std::vector<uint16_t>{0, 1, 2, 3}));
  const std::vector<WorldVertex> v = Written();
  const Particle& head = *m_instance.m_live;
  // Unlike the facing quads, lines leave the origin out of the vertices even though UpdateXForm is
  // not set.
  EXPECT_EQ(v[0].x, head.state.position.x) << "no origin";
  EXPECT_EQ(v[1].z, head.state.position.z + head.state.size);
  // The upper end has colour 0 and the lower end the particle's own, so the line fades along its
  // length.
  EXPECT_EQ(v[1].colour, 0u);
  EXPECT_EQ(v[0].colour, head.state.colour);
}

TEST_F(ParticleDrawTest, ARibbonHasOneSegmentFewerThanItsParticlesLessOne) {
  Run(PDM_RIBBON, 2);
  EXPECT_EQ(m_host.m_begins, 1);
  EXPECT_TRUE(m_host.m_quads.empty()) << "fewer than three particles draw nothing";
  // Continues from the two particles above: 2 + 5 = 7.
  Run(PDM_RIBBON, 5);
  ASSERT_EQ(m_instance.m_drawList.size(), 7u);
  EXPECT_EQ(m_host.m_flushes, 1);
  // Seven particles give 7 - 2 = 5 segments of four corners each. They go through the host's
  // quads, so the vertex stream is not locked at all.
  EXPECT_EQ(m_host.m_quads.size(), 4u * 5u);
  EXPECT_TRUE(Args("LockVbStreaming").empty());
}

TEST_F(ParticleDrawTest, StreakTrailsAreOneQuadForEachParticleWithHistory) {
  m_definition.m_trailLen = 10;
  m_definition.m_ageMin = m_definition.m_ageMax = 1.0f;
  Run(PDM_TRAILS, 4);
  int withHistory = 0;
  // Counted from the instance instead of written as a number, because a particle without a
  // snapshot yet draws no trail.
  for (const Particle* p : m_instance.m_drawList) withHistory += p->trailSlot >= 1 ? 1 : 0;
  EXPECT_GT(withHistory, 0);
  // A trail is begun for every particle in the draw list, but flushed only for those with history.
  EXPECT_EQ(m_host.m_begins, static_cast<int>(m_instance.m_drawList.size()));
  EXPECT_EQ(m_host.m_flushes, withHistory);
  EXPECT_EQ(m_host.m_quads.size(), 4u * static_cast<std::size_t>(withHistory));
}

TEST_F(ParticleDrawTest, HistoryTrailsJoinTheirSnapshots) {
  m_definition.m_trailLen = 6;
  m_definition.m_ageMin = m_definition.m_ageMax = 1.0f;
  Run(PDM_TRAILS, 5);
  // The last particle in the live list is the one expected to have gathered the most snapshots.
  // The quads are compared with "at least", as the other particles may add their own.
  const Particle& oldest = *LiveParticles(m_instance).back();
  ASSERT_GE(oldest.trailSlot, 2);
  EXPECT_GE(m_host.m_quads.size(), 4u * static_cast<std::size_t>(oldest.trailSlot));
}

TEST_F(ParticleDrawTest, ModelParticlesDrawThePartsModelOncePerParticle) {
  m_definition.SetPartsModel((std::string(VISKORD_SOURCE_DIR) + "/data/models/rock.gsm").c_str());
  // The rest needs the model file to have loaded; a negative handle would make the comparison of
  // bound buffers meaningless.
  ASSERT_GE(m_definition.m_meshVb, 0);
  Run(PDM_MODELS, 3);
  EXPECT_EQ(Renderer().Count("DrawIndexedPrimitive"), 3);
  EXPECT_EQ(Args("SetToStream0"), std::vector<std::string>(3, std::to_string(m_definition.m_meshVb)));
  // Two pushes for each of the three particles. The depth of 0 below shows that each was popped
  // again.
  EXPECT_EQ(Renderer().Count("MatPush"), 6);
  EXPECT_EQ(Renderer().StackDepth("Matrix"), 0);
}

TEST_F(ParticleDrawTest, TheEmitterMeshDrawsItsFacesInTheKeyColour) {
  const ParticleEmitterPoint points[4] = {{CVector(0, 0, 0), 0, 0, 0, {}}, {CVector(1, 0, 0), 0, 1, 0, {}},
                                          {CVector(1, 1, 0), 0, 1, 1, {}}, {CVector(0, 1, 0), 0, 0, 1, {}}};
  const uint16_t faces[6] = {0, 1, 2, 0, 2, 3};
  m_instance.SetEmitterMeshes({ParticleEmitterMesh{nullptr, points, faces, 4, 2}});
  m_definition.m_colours[0] = 0xFF123456u;
  Run(PDM_EMITTER_MESH, 3);
  EXPECT_EQ(m_instance.m_numParticles, 0) << "the mesh mode runs no particles";
  EXPECT_EQ(Args("LockVbStreaming"), std::vector<std::string>{Stream(4)});
  EXPECT_EQ(Args("DrawIndexedPrimitive"), std::vector<std::string>{"3,0,4,0,2"});
  const std::vector<WorldVertex> v = Written();
  EXPECT_EQ(v[2].colour, 0xFF123456u);
  EXPECT_EQ(v[2].u, 1.0f);
  // The mesh gets an index buffer of its own, apart from m_ib, with 2 faces * 3 = 6 indexes.
  ASSERT_EQ(m_instance.m_meshIbs.size(), 1u);
  const FakeRenderer::Buffer* ib = Renderer().FindIb(m_instance.m_meshIbs[0]);
  ASSERT_NE(ib, nullptr);
  EXPECT_EQ(ib->count, 6);
}

TEST_F(ParticleDrawTest, AnEmitterMeshTooLargeForTheStreamIsSkipped) {
  // The single face uses only three points, yet the mesh is skipped whole: the full point count
  // has to fit, not just the points the faces name.
  std::vector<ParticleEmitterPoint> points(6000);
  const uint16_t faces[3] = {0, 1, 2};
  m_instance.SetEmitterMeshes({ParticleEmitterMesh{nullptr, points.data(), faces, 6000, 1}});
  Run(PDM_EMITTER_MESH, 1);
  EXPECT_TRUE(Args("LockVbStreaming").empty());
  EXPECT_EQ(Renderer().Count("DrawIndexedPrimitive"), 0);
}

TEST_F(ParticleDrawTest, GroundDecalsWithoutAGameClientDrawAsFlatQuads) {
  Run(PDM_GROUND_DECALS, 2);
  // Draw rewrites the mode in the definition itself, so later draws with this definition are flat
  // quads as well.
  EXPECT_EQ(m_definition.m_trailType, PDM_FLAT_QUADS);
  EXPECT_EQ(Args("DrawIndexedPrimitive"), std::vector<std::string>{"3,0,8,0,4"});
}

TEST_F(ParticleDrawTest, BlendModesAndTheTextureWithItsPhase) {
  const std::pair<int32_t, std::string> modes[] = {{PB_ADD, "15,0"}, {PB_ALPHA_TEST, "2,0"}, {PB_SOFT_ADD, "17,0"}};
  // Every round adds a particle to the same instance, but Run clears the record, so exactly one
  // blend call is expected each time. The alpha test is on for PB_ALPHA_TEST alone.
  for (const auto& [mode, blend] : modes) {
    m_definition.m_blendMode = mode;
    Run(PDM_FACING_QUADS, 1);
    EXPECT_EQ(Args("SetBlend"), std::vector<std::string>{blend});
    EXPECT_EQ(Args("SetAlphaTest"), std::vector<std::string>{mode == PB_ALPHA_TEST ? "1" : "0"});
  }
  EXPECT_EQ(Args("SetTexture").size(), 1u);
}

TEST_F(ParticleDrawTest, NothingIsDrawnWithoutParticlesOrDuringTheDelay) {
  Run(PDM_FACING_QUADS, 0);
  EXPECT_EQ(m_instance.m_active, 1);
  EXPECT_EQ(Renderer().Count("DrawIndexedPrimitive"), 0);
  // The instance is already active here, and the delay still holds back drawing: three steps cover
  // only 0.3 of the 5.
  m_instance.m_startDelay = 5.0f;
  Run(PDM_FACING_QUADS, 3);
  EXPECT_EQ(Renderer().Count("DrawIndexedPrimitive"), 0);
}

// A live list longer than the live count is reported, and its extra particle stays outside the
// vertices locked for the count.
TEST_F(ParticleDrawTest, ALiveListLongerThanItsCountIsReportedAndNotWrittenPastTheLock) {
  for (const int32_t mode : {PDM_FACING_QUADS, PDM_FLAT_QUADS, PDM_STRIPS, PDM_CURTAINS, PDM_LINES}) {
    // A fresh instance for each mode, so that four steps give exactly four particles. It borrows
    // the fixture's index buffer.
    ParticleInstance instance;
    instance.m_ib = m_instance.m_ib;
    m_definition.m_trailType = mode;
    m_definition.Draw(m_world, instance);
    for (int step = 0; step < 4; ++step) m_definition.Step(instance, 0.1f, 1.0f);
    ASSERT_EQ(instance.m_numParticles, 4) << mode;
    // Makes the count disagree with the list, which still links four particles. Draw sizes its
    // lock by the count.
    instance.m_numParticles = 3;
    const FakeRenderer::Buffer* stream = Renderer().FindVb(m_host.m_stream);
    ASSERT_NE(stream, nullptr);
    // A copy of the whole stream, taken before the draw, to compare with the bytes beyond the lock
    // afterwards.
    const std::vector<uint8_t> before = stream->data;
    Renderer().ClearCalls();
    testing_support::AssertCapture asserts;
    m_definition.Draw(m_world, instance);
    EXPECT_TRUE(asserts.Saw("uint( j ) == parts->m_numParticles")) << mode;
    const std::vector<FakeRenderer::Call> locks = Renderer().CallsNamed("LockVbStreaming");
    ASSERT_EQ(locks.size(), 1u) << mode;
    // The write record is not cleared in this loop, so the last entry is the one from the Draw
    // just made. Its start and count are in vertices and become bytes on the next line.
    const size_t lockedEnd = Renderer().VbWrites().back().start + Renderer().VbWrites().back().count;
    const size_t end = lockedEnd * sizeof(WorldVertex);
    ASSERT_LE(end, before.size());
    // For quads the lock ends 3 * 4 = 12 vertices after its start, and a fourth particle would
    // change the bytes right behind that.
    EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(end), before.end(),
                           stream->data.begin() + static_cast<std::ptrdiff_t>(end)))
        << mode << ": written past the lock";
    // Brings the count back in line with the four linked particles before the instance is
    // destroyed.
    instance.m_numParticles = 4;
  }
}

}  // namespace
