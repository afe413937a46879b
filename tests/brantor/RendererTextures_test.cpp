// Textures from image files: every shipped format draws its pixels, the flags choose mips
// and compression, sizes round up to powers of two, textures of one file share their pixels
// and counts, and a file that is missing or broken fails with its messages.

#include <bit>
#include <functional>
#include <ostream>

#include "TextureFixture.h"

namespace renderer_test {
namespace {

using testing_support::TestImage;

// Each test builds an image in memory, encodes it, writes it to a file and loads that with
// AddTexture; drawing then shows the result on the screen, while Texels gives exact values. The
// low flag values 0, 1 and 2 choose how sizes and mip levels are made, and the bit below is or-ed
// in where compression would disturb the texels compared. Textures of one file share their pixels,
// so tests that compare flags write the same picture under several names.
constexpr unsigned int kUncompressed = 4;

// The back buffer's size, a colour per quarter: red, green / blue, white.
TestImage Quarters() {
  TestImage image = TestImage::Solid(64, 64, kRed);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      const uint32_t colors[4] = {kRed, kGreen, kBlue, kWhite};
      // Row half times two plus column half: texel (40, 10) gives 0 * 2 + 1, green.
      image.pixels[y * 64 + x] = colors[(y / 32) * 2 + x / 32];
    }
  }
  return image;
}

// DXT1 stores blocks of 4 x 4 texels, so 64 texels are 16 blocks and a quarter is 8. Block (9, 2)
// gives 0 * 2 + 1, green. The quarters meet on block borders and each block has one colour, so
// compression costs nothing here.
std::string DdsQuarters() {
  using testing_support::DxtSolidBlock;
  std::string blocks;
  for (uint32_t by = 0; by < 16; ++by) {
    for (uint32_t bx = 0; bx < 16; ++bx) {
      const uint32_t colors[4] = {kRed, kGreen, kBlue, kWhite};
      blocks += DxtSolidBlock("DXT1", colors[(by / 8) * 2 + bx / 8]);
    }
  }
  return testing_support::DdsFile(testing_support::DdsFourCC("DXT1"), 64, 64, 0, blocks);
}

// The file is a function, so the image is encoded when the test runs and not when the cases are
// registered.
struct FileCase {
  const char* name;
  std::function<std::string()> file;
  unsigned int flags;
};
// GoogleTest finds this through the argument's namespace and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class RendererTextureFiles : public TextureTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(RendererTextureFiles, DrawTheirPixels) {
  ASSERT_TRUE(MakeDevice());
  // The name carries no extension, so the format has to be told from the contents.
  const rend::TexHandle texture = m_renderer->AddTexture(Write("image", GetParam().file()).c_str(), GetParam().flags);
  ASSERT_GE(texture, 0);
  DrawTexture(texture);
  // The probes stay well away from the borders at 32, where filtering or JPEG compression may mix
  // neighbouring colours.
  EXPECT_TRUE(ColorNear(Pixel(10, 10), kRed));
  EXPECT_TRUE(ColorNear(Pixel(50, 10), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(10, 50), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(50, 50), kWhite));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RendererTextureFiles,
    ::testing::Values(FileCase{"Tga32", [] { return testing_support::TgaFile(Quarters(), 32); }, 0},
                      FileCase{"Tga24Uncompressed", [] { return testing_support::TgaFile(Quarters(), 24, false); },
                               kUncompressed | 2},
                      FileCase{"BmpAlpha", [] { return testing_support::BmpFile(Quarters()); }, 8 | 1},
                      FileCase{"PngAlphaUncompressed", [] { return testing_support::PngFile(Quarters(), 4); }, 12},
                      FileCase{"Jpeg", [] { return testing_support::JpegFile(Quarters(), 100); }, kUncompressed},
                      FileCase{"DdsDxt1", DdsQuarters, 2}, FileCase{"DdsDxt1Uncompressed", DdsQuarters, kUncompressed}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Every texel different: block compression cannot keep them all.
TestImage Noise() {
  TestImage image = TestImage::Solid(16, 16, 0);
  // The fixed seed makes every call return the same picture, which the tests rely on when they
  // call Noise() again to compare.
  uint32_t state = 12345;
  for (uint32_t& pixel : image.pixels) {
    // Unsigned arithmetic wraps at 32 bits by definition. The shift below leaves 24 bits for the
    // colour, and alpha stays at 255.
    state = state * 1103515245u + 12345u;
    pixel = 0xFF000000u | (state >> 8);
  }
  return image;
}

// Counts the texels that match bit for bit. It stops at the shorter of the two, so a read-back
// that is too small lowers the count instead of running past the end; a full match of the noise is
// 16 * 16 = 256.
size_t ExactTexels(const std::vector<uint32_t>& texels, const TestImage& image) {
  size_t exact = 0;
  for (size_t i = 0; i < texels.size() && i < image.pixels.size(); ++i) exact += texels[i] == image.pixels[i];
  return exact;
}

TEST_F(TextureTest, FilesAreCompressedWhileLoadingUnlessAskedNotTo) {
  ASSERT_TRUE(MakeDevice());
  const std::string path = Write("noise.tga", testing_support::TgaFile(Noise(), 32));
  // The same pixels need a second name: loading the first path again would share the texture
  // already compressed.
  const std::string copy = Write("noise2.tga", testing_support::TgaFile(Noise(), 32));
  const rend::TexHandle compressed = m_renderer->AddTexture(path.c_str(), 0);
  const rend::TexHandle plain = m_renderer->AddTexture(copy.c_str(), kUncompressed);
  EXPECT_LT(ExactTexels(Texels(compressed), Noise()), 128u);
  EXPECT_EQ(ExactTexels(Texels(plain), Noise()), 256u);
}

TEST_F(TextureTest, DevicesWithoutCompressionKeepTheFilesPixels) {
  // The same flags as in the compressed case above, yet all 256 texels must match, since none of
  // these formats is on offer when the device is made.
  for (d3d::Format refused : {d3d::FMT_DXT1, d3d::FMT_DXT3, d3d::FMT_DXT5}) {
    Control().refusedFormats[Control().refusedCount++] = refused;
  }
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture =
      m_renderer->AddTexture(Write("noise.tga", testing_support::TgaFile(Noise(), 32)).c_str(), 0);
  EXPECT_EQ(ExactTexels(Texels(texture), Noise()), 256u);
}

// A 1-texel checkerboard, its third level shown magnified four times: the mip bias of 2
// picks the level whatever the flags said.
TEST_F(TextureTest, MipModesMakeTheirLevels) {
  ASSERT_TRUE(MakeDevice());
  const std::string file = testing_support::TgaFile(TestImage::Checker(64, 64, kWhite, kBlack), 32);
  struct Mode {
    unsigned int flags;
    uint32_t atOrigin, besideIt;  // screen pixels (1, 1) and (5, 1)
  };
  const uint32_t grey = Argb(255, 128, 128, 128);
  // Level 2 has 16 texels across 64 pixels, so x = 1 falls in texel 0 and x = 5 in texel 1. Flag 0
  // still alternates, as an unscaled copy of the checkerboard does; flag 1 shows only white, as
  // picking every fourth texel does; flag 2 averages black and white to grey.
  for (const Mode& mode : {Mode{kUncompressed | 0, kWhite, kBlack}, Mode{kUncompressed | 1, kWhite, kWhite},
                           Mode{kUncompressed | 2, grey, grey}}) {
    // Each mode gets its own file, or the later ones would share the levels made for the first.
    const std::string path = Write("checker" + std::to_string(mode.flags) + ".tga", file);
    const rend::TexHandle texture = m_renderer->AddTexture(path.c_str(), mode.flags);
    ASSERT_GE(texture, 0);
    m_renderer->SetTextureParameter(texture, rend::TP_MINMIP_FILTER, 5);
    m_renderer->SetTextureParameter(texture, rend::TP_MAG_FILTER, 1);
    m_renderer->SetTextureParameter(texture, rend::TP_MIP_LOD_BIAS, std::bit_cast<unsigned int>(2.0f));
    DrawTexture(texture);
    EXPECT_TRUE(ColorNear(Pixel(1, 1), mode.atOrigin, 4)) << "flags " << mode.flags;
    EXPECT_TRUE(ColorNear(Pixel(5, 1), mode.besideIt, 4)) << "flags " << mode.flags;
  }
}

TEST_F(TextureTest, SizesRoundUpToPowersOfTwoAndTheFileSizeIsKept) {
  ASSERT_TRUE(MakeDevice());
  TestImage image = TestImage::Solid(20, 12, kGreen);
  image.pixels.front() = kRed;
  image.pixels.back() = kBlue;
  const std::string file = testing_support::TgaFile(image, 32);
  // Flag 0 keeps the picture at its own size in the top left corner and pads the rest; flag 1
  // stretches it over the whole texture.
  const rend::TexHandle padded = m_renderer->AddTexture(Write("padded.tga", file).c_str(), kUncompressed | 0);
  const rend::TexHandle scaled = m_renderer->AddTexture(Write("scaled.tga", file).c_str(), kUncompressed | 1);
  int width = 0, height = 0;
  m_renderer->GetDims(padded, width, height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 16);
  m_renderer->GetTrueDims(padded, width, height);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 12);
  const std::vector<uint32_t> pad = Texels(padded);
  // The file's last pixel (19, 11) keeps its place in a row of 32 texels. Column 25 on the next
  // line lies beyond the 20 columns of the file and reads as zero.
  EXPECT_EQ(pad[11 * 32 + 19], kBlue);
  EXPECT_EQ(pad[5 * 32 + 25], 0u);
  const std::vector<uint32_t> scale = Texels(scaled);
  EXPECT_EQ(scale[0], kRed);
  // Stretched, the same last pixel ends up in the last texel, (31, 15).
  EXPECT_EQ(scale[15 * 32 + 31], kBlue);
}

TEST_F(TextureTest, TexturesOfOneFileShareItsPixels) {
  ASSERT_TRUE(MakeDevice());
  const std::string path = WriteSolid("shared.tga", kRed);
  rend::TexHandle first = m_renderer->AddTexture(path.c_str(), kUncompressed);
  // Other flags do not split the sharing: the handle is a new one, but the pixels are those of the
  // first load.
  rend::TexHandle second = m_renderer->AddTexture(path.c_str(), kUncompressed | 2);
  ASSERT_GE(first, 0);
  ASSERT_NE(first, second);
  int pitch = 0;
  auto* texels = static_cast<uint32_t*>(m_renderer->LockTexture(first, rend::TDF_ARGB, pitch, 0));
  ASSERT_NE(texels, nullptr);
  texels[0] = kGreen;
  m_renderer->UnlockTexture(first);
  EXPECT_EQ(Texels(second)[0], kGreen);
  // References are counted per handle: the first one drops to 0 and becomes invalid, although the
  // second still uses the pixels.
  EXPECT_EQ(m_renderer->ReleaseTexture(first), 0);
  EXPECT_EQ(first, rend::INVALID_HANDLE);
  // Only texel 0 was turned green, so the texture still draws as red.
  EXPECT_TRUE(ColorNear(DrawnColor(second), kRed));
}

TEST_F(TextureTest, ReferencesCountHoldersAndFreedHandlesComeBack) {
  ASSERT_TRUE(MakeDevice());
  rend::TexHandle texture = m_renderer->AddTexture(WriteSolid("counted.tga", kBlue).c_str(), 0);
  ASSERT_GE(texture, 0);
  // ReleaseTexture overwrites the variable it is given once the count reaches 0, so the number is
  // kept here for the checks on the freed handle.
  const rend::TexHandle kept = texture;
  EXPECT_EQ(m_renderer->ReferenceTexture(texture), 2);
  EXPECT_EQ(m_renderer->ReleaseTexture(texture), 1);
  // One reference remains after this release, so the handle must not be cleared yet.
  EXPECT_EQ(texture, kept);
  EXPECT_EQ(m_renderer->ReleaseTexture(texture), 0);
  EXPECT_EQ(texture, rend::INVALID_HANDLE);
  rend::TexHandle gone = kept;
  EXPECT_EQ(m_renderer->ReleaseTexture(gone), 0);
  EXPECT_EQ(m_renderer->ReferenceTexture(kept), 0);
  EXPECT_EQ(m_renderer->SetTexture(0, kept, 0.0), 0);
  // The freed number is handed out again, so an old copy of a handle may come to mean another
  // texture.
  EXPECT_EQ(m_renderer->AddTexture(WriteSolid("next.tga", kRed).c_str(), 0), kept);
}

TEST_F(TextureTest, NamesAreTheFileOrTheDynamicSlot) {
  ASSERT_TRUE(MakeDevice());
  const std::string path = WriteSolid("named.tga", kRed);
  const rend::TexHandle file = m_renderer->AddTexture(path.c_str(), 0);
  const rend::TexHandle dynamic = m_renderer->AddDynamicTexture(16, 16, 2);
  // Starting with text shows that each call replaces it, and that an unknown handle empties it
  // instead of leaving the old name.
  CStr name("stale");
  EXPECT_EQ(m_renderer->GetTextureName(file, name), 1);
  EXPECT_STREQ(name.c_str(), path.c_str());
  EXPECT_EQ(m_renderer->GetTextureName(dynamic, name), 1);
  EXPECT_EQ(std::string(name.c_str()), "dyntexture_" + std::to_string(dynamic));
  EXPECT_EQ(m_renderer->GetTextureName(99, name), 0);
  EXPECT_STREQ(name.c_str(), "");
}

TEST_F(TextureTest, MissingEmptyAndBrokenFilesFailWithTheirMessages) {
  ASSERT_TRUE(MakeDevice());
  const std::string missing = m_dir.File("missing.tga");
  EXPECT_EQ(m_renderer->AddTexture(missing.c_str(), 0), rend::INVALID_HANDLE);
  EXPECT_TRUE(Logged("Cannot open " + missing));
  EXPECT_TRUE(Logged("texmap failed to load: " + missing));
  EXPECT_EQ(m_renderer->AddTexture("", 0), rend::INVALID_HANDLE);
  EXPECT_TRUE(Logged("invalid filename for tex: "));
  // The first 50 bytes hold the PNG signature and header but not the whole file, so it opens and
  // is only refused while decoding.
  const std::string broken =
      Write("broken.png", testing_support::PngFile(TestImage::Solid(8, 8, kRed), 4).substr(0, 50));
  EXPECT_EQ(m_renderer->AddTexture(broken.c_str(), 0), rend::INVALID_HANDLE);
  EXPECT_TRUE(Logged("D3DXCreateTextureFromFileInMemoryEx error: D3DXERR_INVALIDDATA file: " + broken));
  EXPECT_TRUE(Logged("texmap failed to load: " + broken));
  const std::string reason = "ERROR! CDevice::addTexMap - " + broken + ": ";
  bool explained = false;
  // The wording after the prefix is left open: a line counts if it starts with the prefix and has
  // at least one more character.
  for (const std::string& line : LoggedLines()) explained |= line.size() > reason.size() && line.rfind(reason, 0) == 0;
  EXPECT_TRUE(explained);
}

TEST_F(TextureTest, AddressModesWrapOrClampAndOtherValuesWrap) {
  ASSERT_TRUE(MakeDevice());
  TestImage image = TestImage::Solid(4, 4, kRed);
  for (uint32_t y = 0; y < 4; ++y) image.pixels[y * 4 + 3] = kBlue;
  const rend::TexHandle texture =
      m_renderer->AddTexture(Write("edge.tga", testing_support::TgaFile(image, 32)).c_str(), kUncompressed);
  m_renderer->SetTextureParameter(texture, rend::TP_FILTER, 1);
  struct Mode {
    unsigned int value;
    uint32_t rightHalf;  // u runs from 0 to 2 across the screen
  };
  // Pixel 36 reads u = 36.5 / 32 = 1.14. Clamped, that is the last column, blue; wrapped, it is
  // 0.14, column 0, red. Mirroring would read 0.86 and show blue, so value 2 is seen to wrap as
  // well.
  for (const Mode& mode : {Mode{3, kBlue}, Mode{1, kRed}, Mode{2, kRed}}) {
    m_renderer->SetTextureParameter(texture, rend::TP_ADDRESS_U, mode.value);
    DrawTexture(texture, 0.0, 2.0f, 1.0f);
    EXPECT_TRUE(ColorNear(Pixel(36, 10), mode.rightHalf)) << "mode " << mode.value;
  }
}

TEST_F(TextureTest, BindingChecksStageAndHandle) {
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = m_renderer->AddTexture(WriteSolid("bound.tga", kRed).c_str(), 0);
  // A bad stage or an unknown handle is refused with 0.
  EXPECT_EQ(m_renderer->SetTexture(2, texture, 0.0), 0);
  EXPECT_EQ(m_renderer->SetTexture(-1, texture, 0.0), 0);
  EXPECT_EQ(m_renderer->SetTexture(0, 1000, 0.0), 0);
  EXPECT_TRUE(ColorNear(DrawnColor(texture), kRed));
  // The invalid handle takes the texture off again: the result is white, not the red drawn just
  // before.
  EXPECT_TRUE(ColorNear(DrawnColor(rend::INVALID_HANDLE), kWhite));
}

}  // namespace
}  // namespace renderer_test
