/*
 * Loads the renderer library once, keeps its entry points for the whole program, and gives tests
 * the means to make a device, draw simple shapes and read pixels back. SetUp restores the shared
 * configuration, the test controls and the log but makes no renderer, so a test can change
 * settings before it calls MakeDevice. The drawing and reading helpers use the renderer that
 * MakeDevice leaves in m_renderer and need it to have succeeded. TearDown gives that renderer up,
 * also after a test has failed halfway.
 */
#include "RendererFixture.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Kernel.h"
#include "platform/d3d/HeadlessGl.h"

namespace renderer_test {

namespace {

std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

int Channel(uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

}  // namespace

const PluginExports& Plugin() {
  static const PluginExports exports = [] {
    headless_gl::UseSingleThreadedRasterizer();
    PluginExports e;
    // RTLD_NOW resolves the library's functions at load time, so a missing one is reported here
    // and not in the middle of a test. The handle is never closed, which keeps the pointers taken
    // below valid.
    void* library = dlopen(BRANTEL_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      std::fprintf(stderr, "cannot load %s: %s\n", BRANTEL_PATH, dlerror());
      std::abort();
    }
    e.create = reinterpret_cast<CreateIRendererFunc>(dlsym(library, "createIRenderer"));
    auto hooks = reinterpret_cast<BrantelTestHooksFunc>(dlsym(library, "brantelTestHooks"));
    if (!e.create || !hooks) std::abort();
    e.hooks = hooks();
    return e;
  }();
  return exports;
}

void RecordLogLine(const CStr& line) { Lines().emplace_back(line.c_str()); }

const std::vector<std::string>& LoggedLines() { return Lines(); }

void ClearLog() { Lines().clear(); }

// The whole line has to match; a part of it is not enough.
bool Logged(const std::string& line) {
  for (const std::string& l : Lines()) {
    if (l == line) return true;
  }
  return false;
}

::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance) {
  // Channels are compared one by one, alpha included, because a difference of the packed values
  // would let a small change in red outweigh a large one in blue.
  for (int shift : {0, 8, 16, 24}) {
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

rend::TexHandle AddColourBands(IRenderer& renderer) {
  const rend::TexHandle bands = renderer.AddDynamicTexture(4, 1, 2);
  uint32_t texels[4] = {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255), Argb(255, 255, 255, 255)};
  EXPECT_EQ(renderer.UploadTexImage(bands, 4, 1, reinterpret_cast<unsigned char*>(texels), rend::TDF_ARGB, 0), 1);
  renderer.SetTextureParameter(bands, rend::TP_FILTER, 0);
  renderer.SetTextureParameter(bands, rend::TP_ADDRESS_U, 3);
  renderer.SetTextureParameter(bands, rend::TP_ADDRESS_V, 3);
  return bands;
}

void RendererTest::SetUp() {
  Plugin();
  // A device loss requested by an earlier test must not carry over into this one.
  Control() = d3d::TestControl{};
  // The variables the renderer reads start from their defaults, on a small back buffer.
  EngineCfg& cfg = Config();
  for (CVar* var : {&cfg.m_vidWidth, &cfg.m_vidHeight, &cfg.m_vidBpp, &cfg.m_vidDBpp, &cfg.m_vidFullScreen,
                    &cfg.m_vidCompressedTextures, &cfg.m_vidBehaviour, &cfg.m_vidMaxLights, &cfg.m_vidRenderToNull,
                    &cfg.m_vidTexLodBias, &cfg.m_gammaGamma, &cfg.m_gammaBrightness, &cfg.m_gammaContrast}) {
    var->SetValue(var->GetDefault());
  }
  // The size is set after the loop, which would otherwise put the default back.
  cfg.m_vidWidth.SetInt(kSize);
  cfg.m_vidHeight.SetInt(kSize);
  ClearLog();
}

void RendererTest::TearDown() { DestroyRenderer(); }

bool RendererTest::MakeDevice() {
  m_renderer = Plugin().create(g_Kernel);
  if (!m_renderer) {
    ADD_FAILURE() << "createIRenderer returned null";
    return false;
  }
  if (!m_renderer->Create(&RecordLogLine, g_Kernel)) {
    ADD_FAILURE() << "Create failed";
    return false;
  }
  if (!m_renderer->CreateDevice()) {
    ADD_FAILURE() << "CreateDevice failed";
    return false;
  }
  return true;
}

// The rectangle buffer belongs to this renderer, so it is released before the reference is
// dropped. Without a renderer the call does nothing, so a test may call it before TearDown does.
void RendererTest::DestroyRenderer() {
  if (!m_renderer) return;
  m_renderer->ReleaseVb(m_rectVb);
  m_renderer->DecRef();
  m_renderer = nullptr;
}

std::vector<uint32_t> RendererTest::ReadBack() const {
  const rend::Viewport full{0, 0, static_cast<uint32_t>(Config().m_vidWidth.GetInt()),
                            static_cast<uint32_t>(Config().m_vidHeight.GetInt())};
  std::vector<uint32_t> pixels(static_cast<size_t>(full.Width) * full.Height);
  EXPECT_EQ(Plugin().hooks->readBackBuffer(m_renderer, pixels.data()), 1);
  return pixels;
}

// Each call reads back the whole buffer to return one value, and the coordinates are not checked
// against its size. Rows follow one another from the top: at width 64, pixel (4, 4) is element
// 260.
uint32_t RendererTest::Pixel(int x, int y) const {
  const auto width = static_cast<size_t>(Config().m_vidWidth.GetInt());
  return ReadBack()[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
}

uint32_t RendererTest::DeviceRenderState(uint32_t state) const {
  uint32_t value = 0;
  EXPECT_EQ(Plugin().hooks->getRenderState(m_renderer, state, &value), 1);
  return value;
}

void RendererTest::DrawRect(float x0, float y0, float x1, float y1, uint32_t color, float z) {
  // The buffer is made on first use and then shared by later rectangles; each lock supplies the
  // start index that the draw below must use.
  if (m_rectVb < 0) m_rectVb = m_renderer->AddVb(rend::VT_TRANSFORMED, 600, 0x200);
  int start = 0;
  auto* v = static_cast<TransformedVertex*>(m_renderer->LockVbStreaming(m_rectVb, 6, start, nullptr));
  ASSERT_NE(v, nullptr);
  const TransformedVertex corners[6] = {{x0, y0, z, 1, color, 0, 0}, {x1, y0, z, 1, color, 1, 0},
                                        {x0, y1, z, 1, color, 0, 1}, {x1, y0, z, 1, color, 1, 0},
                                        {x1, y1, z, 1, color, 1, 1}, {x0, y1, z, 1, color, 0, 1}};
  std::memcpy(v, corners, sizeof corners);
  m_renderer->UnlockVb(m_rectVb);
  m_renderer->SetToStream0(m_rectVb);
  EXPECT_EQ(m_renderer->DrawPrimitive(rend::PT_TRIANGLELIST, static_cast<unsigned>(start), 2), 1);
}

void RendererTest::DrawColored(const std::vector<ColoredVertex>& vertices) {
  // Three vertices make one triangle, so six give 2; a remainder would be dropped by the division.
  DrawVertices(rend::VT_PC, rend::PT_TRIANGLELIST, vertices, static_cast<unsigned>(vertices.size() / 3));
}

void RendererTest::DrawLit(const std::vector<LitVertex>& vertices) {
  DrawVertices(rend::VT_PNC, rend::PT_TRIANGLELIST, vertices, static_cast<unsigned>(vertices.size() / 3));
}

void RendererTest::ClearTo(uint32_t color) {
  // Depth is cleared together with the colour, so earlier shapes cannot hide what is drawn next.
  // The clear is limited to the current viewport.
  m_renderer->ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER), color);
}

}  // namespace renderer_test
