// Animated texture description files: the leading comment, the keys of section "MAPS" and
// the frame names a pattern makes.

#include "brantor/TexShaderFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/FileStream.h"
#include "core/XmlHandle.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"

namespace {

// A pattern, the name it gives for one frame number, and how many different names it can make.
struct PatternCase {
  const char* name;
  const char* pattern;
  int number;
  const char* frame;
  int count;
};
void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.name; }

class TexFramePatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(TexFramePatterns, NameTheFrames) {
  const PatternCase& c = GetParam();
  const TexFramePattern pattern(c.pattern);
  EXPECT_STREQ(pattern.Name(c.number).c_str(), c.frame);
  EXPECT_EQ(pattern.Count(), c.count);
  // A pattern without a percent sign names one file whatever the number, so it is not numbered.
  EXPECT_EQ(pattern.IsNumbered(), c.count > 1);
}

// The first run of percent signs is replaced by the number, padded with zeros to the length of the
// run, at most three digits. So "f%%%.tga" with 42 gives "f042.tga" and allows 1000 names. A
// fourth sign, or a later run, stays in the name as it is.
INSTANTIATE_TEST_SUITE_P(Patterns, TexFramePatterns,
                         ::testing::Values(PatternCase{"SingleFile", "water.tga", 3, "water.tga", 1},
                                           PatternCase{"OneDigit", "f%.tga", 3, "f3.tga", 10},
                                           PatternCase{"TwoDigits", "f%%.tga", 7, "f07.tga", 100},
                                           PatternCase{"ThreeDigits", "f%%%.tga", 42, "f042.tga", 1000},
                                           PatternCase{"FourSignsReplaceThree", "f%%%%.tga", 5, "f005%.tga", 1000},
                                           PatternCase{"OnlyTheFirstRunCounts", "a%b%%.tga", 4, "a4b%%.tga", 10}),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                           // The name becomes part of the test's name, so it must be unique within
                           // the suite and free of spaces and punctuation.
                           return std::string(info.param.name);
                         });

TEST(TexShaderFile, StartsWithTheCommentExactly) {
  const std::string start = "<!-- VOK_SHADER --><Ini/>";
  EXPECT_TRUE(IsTexShaderStart(start.data(), start.size()));
  // The comment is 19 characters long, so a length of 18 cuts off its final bracket and must be
  // refused even though the buffer goes on.
  EXPECT_FALSE(IsTexShaderStart(start.data(), 18));
  // One extra space inside the comment is enough to fail: the match is by character, not by XML
  // meaning.
  EXPECT_FALSE(IsTexShaderStart("<!-- VOK_SHADER  -->", 20));
}

TEST(TexShaderFile, ReadsTheMapsSection) {
  testing_support::TempDir dir;
  // The section "OTHER" comes first with an FPS of 99, so a reader that took the first FPS key in
  // the file would fail. The frame pattern is expected back unexpanded.
  dir.Write("a.shader",
            "<!-- VOK_SHADER -->\n<Ini><Section name=\"OTHER\"><Key name=\"FPS\">99</Key></Section>"
            "<Section name=\"MAPS\"><Key name=\"FPS\">12</Key><Key name=\"FRAME\">data\\water%%.tga</Key>"
            "<Key name=\"LOOPED\">2</Key></Section></Ini>");
  dir.Write("b.shader",
            "<!-- VOK_SHADER -->\n<Ini><Section name=\"MAPS\"><Key name=\"FPS\">fast</Key></Section></Ini>");
  struct Expected {
    const char* file;
    int fps, loop;
    const char* frame;
  };
  // In b.shader the FPS is not a number and the other two keys are absent. The description then
  // holds 0, 0 and an empty frame, and reading it is not an error.
  for (const Expected& e : {Expected{"a.shader", 12, 2, "data\\water%%.tga"}, Expected{"b.shader", 0, 0, ""}}) {
    ref_ptr<XmlHandle> xml(NewXmlHandle());
    ref_ptr<RawFile> file(new RawFile(dir.File(e.file).c_str(), cmn::FILE_MODE_READ, false));
    ASSERT_TRUE(xml->Load(file.get())) << e.file;
    const TexShaderDesc desc = ReadTexShaderDesc(*xml);
    EXPECT_EQ(desc.fps, e.fps) << e.file;
    EXPECT_EQ(desc.loopMode, e.loop) << e.file;
    EXPECT_STREQ(desc.frame.c_str(), e.frame) << e.file;
  }
}

}  // namespace
