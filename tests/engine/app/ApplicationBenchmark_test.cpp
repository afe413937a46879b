// The renderer benchmark on the recording renderer, timed by a clock that moves 700 ms at
// every reading: each figure takes three frames of 20 draws over 2100 ms.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "core/Timer.h"
#include "engine/app/BenchmarkScene.h"
#include "support/EngineTest.h"

namespace app_test {
namespace {

using testing_support::LogCapture;

class BenchmarkTest : public AppFixture {
 protected:
  // Declared before m_timer, so it is already 0 should the timer read its source while being
  // constructed. The first reading gives 700.
  uint32_t m_now = 0;
  Timer m_timer{[this] { return m_now += 700; }};
};

TEST_F(BenchmarkTest, LogsEveryFigureInOrder) {
  LogCapture log;
  // The expected figures follow from the fake clock: 60 draws of 3 MB are 180 MB, and 180 / 2.1 s
  // is 85.714. For the geometry, 60 * 13199 triangles / 2.1 s is about 377114 a second, printed as
  // 0.377 million.
  m_app.RunBenchmark(m_timer);
  std::string text;
  // Whole lines: the headers are messages of three lines.
  for (const std::string& line : log.Lines()) text += line + "\n";
  // 60 draws in 2.1 s of a 1024 by 768 screen of 3 MB; 13199 triangles a draw.
  const std::vector<std::string> inOrder = {
      "---------------------------------------------------------\nFillrate (1024x768)\n"
      "---------------------------------------------------------\n",
      "No texture, no zbuffer, no blend: 85.714 MB/sec",
      "Single texture, no zbuffer, no blend: 85.714 MB/sec",
      "Single texture, zbuffer accepts 100%, no blend: 85.714 MB/sec",
      "Single texture, zbuffer denies 100%, no blend: 85.714 MB/sec",
      "Single texture, zbuffer accepts 100%, alpha blend: 85.714 MB/sec",
      "Single texture, zbuffer accepts 100%, color blend: 85.714 MB/sec",
      "Two textures, zbuffer accepts 100%, no blend: 85.714 MB/sec",
      "Two textures, zbuffer accepts 100%, color blend: 85.714 MB/sec",
      "---------------------------------------------------------\n"
      "TnL (scene has 7206 vertices and 13199 triangles), vertex size 32\n"
      "---------------------------------------------------------\n",
      "Non optimized vb (managed), lighting on, no tex 0.377 MTris/sec",
      "Optimized vb (managed), lighting on, no tex 0.377 MTris/sec",
      "Optimized vb (default), lighting on, tex on (explicit uv) 0.377 MTris/sec",
      "Optimized vb (default), lighting on, tex on (texgen) 0.377 MTris/sec",
  };
  // Each search starts behind the previous match, so a line that appears too early counts as
  // missing. Other log lines may stand in between.
  size_t at = 0;
  for (const std::string& line : inOrder) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found + line.size();
  }
  // The eight fill rate figures draw plain primitives and the four geometry figures indexed ones,
  // 60 times each. All twelve present three frames.
  EXPECT_EQ(m_renderer.Count("DrawPrimitive"), 8 * 60);
  EXPECT_EQ(m_renderer.Count("DrawIndexedPrimitive"), 4 * 60);
  EXPECT_EQ(m_renderer.Count("PresentScene"), 12 * 3);
}

TEST_F(BenchmarkTest, PutsBackTheStateItFound) {
  // The benchmark is started inside an open scene to show that it can close that scene for its own
  // frames and reopen it at the end.
  m_renderer.BeginScene();
  const int textures = m_renderer.LiveTextureCount();
  // Cleared after the texture count is taken, so the call lists below hold only what the benchmark
  // does.
  m_renderer.ClearCalls();
  m_app.RunBenchmark(m_timer);
  for (const char* state : {"Blend", "ZbState", "ZFunc", "Lighting"}) EXPECT_EQ(m_renderer.StackDepth(state), 0) << state;
  const std::vector<std::string> matrices = m_renderer.Names({"MatPush", "MatPop", "MatPushProj", "MatPopProj"});
  // The matrices are saved once around the whole run, not once for each figure.
  EXPECT_EQ(matrices, (std::vector<std::string>{"MatPush", "MatPushProj", "MatPop", "MatPopProj"}));
  EXPECT_EQ(m_renderer.InScene(), 1) << "the scene that was open is open again";
  EXPECT_EQ(m_renderer.LiveTextureCount(), textures);
  EXPECT_EQ(m_renderer.BoundTexture(0), -1);
  // Buffers are checked by matching the calls that add and release them, textures by the number
  // still alive.
  EXPECT_EQ(m_renderer.Count("AddVb"), m_renderer.Count("ReleaseVb"));
  EXPECT_EQ(m_renderer.Count("AddIb"), m_renderer.Count("ReleaseIb"));
  EXPECT_EQ(m_renderer.Names({"TgEnableSetLinearSt", "TgDisable"}),
            (std::vector<std::string>{"TgEnableSetLinearSt", "TgDisable"}));
  m_renderer.EndScene();
}

// The tube has 1201 rings of 6 vertices, 7206 in all. Its strip takes 12 indices for the first
// band and 11 for each of the other 1199, since a band starts on the index that ended the last
// one. Those 13201 indices make 13199 triangles, or 39597 list entries.
TEST(BenchmarkScene, TheTubeIsOneListOfEveryStripTriangle) {
  const std::vector<LitVertex> vertices = benchmark_scene::TubeVertices();
  const std::vector<uint16_t> triangles = benchmark_scene::TubeTriangles();
  ASSERT_EQ(vertices.size(), 7206u);
  ASSERT_EQ(triangles.size(), 39597u);
  // The highest index is the last vertex, so the list reaches the end of the tube without running
  // past it.
  EXPECT_EQ(*std::max_element(triangles.begin(), triangles.end()), 7205);
  // The strip starts 0, 6, 1, 7, 2; its odd triangles swap their first two corners.
  EXPECT_EQ(std::vector<uint16_t>(triangles.begin(), triangles.begin() + 9),
            (std::vector<uint16_t>{0, 6, 1, 1, 6, 7, 1, 7, 2}));
  // The second band runs back: the strip goes on ..., 5, 11, 17, 10, 16, ...
  EXPECT_EQ(std::vector<uint16_t>(triangles.begin() + 30, triangles.begin() + 36),
            (std::vector<uint16_t>{5, 11, 17, 17, 11, 10}));
  // The last vertex of the first ring, and the ring 1200's first.
  EXPECT_NEAR(vertices[5].x, 5 * 0.008f - 1.625f, 1e-6f);
  // The tolerance is wider here because 1200 steps magnify the rounding of the step. They add up
  // to about 3.25, which puts the ring near x = 1.625, opposite the start at -1.625.
  EXPECT_NEAR(vertices[7200].x, 1200 * 0.0027083333f - 1.625f, 1e-4f);
  // Vertex 6 opens the second ring. Its normal and its position use the same angle, and the
  // position is scaled by the radius 0.05.
  EXPECT_NEAR(vertices[6].ny, std::cos(0.15707636f), 1e-6f);
  EXPECT_NEAR(vertices[6].z, 0.05f * std::sin(0.15707636f), 1e-6f);
}

}  // namespace
}  // namespace app_test
