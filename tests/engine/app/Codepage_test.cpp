/*
 * Checks how a configured name becomes the engine's code page. Configure stores the name in the
 * kernel's configuration, and SetCodepage then reads it, updates the record behind GetCodepageInfo
 * and logs its choice, so a LogCapture has to exist before that call. Name and record outlive a
 * test, which is why the fixture puts both back to windows-1251.
 */
#include "engine/app/Codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

constexpr const char* kFallbackWarning = "SetCodepage -- code page is not supported : ";

void Configure(const char* name) { g_Kernel->GetEngineCfg().m_codePageName.SetValue(name); }

class CodepageTest : public ::testing::Test {
 protected:
  ~CodepageTest() override {
    Configure("windows-1251");
    SetCodepage();
  }
};

struct CodepageCase {
  const char* name;
  const char* configured;
  uint32_t page;
  bool warns;
};

class CodepageChoiceTest : public CodepageTest, public ::testing::WithParamInterface<CodepageCase> {};

TEST_P(CodepageChoiceTest, ChoosesThePageAndLogsIt) {
  const CodepageCase& c = GetParam();
  Configure(c.configured);
  LogCapture log;
  SetCodepage();
  EXPECT_EQ(GetCodepageInfo().codePage, c.page);
  // Compared in both directions: a supported name must not warn either.
  EXPECT_EQ(log.Contains(std::string(kFallbackWarning) + c.configured + " forcing ANSI"), c.warns);
  EXPECT_TRUE(log.Contains("SetCodepage -- using codepage " + std::to_string(c.page) + " '"));
}

// A name the converter knows becomes the ANSI page, so a fallback still shows the page it
// named; "windows-" alone and a bare number read no page from the name.
INSTANTIATE_TEST_SUITE_P(
    Names, CodepageChoiceTest,
    ::testing::Values(CodepageCase{"Utf8", "CP_UTF8", 65001, false},
                      CodepageCase{"Windows1252", "windows-1252", 1252, false},
                      CodepageCase{"Windows1251", "windows-1251", 1251, false},
                      CodepageCase{"BareNumberFallsBackToAnsi", "1251", 1251, true},
                      CodepageCase{"PrefixWithoutNumberFallsBackToAnsi", "windows-", 1251, true},
                      CodepageCase{"CaseMattersForThePrefix", "Windows-1252", 1252, true}),
    [](const ::testing::TestParamInfo<CodepageCase>& info) { return std::string(info.param.name); });

TEST_F(CodepageTest, EmptyNameFallsBackToAnsi) {
  Configure("windows-1251");
  SetCodepage();
  // The record already shows 1251, so the warning is what tells a fallback from a record left
  // alone.
  Configure("");
  LogCapture log;
  SetCodepage();
  EXPECT_TRUE(log.Contains(std::string(kFallbackWarning) + " forcing ANSI"));
  EXPECT_EQ(GetCodepageInfo().codePage, 1251u);
}

// The name has the right form, so no fallback is taken; the page is looked up, not found, and the
// old record is logged again. Starting from 1252 sets this apart from a fallback, which would give
// 1251.
TEST_F(CodepageTest, PageTheSystemLacksKeepsThePreviousRecord) {
  Configure("windows-1252");
  SetCodepage();
  Configure("windows-9999");
  LogCapture log;
  SetCodepage();
  EXPECT_EQ(GetCodepageInfo().codePage, 1252u);
  EXPECT_TRUE(log.Contains("SetCodepage -- using codepage 1252 'windows-1252'"));
  EXPECT_FALSE(log.Contains(kFallbackWarning));
}

// Four bytes is the longest UTF-8 sequence, so buffers sized by this record fit any character.
TEST_F(CodepageTest, UtfEightRecordAllowsFourBytesACharacter) {
  Configure("CP_UTF8");
  SetCodepage();
  EXPECT_EQ(GetCodepageInfo().maxCharSize, 4u);
  EXPECT_EQ(GetEngineCodepage(), plat::CP_UTF8);
}

}  // namespace
