// The console's files: config.cfg, conDump and conExec.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "core/CVar.h"
#include "support/EngineTest.h"

namespace console_test {
namespace {

using Lines = std::vector<std::string>;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

// Serves both as the head of a file to be loaded and as the exact text that a saved file has to
// begin with.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>";

// Collects every name that follows white space and precedes an equals sign with a quote, in file
// order. This includes the three attributes of the XML declaration, which the caller has to
// remove.
Lines AttributeNames(const std::string& xml) {
  Lines names;
  // The iterator refers to the regex without copying it, so the regex has to be a named object
  // that outlives the loop.
  const std::regex attribute(R"re(\s([A-Za-z0-9_]+)=")re");
  for (std::sregex_iterator it(xml.begin(), xml.end(), attribute), end; it != end; ++it) names.push_back((*it)[1]);
  return names;
}

class ConsoleConfig : public ConsoleTest {
 protected:
  // Returns the full path, which is the form the load functions take.
  std::string Write(const std::string& name, const std::string& text) {
    m_dir.Write(name, text);
    return m_dir.File(name);
  }
  TempDir m_dir;
};

// All four attributes are stored, whether or not a variable of that name exists. The value of
// "foo" waits until such a variable is registered and then replaces its text, but not its default.
// An empty attribute counts as a value and empties netGameName.
TEST_F(ConsoleConfig, LoadSetsVariablesAndStoresEveryAttribute) {
  const std::string path = Write("config.cfg", std::string(kDeclaration) +
                                                   "\n<config vidWidth=\"1024\" foo=\"bar\" netGameName=\"\" "
                                                   "conSize=\"0.8\" />\n");
  ASSERT_TRUE(m_cfg.Load(path.c_str()));
  EXPECT_EQ(m_cfg.m_vidWidth.GetInt(), 1024);
  EXPECT_FLOAT_EQ(m_cfg.m_conSize.GetFloat(), 0.8f);
  EXPECT_STREQ(m_cfg.m_netGameName.GetText(), "");
  ASSERT_EQ(Console().GetStoredValues().size(), 4u);
  EXPECT_STREQ(Console().GetStoredValues()[1].name.c_str(), "foo");
  CVar foo("foo", "default", CVAR_STRING, 0);
  Console().RegisterVariable(&foo, nullptr);
  EXPECT_STREQ(foo.GetText(), "bar");
  EXPECT_STREQ(foo.GetDefault(), "default");
  // The console was given the address of a local variable, so it has to be unregistered before the
  // variable goes out of scope.
  Console().UnregisterVariable(&foo);
}

// The second file's "foo" is ignored because the name is already stored, while its sndVolume is
// new and is both stored and applied. That makes two stored values, not three.
TEST_F(ConsoleConfig, FirstStoredValueOfANameWins) {
  const std::string first = Write("a.cfg", "<config foo=\"1\" />");
  const std::string second = Write("b.cfg", "<config foo=\"2\" sndVolume=\"7\" />");
  ASSERT_TRUE(Console().LoadConfig(first.c_str()));
  ASSERT_TRUE(Console().LoadConfig(second.c_str()));
  ASSERT_EQ(Console().GetStoredValues().size(), 2u);
  EXPECT_STREQ(Console().GetStoredValues()[0].value.c_str(), "1");
  EXPECT_EQ(m_cfg.m_sndVolume.GetInt(), 7);
}

// The names are out of alphabetical order in the file, and the lookups come in yet another order,
// so neither a sorted store nor a lookup by position would pass. Each value is the first letter of
// its name, as "z" for "zeta".
TEST_F(ConsoleConfig, StoredValuesKeepTheFileOrderAndAreFoundByName) {
  const std::string path = Write("c.cfg", "<config zeta=\"z\" beta=\"b\" alpha=\"a\" mid=\"m\" />");
  ASSERT_TRUE(Console().LoadConfig(path.c_str()));
  Lines names;
  for (const StoredConfigValue& stored : Console().GetStoredValues()) names.emplace_back(stored.name.c_str());
  EXPECT_EQ(names, (Lines{"zeta", "beta", "alpha", "mid"}));
  for (const char* name : {"alpha", "mid", "zeta", "beta"}) {
    CVar late(name, "default", CVAR_STRING, 0);
    Console().RegisterVariable(&late, nullptr);
    EXPECT_EQ(std::string(late.GetText()), std::string(1, name[0])) << name;
    Console().UnregisterVariable(&late);
  }
}

// Since the first stored value of a name wins, the second file's "foo" can only get in if the
// reset has emptied the store. Variables set from the first file return to their defaults.
TEST_F(ConsoleConfig, ResetConfigRestoresDefaultsAndForgetsStoredValues) {
  const std::string first = Write("a.cfg", "<config sndVolume=\"7\" netGameName=\"x\" foo=\"1\" />");
  const std::string second = Write("b.cfg", "<config foo=\"2\" />");
  ASSERT_TRUE(m_cfg.Load(first.c_str()));
  Console().ResetConfig();
  EXPECT_STREQ(m_cfg.m_sndVolume.GetText(), "18");
  EXPECT_STREQ(m_cfg.m_netGameName.GetText(), "New game");
  EXPECT_TRUE(Console().GetStoredValues().empty());
  ASSERT_TRUE(m_cfg.Load(second.c_str()));
  ASSERT_EQ(Console().GetStoredValues().size(), 1u);
  EXPECT_STREQ(Console().GetStoredValues()[0].value.c_str(), "2") << "a value read before the reset is gone";
}

// Keys without a variable follow the variables in the order they were read, so "zzz" stays ahead
// of "Aaa". The loaded vidWidth has a variable and must not turn up again among them.
TEST_F(ConsoleConfig, SaveWritesTheDeclarationThenVariablesByNameThenUnknownKeys) {
  const std::string in = Write("in.cfg", "<config zzz=\"last\" vidWidth=\"1024\" Aaa=\"first\" />");
  ASSERT_TRUE(m_cfg.Load(in.c_str()));
  const std::string out = m_dir.File("out.cfg");
  ASSERT_TRUE(m_cfg.Save(out.c_str()));
  const std::string xml = ReadFile(out);
  // A backward search from position 0 can match only at the very start, so this checks the prefix.
  EXPECT_EQ(xml.rfind(kDeclaration, 0), 0u) << xml.substr(0, 80);
  EXPECT_NE(xml.find("vidWidth=\"1024\""), std::string::npos);
  Lines expected;
  for (const CVar* var : Console().GetVariables()) expected.emplace_back(var->GetName());
  ASSERT_EQ(expected.size(), 113u);
  EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end()));
  expected.insert(expected.end(), {"zzz", "Aaa"});
  Lines names = AttributeNames(xml);
  names.erase(names.begin(), names.begin() + 3);  // version, encoding, standalone
  EXPECT_EQ(names, expected);
}

// The name contains the characters that XML has to escape, and a second EngineCfg reads the file
// so that its values cannot come from the first one. The colour text "1 2 3 4" becomes 0x04010203:
// the fourth number is the top byte, followed by the first three.
TEST_F(ConsoleConfig, SavedValuesLoadBackExactly) {
  Console().ExecuteLine("/netGameName a<b & \"c\" 'd'");
  Console().ExecuteLine("/modelAmbient 1 2 3 4");
  const std::string path = m_dir.File("round.cfg");
  ASSERT_TRUE(m_cfg.Save(path.c_str()));
  EngineCfg other;
  ASSERT_TRUE(other.Load(path.c_str()));
  EXPECT_STREQ(other.m_netGameName.GetText(), m_cfg.m_netGameName.GetText());
  EXPECT_EQ(other.m_modelAmbient.GetColor(), 0x04010203u);
  EXPECT_STREQ(other.m_markerColor[3].GetText(), "0 128 128 0");
}

// The save has to fail before the existing content is touched. It logs a single line starting with
// "E ", whereas a failed load logs one starting with "I ".
TEST_F(ConsoleConfig, ReadOnlyTargetFailsTheSaveAndKeepsTheOldFile) {
  const std::string path = Write("locked.cfg", "old");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  LogCapture log;
  EXPECT_FALSE(m_cfg.Save(path.c_str()));
  EXPECT_EQ(ReadFile(path), "old");
  const Lines lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 2), "E ");
  EXPECT_NE(
      lines[0].find("Console:: cannot save " + path + " err: WriteXmlFile: Could not delete original file " + path),
      std::string::npos)
      << lines[0];
}

// The sample configuration shipped under data/ loads and picks the Direct3D 9 renderer.
TEST_F(ConsoleConfig, SampleConfigurationLoads) {
  const std::string sample = std::string(VISKORD_SOURCE_DIR) + "/data/config.cfg";
  ASSERT_TRUE(m_cfg.Load(sample.c_str()));
  EXPECT_EQ(m_cfg.m_d3dVersion.GetInt(), 9);
}

struct LoadFailure {
  const char* label;
  const char* file;     // written under the name "bad.cfg"; null: no file at all
  const char* message;  // with %s for the path
};

void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.label; }

// The first two rows fail while reading or parsing and name the path twice. The third is
// well-formed XML that lacks the config element, and its message has no path.
const LoadFailure kLoadFailures[] = {
    {"Missing", nullptr, "Console:: cannot load %s err: ReadXmlFile: Cannot open file %s"},
    {"Broken", "<config a=\"1\"", "Console:: cannot load %s err: ReadXmlFile: Cannot parse file %s"},
    {"WithoutConfig", "<settings sndVolume=\"3\" />", "Config:: cannot find 'config' node"},
};

class ConsoleConfigFailure : public ConsoleConfig, public ::testing::WithParamInterface<LoadFailure> {};

// The default of 18 has to remain, which matters most for the row whose wrong element carries
// sndVolume="3".
TEST_P(ConsoleConfigFailure, LogsAndKeepsTheValues) {
  const std::string path = GetParam().file ? Write("bad.cfg", GetParam().file) : m_dir.File("bad.cfg");
  LogCapture log;
  EXPECT_FALSE(m_cfg.Load(path.c_str()));
  std::string expected = GetParam().message;
  // Each pass searches from the start again, so the loop ends only if the path itself contains no
  // "%s".
  for (std::size_t at; (at = expected.find("%s")) != std::string::npos;) expected.replace(at, 2, path);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].substr(0, 2), "I ");
  EXPECT_EQ(log.Messages()[0], expected);
  EXPECT_EQ(m_cfg.m_sndVolume.GetInt(), 18);
  EXPECT_TRUE(Console().GetStoredValues().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ConsoleConfigFailure, ::testing::ValuesIn(kLoadFailures),
                         [](const auto& info) { return std::string(info.param.label); });

// The comment's text equals the element's name and comes first, so a search by name alone would
// stop at it and find no sndVolume.
TEST_F(ConsoleConfig, CommentNamedConfigIsNotTheElement) {
  const std::string path = Write("c.cfg", "<!--config-->\n<config sndVolume=\"4\" />");
  ASSERT_TRUE(m_cfg.Load(path.c_str()));
  EXPECT_EQ(m_cfg.m_sndVolume.GetInt(), 4);
}

class ConsoleDump : public ConsoleTest {
 protected:
  TempDir m_dir;
};

// The file gets plain characters: 0xC1 without its top bit is 0x41, the letter A, while the
// console's own text keeps 0xC1. The blank line between the two texts is kept. The report is
// printed after the text was written, so it is absent from the file.
TEST_F(ConsoleDump, WritesLinesWithoutTrailingSpacesOrLeadingBlankLines) {
  Console().Print("first   \n\nsecond \xC1\n");
  const std::string path = m_dir.File("dump.txt");
  Console().ExecuteLine(("/conDump " + path).c_str());
  EXPECT_EQ(ReadFile(path), "first\n\nsecond A\n");
  EXPECT_EQ(Output(), (Lines{"first", "", "second \xC1", "Dumped console text to file " + path}));
}

// The directory "missing" is not created, so the file cannot be opened for writing.
TEST_F(ConsoleDump, UnwritableFileIsReported) {
  const std::string path = m_dir.File("missing/dump.txt");
  Console().ExecuteLine(("/conDump " + path).c_str());
  EXPECT_EQ(Output(), (Lines{"Failed write file " + path}));
}

// The directory exists, so the failure comes from the state of the console and not from the path.
TEST(ConsoleDumpBeforeInit, Fails) {
  EngineCfg cfg;
  TempDir dir;
  EXPECT_FALSE(cfg.m_console->Dump(dir.File("x.txt").c_str()));
}

class ConsoleExec : public ConsoleTest {
 protected:
  TempDir m_dir;
};

// Blank lines and lines whose first visible character is # are not typed, and leading spaces and
// tabs are removed from the others. A line without a slash goes to the script side, which is why
// "x = 1" is the one recorded call.
TEST_F(ConsoleExec, TypesEachLineSkippingComments) {
  m_dir.Write("run.txt", "# settings\n  /sndVolume 6\n\n\t/conSize 0.9\n   # indented comment\nx = 1\n");
  Console().ExecuteLine(("/conExec " + m_dir.File("run.txt")).c_str());
  EXPECT_EQ(m_cfg.m_sndVolume.GetInt(), 6);
  EXPECT_FLOAT_EQ(m_cfg.m_conSize.GetFloat(), 0.9f);
  ASSERT_EQ(m_scripts.m_calls.size(), 1u);
  EXPECT_EQ(m_scripts.m_calls[0].text, "x = 1");
  // The reader's empty text at the very end presses Enter once more.
  EXPECT_EQ(Output(), (Lines{"/sndVolume 6", "sndVolume changed to \"6\"", "/conSize 0.9", "conSize changed to \"0.9\"",
                             "x = 1", ""}));
  // Up recalls the last real line, so the empty Enter at the end has left no entry in the history.
  Console().OnKey(vokConsole::CONKEY_UP);
  EXPECT_EQ(Line(), "x = 1");
}

// Only the report appears, without the extra empty line that ends a file which did run.
TEST_F(ConsoleExec, MissingFileIsReported) {
  const std::string path = m_dir.File("none.txt");
  Console().ExecuteLine(("/conExec " + path).c_str());
  EXPECT_EQ(Output(), (Lines{"Could not run file " + path}));
}

// The file calls itself in its first and third lines. Both calls are refused, but the run goes on
// after the first, so the line between them still takes effect.
TEST_F(ConsoleExec, FileThatRunsItselfRunsOnce) {
  const std::string path = m_dir.File("self.txt");
  m_dir.Write("self.txt", "/conExec " + path + "\n/sndVolume 2\n/conExec " + path + "\n");
  Console().ExecuteLine(("/conExec " + path).c_str());
  std::string joined;
  for (const std::string& line : Output()) joined += line + " ";
  const std::string refusal = "Error: vokConsole::Exec - " + path + " is already running";
  ASSERT_NE(joined.find(refusal), std::string::npos) << joined;
  // Searching again one character after the first match proves a second refusal. Below, the first
  // and last match being equal proves that the variable changed just once.
  EXPECT_NE(joined.find(refusal, joined.find(refusal) + 1), std::string::npos);
  EXPECT_EQ(joined.find("sndVolume changed"), joined.rfind("sndVolume changed"));
}

// Each file runs the next, so f0 to f15 make sixteen running at once and f16 is refused. The chain
// is written up to f19 so that the limit, and not a missing file, is what ends it.
TEST_F(ConsoleExec, NestingIsBounded) {
  for (int i = 0; i < 20; ++i) {
    m_dir.Write("f" + std::to_string(i) + ".txt",
                "/conExec " + m_dir.File("f" + std::to_string(i + 1) + ".txt") + "\n");
  }
  Console().ExecuteLine(("/conExec " + m_dir.File("f0.txt")).c_str());
  std::string joined;
  for (const std::string& line : Output()) joined += line + " ";
  EXPECT_NE(joined.find("Error: vokConsole::Exec - command files nest too deeply, " + m_dir.File("f16.txt")),
            std::string::npos)
      << joined;
}

}  // namespace
}  // namespace console_test
