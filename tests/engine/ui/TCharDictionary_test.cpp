/*
 * Checks which characters a glyph dictionary holds when it is created and after it loads an XML
 * file. A new dictionary takes the printable bytes of the current ANSI page; Load then decodes the
 * chars attribute with the page the file names and appends the result. Most cases sit in one table
 * that pairs a file with its expected result, characters, log lines and code page. The fixed
 * expectations assume that the ANSI page is windows-1251, so a test that switches it has to put it
 * back.
 */
#include "engine/ui/TCharDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// The bytes from 32 to 255: 256 - 32 = 224. The character for a byte is therefore at index byte -
// 32.
constexpr int kDefaultCount = 224;

std::u16string Chars(const TCharDictionary& dictionary) {
  const CStrW& chars = dictionary.GetChars();
  return std::u16string(chars.c_str(), static_cast<size_t>(chars.length()));
}

// The declaration says windows-1251 whatever the attributes hold, yet the bytes of chars belong to
// the page in codePage. In the UTF-8 case C3 A9 must become the single character U+00E9, not two
// Cyrillic page characters.
std::string DictionaryXml(const std::string& attributes) {
  return "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n<Dictionary " + attributes + "/>\n";
}

// The 64 letters of the Russian alphabet in windows-1251 (0xC0 to 0xFF) and Ё, ё.
std::string CyrillicBytes() {
  std::string bytes;
  // The counter is an int because a one-byte counter could not pass 0xFF and the loop would not
  // end.
  for (int code = 0xC0; code <= 0xFF; ++code) bytes += static_cast<char>(code);
  return bytes + "\xA8\xB8";
}

// The same order as CyrillicBytes, since the two are compared position by position: 0xC0 is
// U+0410, 0xFF is U+044F, and 0xA8 and 0xB8 are U+0401 and U+0451.
std::u16string CyrillicChars() {
  std::u16string chars;
  for (char16_t ch = u'\u0410'; ch <= u'\u044F'; ++ch) chars += ch;
  return chars + u"\u0401\u0451";
}

TEST(TCharDictionaryTest, StartsWithTheAnsiBytes) {
  TCharDictionary dictionary;
  const std::u16string chars = Chars(dictionary);
  ASSERT_EQ(chars.size(), static_cast<size_t>(kDefaultCount));
  EXPECT_EQ(chars[0], u' ');
  EXPECT_EQ(chars['A' - 32], u'A');
  EXPECT_EQ(chars[0xC0 - 32], u'\u0410') << "the ANSI page is windows-1251";
  EXPECT_EQ(chars[0x98 - 32], u'\u0098') << "a byte the page leaves undefined keeps its value";
  EXPECT_EQ(dictionary.GetCharSet(), CStr("ANSI_CHARSET"));
  EXPECT_EQ(dictionary.GetCodePage(), CStr("CP_ACP"));
  EXPECT_TRUE(dictionary.GetPath().empty());
}

TEST(TCharDictionaryTest, ANewDictionaryFollowsTheAnsiPage) {
  // The ANSI page outlives this test, so its name is saved here and set again once both
  // dictionaries have been read.
  const std::string previous = plat::GetAnsiCodePageName();
  ASSERT_TRUE(plat::SetAnsiCodePage("1252"));
  const std::u16string western = Chars(TCharDictionary());
  ASSERT_TRUE(plat::SetAnsiCodePage("windows-1251"));
  const std::u16string cyrillic = Chars(TCharDictionary());
  plat::SetAnsiCodePage(previous.c_str());
  EXPECT_EQ(western[0xC0 - 32], u'\u00C0');
  EXPECT_EQ(cyrillic[0xC0 - 32], u'\u0410');
}

// One file and what Load must make of it. In logs, PATH stands for the real path, which is not
// known until the temporary folder exists; added holds just the characters that follow the default
// ones.
struct LoadCase {
  const char* name;
  std::string file;  // empty: no file at all
  bool loads;
  std::u16string added;
  std::vector<std::string> logs;
  const char* codePage;  // after the load
};

// A load that fails adds nothing and leaves the page at CP_ACP. An empty codePage or charSet is no
// failure: the bytes are read as ANSI, so 0xC0 gives U+0410 even where the file names 1250.
// Characters the dictionary already has are appended again, so Cyrillic1251 ends with 224 + 66 =
// 290. The BrokenXml text stops at the bracket because the parser's own message follows it.
const LoadCase kLoadCases[] = {
    {"Cyrillic1251", DictionaryXml("codePage=\"windows-1251\" charSet=\"RUSSIAN_CHARSET\" chars=\"" + CyrillicBytes() + "\""),
     true, CyrillicChars(),
     {"TCharDictionary: warning - code page windows-1251 is already single-byted",
      "TCharDictionary was successfully loaded from file PATH"},
     "windows-1251"},
    {"BareNumberNamesThePage", DictionaryXml("codePage=\"1250\" charSet=\"EASTEUROPE_CHARSET\" chars=\"\xA3\xF5\""),
     true, u"\u0141\u0151", {"TCharDictionary was successfully loaded from file PATH"}, "1250"},
    {"EmptyCodePageFallsBackToAnsi", DictionaryXml("codePage=\"\" charSet=\"X\" chars=\"\xC0\""), true, u"\u0410",
     {"TCharDictionary: warning - code page or charset was not specified; use CP_ACP",
      "TCharDictionary -- code page is not supported : CP_ACP forcing ANSI, some chars will be not available"},
     "CP_ACP"},
    {"EmptyCharSetAlsoForcesAnsi", DictionaryXml("codePage=\"1250\" charSet=\"\" chars=\"\xC0\""), true, u"\u0410",
     {"TCharDictionary: warning - code page or charset was not specified; use CP_ACP"}, "CP_ACP"},
    {"NoCharsAddsNothing", DictionaryXml("codePage=\"windows-1251\" charSet=\"RUSSIAN_CHARSET\""), true, u"",
     {"TCharDictionary was successfully loaded from file PATH"}, "windows-1251"},
    {"Utf8IsMultiByte", DictionaryXml("codePage=\"65001\" charSet=\"X\" chars=\"\xC3\xA9\""), true, u"\u00E9",
     {"TCharDictionary was successfully loaded from file PATH"}, "65001"},
    {"MissingFile", "", false, u"", {"TCharDictionary: can't open file PATH for read."}, "CP_ACP"},
    {"BrokenXml", "<Dictionary chars=\"ab", false, u"", {"TCharDictionary: error - cannot parse PATH ("}, "CP_ACP"},
    {"NoDictionaryElement", "<Other chars=\"ab\"/>", false, u"", {"TCharDictionary: file PATH is empty"}, "CP_ACP"},
    {"UnknownPageIsRejected", DictionaryXml("codePage=\"windows-4242\" charSet=\"X\" chars=\"ab\""), false, u"",
     {"TCharDictionary: error - code page windows-4242 is unknown; PATH is skipped"}, "CP_ACP"},
    {"InvalidBytesAreRejected", DictionaryXml("codePage=\"65001\" charSet=\"X\" chars=\"a\xC3\""), false, u"",
     {"TCharDictionary: error - chars of PATH are not valid in code page 65001"}, "CP_ACP"},
    // The converter would put "?" in its place; a glyph list must not get one it never asked for.
    {"UndefinedByteIsRejected", DictionaryXml("codePage=\"windows-1251\" charSet=\"X\" chars=\"\xC0\x98\""), false,
     u"", {"TCharDictionary: error - chars of PATH are not valid in code page windows-1251"}, "CP_ACP"},
};

TEST(TCharDictionaryTest, LoadAppendsTheFileCharacters) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("charDictionary.xml");
    if (!c.file.empty()) dir.Write("charDictionary.xml", c.file);
    TCharDictionary dictionary;
    // Created after the dictionary, so it collects what Load writes.
    LogCapture log;
    EXPECT_EQ(dictionary.Load(path.c_str()), c.loads);
    const std::u16string chars = Chars(dictionary);
    // Asserted before substr, which throws if the string is shorter than its start position.
    ASSERT_EQ(chars.size(), kDefaultCount + c.added.size());
    EXPECT_EQ(chars.substr(kDefaultCount), c.added);
    EXPECT_EQ(dictionary.GetCodePage(), CStr(c.codePage));
    // Taken by value because the table is const and PATH is replaced in the copy.
    for (std::string expected : c.logs) {
      const size_t at = expected.find("PATH");
      if (at != std::string::npos) expected.replace(at, 4, path);
      EXPECT_TRUE(log.Contains(expected)) << expected;
    }
  }
}

TEST(TCharDictionaryTest, LoadingTwiceAppendsTwice) {
  TempDir dir;
  dir.Write("d.xml", DictionaryXml("codePage=\"windows-1251\" charSet=\"RUSSIAN_CHARSET\" chars=\"AB\""));
  TCharDictionary dictionary;
  ASSERT_TRUE(dictionary.Load(dir.File("d.xml").c_str()));
  ASSERT_TRUE(dictionary.Load(dir.File("d.xml").c_str()));
  // Nothing is cleared or merged between loads: the second "AB" follows the first.
  EXPECT_EQ(Chars(dictionary).substr(kDefaultCount), u"ABAB");
  EXPECT_EQ(dictionary.GetPath(), CStr(dir.File("d.xml").c_str()));
  // Compares addresses: each call must return the same shared dictionary, not a copy.
  EXPECT_EQ(&GetCharDictionary(), &GetCharDictionary());
}

}  // namespace
