// Screenshots and textures written as uncompressed TGA files, read back byte by byte.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TextureFixture.h"

namespace renderer_test {
namespace {

// A view of a TGA file's bytes: an 18-byte header, then the pixels without padding between rows.
// Check Valid first, because the other readers index the bytes without testing the length.
struct Tga {
  std::string bytes;

  // The length is tested first so that the header bytes exist when they are read. Type 2 is
  // uncompressed true colour, and 0x20 in the last header byte means that the top row is stored
  // first, which Pixel relies on.
  bool Valid() const { return bytes.size() >= 18 && Byte(2) == 2 && Byte(17) == 0x20; }
  // Going through uint8_t keeps bytes of 0x80 and above positive where char is signed; 0xFF must
  // read as 255, not -1.
  int Byte(size_t at) const { return static_cast<uint8_t>(bytes[at]); }
  // Sizes are stored low byte first: a width of 300 is the bytes 44 and 1, read as 44 + 256.
  int Width() const { return Byte(12) | (Byte(13) << 8); }
  int Height() const { return Byte(14) | (Byte(15) << 8); }
  int Bits() const { return Byte(16); }
  // A 32 x 16 picture of 24 bits takes 18 + 32 * 16 * 3 = 1554 bytes. Tests compare this with the
  // real length, so missing pixels and extra bytes after them both fail.
  size_t ExpectedSize() const { return 18 + static_cast<size_t>(Width()) * Height() * (Bits() / 8); }
  // The pixel's bytes as the file stores them: blue, green, red (and alpha).
  std::vector<int> Pixel(int x, int y) const {
    const int size = Bits() / 8;
    // Pixel (31,1) of a picture 32 wide with 3 bytes a pixel starts at 18 + (32 + 31) * 3 = 207. x
    // and y must lie inside the picture.
    const size_t at = 18 + (static_cast<size_t>(y) * Width() + x) * size;
    std::vector<int> out;
    for (int i = 0; i < size; ++i) out.push_back(Byte(at + i));
    return out;
  }
};

class RendererScreenshot : public TextureTest {
 protected:
  Tga Read(const std::string& path) const {
    // A missing file reads as no bytes, which Valid turns down, so the test fails at its Valid
    // assertion and not while reading.
    return Tga{std::filesystem::exists(path) ? testing_support::ReadFile(path) : std::string()};
  }
  // Runs what is given in the test's folder, the screenshot numbering started afresh.
  template <typename Work>
  void InWorkingFolder(Work work) {
    // The current folder belongs to the whole process, so it is put back after the work. A failed
    // ASSERT inside the lambda returns from the lambda alone, and the folder is still restored.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path());
    Plugin().hooks->resetScreenshotCounter();
    work();
    std::filesystem::current_path(previous);
  }
  // A red band over the top eighth of a blue screen.
  void DrawBand() {
    ClearTo(kBlue);
    DrawRect(0, 0, kSize, kSize / 8, kRed);
  }
};

// A size of -1 by -1 keeps the back buffer's own size. The first pixel must be red and the last
// blue, in the file's blue, green, red order; rows written bottom first would swap the two.
TEST_F(RendererScreenshot, WritesTheBackBufferTopRowFirst) {
  ASSERT_TRUE(MakeDevice());
  DrawBand();
  const std::string path = m_dir.File("shot.tga");
  m_renderer->ScreenShot(path.c_str(), -1, -1);
  const Tga tga = Read(path);
  ASSERT_TRUE(tga.Valid());
  EXPECT_EQ(tga.Width(), kSize);
  EXPECT_EQ(tga.Height(), kSize);
  EXPECT_EQ(tga.Bits(), 24);
  EXPECT_EQ(tga.bytes.size(), tga.ExpectedSize());
  EXPECT_EQ(tga.Pixel(0, 0), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(tga.Pixel(kSize - 1, kSize - 1), (std::vector<int>{255, 0, 0}));
}

// The band covers an eighth of the height, so it fills rows 0 and 1 of the 16 asked for. Row 1
// must still be pure red and row 2 pure blue, with no mixed colour at the edge.
TEST_F(RendererScreenshot, ScalesToTheSizeAskedWithTheNearestPixels) {
  ASSERT_TRUE(MakeDevice());
  DrawBand();
  const std::string path = m_dir.File("small.tga");
  m_renderer->ScreenShot(path.c_str(), 32, 16);
  const Tga tga = Read(path);
  ASSERT_TRUE(tga.Valid());
  EXPECT_EQ(tga.Width(), 32);
  EXPECT_EQ(tga.Height(), 16);
  EXPECT_EQ(tga.bytes.size(), tga.ExpectedSize());
  EXPECT_EQ(tga.Pixel(31, 1), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(tga.Pixel(0, 2), (std::vector<int>{255, 0, 0}));
}

TEST_F(RendererScreenshot, WithoutANameTheFirstIsNumberedZeroInTheWorkingFolder) {
  ASSERT_TRUE(MakeDevice());
  InWorkingFolder([&] {
    DrawBand();
    m_renderer->ScreenShot(nullptr, -1, -1);
  });
  const Tga tga = Read(m_dir.File("screen00000.tga"));
  ASSERT_TRUE(tga.Valid());
  EXPECT_EQ(tga.Width(), kSize);
  EXPECT_EQ(tga.Height(), kSize);
  EXPECT_EQ(tga.bytes.size(), tga.ExpectedSize());
  // The last row of the band and the first row below it are checked, so a picture shifted by a
  // single row fails.
  EXPECT_EQ(tga.Pixel(kSize - 1, kSize / 8 - 1), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(tga.Pixel(0, kSize / 8), (std::vector<int>{255, 0, 0}));
}

// Numbered names are looked for once; later ones follow without looking.
TEST_F(RendererScreenshot, WithoutANameTakesTheFirstFreeNumberThenCountsOn) {
  ASSERT_TRUE(MakeDevice());
  // Numbers 0, 1 and 3 are taken, so the first picture goes to 2. The second goes to 3 without a
  // look at the folder and replaces the file there; its width of 8 shows that it came from the
  // second call.
  for (const char* taken : {"screen00000.tga", "screen00001.tga", "screen00003.tga"}) m_dir.Write(taken, "x");
  InWorkingFolder([&] {
    DrawBand();
    m_renderer->ScreenShot(nullptr, -1, -1);
    m_renderer->ScreenShot("", 8, 8);
  });
  EXPECT_TRUE(Read(m_dir.File("screen00002.tga")).Valid());
  const Tga overwritten = Read(m_dir.File("screen00003.tga"));
  ASSERT_TRUE(overwritten.Valid());
  EXPECT_EQ(overwritten.Width(), 8);
  EXPECT_EQ(overwritten.bytes.size(), overwritten.ExpectedSize());
}

// The folder "missing" is not created, so the path cannot be opened. ScreenShot returns nothing
// and the log carries the error, while SaveTextureToTgaFile answers 0. The invalid handle is tried
// with a path in the test's own folder, where no file may be left behind.
TEST_F(RendererScreenshot, AFileThatCannotBeWrittenIsReported) {
  ASSERT_TRUE(MakeDevice());
  const std::string path = m_dir.File("missing/shot.tga");
  m_renderer->ScreenShot(path.c_str(), -1, -1);
  EXPECT_TRUE(Logged("ERROR! ScreenShot:: Cannot write " + path + ", error: D3DERR_NOTAVAILABLE"));
  EXPECT_FALSE(std::filesystem::exists(path));
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(4, 4, 2);
  EXPECT_EQ(m_renderer->SaveTextureToTgaFile(texture, path.c_str()), 0);
  EXPECT_EQ(m_renderer->SaveTextureToTgaFile(rend::INVALID_HANDLE, m_dir.File("none.tga").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("none.tga")));
}

// One back buffer format: the depth asked for, the formats the device must refuse to get there,
// and the bytes expected for a white pixel, in file order.
struct BackBufferCase {
  const char* name;
  int bpp;
  std::vector<uint32_t> refused;
  int fileBits;
  std::vector<int> white;
};

class RendererScreenshotFormats : public RendererScreenshot, public ::testing::WithParamInterface<BackBufferCase> {};

// 16-bit channels are widened without refilling their low bits.
TEST_P(RendererScreenshotFormats, WriteTheBackBuffersPixels) {
  const BackBufferCase& c = GetParam();
  // The settings and refusals have to be in place before MakeDevice, since the back buffer's
  // format is chosen when the device is made.
  Config().m_vidFullScreen.SetInt(1);
  Config().m_vidBpp.SetInt(c.bpp);
  for (uint32_t format : c.refused) Control().refusedFormats[Control().refusedCount++] = format;
  ASSERT_TRUE(MakeDevice());
  ClearTo(kWhite);
  const std::string path = m_dir.File("shot.tga");
  m_renderer->ScreenShot(path.c_str(), -1, -1);
  const Tga tga = Read(path);
  ASSERT_TRUE(tga.Valid());
  EXPECT_EQ(tga.Bits(), c.fileBits);
  EXPECT_EQ(tga.bytes.size(), tga.ExpectedSize());
  EXPECT_EQ(tga.Pixel(3, 3), c.white);
}

// A full 5-bit channel is 31 << 3 = 248 and a full 6-bit one is 63 << 2 = 252, so white in R5G6B5
// has the larger value in green. X1R5G5B5 is reached by refusing R5G6B5 at the same 16 bits. The
// name becomes part of the test's name, so it must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Formats, RendererScreenshotFormats,
                         ::testing::Values(BackBufferCase{"X8R8G8B8", 32, {}, 24, {255, 255, 255}},
                                           BackBufferCase{"R5G6B5", 16, {}, 24, {248, 252, 248}},
                                           BackBufferCase{"X1R5G5B5", 16, {d3d::FMT_R5G6B5}, 24, {248, 248, 248}}),
                         [](const ::testing::TestParamInfo<BackBufferCase>& info) {
                           return std::string(info.param.name);
                         });

// The texel is given as 0xAARRGGBB and the expected bytes in file order, so 0x80402010 becomes
// 0x10, 0x20, 0x40, 0x80. A 24-bit file drops the last of them.
struct TextureCase {
  const char* name;
  unsigned kind;  // of AddDynamicTexture
  std::vector<uint32_t> refused;
  uint32_t texel;
  int fileBits;
  std::vector<int> pixel;
};

class RendererTextureTga : public RendererScreenshot, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(RendererTextureTga, WriteTheTexturesPixels) {
  const TextureCase& c = GetParam();
  // Refusals come before the device and the texture, so that they take part in the choice of the
  // texture's format.
  for (uint32_t format : c.refused) Control().refusedFormats[Control().refusedCount++] = format;
  ASSERT_TRUE(MakeDevice());
  const rend::TexHandle texture = m_renderer->AddDynamicTexture(4, 2, c.kind);
  ASSERT_GE(texture, 0);
  std::vector<uint32_t> texels(8, c.texel);
  ASSERT_EQ(
      m_renderer->UploadTexImage(texture, 4, 2, reinterpret_cast<unsigned char*>(texels.data()), rend::TDF_ARGB, 0), 1);
  const std::string path = m_dir.File("texture.tga");
  ASSERT_EQ(m_renderer->SaveTextureToTgaFile(texture, path.c_str()), 1);
  const Tga tga = Read(path);
  ASSERT_TRUE(tga.Valid());
  EXPECT_EQ(tga.Width(), 4);
  EXPECT_EQ(tga.Height(), 2);
  EXPECT_EQ(tga.Bits(), c.fileBits);
  EXPECT_EQ(tga.bytes.size(), tga.ExpectedSize());
  // The last pixel is read: in a 32-bit file it is bytes 46 to 49 of 50. With one alpha bit, 0x80
  // is stored as 1 and written as 255. With four bits a channel, 0xF0 is stored as 0xF and written
  // as 0xF0, its low bits left at zero.
  EXPECT_EQ(tga.Pixel(3, 1), c.pixel);
}

// Render targets are 32-bit; the refusals walk the lists of the other choices.
INSTANTIATE_TEST_SUITE_P(
    Formats, RendererTextureTga,
    ::testing::Values(TextureCase{"A8R8G8B8", 2, {}, 0x80402010u, 32, {0x10, 0x20, 0x40, 0x80}},
                      TextureCase{"A1R5G5B5", 2, {d3d::FMT_A8R8G8B8}, 0x80000000u, 32, {0, 0, 0, 255}},
                      TextureCase{"A4R4G4B4", 3, {}, 0xF0102030u, 32, {0x30, 0x20, 0x10, 0xF0}},
                      TextureCase{"RenderTarget", 0, {}, 0x80402010u, 32, {0x10, 0x20, 0x40, 0x80}},
                      TextureCase{"X8R8G8B8", 0, {d3d::FMT_A8R8G8B8}, 0x80402010u, 24, {0x10, 0x20, 0x40}}),
    [](const ::testing::TestParamInfo<TextureCase>& info) { return std::string(info.param.name); });

// Formats without a TGA layout of their own are written as 32-bit colour with alpha.
TEST_F(RendererScreenshot, CompressedTexturesAreWrittenAsFullColour) {
  // A 4 x 4 picture is a single DXT1 block. Pure red survives its 5-6-5 colours exactly, so the
  // comparison needs no tolerance, and an opaque block must give an alpha of 255.
  ASSERT_TRUE(MakeDevice());
  const std::string file = Write("block.dds", testing_support::DdsFile(testing_support::DdsFourCC("DXT1"), 4, 4, 0,
                                                                       testing_support::DxtSolidBlock("DXT1", kRed)));
  const rend::TexHandle texture = m_renderer->AddTexture(file.c_str(), 4);
  ASSERT_GE(texture, 0);
  const std::string path = m_dir.File("block.tga");
  ASSERT_EQ(m_renderer->SaveTextureToTgaFile(texture, path.c_str()), 1);
  const Tga tga = Read(path);
  ASSERT_TRUE(tga.Valid());
  EXPECT_EQ(tga.Bits(), 32);
  EXPECT_EQ(tga.bytes.size(), tga.ExpectedSize());
  EXPECT_EQ(tga.Pixel(2, 2), (std::vector<int>{0, 0, 255, 255}));
}

}  // namespace
}  // namespace renderer_test
