// The sample effect textures: what is committed under data/ is what the tool draws, and the
// flares read back as 64 by 64 BMP images.

#include "tools/fxart/FxArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/d3dx/BmpFile.h"
#include "platform/d3dx/TgaFile.h"

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a missing file shows up as a difference.
std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(FxArtTest, TheCommittedFilesAreWhatTheToolDraws) {
  const std::vector<fxart::FxFile> files = fxart::SampleFxArt();
  // The loop below only sees files the tool still draws; the count catches one dropped from the
  // list.
  ASSERT_EQ(files.size(), 22u);
  for (const fxart::FxFile& file : files) {
    // Comparing inside EXPECT_TRUE keeps a failure to the path and the hint instead of printing
    // whole binary files.
    EXPECT_TRUE(ReadWhole(std::string(VISKORD_SOURCE_DIR) + "/data/" + file.path) == file.bytes)
        << file.path << ": run make samples";
  }
}

TEST(FxArtTest, TheFlaresReadBackAsBmpImages) {
  for (const fxart::FxFile& file : fxart::SampleFxArt()) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    if (file.path.rfind("fx/flare", 0) != 0) continue;
    d3dx::LevelImage image;
    d3dx::ImageInfo info;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
    ASSERT_FALSE(d3d::Failed(d3dx::ReadBmp(bytes, file.bytes.size(), false, image, info))) << file.path;
    EXPECT_EQ(info.Width, 64u) << file.path;
    EXPECT_EQ(info.Height, 64u) << file.path;
    EXPECT_EQ(info.fileFormat, d3dx::IFF_BMP) << file.path;
  }
}

// The backdrop the renderer benchmark textures its lines with: opaque, a blue sky above
// dark pines.
TEST(FxArtTest, TheBackdropReadsBackAsAnOpaqueTga) {
  const std::vector<fxart::FxFile> files = fxart::SampleFxArt();
  const auto backdrop =
      std::find_if(files.begin(), files.end(), [](const fxart::FxFile& file) { return file.path == "env/bgmount.tga"; });
  // Must stop the test here, as the iterator is dereferenced below.
  ASSERT_NE(backdrop, files.end());
  d3dx::LevelImage image;
  d3dx::ImageInfo info;
  const auto* bytes = reinterpret_cast<const uint8_t*>(backdrop->bytes.data());
  ASSERT_FALSE(d3d::Failed(d3dx::ReadTga(bytes, backdrop->bytes.size(), false, image, info)));
  EXPECT_EQ(info.fileFormat, d3dx::IFF_TGA);
  ASSERT_EQ(image.width, 256u);
  ASSERT_EQ(image.height, 128u);
  ASSERT_FALSE(image.levels.empty());
  const std::vector<uint8_t>& texels = image.levels[0];
  // Four bytes a texel, 131072 in all, which keeps the fixed offsets below inside the level.
  ASSERT_EQ(texels.size(), 256u * 128u * 4u);
  // Alpha is the fourth byte of each texel. The assertion ends the test at the first bad texel
  // rather than reporting up to 32768 of them.
  for (size_t i = 3; i < texels.size(); i += 4) ASSERT_EQ(texels[i], 255) << "texel " << i / 4;
  // Bytes blue, green, red, alpha; the top row first.
  const uint8_t* sky = &texels[(2 * 256 + 128) * 4];
  // Column 128 of row 125, the third row from the bottom: byte (125 * 256 + 128) * 4 = 128512.
  const uint8_t* pines = &texels[(125 * 256 + 128) * 4];
  EXPECT_GT(sky[0], sky[2]);
  // The sum of the three colour bytes serves as brightness.
  EXPECT_LT(pines[0] + pines[1] + pines[2], sky[0] + sky[1] + sky[2]);
}

}  // namespace

// The caustic description names its frames with a two-digit run: frames 00 up to the first
// gap, all opaque 64 by 64 TGA images.
TEST(FxArtTest, TheCausticDescriptionNamesItsFrames) {
  const std::vector<fxart::FxFile> files = fxart::SampleFxArt();
  const auto description = std::find_if(files.begin(), files.end(),
                                        [](const fxart::FxFile& file) { return file.path == "tiles/caustic.shader"; });
  ASSERT_NE(description, files.end());
  EXPECT_EQ(description->bytes.rfind("<!-- VOK_SHADER -->", 0), 0u);
  // This is a plain search text, not a format, so both percent signs must stand in the file.
  EXPECT_NE(description->bytes.find("<Key name=\"FRAME\">data\\tiles\\caustic%%.tga</Key>"), std::string::npos);
  int frames = 0;
  for (const fxart::FxFile& file : files) {
    // The description shares the frames' prefix and is skipped by its own path.
    if (file.path.rfind("tiles/caustic", 0) != 0 || file.path == description->path) continue;
    char expected[32];
    // The number counts the frames met so far, so the third one must be "tiles/caustic02.tga"; a
    // gap or a swapped order in the list fails.
    std::snprintf(expected, sizeof expected, "tiles/caustic%02d.tga", frames++);
    EXPECT_EQ(file.path, expected);
    d3dx::LevelImage image;
    d3dx::ImageInfo info;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
    ASSERT_FALSE(d3d::Failed(d3dx::ReadTga(bytes, file.bytes.size(), false, image, info))) << file.path;
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 64u);
  }
  // Without this the test would also pass on a list with no frames; eight means 00 to 07.
  EXPECT_EQ(frames, 8);
}
