/*
 * Checks the table that maps string keys to interface texts: lookup, expansion of ^key^ references
 * and loading from XML. Most tests start from the five default strings, then add or load others
 * and read them back as UTF-16. A key that is not found yields the key itself followed by
 * MISSING!, which is how the tests tell an absent entry from an empty one. The file tests write
 * their input to a temporary directory and capture the log, because a failed load is reported
 * there and leaves the table as it was.
 */
#include "engine/ui/UiStringTable.h"

#include <gtest/gtest.h>

#include <string>

#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

std::u16string TextOf(const CStrW& text) { return std::u16string(text.c_str()); }

UiStringTable DefaultTable() {
  UiStringTable table;
  table.SetDefaultStrings();
  return table;
}

TEST(UiStringTable, DefaultsAreFoundByExactKeyAndOthersShowAsMissing) {
  const UiStringTable table = DefaultTable();
  const struct {
    const char* key;
    bool found;
    const char16_t* text;
  } cases[] = {
      {"ok", true, u"Ok"},          {"cancel", true, u"Cancel"},
      {"yes", true, u"Yes"},        {"no", true, u"No"},
      {"error", true, u"Error"},    {"OK", false, u"OKMISSING!"},
      {"Ok", false, u"OkMISSING!"}, {"quitGame", false, u"quitGameMISSING!"},
      {"", false, u"MISSING!"},
  };
  for (const auto& c : cases) {
    // The output starts with other text to show that a failed lookup overwrites it too, with the
    // key and MISSING!, instead of leaving it alone.
    CStrW out(u"stale");
    EXPECT_EQ(table.FindString(out, c.key), c.found) << c.key;
    EXPECT_EQ(TextOf(out), c.text) << c.key;
    EXPECT_EQ(TextOf(table.GetString(c.key)), c.text) << c.key;
  }
  // Still five after the failed lookups: asking for an unknown key does not add it.
  EXPECT_EQ(table.Count(), 5);
}

TEST(UiStringTable, SetDefaultStringsReplacesTextsOfItsKeys) {
  UiStringTable table;
  table.SetString("ok", CStrW(u"Fine"));
  table.SetString("quit", CStrW(u"Quit"));
  // The defaults overwrite "ok", which is one of their keys, but do not clear the table, so "quit"
  // survives.
  table.SetDefaultStrings();
  EXPECT_EQ(TextOf(table.GetString("ok")), u"Ok");
  EXPECT_EQ(TextOf(table.GetString("quit")), u"Quit");
}

TEST(UiStringTable, ExpandStringReplacesEveryCaretPair) {
  UiStringTable table = DefaultTable();
  // This text holds a caret pair of its own, which the "^title^" case below needs to show that
  // expansion makes a single pass.
  table.SetString("title", CStrW(u"Main ^menu^"));
  const struct {
    const char16_t* text;
    const char16_t* expanded;
  } cases[] = {
      {u"", u""},
      {u"Plain text", u"Plain text"},
      {u"^ok^", u"Ok"},
      {u"Press ^ok^ now", u"Press Ok now"},
      {u"^yes^/^no^", u"Yes/No"},
      {u"^ok^^cancel^", u"OkCancel"},
      {u"a^b", u"a^b"},
      {u"ok^", u"ok^"},
      {u"^ok^ x ^ y", u"Ok x ^ y"},
      {u"[^^]", u"[MISSING!]"},
      {u"^quitGame^!", u"quitGameMISSING!!"},
      {u"^OK^", u"OKMISSING!"},
      // The text of a key is not expanded again.
      {u"^title^", u"Main ^menu^"},
      {u"\u041e ^ok^ \u042f", u"\u041e Ok \u042f"},
  };
  // Carets pair up from left to right, so "^ok^^cancel^" is two references side by side, while in
  // "^ok^ x ^ y" the third caret has no partner and stays in the text. An unknown key inside a
  // pair is replaced by its MISSING! text.
  for (const auto& c : cases) {
    EXPECT_EQ(TextOf(table.ExpandString(CStrW(c.text))), c.expanded)
        << std::string(CStrW(c.text).ToCStr(plat::CP_UTF8).c_str());
  }
}

class UiStringFileTest : public ::testing::Test {
 protected:
  // Uses the same file name each time, so a second call in one test replaces the first file.
  std::string Write(const std::string& bytes) {
    m_dir.Write("strings.xml", bytes);
    return m_dir.File("strings.xml");
  }

  TempDir m_dir;
  UiStringTable m_table = DefaultTable();
};

TEST_F(UiStringFileTest, LoadsEntriesUnderResourceOverridingDefaultsLastOneWinning) {
  const std::string path = Write(
      "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
      "<!-- interface texts -->\n"
      "<resource>\n"
      "  <string id=\"ok\" value=\"Accept\"/>\n"
      "  <string id=\"quitGame\" value=\"first\"/>\n"
      "  <string id=\"quitGame\" value=\"Quit the game\"/>\n"
      "  <string id=\"Quit\" value=\"other case\"/>\n"
      "  <string id=\"noValue\"/>\n"
      "  <string value=\"no id\"/>\n"
      "  <string id=\"native\" value=\"\xCF\xF0\xE8\xE2\xE5\xF2\"/>\n"
      "  <other id=\"skipped\" value=\"x\"/>\n"
      "  <group><string id=\"nested\" value=\"x\"/></group>\n"
      "</resource>\n");
  LogCapture log;
  m_table.LoadStrings(path.c_str());
  // Duplicate ids, an entry without an id or a value, and elements of other names are accepted
  // silently.
  EXPECT_TRUE(log.Lines().empty());

  const struct {
    const char* key;
    const char16_t* text;
  } expected[] = {
      {"ok", u"Accept"},
      {"cancel", u"Cancel"},
      {"quitGame", u"Quit the game"},
      {"Quit", u"other case"},
      {"noValue", u""},
      {"", u"no id"},
      {"native", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
      {"skipped", u"skippedMISSING!"},
      {"nested", u"nestedMISSING!"},
  };
  for (const auto& e : expected) EXPECT_EQ(TextOf(m_table.GetString(e.key)), e.text) << e.key;
  EXPECT_EQ(TextOf(m_table.ExpandString(CStrW(u"<^^>"))), u"<no id>");
  // The five additions are quitGame, Quit, noValue, native and the entry with no id. The "ok"
  // entry replaces a default, the second quitGame replaces the first, and neither the other
  // element nor the nested one counts.
  EXPECT_EQ(m_table.Count(), 5 + 5);
}

TEST_F(UiStringFileTest, UnreadableFilesLeaveTheTableAndAreLogged) {
  const std::string missing = m_dir.File("absent.xml");
  const std::string broken = Write("<resource><string id=\"ok\" value=\"x\"></resource>");
  // Written under its own name because Write would replace the broken file, which has to stay on
  // disk until the loop reads it.
  m_dir.Write("noresource.xml", "<strings><string id=\"ok\" value=\"x\"/></strings>");
  const std::string noResource = m_dir.File("noresource.xml");
  const struct {
    std::string path;
    std::string line;
  } cases[] = {
      {missing, "WndStation::Create ReadXmlFile: Cannot open file " + missing},
      {broken, "WndStation::Create ReadXmlFile: Cannot parse file " + broken},
      {noResource, "WndStation:: Create cannot find resources in " + noResource},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so a line logged for an earlier file cannot satisfy the check.
    // Two of the files carry another text for "ok", so the default below shows that nothing was
    // taken from them.
    LogCapture log;
    m_table.LoadStrings(c.path.c_str());
    EXPECT_TRUE(log.Contains(c.line)) << c.path;
    EXPECT_EQ(TextOf(m_table.GetString("ok")), u"Ok") << c.path;
    EXPECT_EQ(m_table.Count(), 5) << c.path;
  }
  LogCapture quiet;
  // An empty path is not an error: nothing is loaded and nothing is logged.
  m_table.LoadStrings("");
  EXPECT_TRUE(quiet.Lines().empty());
}

TEST_F(UiStringFileTest, ValueOutsideTheCodePageIsSkippedWithALogLine) {
  // 0x98 is the one byte windows-1251 leaves undefined.
  const std::string path =
      Write("<resource><string id=\"ok\" value=\"bad\x98\"/><string id=\"a\" value=\"b\"/></resource>");
  LogCapture log;
  // Only the bad entry is dropped. Loading goes on to "a", and "ok" keeps its default text.
  m_table.LoadStrings(path.c_str());
  EXPECT_TRUE(log.Contains("WndStation::LoadStrings -- value of ok is not text of the code page"));
  EXPECT_EQ(TextOf(m_table.GetString("ok")), u"Ok");
  EXPECT_EQ(TextOf(m_table.GetString("a")), u"b");
}

}  // namespace
