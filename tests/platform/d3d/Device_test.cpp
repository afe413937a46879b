// The device layer on its own: Direct3D's conventions on OpenGL, checked on read-backs.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <utility>

#include "LayerFixture.h"
#include "platform/d3d/Texture.h"

namespace layer_test {
namespace {

// The offset goes in elements 12 to 14, the fourth row, as Direct3D's row vectors need. The other
// elements come from Matrix's default constructor, which has to give the identity for this to be a
// plain shift.
d3d::Matrix Translation(float x, float y, float z) {
  d3d::Matrix m;
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

// Two triangles, both clockwise with y up, with normals along -z towards a viewer who looks down
// +z. The corners reach half on either side of the origin, so the side is twice that.
std::vector<LitVertex> Square(float half, float z, uint32_t color) {
  return {{-half, half, z, 0, 0, -1, color},  {half, half, z, 0, 0, -1, color},   {-half, -half, z, 0, 0, -1, color},
          {half, half, z, 0, 0, -1, color},   {half, -half, z, 0, 0, -1, color},  {-half, -half, z, 0, 0, -1, color}};
}

using DeviceLayer = LayerTest;

// A compatibility context gives the fragment stage point coordinates only while its point
// sprites are on. Mesa's software rasterizer gives them anyway, so a sprite's pixels cannot
// show the switch here: the context's own state is asked.
TEST_F(DeviceLayer, PointSpritesSwitchTheContextsPointSprites) {
  EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
  m_device->SetRenderState(d3d::RS_POINTSPRITEENABLE, 1);
  EXPECT_TRUE(glIsEnabled(GL_POINT_SPRITE));
  // Rows are stored top row first, so the lower left in OpenGL's terms is the top left.
  GLint origin = 0;
  glGetIntegerv(GL_POINT_SPRITE_COORD_ORIGIN, &origin);
  EXPECT_EQ(origin, GL_LOWER_LEFT);
  m_device->SetRenderState(d3d::RS_POINTSPRITEENABLE, 0);
  EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
}

// The light is set once, before any view exists, and then drawn under two views. A device that
// moved it into camera space in SetLight would leave it behind when the view changes.
TEST_F(DeviceLayer, LightsAreMovedUnderTheViewInForceAtEachDraw) {
  d3d::Light light;
  light.Type = d3d::LIGHT_POINT;
  light.Diffuse = d3d::ColorValue{1, 1, 1, 1};
  light.Position = d3d::Vector3{0, 0, -1};
  // The light stands 1 in front of the square, whose corners are about 1.22 away, so a range of
  // 1.5 just covers it. Had the light stayed at z -1 in camera space while the square went to z 5,
  // the gap of 6 would be out of range and the square dark.
  light.Range = 1.5f;
  light.Attenuation0 = 1.0f;
  ASSERT_EQ(m_device->SetLight(0, light), d3d::OK);
  ASSERT_EQ(m_device->LightEnable(0, 1), d3d::OK);
  m_device->SetTransform(d3d::TS_PROJECTION, Perspective(1.0f, 100.0f));
  for (float distance : {5.0f, 10.0f}) {
    m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, kBlue, 1.0f, 0);
    m_device->SetTransform(d3d::TS_VIEW, Translation(0, 0, distance));
    Draw(kLitFvf, Square(0.5f, 0.0f, kWhite));
    const uint32_t center = Pixel(kSize / 2, kSize / 2);
    EXPECT_GT((center >> 16) & 0xFF, 100u) << "camera " << distance << " away";
    // White light on a white square gives a grey, so blue must equal red; a pixel still showing
    // the blue clear colour fails here.
    EXPECT_EQ(center & 0xFF, (center >> 16) & 0xFF) << "camera " << distance << " away";
  }
}

TEST_F(DeviceLayer, DepthRunsFromZeroToOne) {
  struct Case {
    float z;
    bool shown;
  };
  // OpenGL's own clip range starts at -1, so -0.5 would show if depth were passed on unconverted.
  // 0.25 and 0.999 lie inside Direct3D's 0 to 1, and 1.5 lies beyond the far end.
  for (const Case& c : {Case{-0.5f, false}, Case{0.25f, true}, Case{0.999f, true}, Case{1.5f, false}}) {
    m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, kBlue, 1.0f, 0);
    m_device->SetRenderState(d3d::RS_LIGHTING, 0);
    Draw(kLitFvf, Square(1.0f, c.z, kRed));
    EXPECT_EQ(ColorNear(Pixel(32, 32), kRed), c.shown) << "z " << c.z;
  }
}

TEST_F(DeviceLayer, NearerSurfacesWinTheDepthTest) {
  m_device->SetRenderState(d3d::RS_LIGHTING, 0);
  m_device->SetTransform(d3d::TS_PROJECTION, Perspective(1.0f, 100.0f));
  m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, kBlue, 1.0f, 0);
  // The nearer square is drawn first, so without a depth test the green one would cover it. Red
  // spans 1/2 = 0.5 of its distance and green 60/50 = 1.2, so green reaches 2.4 times as far on
  // the screen and still shows in the corner.
  Draw(kLitFvf, Square(1.0f, 2.0f, kRed));
  Draw(kLitFvf, Square(60.0f, 50.0f, kGreen));
  EXPECT_TRUE(ColorNear(Pixel(32, 32), kRed));
  EXPECT_TRUE(ColorNear(Pixel(1, 1), kGreen));
}

TEST_F(DeviceLayer, NoOverwriteLocksKeepWhatDiscardingLocksWrote) {
  // Positions are in pixels, with rhw 1. Pixel (2, 2) is inside the left triangle and (50, 2)
  // inside the right one, since the offsets from the square corner add up to about 5, well under
  // 16.
  const TransformedVertex left[3] = {{0, 0, 0.5f, 1, kRed}, {16, 0, 0.5f, 1, kRed}, {0, 16, 0.5f, 1, kRed}};
  const TransformedVertex right[3] = {{48, 0, 0.5f, 1, kGreen}, {64, 0, 0.5f, 1, kGreen}, {48, 16, 0.5f, 1, kGreen}};
  void* data = nullptr;
  ASSERT_EQ(m_vb->Lock(0, sizeof left, &data, d3d::LOCK_DISCARD), d3d::OK);
  std::memcpy(data, left, sizeof left);
  m_vb->Unlock();
  // The second range starts where the first ends. This lock must hand out the same storage: fresh
  // storage here would lose the left triangle.
  ASSERT_EQ(m_vb->Lock(sizeof left, sizeof right, &data, d3d::LOCK_NOOVERWRITE), d3d::OK);
  std::memcpy(data, right, sizeof right);
  m_vb->Unlock();
  m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, kBlue, 1.0f, 0);
  m_device->SetFVF(kTransformedFvf);
  m_device->SetStreamSource(0, m_vb, 0, sizeof(TransformedVertex));
  // One draw reads both triangles, so both writes have to be in the buffer at the same time.
  EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2), d3d::OK);
  EXPECT_TRUE(ColorNear(Pixel(2, 2), kRed));
  EXPECT_TRUE(ColorNear(Pixel(50, 2), kGreen));
}

TEST_F(DeviceLayer, LocksOutsideTheBufferFail) {
  // A non-null start value, so that the null check below proves the failed Lock cleared the
  // pointer.
  void* data = reinterpret_cast<void*>(1);
  // The range ends at byte 4200, which has to lie past the end of the fixture's buffer; a buffer
  // enlarged beyond that would make this lock valid.
  EXPECT_EQ(m_vb->Lock(4000, 200, &data, 0), d3d::ERR_INVALIDCALL);
  EXPECT_EQ(data, nullptr);
  // A refused lock leaves nothing locked, so there is nothing to unlock.
  EXPECT_EQ(m_vb->Unlock(), d3d::ERR_INVALIDCALL);
  // Size 0 at offset 0 is Direct3D's way to ask for the whole buffer, not an empty range.
  EXPECT_EQ(m_vb->Lock(0, 0, &data, 0), d3d::OK);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(m_vb->Unlock(), d3d::OK);
}

TEST_F(DeviceLayer, ResetNeedsTheDefaultPoolGivenUp) {
  d3d::VertexBuffer* managed = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(64, 0, 0, d3d::POOL_MANAGED, &managed), d3d::OK);
  // The fixture's m_vb is still alive here, and that is what blocks the reset.
  EXPECT_EQ(m_device->Reset(m_params), d3d::ERR_INVALIDCALL);
  m_vb->Release();
  m_vb = nullptr;
  // The managed buffer is still held, so this success shows that managed resources do not stand in
  // the way.
  EXPECT_EQ(m_device->Reset(m_params), d3d::OK);
  managed->Release();
}

TEST_F(DeviceLayer, ASimulatedLossIsReportedUntilTheReset) {
  // Given up first, so that the refused Reset below can be put down to the loss and not to a
  // buffer still held.
  m_vb->Release();
  m_vb = nullptr;
  d3d::Testing().loseDevice = 1;
  // Two checks answer "lost" and the third "not reset". The failed Reset between them uses up
  // none: check 1 is lost, Reset is lost, check 2 is lost, check 3 asks for the reset.
  d3d::Testing().lostChecks = 2;
  EXPECT_EQ(m_device->Present(), d3d::ERR_DEVICELOST);
  EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::ERR_DEVICELOST);
  EXPECT_EQ(m_device->Reset(m_params), d3d::ERR_DEVICELOST);
  EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::ERR_DEVICELOST);
  EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::ERR_DEVICENOTRESET);
  EXPECT_EQ(m_device->Reset(m_params), d3d::OK);
  EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::OK);
  EXPECT_EQ(m_device->Present(), d3d::OK);
}

TEST_F(DeviceLayer, ResetBringsTheDefaultStatesBack) {
  m_vb->Release();
  m_vb = nullptr;
  m_device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
  // Any value other than the default will do; after the reset the factor must read opaque white
  // again.
  m_device->SetRenderState(d3d::RS_TEXTUREFACTOR, 0x12345678u);
  ASSERT_EQ(m_device->Reset(m_params), d3d::OK);
  uint32_t value = 0;
  m_device->GetRenderState(d3d::RS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, 0u);
  m_device->GetRenderState(d3d::RS_TEXTUREFACTOR, &value);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  d3d::Viewport viewport;
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, kSize);
}

TEST_F(DeviceLayer, StatesOpenGlHasNoUseForCostNoCalls) {
  // A copy, not a reference: the live counters go on counting while this one keeps the starting
  // values.
  const d3d::CallCounters before = d3d::Testing().counters;
  m_device->SetRenderState(d3d::RS_WRAP0, 1);
  m_device->SetRenderState(d3d::RS_CLIPPING, 0);
  EXPECT_EQ(d3d::Testing().counters.glStateCalls, before.glStateCalls);
  m_device->SetRenderState(d3d::RS_AMBIENT, 0x00102030u);
  EXPECT_EQ(d3d::Testing().counters.glStateCalls, before.glStateCalls + 1);
  // All three changes count as render states, including the two that sent nothing to OpenGL.
  EXPECT_EQ(d3d::Testing().counters.renderStates, before.renderStates + 3);
}

// One stage state changed is one uniform sent, whichever group it belongs to.
TEST_F(DeviceLayer, AStageStateChangeCostsOneCall) {
  // Each value differs from Direct3D's default for stage 0, for example ADD against MODULATE, so a
  // device that skips repeated values still has something to send.
  const std::pair<uint32_t, uint32_t> kChanges[] = {
      {d3d::TSS_COLOROP, d3d::TOP_ADD},        {d3d::TSS_COLORARG2, d3d::TA_DIFFUSE},
      {d3d::TSS_ALPHAOP, d3d::TOP_MODULATE},   {d3d::TSS_ALPHAARG1, d3d::TA_DIFFUSE},
      {d3d::TSS_RESULTARG, d3d::TA_TEMP},      {d3d::TSS_CONSTANT, 0x80402010u},
      {d3d::TSS_TEXCOORDINDEX, 1},
  };
  for (const auto& [type, value] : kChanges) {
    const uint64_t before = d3d::Testing().counters.glStateCalls;
    m_device->SetTextureStageState(0, type, value);
    EXPECT_EQ(d3d::Testing().counters.glStateCalls, before + 1) << "stage state " << type;
  }
}

// A node drawn unlit sends its world-view matrices only, however many lights are on;
// the lights go again at the next lit draw.
TEST_F(DeviceLayer, AnUnlitNodeDrawCostsAtMostThreeCalls) {
  // More lights than an unlit draw needs: if their values were sent regardless of RS_LIGHTING, the
  // limit of three calls below would be passed.
  for (uint32_t i = 0; i < 4; ++i) m_device->LightEnable(i, 1);
  m_device->SetRenderState(d3d::RS_LIGHTING, 0);
  const std::vector<LitVertex> triangle = {{0, 0, 0.5f, 0, 0, -1, kGreen}, {1, 0, 0.5f, 0, 0, -1, kGreen},
                                           {0, 1, 0.5f, 0, 0, -1, kGreen}};
  // This first draw takes the one-time costs, such as the vertex format and the stream, so that
  // the loop measures little more than the matrices.
  Draw(kLitFvf, triangle);
  // Two different offsets make both matrices new in each pass; a repeated matrix could be skipped
  // and prove nothing.
  for (float x : {0.1f, 0.2f}) {
    d3d::Matrix world;
    world.m[12] = x;
    m_device->SetTransform(d3d::TS_WORLD, world);
    d3d::Matrix view;
    view.m[13] = x;
    m_device->SetTransform(d3d::TS_VIEW, view);
    const uint64_t before = d3d::Testing().counters.glStateCalls;
    ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 1), d3d::OK);
    EXPECT_LE(d3d::Testing().counters.glStateCalls, before + 3);
  }
  m_device->SetRenderState(d3d::RS_LIGHTING, 1);
  // Read after the render state is set, so that what is counted belongs to the draw itself: the
  // lights wait for it.
  const uint64_t before = d3d::Testing().counters.glStateCalls;
  ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 1), d3d::OK);
  EXPECT_GT(d3d::Testing().counters.glStateCalls, before);
}

TEST_F(DeviceLayer, StagesModulateTheTextureWithTheDiffuseColour) {
  d3d::Texture* texture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture), d3d::OK);
  int pitch = 0;
  void* bits = nullptr;
  ASSERT_EQ(texture->LockRect(0, &pitch, &bits, 0), d3d::OK);
  auto* texels = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 4; ++i) texels[i] = kGreen;
  texture->UnlockRect(0);
  m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, kBlue, 1.0f, 0);
  // With no texture bound the stage must leave the diffuse grey as it is.
  Rect(0, 0, 32, 32, Argb(255, 128, 128, 128));
  m_device->SetTexture(0, texture);
  Rect(32, 32, 64, 64, Argb(255, 128, 128, 128));
  EXPECT_TRUE(ColorNear(Pixel(16, 16), Argb(255, 128, 128, 128)));
  // Green texels times grey: 255 * 128 / 255 = 128 in green, and 0 in red and blue.
  EXPECT_TRUE(ColorNear(Pixel(48, 48), Argb(255, 0, 128, 0)));
  texture->Release();
}

// The name becomes part of the test's name, so it may hold letters and digits only and must differ
// from the others.
struct FormatCase {
  const char* name;
  uint32_t usage;
  uint32_t resource;
  d3d::Format format;
  bool supported;
};

class DeviceFormats : public LayerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DeviceFormats, AnswerAsTheHardwareWould) {
  const FormatCase& c = GetParam();
  const d3d::Result r = m_d3d->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, c.usage, c.resource, c.format);
  EXPECT_EQ(r == d3d::OK, c.supported);
  // The same question is asked again with the format on the refused list. The list must win even
  // over formats that were supported a moment ago.
  d3d::Testing().refusedFormats[0] = c.format;
  d3d::Testing().refusedCount = 1;
  EXPECT_NE(m_d3d->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, c.usage, c.resource, c.format), d3d::OK);
}

// The 16-bit colour formats are refused as render targets only; these cases say nothing of them as
// plain textures. Depth formats are asked for as surfaces, with the depth usage.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFormats,
    ::testing::Values(FormatCase{"Argb", 0, d3d::RTYPE_TEXTURE, d3d::FMT_A8R8G8B8, true},
                      FormatCase{"Dxt5", 0, d3d::RTYPE_TEXTURE, d3d::FMT_DXT5, true},
                      FormatCase{"Palette", 0, d3d::RTYPE_TEXTURE, d3d::FMT_P8, false},
                      FormatCase{"D24S8", d3d::USAGE_DEPTHSTENCIL, d3d::RTYPE_SURFACE, d3d::FMT_D24S8, true},
                      FormatCase{"D15S1", d3d::USAGE_DEPTHSTENCIL, d3d::RTYPE_SURFACE, d3d::FMT_D15S1, false},
                      FormatCase{"Target8888", d3d::USAGE_RENDERTARGET, d3d::RTYPE_TEXTURE, d3d::FMT_A8R8G8B8, true},
                      FormatCase{"TargetX888", d3d::USAGE_RENDERTARGET, d3d::RTYPE_TEXTURE, d3d::FMT_X8R8G8B8, true},
                      FormatCase{"Target1555", d3d::USAGE_RENDERTARGET, d3d::RTYPE_TEXTURE, d3d::FMT_A1R5G5B5, false},
                      FormatCase{"Target4444", d3d::USAGE_RENDERTARGET, d3d::RTYPE_TEXTURE, d3d::FMT_A4R4G4B4, false},
                      FormatCase{"Target565", d3d::USAGE_RENDERTARGET, d3d::RTYPE_TEXTURE, d3d::FMT_R5G6B5, false}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceLayer, DisplayModesPairWithTheirBackBuffers) {
  // The back buffer must match the display format or add alpha to it, as A8R8G8B8 does on
  // X8R8G8B8. A display format with alpha, a 24-bit one, or a back buffer of another depth is
  // refused. The last argument, 0, asks for full screen.
  const struct {
    d3d::Format display;
    d3d::Format backBuffer;
    bool ok;
  } kCases[] = {{d3d::FMT_X8R8G8B8, d3d::FMT_X8R8G8B8, true}, {d3d::FMT_X8R8G8B8, d3d::FMT_A8R8G8B8, true},
                {d3d::FMT_R5G6B5, d3d::FMT_R5G6B5, true},     {d3d::FMT_A8R8G8B8, d3d::FMT_A8R8G8B8, false},
                {d3d::FMT_R8G8B8, d3d::FMT_R8G8B8, false},     {d3d::FMT_R5G6B5, d3d::FMT_X8R8G8B8, false}};
  for (const auto& c : kCases) {
    EXPECT_EQ(m_d3d->CheckDeviceType(0, d3d::DEVTYPE_HAL, c.display, c.backBuffer, 0) == d3d::OK, c.ok)
        << c.display << " " << c.backBuffer;
  }
}

TEST_F(DeviceLayer, PureDevicesNeedHardwareProcessing) {
  d3d::Device* device = nullptr;
  const uint32_t mixedPure = d3d::CREATE_MIXED_VERTEXPROCESSING | d3d::CREATE_PUREDEVICE;
  EXPECT_EQ(m_d3d->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, mixedPure, &m_params, &device), d3d::ERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
  // With transform and lighting masked out of the caps, hardware vertex processing must be refused
  // even without the pure flag.
  d3d::Testing().devCapsMask = ~d3d::DEVCAPS_HWTRANSFORMANDLIGHT;
  EXPECT_EQ(m_d3d->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, d3d::CREATE_HARDWARE_VERTEXPROCESSING, &m_params, &device),
            d3d::ERR_INVALIDCALL);
}

}  // namespace
}  // namespace layer_test
