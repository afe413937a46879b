// Dynamic textures of every kind: uploaded, locked, drawn, copied and read back, and kept
// under their handles across a device reset.

#include <bit>
#include <vector>

#include "TextureFixture.h"

namespace renderer_test {
namespace {

// Textures come from AddDynamicTexture, are filled by UploadTexImage or TexCopy, and are then
// checked on the screen through DrawnColor or Pixel, or texel by texel through Texels. Control()
// steers the device underneath: refused formats have to be set before MakeDevice, while a lost
// device or a failing creation is set once the textures exist and takes effect in CanRender. The
// constant below is or-ed into the kind given to AddDynamicTexture.
constexpr unsigned int kMipChain = 0x8000;

// The picture is size by size texels whatever the level, so with the default a 64 x 64 picture
// also goes to lower levels that are smaller than it.
void Upload(IRenderer* renderer, rend::TexHandle texture, uint32_t argb, int level = 0, unsigned size = 64) {
  std::vector<uint32_t> words(size * size, argb);
  EXPECT_EQ(renderer->UploadTexImage(texture, size, size, reinterpret_cast<unsigned char*>(words.data()),
                                     rend::TDF_ARGB, level),
            1);
}

class DynamicKinds : public TextureTest, public ::testing::WithParamInterface<unsigned int> {};

TEST_P(DynamicKinds, AreUploadedDrawnAndReadBack) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(64, 64, GetParam());
  ASSERT_GE(texture, 0);
  int width = 0, height = 0;
  m_renderer->GetTrueDims(texture, width, height);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 64);
  Upload(m_renderer, texture, kGreen);
  EXPECT_TRUE(ColorNear(DrawnColor(texture), kGreen));
  int pitch = 0;
  auto* row = static_cast<uint8_t*>(m_renderer->LockTexture(texture, rend::TDF_ARGB, pitch, 0));
  ASSERT_NE(row, nullptr);
  // Some kinds hold 16-bit texels, so two bytes a texel is the least a row can take; the device
  // may pad rows beyond that.
  EXPECT_GE(pitch, 64 * 2);
  m_renderer->UnlockTexture(texture);
  // Texel 100 is column 36 of row 1, so the row step counts too. The lock before it wrote nothing
  // and must have left the upload in place.
  EXPECT_TRUE(ColorNear(Texels(texture)[100], kGreen));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DynamicKinds,
                         ::testing::Values(0u, 1u, 2u, 3u, 4u, 5u, 2u | kMipChain, 0u | kMipChain));

TEST_F(TextureTest, UnknownKindsAreRefusedQuietlyAndBadSizesWithAMessage) {
  ASSERT_TRUE(MakeDevice());
  // Making the device writes lines of its own, which would spoil the check for an empty log.
  ClearLog();
  EXPECT_EQ(m_renderer->AddDynamicTexture(64, 64, 6), rend::INVALID_HANDLE);
  EXPECT_TRUE(LoggedLines().empty());
  // Kind 2 is a valid one, so here it is the zero width that makes the creation fail.
  EXPECT_EQ(m_renderer->AddDynamicTexture(0, 16, 2), rend::INVALID_HANDLE);
  EXPECT_TRUE(
      Logged("failed to create dynamic texture:sx = 0 sy = 16usage = genericfmt = A8R8G8B8pool = managederror = "
             "D3DERR_INVALIDCALL"));
}

// Render targets stay 32-bit whichever 16-bit formats the device offers.
TEST_F(TextureTest, GreyUploadsFillEveryChannel) {
  // The refusals must stand before MakeDevice, because the render target format is already chosen
  // and logged there.
  for (d3d::Format refused : {d3d::FMT_A1R5G5B5, d3d::FMT_A4R4G4B4, d3d::FMT_X1R5G5B5, d3d::FMT_X4R4G4B4}) {
    Control().refusedFormats[Control().refusedCount++] = refused;
  }
  ASSERT_TRUE(MakeDevice());
  EXPECT_TRUE(Logged("Rt textures format: A8R8G8B8"));
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(64, 64, 0);
  // One byte a texel: 0x80 must arrive in red, green and blue alike, with alpha at 255.
  std::vector<unsigned char> grey(64 * 64, 0x80);
  ASSERT_EQ(m_renderer->UploadTexImage(texture, 64, 64, grey.data(), rend::TDF_L8, 0), 1);
  EXPECT_TRUE(ColorNear(DrawnColor(texture), Argb(255, 0x80, 0x80, 0x80)));
  EXPECT_TRUE(ColorNear(Texels(texture)[100], Argb(255, 0x80, 0x80, 0x80)));
}

TEST_F(TextureTest, WideUploadsWriteWhatFitsRowByRow) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(64, 64, 3);  // A4R4G4B4
  std::vector<unsigned char> rows(80 * 64);
  // Each byte names its source row: row y holds 4 y, at most 252. Stepping by the texture's 64
  // texels instead of the picture's 80 would read byte 1151 for the last texel of row 17, which
  // belongs to row 14.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(i / 80 * 4);
  ASSERT_EQ(m_renderer->UploadTexImage(texture, 80, 64, rows.data(), rend::TDF_L8, 0), 1);
  const std::vector<uint32_t> texels = Texels(texture);
  for (uint32_t y : {0u, 17u, 63u}) {
    // Four bits a channel survive, and 17 spreads them back over eight: row 17 holds 68, kept as
    // 4, read back as 68; row 63 holds 252, kept as 15, read back as 255.
    const uint32_t g = (y * 4) >> 4;
    EXPECT_EQ(texels[y * 64 + 63], Argb(255, g * 17, g * 17, g * 17)) << "row " << y;
  }
}

// The mip bias of 1 shows level 1 at the back buffer's size.
TEST_F(TextureTest, UploadsToALowerLevelStayInsideItAndUnlockIt) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(64, 64, 2 | kMipChain);
  Upload(m_renderer, texture, kRed, 0);
  // This sends 64 x 64 texels to a level of 32 x 32, so rows and columns beyond 32 have to be
  // dropped.
  Upload(m_renderer, texture, kBlue, 1);
  int pitch = 0;
  // A texture that is still locked gives null here, so success shows that the upload released the
  // level.
  ASSERT_NE(m_renderer->LockTexture(texture, rend::TDF_ARGB, pitch, 1), nullptr);
  EXPECT_EQ(pitch, 32 * 4);
  m_renderer->UnlockTexture(texture);
  m_renderer->SetTextureParameter(texture, rend::TP_MINMIP_FILTER, 5);
  // Parameters travel as unsigned integers, so the float goes in by its bits, not by its value.
  m_renderer->SetTextureParameter(texture, rend::TP_MIP_LOD_BIAS, std::bit_cast<unsigned int>(1.0f));
  EXPECT_TRUE(ColorNear(DrawnColor(texture), kBlue));
}

TEST_F(TextureTest, ALockedTextureIsNotLockedTwice) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(16, 16, 2);
  int pitch = 0;
  ASSERT_NE(m_renderer->LockTexture(texture, rend::TDF_ARGB, pitch, 0), nullptr);
  EXPECT_EQ(m_renderer->LockTexture(texture, rend::TDF_ARGB, pitch, 0), nullptr);
  EXPECT_TRUE(Logged("cannot lock texture surface"));
  m_renderer->UnlockTexture(texture);
  EXPECT_NE(m_renderer->LockTexture(texture, rend::TDF_ARGB, pitch, 0), nullptr);
  m_renderer->UnlockTexture(texture);
  // A 16 x 16 texture has at most levels 0 to 4 (16, 8, 4, 2, 1), so level 5 cannot exist.
  EXPECT_EQ(m_renderer->LockTexture(texture, rend::TDF_ARGB, pitch, 5), nullptr);
  EXPECT_EQ(m_renderer->LockTexture(rend::INVALID_HANDLE, rend::TDF_ARGB, pitch, 0), nullptr);
}

TEST_F(TextureTest, CopiesScaleIntoTheTarget) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle source = m_renderer->AddDynamicTexture(64, 64, 2);
  // Size and format both differ from the source, so the copy has to scale and convert; solid red
  // comes through both exactly.
  const rend::TexHandle target = m_renderer->AddDynamicTexture(16, 16, 3);
  Upload(m_renderer, source, kRed);
  m_renderer->TexCopy(target, source);
  for (uint32_t texel : Texels(target)) EXPECT_EQ(texel, kRed);
  // An invalid source and a copy onto itself must both be harmless; the source is read again
  // afterwards to see that it kept its red.
  m_renderer->TexCopy(target, rend::INVALID_HANDLE);
  m_renderer->TexCopy(source, source);
  EXPECT_EQ(Texels(source)[0], kRed);
}

TEST_F(TextureTest, ReadBacksScaleWithABoxFilter) {
  ASSERT_TRUE(MakeDevice());
  rend::TexHandle texture = m_renderer->AddDynamicTexture(2, 2, 2);
  // A checkerboard of two white and two black texels: the average is 510 / 4 = 127.5, hence 128
  // with a tolerance of 1 below. Picking a single texel would give 0 or 255.
  const uint32_t words[4] = {Argb(255, 255, 255, 255), Argb(255, 0, 0, 0), Argb(255, 0, 0, 0),
                             Argb(255, 255, 255, 255)};
  ASSERT_EQ(m_renderer->UploadTexImage(texture, 2, 2, reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(words)),
                                       rend::TDF_ARGB_BLOCK, 0),
            1);
  unsigned int one = 0;
  ASSERT_EQ(m_renderer->DownloadTexImageRgba8888(&one, texture, 1, 1), 1);
  EXPECT_TRUE(ColorNear(one, Argb(255, 128, 128, 128), 1));
  ASSERT_EQ(m_renderer->ReleaseTexture(texture), 0);
  unsigned int untouched = 7;
  // The release dropped the last reference and made the handle invalid, so the download returns 0
  // and must leave the caller's buffer alone.
  EXPECT_EQ(m_renderer->DownloadTexImageRgba8888(&untouched, texture), 0);
  EXPECT_EQ(untouched, 7u);
}

TEST_F(TextureTest, AResetKeepsEveryHandle) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle target = m_renderer->AddDynamicTexture(32, 32, 0);
  const rend::TexHandle managed = m_renderer->AddDynamicTexture(32, 32, 2);
  const rend::TexHandle file = m_renderer->AddTexture(WriteSolid("kept.tga", kBlue).c_str(), 0);
  Upload(m_renderer, managed, kGreen, 0, 32);
  // The loss is set after all three textures are filled; CanRender then resets the device and
  // still answers 1.
  Control().loseDevice = 1;
  Control().lostChecks = 0;
  ASSERT_EQ(m_renderer->CanRender(), 1);
  EXPECT_TRUE(Logged("Device reset ok"));
  int width = 0, height = 0;
  m_renderer->GetDims(target, width, height);
  EXPECT_EQ(width, 32);
  // The render target is filled again because only its handle and size are expected to survive.
  // The managed and file textures are drawn below without a new upload, so their pixels must have
  // survived as well.
  Upload(m_renderer, target, kRed, 0, 32);
  DrawTexture(target, 0.0);
  EXPECT_TRUE(ColorNear(Pixel(10, 10), kRed));
  EXPECT_TRUE(ColorNear(DrawnColor(managed), kGreen));
  EXPECT_TRUE(ColorNear(DrawnColor(file), kBlue));
}

TEST_F(TextureTest, ARenderTargetThatCannotBeMadeAgainIsReported) {
  ASSERT_TRUE(MakeDevice());
  rend::TexHandle target = m_renderer->AddDynamicTexture(32, 32, 0);
  Control().loseDevice = 1;
  Control().lostChecks = 0;
  // Set after the target was made, so the failure hits its re-creation during the reset.
  Control().failTextureCreations = 1;
  ASSERT_EQ(m_renderer->CanRender(), 1);
  EXPECT_TRUE(Logged("cannot restore texmap 0"));
  EXPECT_TRUE(Logged("TexMan failed to restore 1 textures"));
  int pitch = 0;
  EXPECT_EQ(m_renderer->LockTexture(target, rend::TDF_ARGB, pitch, 0), nullptr);
  unsigned int texel = 0;
  EXPECT_EQ(m_renderer->DownloadTexImageRgba8888(&texel, target, 1, 1), 0);
  EXPECT_TRUE(Logged("cannot get surface for tex"));
  // The handle outlives its lost surface: locking and downloading fail, but binding still succeeds
  // and the release counts down to 0 as usual.
  EXPECT_EQ(m_renderer->SetTexture(0, target, 0.0), 1);
  EXPECT_EQ(m_renderer->ReleaseTexture(target), 0);
}

}  // namespace
}  // namespace renderer_test
