// The plug-in's entry, the interface's slot order, device creation with its log lines and
// choice of formats, and the texts the program can ask for.

#include <cstddef>
#include <cstring>

#include "RendererFixture.h"
#include "core/Kernel.h"

namespace renderer_test {
namespace {

// The vtable slot of a virtual member function, from its Itanium ABI representation.
template <typename F>
std::ptrdiff_t SlotOf(F function) {
  // In this ABI on x86, the first word of a pointer to a virtual member is 1 plus the byte offset
  // in the vtable. Slot 3 with 8-byte pointers is stored as 25, and (25 - 1) / 8 gives 3. For a
  // non-virtual function the word is a plain address and the result means nothing.
  struct {
    std::ptrdiff_t pointer;
    std::ptrdiff_t adjustment;
  } rep;
  // Stops the build where member pointers have another size and this layout cannot apply.
  static_assert(sizeof(F) == sizeof(rep));
  std::memcpy(&rep, &function, sizeof rep);
  return (rep.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// A caller reaches the plug-in's functions by their position in the vtable. Adding, removing or
// reordering a virtual function shifts those behind it, and a program built against the old order
// would then call the wrong ones. The checks are spread over the table so that such a shift shows
// up.
TEST(RendererInterface, SlotsKeepTheirNumbers) {
  EXPECT_EQ(SlotOf(&IRenderer::DecRef), 0);
  EXPECT_EQ(SlotOf(&IRenderer::QueryIface), 2);
  EXPECT_EQ(SlotOf(&IRenderer::Reset), 3);
  EXPECT_EQ(SlotOf(&IRenderer::SwitchDisplayModes), 6);
  // The cast picks one overload, since the address of an overloaded name alone is ambiguous.
  EXPECT_EQ(SlotOf(static_cast<void (IRenderer::*)(rend::BlendMode)>(&IRenderer::PushBlend)), 7);
  EXPECT_EQ(SlotOf(&IRenderer::SetBlend), 10);
  EXPECT_EQ(SlotOf(static_cast<void (IRenderer::*)(rend::ZbState)>(&IRenderer::PushZbState)), 11);
  EXPECT_EQ(SlotOf(&IRenderer::SetNPatchLevel), 114);
  EXPECT_EQ(SlotOf(static_cast<void (IRenderer::*)(const CMatrix&)>(&IRenderer::MatPush)), 115);
  EXPECT_EQ(SlotOf(&IRenderer::CanRender), 145);
  EXPECT_EQ(SlotOf(&IRenderer::GetMaxNPatchTessellationLevel), 161);
  EXPECT_EQ(SlotOf(&IRenderer::AddVb), 184);
  EXPECT_EQ(SlotOf(&IRenderer::DrawIndexedPrimitive), 192);
  EXPECT_EQ(SlotOf(&IRenderer::ScreenShot), 201);
  EXPECT_EQ(SlotOf(&IRenderer::OptimizeGeometryToSingleStrip), 207);
}

using RendererDevice = RendererTest;

TEST_F(RendererDevice, QueryIfaceAnswersNoName) {
  m_renderer = Plugin().create(g_Kernel);
  ASSERT_NE(m_renderer, nullptr);
  for (const char* name : {"", "IRenderer", "IInput"}) EXPECT_EQ(m_renderer->QueryIface(name), nullptr) << name;
}

// The one free of the renderer's block goes through the Kernel's hook.
void* g_freed = nullptr;
// Holds the Kernel's own hook while RecordFree stands in for it.
FreeHook g_realFree = nullptr;
// Remembers only the latest block and passes it on, so the memory is really released by the
// function that belongs to its allocator.
void RecordFree(void* block) {
  g_freed = block;
  g_realFree(block);
}

// A local pointer is used because the object dies within the test. The hook is replaced just
// around DecRef and put back before the check, so other frees do not overwrite the recorded
// address.
TEST_F(RendererDevice, DecRefOnAFreshObjectDestroysIt) {
  IRenderer* renderer = Plugin().create(g_Kernel);
  ASSERT_NE(renderer, nullptr);
  g_freed = nullptr;
  g_realFree = g_Kernel->m_fnFree;
  g_Kernel->m_fnFree = &RecordFree;
  renderer->DecRef();
  g_Kernel->m_fnFree = g_realFree;
  // The freed address must equal the interface pointer, which means the interface lies at the
  // start of the allocated block.
  EXPECT_EQ(g_freed, static_cast<void*>(renderer));
}

TEST_F(RendererDevice, CreationLogsBehaviourFormatsAndCapabilitiesInOrder) {
  ASSERT_TRUE(MakeDevice());
  const std::vector<std::string> expected = {
      "Given device behavior: 80",
      "Confirmed device behavior: 80",
      "Driver version info:",
      "MaxTextureBlendStages: 2",
      "MaxActiveLights: 8",
      "VertexShaderVersion: 0x0",
      "HwTnL: true",
      "PureDevice: true",
      "CubeMap: false",
      "TextureAddressCaps:",
      "\twrap: true",
      "\tclamp: true",
      "\tborder: true",
      "FullScreenGamma: true",
      "CLIPPLANESCALEDPOINTS: false",
      "TEXGEN:  true",
      "TWEENING:  false",
      "Dp3: true",
      "MaxNpatchTessellationLevel: 0.000",
      "Creating or resetting the device",
      "Back buffer format: X8R8G8B8",
      "Depth/stencil buffer format: D24S8",
      "Stenciling: on",
      "Rgba textures format: DXT5",
      "Rgba no c. textures format: A8R8G8B8",
      "RgbA textures format: DXT5",
      "RgbA no c. textures format: A4R4G4B4",
      "Rt textures format: A8R8G8B8",
      "Rt depth format: D24S8",
  };
  // Walks through the log and moves on only when the next expected line turns up. Other lines may
  // stand in between, but a missing or misplaced one stops the count, and the message names it.
  size_t at = 0;
  for (const std::string& line : LoggedLines()) {
    if (at < expected.size() && line == expected[at]) ++at;
  }
  EXPECT_EQ(at, expected.size()) << "missing or out of order: " << (at < expected.size() ? expected[at] : "");
  EXPECT_TRUE(m_renderer->IsStencilingPossible());
  EXPECT_FLOAT_EQ(m_renderer->GetMaxNPatchTessellationLevel(), 0.0f);
  EXPECT_GE(m_renderer->GetMaxPointSize(), 1.0f);
  // The renderer offers 4 lights although the device's logged capability is 8.
  EXPECT_EQ(m_renderer->GetMaxLights(), 4);
}

// One device to imitate: the mask selects which capability bits stay visible, and the confirmed
// text is the log line that must follow from them.
struct BehaviourCase {
  const char* name;
  uint32_t capsMask;
  const char* confirmed;
};

class RendererBehaviour : public RendererTest, public ::testing::WithParamInterface<BehaviourCase> {};

TEST_P(RendererBehaviour, FollowsTheDeviceCapabilities) {
  // Must be set before the device is made, because the behaviour is chosen from the capabilities
  // during creation.
  Control().devCapsMask = GetParam().capsMask;
  ASSERT_TRUE(MakeDevice());
  EXPECT_TRUE(Logged(GetParam().confirmed));
}

// The values are Direct3D creation flags: 80 is 64 for hardware vertex processing plus 16 for a
// pure device. Without the pure capability 64 remains, and without hardware transform and lighting
// the choice falls to 32, software processing. The function at the end supplies the test names,
// which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RendererBehaviour,
    ::testing::Values(BehaviourCase{"Pure", 0xFFFFFFFFu, "Confirmed device behavior: 80"},
                      BehaviourCase{"HardwareOnly", ~d3d::DEVCAPS_PUREDEVICE, "Confirmed device behavior: 64"},
                      BehaviourCase{"Software", ~(d3d::DEVCAPS_PUREDEVICE | d3d::DEVCAPS_HWTRANSFORMANDLIGHT),
                                    "Confirmed device behavior: 32"}),
    [](const ::testing::TestParamInfo<BehaviourCase>& info) { return std::string(info.param.name); });

// A configuration with the formats expected from it. A refusedDepth of 0 means that no format is
// refused, and stencil tells whether the depth format found leaves stencil bits to use.
struct FormatCase {
  const char* name;
  int fullScreen;
  int bpp;
  uint32_t refusedDepth;
  const char* backBuffer;
  int bits;
  const char* depth;
  bool stencil;
};

class RendererFormats : public RendererTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RendererFormats, FollowTheConfiguration) {
  const FormatCase& c = GetParam();
  // The settings and the refused format have to be in place before MakeDevice, which picks the
  // formats.
  Config().m_vidFullScreen.SetInt(c.fullScreen);
  Config().m_vidBpp.SetInt(c.bpp);
  if (c.refusedDepth) {
    Control().refusedFormats[0] = c.refusedDepth;
    Control().refusedCount = 1;
  }
  ASSERT_TRUE(MakeDevice());
  EXPECT_TRUE(Logged(std::string("Back buffer format: ") + c.backBuffer));
  EXPECT_TRUE(Logged(std::string("Depth/stencil buffer format: ") + c.depth));
  EXPECT_EQ(m_renderer->IsStencilingPossible(), c.stencil);
  // Starts at an impossible value, so the depth compared below must have been written by the call,
  // which returns the format's name as well.
  int bits = -1;
  EXPECT_STREQ(m_renderer->GetCurBppStr(&bits), c.backBuffer);
  EXPECT_EQ(bits, c.bits);
}

// Windowed devices take the desktop's format and ask for 16 depth bits; full-screen ones
// search the tables for the configured depths, and 24 matches no entry of either.
INSTANTIATE_TEST_SUITE_P(
    Cases, RendererFormats,
    ::testing::Values(FormatCase{"Windowed", 0, 32, 0, "X8R8G8B8", 32, "D24S8", true},
                      FormatCase{"WindowedWithoutD24S8", 0, 32, d3d::FMT_D24S8, "X8R8G8B8", 32, "D16", false},
                      FormatCase{"FullScreen32", 1, 32, 0, "X8R8G8B8", 32, "D24S8", true},
                      FormatCase{"FullScreen16", 1, 16, 0, "R5G6B5", 16, "D24S8", true},
                      FormatCase{"FullScreen24", 1, 24, 0, "R5G6B5", 16, "D24S8", true},
                      FormatCase{"FullScreenWithoutD24S8", 1, 32, d3d::FMT_D24S8, "X8R8G8B8", 32, "D24X8", false}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// With all three surface formats refused the search finds nothing. The steps are called one by one
// because Create must still succeed and only CreateDevice may fail.
TEST_F(RendererDevice, NoSurfaceFormatFailsCreationWithItsLine) {
  for (uint32_t f : {d3d::FMT_X8R8G8B8, d3d::FMT_R5G6B5, d3d::FMT_X1R5G5B5}) {
    Control().refusedFormats[Control().refusedCount++] = f;
  }
  m_renderer = Plugin().create(g_Kernel);
  ASSERT_NE(m_renderer, nullptr);
  ASSERT_EQ(m_renderer->Create(&RecordLogLine, g_Kernel), 1);
  EXPECT_EQ(m_renderer->CreateDevice(), 0);
  EXPECT_TRUE(Logged("FindSurfaceFormat failed for 32"));
}

// After success the error text is a null pointer, not an empty string, so a caller must test it
// before printing. The failed resets leave "unknown" behind, and it can still be read after
// CanRender has returned 1.
TEST_F(RendererDevice, LastErrorIsNullAfterSuccessAndNamedAfterFailure) {
  ASSERT_TRUE(MakeDevice());
  EXPECT_EQ(m_renderer->GetLastErrorStr(), nullptr);
  Control().loseDevice = 1;
  Control().lostChecks = 0;
  Control().failResets = 2;
  EXPECT_EQ(m_renderer->CanRender(), 1);
  ASSERT_NE(m_renderer->GetLastErrorStr(), nullptr);
  EXPECT_STREQ(m_renderer->GetLastErrorStr(), "unknown");
  EXPECT_TRUE(Logged("d3d device reset failed: unknown"));
}

TEST_F(RendererDevice, ViewportAfterCreationIsTheBackBuffer) {
  ASSERT_TRUE(MakeDevice());
  const rend::Viewport v = m_renderer->GetViewport();
  EXPECT_EQ(v.X, 0u);
  EXPECT_EQ(v.Y, 0u);
  EXPECT_EQ(v.Width, static_cast<uint32_t>(kSize));
  EXPECT_EQ(v.Height, static_cast<uint32_t>(kSize));
  EXPECT_FLOAT_EQ(v.MinZ, 0.0f);
  EXPECT_FLOAT_EQ(v.MaxZ, 1.0f);
}

// Relative coordinates belong to a virtual screen of 1024 by 768. At 800 by 600, x becomes 512 *
// 800 / 1024 = 400 and y becomes 384 * 600 / 768 = 300, and AbsToRel must lead back to the same
// point.
TEST_F(RendererDevice, VirtualScreenMapsToTheBackBuffer) {
  Config().m_vidWidth.SetInt(800);
  Config().m_vidHeight.SetInt(600);
  ASSERT_TRUE(MakeDevice());
  float x = 512.0f, y = 384.0f;
  m_renderer->RelToAbs(x, y);
  EXPECT_FLOAT_EQ(x, 400.0f);
  EXPECT_FLOAT_EQ(y, 300.0f);
  m_renderer->AbsToRel(x, y);
  EXPECT_FLOAT_EQ(x, 512.0f);
  EXPECT_FLOAT_EQ(y, 384.0f);
}

// The default configuration gives the identity ramp; a changed value takes effect at the
// next reset.
TEST_F(RendererDevice, GammaFollowsTheConfigurationAtEveryReset) {
  ASSERT_TRUE(MakeDevice());
  EXPECT_EQ(Control().gammaRamp.red[0], 0);
  // Half of the 16-bit range: 128 / 256 of 65535 is 32767.5, cut to 32767.
  EXPECT_EQ(Control().gammaRamp.red[128], 32767);
  Config().m_gammaBrightness.SetFloat(1.0f);
  ASSERT_EQ(m_renderer->Reset(), 1);
  // A brightness of 1 lifts the darkest entry by half the range, to the value the middle entry had
  // before.
  EXPECT_EQ(Control().gammaRamp.red[0], 32767);
}

}  // namespace
}  // namespace renderer_test
