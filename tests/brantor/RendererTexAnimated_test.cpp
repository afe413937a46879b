// Animated textures from description files: the frame patterns, the loop modes, frames
// picked by the caller's phase or the engine clock, shared frames, and descriptions that
// cannot be used.

#include <ostream>
#include <string>
#include <vector>

#include "TextureFixture.h"

namespace renderer_test {
namespace {

// Every channel is fully on or off, so no two frames can be confused within a colour tolerance.
// The six entries are also the limit for the frame numbers a test can write.
const uint32_t kFrameColors[] = {Argb(255, 255, 0, 0),   Argb(255, 0, 255, 0),   Argb(255, 0, 0, 255),
                                 Argb(255, 255, 255, 0), Argb(255, 0, 255, 255), Argb(255, 255, 0, 255)};

class AnimatedTexture : public TextureTest {
 protected:
  // Frame files name(number) in the colours of kFrameColors.
  template <typename Name>
  void WriteFrames(int count, Name name) {
    // The count must not exceed the six entries of kFrameColors. The frame number is also the
    // colour's index, so a drawn colour tells which file it came from.
    for (int i = 0; i < count; ++i) WriteSolid(name(i), kFrameColors[i]);
  }
  // Returns the path that the tests hand to AddTexture. The frame pattern goes into the XML
  // unescaped, so it must not contain characters such as < or &.
  std::string Description(const std::string& file, const std::string& frame, int fps, int looped) {
    return Write(file, "<!-- VOK_SHADER -->\n<Ini>\n  <Section name=\"MAPS\">\n    <Key name=\"FPS\">" +
                           std::to_string(fps) + "</Key>\n    <Key name=\"FRAME\">" + frame +
                           "</Key>\n    <Key name=\"LOOPED\">" + std::to_string(looped) +
                           "</Key>\n  </Section>\n</Ini>\n");
  }
  std::string Pattern(const std::string& name) const { return m_dir.File(name); }
  // The caller's phase of entry k of n, clear of the rounding at the entry's start.
  static double Phase(int k, int n) { return n > 1 ? k / double(n - 1) + 0.01 : 0.0; }
};

struct PatternCase {
  const char* name;
  const char* pattern;
  std::vector<std::string> files;  // frame files, in number order
  int frames;                      // how many load
};
// GoogleTest finds this through argument-dependent lookup when it prints a parameter. Without it,
// a case would be shown as the raw bytes of the struct.
void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.name; }

class AnimatedPatterns : public AnimatedTexture, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(AnimatedPatterns, LoadTheNumberedFramesUpToTheFirstGap) {
  const PatternCase& c = GetParam();
  ASSERT_TRUE(MakeDevice());
  for (size_t i = 0; i < c.files.size(); ++i) WriteSolid(c.files[i], kFrameColors[i]);
  const rend::TexHandle texture =
      m_renderer->AddTexture(Description("water.shader", Pattern(c.pattern), 0, 1).c_str(), 0);
  ASSERT_GE(texture, 0);
  EXPECT_TRUE(ColorNear(DrawnColor(texture, 0.0), kFrameColors[0]));
  // Phase 1 picks the last loaded frame, so its colour reveals how many were loaded: with five
  // frames it must be that of f4.tga.
  EXPECT_TRUE(ColorNear(DrawnColor(texture, 1.0), kFrameColors[c.frames - 1]));
}

// Each percent sign stands for one digit, padded with zeros, and numbering starts at 0. At most
// three are replaced: with four, the last one stays in the file name, as in f000%.tga. A pattern
// without any names a single file.
INSTANTIATE_TEST_SUITE_P(
    Patterns, AnimatedPatterns,
    ::testing::Values(PatternCase{"OneSign", "f%.tga", {"f0.tga", "f1.tga", "f2.tga", "f3.tga", "f4.tga"}, 5},
                      PatternCase{"TwoSigns", "f%%.tga", {"f00.tga", "f01.tga", "f02.tga"}, 3},
                      PatternCase{"ThreeSigns", "f%%%.tga", {"f000.tga", "f001.tga"}, 2},
                      PatternCase{"FourSignsReplaceThree", "f%%%%.tga", {"f000%.tga", "f001%.tga", "f002%.tga"}, 3},
                      PatternCase{"SingleFile", "still.tga", {"still.tga"}, 1}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

TEST_F(AnimatedTexture, LoadingStopsAtTheFirstMissingNumber) {
  ASSERT_TRUE(MakeDevice());
  WriteFrames(5, [](int i) { return "g" + std::to_string(i) + ".tga"; });
  // Number 5 is missing, so this file must never be reached. If loading skipped the gap, phase 1
  // would show its colour instead of that of g4.tga.
  WriteSolid("g6.tga", kFrameColors[5]);
  const rend::TexHandle texture = m_renderer->AddTexture(Description("g.shader", Pattern("g%.tga"), 0, 1).c_str(), 0);
  EXPECT_TRUE(ColorNear(DrawnColor(texture, 1.0), kFrameColors[4]));
}

TEST_F(AnimatedTexture, ForwardAndBackRepeatsTheFramesInReverse) {
  ASSERT_TRUE(MakeDevice());
  WriteFrames(3, [](int i) { return "h0" + std::to_string(i) + ".tga"; });
  const rend::TexHandle texture = m_renderer->AddTexture(Description("h.shader", Pattern("h%%.tga"), 0, 2).c_str(), 0);
  // Three frames give six entries, with the last frame shown twice at the turn. Entry 3 is asked
  // for with phase 3 / 5 + 0.01 = 0.61 and shows frame 2 again. Entry 5 gets 1.01, slightly past
  // the end, and must still give frame 0.
  const int order[] = {0, 1, 2, 2, 1, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(ColorNear(DrawnColor(texture, Phase(k, 6)), kFrameColors[order[k]])) << "entry " << k;
  }
}

TEST_F(AnimatedTexture, LoopsRunOnTheEngineClockWithoutReachingTheLastFrame) {
  ASSERT_TRUE(MakeDevice());
  WriteFrames(4, [](int i) { return "l" + std::to_string(i) + ".tga"; });
  const rend::TexHandle texture = m_renderer->AddTexture(Description("l.shader", Pattern("l%.tga"), 10, 1).c_str(), 0);
  // A period of 400 ms.
  for (const auto& [ms, frame] : {std::pair{1200u, 0}, {1450u, 1}, {1599u, 2}, {1600u, 0}}) {
    SetClock(ms);
    // A phase of -1 leaves the choice of frame to the engine clock.
    EXPECT_TRUE(ColorNear(DrawnColor(texture, -1.0), kFrameColors[frame])) << ms << " ms";
  }
}

TEST_F(AnimatedTexture, PlayingOnceStartsAtEachTexturesFirstBindingAndStaysAtTheEnd) {
  ASSERT_TRUE(MakeDevice());
  WriteFrames(4, [](int i) { return "p" + std::to_string(i) + ".tga"; });
  const std::string description = Description("p.shader", Pattern("p%.tga"), 10, 0);
  const rend::TexHandle first = m_renderer->AddTexture(description.c_str(), 0);
  const rend::TexHandle second = m_renderer->AddTexture(description.c_str(), 0);
  // Neither texture has been drawn yet, so loading them did not start their clocks. The first
  // begins here and the second at 5200, although both come from the same description.
  SetClock(5000);
  EXPECT_TRUE(ColorNear(DrawnColor(first, -1.0), kFrameColors[0]));
  SetClock(5200);
  EXPECT_TRUE(ColorNear(DrawnColor(second, -1.0), kFrameColors[0]));
  SetClock(5400);
  // The first has run its whole 400 ms and shows the last frame, which a loop never reaches. The
  // second has run 200 ms, and 200 / 400 * 3 = 1.5 gives frame 1.
  EXPECT_TRUE(ColorNear(DrawnColor(first, -1.0), kFrameColors[3]));
  EXPECT_TRUE(ColorNear(DrawnColor(second, -1.0), kFrameColors[1]));
  SetClock(9000);
  EXPECT_TRUE(ColorNear(DrawnColor(first, -1.0), kFrameColors[3]));
}

TEST_F(AnimatedTexture, TexturesOfOneDescriptionShareTheirFrames) {
  ASSERT_TRUE(MakeDevice());
  WriteFrames(2, [](int i) { return "s" + std::to_string(i) + ".tga"; });
  const std::string description = Description("s.shader", Pattern("s%.tga"), 0, 1);
  rend::TexHandle first = m_renderer->AddTexture(description.c_str(), 0);
  const rend::TexHandle second = m_renderer->AddTexture(description.c_str(), 0);
  ASSERT_NE(first, second);
  CStr name;
  // The name is the path of the description, not that of a frame file.
  ASSERT_EQ(m_renderer->GetTextureName(second, name), 1);
  EXPECT_STREQ(name.c_str(), description.c_str());
  // Releasing one texture must leave the shared frames alive for the other, which is why the
  // second is drawn afterwards.
  EXPECT_EQ(m_renderer->ReleaseTexture(first), 0);
  EXPECT_TRUE(ColorNear(DrawnColor(second, 1.0), kFrameColors[1]));
}

TEST_F(AnimatedTexture, AMissingFirstNumberFailsAsAnImage) {
  ASSERT_TRUE(MakeDevice());
  WriteSolid("m01.tga", kFrameColors[0]);
  const std::string description = Description("m.shader", Pattern("m%%.tga"), 0, 1);
  EXPECT_EQ(m_renderer->AddTexture(description.c_str(), 0), rend::INVALID_HANDLE);
  // With a numbered pattern a missing file only ends the sequence, so it is not reported. With no
  // frames at all, the description itself goes to the image loader, which rejects its text as
  // invalid data.
  EXPECT_FALSE(Logged("Cannot open " + Pattern("m00.tga")));
  EXPECT_TRUE(Logged("D3DXCreateTextureFromFileInMemoryEx error: D3DXERR_INVALIDDATA file: " + description));
  EXPECT_TRUE(Logged("texmap failed to load: " + description));
}

TEST_F(AnimatedTexture, AMissingSingleFrameIsReported) {
  ASSERT_TRUE(MakeDevice());
  const std::string description = Description("n.shader", Pattern("nothere.tga"), 0, 1);
  EXPECT_EQ(m_renderer->AddTexture(description.c_str(), 0), rend::INVALID_HANDLE);
  // Unlike a numbered pattern, a name without percent signs is a file that must exist, so the log
  // names it.
  EXPECT_TRUE(Logged("Cannot open " + Pattern("nothere.tga")));
  EXPECT_TRUE(Logged("texmap failed to load: " + description));
}

TEST_F(AnimatedTexture, UnusableDescriptionsSayWhy) {
  ASSERT_TRUE(MakeDevice());
  const std::string noFrames = Description("empty.shader", "", 12, 1);
  EXPECT_EQ(m_renderer->AddTexture(noFrames.c_str(), 0), rend::INVALID_HANDLE);
  EXPECT_TRUE(Logged("shader: " + noFrames + " tex frames are not specified"));
  // The section and the root element are left open, so parsing fails before any key can be read.
  const std::string broken = Write("broken.shader", "<!-- VOK_SHADER -->\n<Ini><Section name=\"MAPS\">");
  EXPECT_EQ(m_renderer->AddTexture(broken.c_str(), 0), rend::INVALID_HANDLE);
  bool parseError = false;
  // Only the start of the line is compared, because the parser's own wording follows it; rfind
  // with position 0 matches at the beginning alone.
  for (const std::string& line : LoggedLines())
    parseError |= line.rfind("parse error: file: " + broken + " err: ", 0) == 0;
  EXPECT_TRUE(parseError);
  EXPECT_TRUE(Logged("texmap failed to load: " + broken));
}

}  // namespace
}  // namespace renderer_test
