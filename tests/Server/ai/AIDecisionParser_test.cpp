/*
 * Tests how decision-file text becomes AIMatrix tables, from the splitting of tokens up to files
 * that name each other through SUBMATRIX. The first tests call the tokenizer, the classifier and
 * the grammar matrix directly. The parameterized rows then load small files and compare both the
 * resulting matrix and the exact error lines, and the last group probes size, nesting depth and
 * parsing from memory. The loading tests register functions, serve the files and start a
 * LogCapture before they load, because names are resolved while parsing and errors are seen only
 * once the capture exists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DecisionFiles.h"
#include "Server/ai/AIManager.h"
#include "Server/ai/AIParseContext.h"
#include "support/EngineTest.h"

namespace {

using ai_testing::DecisionFileTest;
using ai_testing::ErrorLines;
using ai_testing::ServeDecisionFiles;
using testing_support::LogCapture;

// NextToken reports an inclusive range, so a token is end - start + 1 characters long and the
// search goes on at end + 1. For "A,B;" the first range is 0 to 0, giving "A", and the next search
// starts at 1, on the comma.
std::vector<std::string> Tokens(const AIManager& manager, const char* text) {
  std::vector<std::string> tokens;
  int position = 0;
  int start = 0;
  int end = 0;
  while (manager.NextToken(text, position, start, end)) {
    tokens.emplace_back(text + start, static_cast<size_t>(end - start + 1));
    position = end + 1;
  }
  return tokens;
}

TEST(DecisionFileTokens, KeywordsAreFoundAnywhereAndOnlyFourCharactersSeparate) {
  AIManager manager;
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  // Space, newline, carriage return and \x07 separate tokens; a tab does not, so it stays inside a
  // word or becomes one before a keyword. A keyword ends the word before it even without a
  // separator, but a lone '-' is no keyword, so a-b stays whole. The \x07 literal is split in two
  // because the hex escape would otherwise take the following c as another digit.
  const Case cases[] = {
      {"VARIANCE", {"VAR", "IANCE"}},
      {"Go->Home", {"Go", "->", "Home"}},
      {"A,B;", {"A", ",", "B", ";"}},
      {"IdleSTATE", {"Idle", "STATE"}},
      {"  a\r\nb\x07" "c  ", {"a", "b", "c"}},
      {"\tSTATE", {"\t", "STATE"}},
      {"x\ty", {"x\ty"}},
      {"Walk()", {"Walk", "(", ")"}},
      {"a-b", {"a-b"}},
      {" \n\r\x07", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(manager, c.text), c.tokens) << c.text;
}

TEST(DecisionFileTokens, ClassesComeInOrderKeywordStateSignalFunctionVarSlotNewWord) {
  AIManager manager;
  manager.RegisterFunction("Fn", nullptr);
  // Both is registered as a function and also added as a state, so its value shows which lookup
  // comes first: the expected 0 is its state index, while its function index is 1.
  manager.RegisterFunction("Both", nullptr);
  AIMatrix matrix;
  AIStateRecord state;
  state.name = "Both";
  matrix.AddState(state);
  matrix.AddSignal({CStr("Go"), AI_NONE});
  AIParseContext context;
  context.vars.push_back({CStr("P"), 0});
  context.varIndex.emplace("P", 0);

  struct Case {
    const char* token;
    uint32_t tokenClass;
    int32_t value;
  };
  // Names answer with their index in the table of their kind, and S15 answers with its slot
  // number. S16 lies past the last slot and s1 has the wrong case, so both end as new words with
  // 0xFFFF.
  const Case cases[] = {{"Both", PSI_STATENAME, 0}, {"Go", PSI_SIGNALNAME, 0}, {"Fn", PSI_FUNCNAME, 0},
                        {"P", PSI_PARAMNAME, 0},    {"S15", PSI_SCHEMENAME, 15}, {"S16", PSI_NEWWORD, 0xFFFF},
                        {"s1", PSI_NEWWORD, 0xFFFF}};
  for (const Case& c : cases) {
    EXPECT_EQ(manager.FindKeyword(c.token), AI_NONE) << c.token;
    // No row expects this value, so a ClassifyToken that left tokenValue untouched would fail the
    // check.
    context.tokenValue = -5;
    manager.ClassifyToken(context, c.token, matrix);
    EXPECT_EQ(context.tokenValue, c.value) << c.token;
  }
  // Keyword indexes double as signal indexes in the parser matrix, so renumbering them also
  // changes the grammar: the next test uses 11 for the arrow and 21 for STACK_PUSH.
  EXPECT_EQ(manager.FindKeyword("STACK_PUSH"), 21u);
  EXPECT_EQ(manager.FindKeyword("STACK_POP"), 20u);
  EXPECT_EQ(manager.FindKeyword("->"), 11u);
  // Only a whole match counts: STATEX merely begins with a keyword, and - is just the first half
  // of the arrow.
  EXPECT_EQ(manager.FindKeyword("STATEX"), AI_NONE);
  EXPECT_EQ(manager.FindKeyword("-"), AI_NONE);
  EXPECT_EQ(manager.FindKeyword(""), AI_NONE);
  EXPECT_EQ(manager.FindKeyword("("), 6u);
  EXPECT_EQ(manager.FindScheme("S0"), 0u);
  EXPECT_EQ(manager.FindVar(context, "P"), 0u);

  // Classification answers the parser's next state: from the start only VAR and SIGNAL lead on.
  context.tokenValue = 3;
  EXPECT_EQ(manager.ClassifyToken(context, "VAR", matrix), static_cast<uint32_t>(PS_VAR));
  EXPECT_EQ(context.tokenValue, 3) << "a keyword keeps the value";
  EXPECT_EQ(manager.ClassifyToken(context, "STATE", matrix), AI_NONE);
  // Both is a known state name here, yet the start state has no transition for it; being
  // recognised is not the same as being accepted.
  EXPECT_EQ(manager.ClassifyToken(context, "Both", matrix), AI_NONE);
}

TEST(DecisionFileParser, TheParserMatrixHoldsTheGrammar) {
  AIManager manager;
  const AIMatrix& parser = manager.GetParserMatrix();
  // Exact counts, so a parser state, keyword or transition added to the grammar has to be counted
  // here too.
  EXPECT_EQ(parser.GetStateCount(), 56u);
  EXPECT_EQ(parser.GetSignalCount(), 22u);
  EXPECT_EQ(parser.GetTransitionCount(), 73u);
  EXPECT_STREQ(parser.GetState(PS_ENDSUBMATRIX).name.c_str(), "PS_ENDSUBMATRIX");
  EXPECT_STREQ(parser.GetSignal(PSI_SCHEMENAME).name.c_str(), "PSI_SCHEMENAME");
  EXPECT_STREQ(parser.GetSignal(21).name.c_str(), "STACK_PUSH");
  EXPECT_EQ(parser.GetFirstTarget(PS_PASS_STATENAME, 11), static_cast<uint32_t>(PS_PASS_ADD));
  EXPECT_EQ(parser.GetFirstTarget(PS_SIGNAL, 15), AI_NONE) << "no state accepts INIT";
}

// One decision file per row, loaded on its own; the row checks what came of it and the exact
// error lines it wrote.
struct EdgeCase {
  // Becomes part of the gtest name, so it must be unique and hold only characters gtest accepts
  // there, such as letters and digits.
  const char* name;
  std::map<std::string, std::string> files;
  // Runs after the load while the log is still being captured, so an error it causes counts
  // against the row as well.
  std::function<void(AIManager&)> check;
  // In the order they are logged; an empty list demands a load without any error line.
  std::vector<std::string> errors;
};

// Rows append their own DECISION part to this. It declares Idle, Walk and Rest as states 0, 1 and
// 2, and Go and Stop as signals 0 and 1.
const char* const kHeader =
    "VAR P = FnP; Q = FnQ;\n"
    "SIGNAL Go = S1; Stop;\n"
    "STATE Idle = FnA, S1 = Go; Walk = FnB; Rest = FnB, S1 = Stop, S2 = STACK_POP;\n"
    "default = Idle(P);\n";

const AIMatrix& Loaded(AIManager& manager, const char* name) {
  // An empty matrix to fall back on: EXPECT_NE records the failure without returning, so the
  // caller's checks still need a valid object to look at.
  static const AIMatrix kNone;
  const uint16_t index = manager.FindMatrix(name);
  const AIMatrix* matrix = index == AIServices::kNoMatrix ? nullptr : manager.GetMatrix(index);
  EXPECT_NE(matrix, nullptr) << name;
  return matrix ? *matrix : kNone;
}

void ExpectNoMatrix(AIManager& manager, const char* name) {
  const uint16_t index = manager.FindMatrix(name);
  // ASSERT leaves only this helper, not the calling row; it also keeps kNoMatrix from being passed
  // on to GetMatrix.
  ASSERT_NE(index, AIServices::kNoMatrix) << "a failed load keeps its entry";
  EXPECT_EQ(manager.GetMatrix(index), nullptr);
}

// The text of State and Stack in the error lines tells where the parser stood. In the tab row, the
// tab is taken as the name of a further signal after Go, so STATE arrives in PS_NEWSIGNAL and is
// refused. A token of 300 characters is reported cut to 255.
const EdgeCase kEdgeCases[] = {
    {"SlotsCarryOverFromTheStateBefore",
     {{"main.txt", std::string(kHeader) + "DECISION Idle, Go, Walk;"}},
     [](AIManager& m) {
       const AIMatrix& x = Loaded(m, "main.txt");
       const uint32_t go = x.FindSignal("Go");
       const uint32_t stop = x.FindSignal("Stop");
       EXPECT_EQ(x.GetState(x.FindState("Walk")).slots[1], go) << "Walk inherits Idle's S1";
       EXPECT_EQ(x.GetState(x.FindState("Walk")).function, m.FindFunction("FnB"));
       EXPECT_EQ(x.GetState(x.FindState("Rest")).slots[1], stop) << "Rest overrides it";
       EXPECT_EQ(x.GetState(x.FindState("Rest")).slots[2], AI_STACK_POP);
       // Comes from Go = S1 in the SIGNAL line: the matrix has slots of its own besides those of
       // each state.
       EXPECT_EQ(x.m_slots[1], go);
       EXPECT_EQ(x.m_defaultState, x.FindState("Idle"));
       // A parameter is kept as the index of the function its VAR names, so default = Idle(P)
       // stores the index of FnP.
       EXPECT_EQ(x.m_defaultParams, (std::vector<int32_t>{static_cast<int32_t>(m.FindFunction("FnP"))}));
     },
     {}},
    {"WalkAndWalkWithEmptyParenthesesAreOneTransitionEach",
     {{"main.txt", std::string(kHeader) + "DECISION Idle, Go, Walk; Idle, Stop, Walk(); Walk, Go, Rest;"}},
     [](AIManager& m) {
       const AIMatrix& x = Loaded(m, "main.txt");
       for (const char* signal : {"Go", "Stop"}) {
         const AICell* cell = x.GetCell(x.FindState("Idle"), x.FindSignal(signal));
         ASSERT_NE(cell, nullptr);
         ASSERT_EQ(cell->transitions.size(), 1u) << signal;
         EXPECT_EQ(cell->transitions[0].target, x.FindState("Walk"));
         EXPECT_TRUE(cell->transitions[0].params.empty());
       }
       EXPECT_EQ(x.GetFirstTarget(x.FindState("Walk"), x.FindSignal("Go")), x.FindState("Rest"));
       EXPECT_EQ(x.GetTransitionCount(), 3u);
     },
     {}},
    {"ASequenceOfTargetsKeepsEachOnesParameters",
     {{"main.txt", std::string(kHeader) + "DECISION Idle, Go, Walk(P, Q) -> Rest();"}},
     [](AIManager& m) {
       const AIMatrix& x = Loaded(m, "main.txt");
       const AICell* cell = x.GetCell(x.FindState("Idle"), x.FindSignal("Go"));
       ASSERT_NE(cell, nullptr);
       // The arrow appends to the same cell, so one statement gives two transitions in the order
       // written.
       ASSERT_EQ(cell->transitions.size(), 2u);
       EXPECT_EQ(cell->transitions[0].target, x.FindState("Walk"));
       EXPECT_EQ(cell->transitions[0].params, (std::vector<int32_t>{static_cast<int32_t>(m.FindFunction("FnP")),
                                                                    static_cast<int32_t>(m.FindFunction("FnQ"))}));
       EXPECT_EQ(cell->transitions[1].target, x.FindState("Rest"));
       EXPECT_TRUE(cell->transitions[1].params.empty());
     },
     {}},
    {"StackPushPutsTheWholeCellIntoPushMode",
     {{"main.txt", std::string(kHeader) + "DECISION Idle, Go, STACK_PUSH -> Walk(); Idle, Go, Rest; Walk, Go, Rest;"}},
     [](AIManager& m) {
       const AIMatrix& x = Loaded(m, "main.txt");
       const AICell* cell = x.GetCell(x.FindState("Idle"), x.FindSignal("Go"));
       ASSERT_NE(cell, nullptr);
       // STACK_PUSH clears this flag for the cell and adds no transition of its own. The later
       // plain statement for Idle and Go joins the cell without setting the flag again, so the two
       // transitions are Walk and Rest.
       EXPECT_EQ(cell->flags & AI_CELL_REPLACE, 0);
       ASSERT_EQ(cell->transitions.size(), 2u);
       EXPECT_EQ(cell->transitions[1].target, x.FindState("Rest"));
       EXPECT_EQ(x.GetCell(x.FindState("Walk"), x.FindSignal("Go"))->flags & AI_CELL_REPLACE, AI_CELL_REPLACE);
     },
     {}},
    {"ExitStateAndAFileEndingMidStatement",
     {{"main.txt", std::string(kHeader) + "exit = Rest; DECISION Idle, Go, Walk; Walk, Go"}},
     [](AIManager& m) {
       const AIMatrix& x = Loaded(m, "main.txt");
       EXPECT_EQ(x.m_exitState, x.FindState("Rest"));
       // The unfinished "Walk, Go" has no target and is dropped without an error line, so only
       // Idle, Go, Walk counts.
       EXPECT_EQ(x.GetTransitionCount(), 1u);
     },
     {}},
    {"ATabBeforeAKeywordIsAWordOfItsOwn",
     {{"main.txt", "SIGNAL Go;\n\tSTATE Idle = FnA;"}},
     [](AIManager& m) { ExpectNoMatrix(m, "main.txt"); },
     {"Error: Unexpected token STATE in file main.txt State = PS_NEWSIGNAL Stack = PS_SIGNAL"}},
    {"InitIsAcceptedNowhere",
     {{"main.txt", "SIGNAL Go; INIT STATE Idle = FnA;"}},
     [](AIManager& m) { ExpectNoMatrix(m, "main.txt"); },
     {"Error: Unexpected token INIT in file main.txt State = PS_SIGNAL"}},
    {"AnUnknownFunctionIsANewWordWhereAFunctionMustStand",
     {{"main.txt", "SIGNAL Go; STATE Idle = NoSuchFn;"}},
     [](AIManager& m) { ExpectNoMatrix(m, "main.txt"); },
     {"Error: Unexpected token NoSuchFn in file main.txt State = PS_NEWSTATE_EQUALITY Stack = PS_STATE"}},
    {"ASharedSubmatrixIsLoadedOnce",
     {{"main.txt", std::string(kHeader) + "DECISION Idle, Go, Walk; SUBMATRIX Walk = sub.txt; Rest = sub.txt;"},
      {"sub.txt", "SIGNAL Done; STATE Step = FnA, S1 = STACK_POP; default = Step(); exit = Step;"}},
     [](AIManager& m) {
       EXPECT_EQ(m.GetMatrixCount(), 2u);
       EXPECT_EQ(m.FindMatrix("sub.txt"), 0) << "the sub-matrix is appended before the file naming it";
       const AIMatrix& x = Loaded(m, "main.txt");
       const AIMatrix* sub = m.GetMatrix(m.FindMatrix("sub.txt"));
       ASSERT_NE(sub, nullptr);
       // Both states hold the very pointer the manager answers for sub.txt, so the sub-matrix must
       // live as long as the matrix that uses it.
       EXPECT_EQ(x.GetState(x.FindState("Walk")).subMatrix, sub);
       EXPECT_EQ(x.GetState(x.FindState("Rest")).subMatrix, sub);
       EXPECT_EQ(x.GetState(x.FindState("Idle")).subMatrix, nullptr);
     },
     {}},
    {"AMissingSubmatrixLeavesTheStateWithoutOne",
     {{"main.txt", std::string(kHeader) + "DECISION Idle, Go, Walk; SUBMATRIX Walk = missing.txt;"}},
     [](AIManager& m) {
       const AIMatrix& x = Loaded(m, "main.txt");
       EXPECT_EQ(x.GetState(x.FindState("Walk")).subMatrix, nullptr);
       // A missing sub-matrix costs only that link: the transition stays, and main.txt still
       // loads.
       EXPECT_EQ(x.GetTransitionCount(), 1u);
       ExpectNoMatrix(m, "missing.txt");
     },
     {"Error: File data\\gamedata\\missing.txt not found"}},
    {"AFileThatNamesItselfLoadsAsNoMatrix",
     {{"self.txt", std::string(kHeader) + "DECISION SUBMATRIX Walk = self.txt;"}},
     [](AIManager& m) {
       ExpectNoMatrix(m, "self.txt");
       // Just the entry for self.txt; meeting the name again inside the file adds no second one.
       EXPECT_EQ(m.GetMatrixCount(), 1u);
     },
     {"Error: File data\\gamedata\\self.txt reaches itself through SUBMATRIX"}},
    {"EveryFileOnALoopLoadsAsNoMatrixAndAFileAboveItLoads",
     {{"top.txt", std::string(kHeader) + "DECISION SUBMATRIX Walk = A.txt;"},
      {"a.txt", std::string(kHeader) + "DECISION SUBMATRIX Walk = b.txt;"},
      {"b.txt", std::string(kHeader) + "DECISION SUBMATRIX Rest = a.txt;"}},
     [](AIManager& m) {
       // top.txt writes A.txt and b.txt writes a.txt, yet the loop must be found on the first way
       // round. One error line is logged where it closes, though both files on the loop end
       // without a matrix.
       const AIMatrix& top = Loaded(m, "top.txt");
       EXPECT_EQ(top.GetState(top.FindState("Walk")).subMatrix, nullptr);
       ExpectNoMatrix(m, "A.txt");
       ExpectNoMatrix(m, "b.txt");
     },
     {"Error: File data\\gamedata\\a.txt reaches itself through SUBMATRIX"}},
    {"ATokenLongerThanTheBufferIsUnexpected",
     {{"main.txt", "SIGNAL Go; " + std::string(300, 'x') + ";"}},
     [](AIManager& m) { ExpectNoMatrix(m, "main.txt"); },
     {"Error: Unexpected token " + std::string(255, 'x') + " in file main.txt State = PS_SIGNAL"}},
    {"AMissingFile", {}, [](AIManager& m) { ExpectNoMatrix(m, "main.txt"); },
     {"Error: File data\\gamedata\\main.txt not found"}},
};

class DecisionFileEdgeCases : public DecisionFileTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(DecisionFileEdgeCases, LoadsAsExpectedWithExactlyTheseErrorLines) {
  const EdgeCase& c = GetParam();
  // Must come before the load: a function name that is not registered is classified as a new word
  // and stops the parse.
  Register({"FnA", "FnB", "FnP", "FnQ"});
  ServeDecisionFiles(c.files);
  LogCapture log;
  // The file to load follows from the names the row serves. A row with no files falls through to
  // main.txt, which is then the missing file.
  const char* first = c.files.count("top.txt") ? "top.txt" : c.files.count("self.txt") ? "self.txt" : "main.txt";
  m_manager.LoadMatrix(first);
  c.check(m_manager);
  EXPECT_EQ(ErrorLines(log), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Rows, DecisionFileEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

using DecisionFileLimits = DecisionFileTest;

TEST_F(DecisionFileLimits, AFileWithMoreCellsThanTheIndexesReachLoadsAsNoMatrix) {
  Register({"Fn"});
  std::string text = "SIGNAL";
  // 300 signals times 300 states make 90000 cells, above the limit of 65534. The text is otherwise
  // well formed, so the cell count is the only error expected.
  for (int i = 0; i < 300; ++i) text += " G" + std::to_string(i) + ";";
  text += " STATE";
  for (int i = 0; i < 300; ++i) text += " T" + std::to_string(i) + " = Fn;";
  text += " DECISION T0, G0, T1;";
  ServeDecisionFiles({{"big.txt", text}});
  LogCapture log;
  EXPECT_EQ(m_manager.LoadMatrixFile("big.txt"), nullptr);
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"AI Error: 300 states and 300 signals make more than 65534 cells"}));
}

TEST_F(DecisionFileLimits, AFileBiggerThanADecisionFileMayBeIsNotRead) {
  Register({"Fn"});
  std::string text = "SIGNAL Go; STATE Idle = Fn;";
  // Padding with spaces changes only the size, as the tokenizer skips them. huge.txt is one byte
  // over at 4194305 and fits.txt lies exactly on the limit, so the pair pins down the comparison.
  text.resize(AI_MAX_FILE_SIZE + 1, ' ');
  ServeDecisionFiles({{"huge.txt", text}, {"fits.txt", text.substr(0, AI_MAX_FILE_SIZE)}});
  LogCapture log;
  EXPECT_EQ(m_manager.LoadMatrixFile("huge.txt"), nullptr);
  EXPECT_NE(m_manager.LoadMatrixFile("fits.txt"), nullptr);
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"Error: File data\\gamedata\\huge.txt is 4194305 bytes, more "
                                                       "than a decision file may hold"}));
}

TEST_F(DecisionFileLimits, SubmatrixFilesNestNoDeeperThanTheLimit) {
  Register({"Fn"});
  std::map<std::string, std::string> files;
  // A chain in which each file names the next, up to n19, which names the unserved n20. Files n0
  // to n15 fill the 16 levels and n16 is refused, so no line about n20 may appear.
  for (int i = 0; i < 20; ++i) {
    files["n" + std::to_string(i) + ".txt"] =
        "SIGNAL Go; STATE Idle = Fn; DECISION SUBMATRIX Idle = n" + std::to_string(i + 1) + ".txt;";
  }
  ServeDecisionFiles(files);
  LogCapture log;
  m_manager.LoadMatrix("n0.txt");
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"Error: File data\\gamedata\\n16.txt nests SUBMATRIX files "
                                                       "deeper than 16"}));
  const AIMatrix* top = m_manager.GetMatrix(m_manager.FindMatrix("n0.txt"));
  ASSERT_NE(top, nullptr);
  ASSERT_NE(top->GetState(0).subMatrix, nullptr);
  // The last file within the limit still loads; only the link to the refused one stays null.
  EXPECT_EQ(m_manager.GetMatrix(m_manager.FindMatrix("n15.txt"))->GetState(0).subMatrix, nullptr);
}

TEST_F(DecisionFileLimits, TextFromMemoryParsesLikeAFile) {
  Register({"Fn"});
  // Nothing is served, so the matrix can come only from the text passed in.
  ServeDecisionFiles({});
  LogCapture log;
  std::unique_ptr<AIMatrix> matrix = m_manager.ParseMatrixText("mem.txt", "SIGNAL Go = S3; STATE Idle = Fn;");
  ASSERT_NE(matrix, nullptr);
  // Go = S3 puts Go's signal index, 0, into slot 3.
  EXPECT_EQ(matrix->m_slots[3], 0u);
  // The name passed in counts as the file being parsed, so mentioning mem.txt is reported as a
  // loop and not as a file that was not found.
  EXPECT_EQ(m_manager.ParseMatrixText("mem.txt", "SIGNAL Go; STATE A = Fn; DECISION SUBMATRIX A = mem.txt;"), nullptr);
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"Error: File data\\gamedata\\mem.txt reaches itself through "
                                                       "SUBMATRIX"}));
}

}  // namespace
