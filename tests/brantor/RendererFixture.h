#pragma once
// Loads the renderer plug-in once per test program, as the game does (dlopen of brantel.so),
// and gives each test a renderer with a small device on the headless video driver.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "brantor/TestHooks.h"
#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"

namespace renderer_test {

// A colour as 0xAARRGGBB.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
// The opaque colours the tests draw with and read back.
constexpr uint32_t kBlack = Argb(255, 0, 0, 0);
constexpr uint32_t kRed = Argb(255, 255, 0, 0);
constexpr uint32_t kGreen = Argb(255, 0, 255, 0);
constexpr uint32_t kBlue = Argb(255, 0, 0, 255);
constexpr uint32_t kWhite = Argb(255, 255, 255, 255);
// The kind of texture AddDynamicTexture makes for plain pictures.
constexpr unsigned kPlain = 2;

struct PluginExports {
  CreateIRendererFunc create = nullptr;
  const BrantelTestHooks* hooks = nullptr;
};

// The plug-in stays loaded until the program ends.
const PluginExports& Plugin();

// The log function the tests hand to Create.
void RecordLogLine(const CStr& line);
// Every line the renderer logged since the last ClearLog.
const std::vector<std::string>& LoggedLines();
void ClearLog();
bool Logged(const std::string& line);

// Vertex layouts of the types the tests draw with.
struct TransformedVertex {  // rend::VT_TRANSFORMED
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
struct ColoredVertex {  // rend::VT_PC
  float x, y, z;
  uint32_t color;
};
struct LitVertex {  // rend::VT_PNC
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
};

class RendererTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override;
  void TearDown() override;

  // Makes the renderer and its device; false (after a test failure) when that did not work.
  bool MakeDevice();
  void DestroyRenderer();

  d3d::TestControl& Control() const { return *Plugin().hooks->control; }
  // The configuration the renderer reads: the test program's own.
  EngineCfg& Config() const { return g_Kernel->GetEngineCfg(); }
  std::vector<uint32_t> ReadBack() const;
  uint32_t Pixel(int x, int y) const;
  uint32_t DeviceRenderState(uint32_t state) const;

  // A screen-space rectangle of two triangles in pixels, through a dynamic buffer.
  void DrawRect(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f);
  // The vertices through a static buffer of the type, drawn as count primitives.
  template <typename Vertex>
  void DrawVertices(rend::VertexType type, rend::PrimType primitive, const std::vector<Vertex>& vertices,
                    unsigned count) {
    rend::VbHandle vb = m_renderer->AddVb(type, static_cast<int>(vertices.size()), 0);
    ASSERT_GE(vb, 0);
    void* data = m_renderer->LockVb(vb, 0, 0, 0);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
    m_renderer->UnlockVb(vb);
    m_renderer->SetToStream0(vb);
    EXPECT_EQ(m_renderer->DrawPrimitive(primitive, 0, count), 1);
    m_renderer->ReleaseVb(vb);
  }
  // A triangle list in clip space (identity transforms) through a static buffer.
  void DrawColored(const std::vector<ColoredVertex>& vertices);
  void DrawLit(const std::vector<LitVertex>& vertices);
  void ClearTo(uint32_t color);

  IRenderer* m_renderer = nullptr;
  rend::VbHandle m_rectVb = rend::INVALID_HANDLE;
};

// A texture of four texels across s, red, green, blue and white, point-sampled and clamped:
// s in [0, 0.25) reads red, then green, blue, and white from 0.75 on.
rend::TexHandle AddColourBands(IRenderer& renderer);

// True when every channel of two colours differs by at most tolerance.
::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance = 2);

}  // namespace renderer_test
