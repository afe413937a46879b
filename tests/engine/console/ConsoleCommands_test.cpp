// Console lines that name commands and variables, and lines that run as script chunks.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "core/CVar.h"
#include "core/ConsoleArgs.h"

namespace console_test {
namespace {

using Lines = std::vector<std::string>;

// The lines of a case run on the same console in order, so a later one sees what an earlier one
// has set.
struct LineCase {
  const char* label;
  Lines input;     // handed to ExecuteLine one by one
  Lines expected;  // what the console prints
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

// A string variable joins its tokens with single spaces. The quoted "My game" splits into My game
// and then game", which is why the stored text ends in a repeated word with a stray quote. The
// placeholder for an unparsed number is itself quoted, so it prints inside a second pair of
// quotes.
const LineCase kLineCases[] = {
    {"ReadOnlyShowsWhyAndTheValue",
     {"/sndEnable 0"},
     {"sndEnable is a read-only variable", "\"sndEnable\" = \"1\" default: \"1\""}},
    {"SetThenShowWithTheDefault",
     {"/conSize 0.8", "/conSize"},
     {"conSize changed to \"0.8\"", "\"conSize\" = \"0.8\" default: \"0.5\""}},
    {"UnparsedNumberShowsThePlaceholder", {"/conSize abc"}, {"conSize changed to \"\" \"\""}},
    {"StringJoinsItsTokensWithOneSpace", {"/netGameName My  game"}, {"netGameName changed to \"My game\""}},
    {"StringKeepsTheQuoteQuirk", {"/netGameName \"My game\""}, {"netGameName changed to \"My game game\"\""}},
    {"ColorFillsMissingAlpha", {"/modelAmbient 10 20 30"}, {"modelAmbient changed to \"10 20 30 255\""}},
    {"BoolShowsOneOrZero",
     {"/debugMode 5", "/debugMode x"},
     {"debugMode changed to \"1\"", "debugMode changed to \"0\""}},
    {"IntTakesTheFirstTokenOnly", {"/sndVolume 5 6"}, {"sndVolume changed to \"5\""}},
    {"BackslashWorksAsSlash", {"\\sndVolume 3"}, {"sndVolume changed to \"3\""}},
    {"UnknownNamePrintsNothing", {"/noSuchThing 1"}, {}},
    {"SlashAlonePrintsNothing", {"/"}, {}},
    {"NamesAreCaseSensitive", {"/CONSIZE 1"}, {}},
    {"DebugUsage", {"/conDebug yes", "/conDebug"}, {"Usage: /conDebug on|off", "Usage: /conDebug on|off"}},
    {"DumpUsage", {"/conDump", "/conDump a b"}, {"Usage: /conDump <file_name>", "Usage: /conDump <file_name>"}},
    {"ExecUsage", {"/conExec"}, {"Usage: /conExec <filename>"}},
    {"ScriptUsage", {"/conScript", "/conScript a b"}, {"Usage: /conScript <filename>", "Usage: /conScript <filename>"}},
};

class ConsoleLines : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ConsoleLines, PrintTheirTexts) {
  for (const std::string& line : GetParam().input) Console().ExecuteLine(line.c_str());
  EXPECT_EQ(Output(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConsoleLines, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.label); });

class ConsoleCommands : public ConsoleTest {};

// The components 10, 20 and 30 are 0A, 14 and 1E in hex, and the missing alpha becomes FF. The
// read-only sndEnable keeps its 1.
TEST_F(ConsoleCommands, SettingChangesTheValue) {
  Console().ExecuteLine("/conSize abc");
  EXPECT_EQ(m_cfg.m_conSize.GetFloat(), 0.0f);
  Console().ExecuteLine("/modelAmbient 10 20 30");
  EXPECT_EQ(m_cfg.m_modelAmbient.GetColor(), 0xFF0A141Eu);
  Console().ExecuteLine("/sndEnable 0");
  EXPECT_EQ(m_cfg.m_sndEnable.GetInt(), 1);
}

// The restart flag only changes the message: the new value is stored at once and can already be
// read.
TEST_F(ConsoleCommands, RestartFlagSaysSo) {
  CVar later("later", "1", CVAR_INT, CVAR_RESTART);
  Console().RegisterVariable(&later, nullptr);
  Console().ExecuteLine("/later 2");
  EXPECT_EQ(later.GetInt(), 2);
  EXPECT_EQ(Output(), Lines{"later will be changed on restart"});
  // The variable is local to the test while the console belongs to the fixture and outlives it, so
  // it has to be unregistered before it goes.
  Console().UnregisterVariable(&later);
}

// Writes each callback down as text so that order and arguments can be compared in one go: "7:9"
// is command id 7 with 9 as its first argument. The allow member is the answer given to the
// console, and false refuses the change.
struct Recorder : ConsoleHandler {
  void OnCommand(int32_t id, const ConsoleArgs& args) override {
    seen.push_back(std::to_string(id) + ":" + args.Get(1));
  }
  bool OnVariableSet(CVar*, const ConsoleArgs& args) override {
    // The count includes the variable's name, so a line with one value records set:2 and a bare
    // name records set:1.
    seen.push_back(std::string("set:") + std::to_string(args.Count()));
    return allow;
  }
  std::vector<std::string> seen;
  bool allow = false;
};

// The handler is asked before the console looks at whether a value was given, so even a line that
// just shows the variable reaches it. A refusal prints the current value where the change message
// would stand, and the value stays "a".
TEST_F(ConsoleCommands, HandlerRefusalOnlyShowsAndIsAskedEvenToShow) {
  Recorder owner;
  CVar guarded("guarded", "a", CVAR_STRING, 0);
  Console().RegisterVariable(&guarded, &owner);
  Console().ExecuteLine("/guarded b");
  Console().ExecuteLine("/guarded");
  owner.allow = true;
  Console().ExecuteLine("/guarded c");
  EXPECT_EQ(owner.seen, (Lines{"set:2", "set:1", "set:2"}));
  EXPECT_EQ(Output(), (Lines{"\"guarded\" = \"a\" default: \"a\"", "\"guarded\" = \"a\" default: \"a\"",
                             "guarded changed to \"c\""}));
  Console().UnregisterVariable(&guarded);
}

// A name can be a command and a variable at once. The command handler gets the line first, and
// then sndVolume is set to 9 as well, so handling a command does not use up the line.
TEST_F(ConsoleCommands, CommandsGoToTheirHandlerWithTheirIdThenTheVariableActs) {
  Recorder app;
  Console().RegisterCommand("sndVolume", 7, &app);
  Console().RegisterCommand("quit", 0, &app);
  Console().ExecuteLine("/sndVolume 9");
  Console().ExecuteLine("/quit now");
  EXPECT_EQ(app.seen, (Lines{"7:9", "0:now"}));
  EXPECT_EQ(m_cfg.m_sndVolume.GetInt(), 9);
}

// A name registered again goes behind the first registration, which answers until its
// handler goes: then the later one takes over.
TEST_F(ConsoleCommands, AHandlerThatGoesTakesItsCommandsAlong) {
  Recorder gone;
  Recorder later;
  Console().RegisterCommand("saveServers", 1, &gone);
  Console().RegisterCommand("gone", 2, &gone);
  Console().RegisterCommand("saveServers", 3, &later);
  Console().ExecuteLine("/saveServers a");
  // This removes both commands of this handler. The later saveServers registration now answers
  // with its own id 3, while gone has nobody left and its line does nothing.
  Console().UnregisterCommands(&gone);
  Console().ExecuteLine("/saveServers b");
  Console().ExecuteLine("/gone c");
  EXPECT_EQ(gone.seen, Lines{"1:a"});
  EXPECT_EQ(later.seen, Lines{"3:b"});
  Console().ExecuteLine("/conCmdList");
  const Lines commands = Output();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "gone"), 0);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "saveServers"), 1);
}

// Capitals sort before small letters in byte order, so Zeta precedes alpha. After the common conC,
// the V of conCVarList is 86, the l of conClear 108 and the m of conCmdList 109.
TEST_F(ConsoleCommands, ListsAreSortedByteWise) {
  Recorder app;
  Console().RegisterCommand("Zeta", 1, &app);
  Console().RegisterCommand("alpha", 2, &app);
  Console().ExecuteLine("/conCmdList");
  EXPECT_EQ(Output(), (Lines{"Zeta", "alpha", "conCVarList", "conClear", "conCmdList", "conDebug", "conDump", "conExec",
                             "conScript"}));
  Console().ExecuteLine("/conCVarList");
  // Output() gives only what was printed since it was last called, so the command list above does
  // not mix with this one.
  const Lines vars = Output();
  // Adding or removing a registered variable changes this count, and possibly the first or last
  // name checked below.
  ASSERT_EQ(vars.size(), 113u);
  EXPECT_EQ(vars.front(), "ArmyDebug");
  EXPECT_EQ(vars.back(), "weatherdist");
  EXPECT_TRUE(std::is_sorted(vars.begin(), vars.end()));
}

// The argument is compared without regard to case, although command and variable names are
// case-sensitive.
TEST_F(ConsoleCommands, DebugSwitchesTheOverlayIgnoringCase) {
  Console().ExecuteLine("/conDebug ON");
  EXPECT_TRUE(Console().IsOverlayOn());
  Console().ExecuteLine("/conDebug oFf");
  EXPECT_FALSE(Console().IsOverlayOn());
}

TEST_F(ConsoleCommands, ClearBlanksTheRingWithoutMovingTheView) {
  Console().Print("text\n");
  // Read after the Print, since printing may itself move the view; only the effect of clearing is
  // to be measured.
  const int32_t view = Console().GetText().GetViewLine();
  Console().ExecuteLine("/conClear");
  EXPECT_TRUE(Output().empty());
  EXPECT_EQ(Console().GetText().GetViewLine(), view);
}

// This test builds its own configuration without the fixture, so the console has not been
// initialised. Variables can be set in that state, but Print() has no laid-out text to write to
// and Show() refuses.
TEST(ConsoleBeforeInit, RunsCommandsButPrintsNothing) {
  EngineCfg cfg;
  vokConsole& console = *cfg.m_console;
  console.ExecuteLine("/conSize 0.7");
  console.Print("ignored");
  EXPECT_FLOAT_EQ(cfg.m_conSize.GetFloat(), 0.7f);
  EXPECT_EQ(console.GetState(), vokConsole::STATE_NONE);
  EXPECT_FALSE(console.Show(true));
  EXPECT_FALSE(console.GetText().IsLaidOut());
}

// Show() returns whether the request was carried out, not whether the console is open: closing it
// returns true as well.
TEST_F(ConsoleCommands, ShowOpensAndClosesOnceInitialised) {
  EXPECT_EQ(Console().GetState(), vokConsole::STATE_CLOSED);
  EXPECT_TRUE(Console().Show(true));
  EXPECT_EQ(Console().GetState(), vokConsole::STATE_OPEN);
  EXPECT_TRUE(Console().Show(false));
  EXPECT_EQ(Console().GetState(), vokConsole::STATE_CLOSED);
}

class ConsoleScripts : public ConsoleTest {};

// Enter() echoes the typed line before running it, which is why the line appears in the output
// although the script printed nothing. ExecuteLine() runs a line without that echo.
TEST_F(ConsoleScripts, LinesWithoutSlashRunAsTheConsoleChunk) {
  Enter("x = 1");
  ASSERT_EQ(m_scripts.m_calls.size(), 1u);
  EXPECT_EQ(m_scripts.m_calls[0].what, "string");
  EXPECT_EQ(m_scripts.m_calls[0].text, "x = 1");
  EXPECT_EQ(m_scripts.m_calls[0].name, "console_string");
  EXPECT_EQ(Output(), Lines{"x = 1"});
}

// The fixture's script host returns the prepared code and error record. The code picks the
// wording, 4 for a syntax error here, and the record supplies the chunk name, the line and the
// message, printed on two lines.
TEST_F(ConsoleScripts, FailedChunkPrintsWhereAndWhy) {
  m_scripts.m_code = 4;
  m_scripts.m_error = {CStr("console_string"), 1, CStr("'=' expected near 'y'")};
  Enter("x y");
  EXPECT_EQ(Output(), (Lines{"x y", "(console_string @ 1): syntax error", "'=' expected near 'y'"}));
}

TEST_F(ConsoleScripts, ConScriptRunsTheFile) {
  Console().ExecuteLine("/conScript data\\scripts\\core.lua");
  ASSERT_EQ(m_scripts.m_calls.size(), 1u);
  EXPECT_EQ(m_scripts.m_calls[0].what, "file");
  // The path reaches the script host exactly as typed, with its backslashes.
  EXPECT_EQ(m_scripts.m_calls[0].text, "data\\scripts\\core.lua");
  EXPECT_TRUE(Output().empty());
  m_scripts.m_code = 3;
  m_scripts.m_error = {CStr("data\\scripts\\core.lua"), 12, CStr("boom")};
  Console().ExecuteLine("/conScript core.lua");
  // The place shown comes from the error record and not from the typed name, so it has the full
  // path although only core.lua was entered.
  EXPECT_EQ(Output(), (Lines{"(data\\scripts\\core.lua @ 12): run-time script error", "boom"}));
}

// Either slash marks a command line, and an empty line is dropped before it can become an empty
// chunk. The final value of 5 shows that both command lines did run.
TEST_F(ConsoleScripts, SlashLinesAndEmptyLinesNeverReachScripts) {
  Enter("/sndVolume 4");
  Enter("\\sndVolume 5");
  Enter("");
  EXPECT_TRUE(m_scripts.m_calls.empty());
  EXPECT_EQ(m_cfg.m_sndVolume.GetInt(), 5);
}

// Chunks and script files meet the same refusal. The first line of the output is only the echo
// from Enter(); the file command goes through ExecuteLine() and adds none.
TEST_F(ConsoleScripts, WithoutAScriptServerTheLineIsRefused) {
  Console().SetScriptHost(nullptr);
  Enter("x = 1");
  Console().ExecuteLine("/conScript a.lua");
  EXPECT_EQ(Output(), (Lines{"x = 1", "Error: vokConsole - no script server, the line was not run",
                             "Error: vokConsole - no script server, the line was not run"}));
}

// Code 0 means success, so callers can ask for the text without testing the code first.
TEST_F(ConsoleScripts, ErrorTextIsEmptyForSuccess) { EXPECT_STREQ(Console().ScriptErrorText(0).c_str(), ""); }

}  // namespace
}  // namespace console_test
