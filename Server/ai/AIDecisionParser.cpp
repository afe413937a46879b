// The decision-file language: its tokenizer, the token classes and the table-driven parser
// that fills an AIMatrix. The parser's own state machine is an AIMatrix too: a state per
// step of the grammar, a signal per token class and keyword, and one action per state.
#include <algorithm>
#include <cstring>
#include <string>

#include "Server/ai/AIManager.h"
#include "Server/ai/AIParseContext.h"
#include "core/Log.h"

namespace {

// Entry n names the state whose value is n: AIParserStateName indexes the array with the state,
// and BuildParserMatrix adds the parser's states in this order. A name out of place would show the
// wrong state in the error lines.
const char* const kParserStateNames[PS_COUNT] = {
    "PS_START",           "PS_VAR",                  "PS_NEWPARAM",           "PS_NEWPARAM_EQUALITY",
    "PS_NEWPARAM_FUNCNAME", "PS_ENDPARAM",           "PS_SIGNAL",             "PS_NEWSIGNAL",
    "PS_NEWSIGNAL_EQUALITY", "PS_NEWSIGNAL_FUNCNAME", "PS_NEWSIGNAL_SCHEME",  "PS_NEWSIGNAL_COMMA",
    "PS_ENDSIGNAL",       "PS_STATE",                "PS_NEWSTATE",           "PS_PARAMSPACE_START",
    "PS_PARAMSPACE_ADD",  "PS_PARAMSPACE_COMMA",     "PS_PARAMSPACE_END",     "PS_NEWSTATE_EQUALITY",
    "PS_NEWSTATE_FUNCNAME", "PS_NEWSTATE_COMMA",     "PS_SCHEME_NAME",        "PS_SCHEME_EQUALITY",
    "PS_SCHEME_VALUE",    "PS_SCHEME_STACKPOP",      "PS_ENDSTATE",           "PS_DEFAULT",
    "PS_DEFAULT_EQUALITY", "PS_DEFAULT_STATENAME",   "PS_DEFAULT_PARAMLISTEND", "PS_ENDDEFAULT",
    "PS_EXIT",            "PS_EXIT_EQUALITY",        "PS_EXIT_STATENAME",     "PS_ENDEXIT",
    "PS_DECISION",        "PS_STATENAME",            "PS_DECISION_COMMA1",    "PS_DECISION_COMMA2",
    "PS_DECISION_PARAMLISTEND", "PS_SIGNALNAME",     "PS_PASS_STATENAME",     "PS_PASS_STACKPUSH",
    "PS_PASS_AWAIT",      "PS_PARAMLIST_START",      "PS_PARAMLIST_ADD",      "PS_PARAMLIST_COMMA",
    "PS_PARAMLIST_END",   "PS_PASS_ADD",             "PS_ENDDECISION",        "PS_SUBMATRIX",
    "PS_SUBMATRIX_STATENAME", "PS_SUBMATRIX_EQUALITY", "PS_FILENAME",         "PS_ENDSUBMATRIX"};

// In the order of the AIParserSignal values 0 to 5. These six signals are added before the
// keywords, which is what makes a keyword's signal PSI_KEYWORD_FIRST plus its position in the
// keyword list.
const char* const kTokenClassNames[PSI_KEYWORD_FIRST] = {"PSI_NEWWORD",    "PSI_FUNCNAME",  "PSI_SIGNALNAME",
                                                         "PSI_STATENAME",  "PSI_PARAMNAME", "PSI_SCHEMENAME"};

// Parser signals of the keywords, in the order of the keyword list.
enum : uint32_t {
  // FindKeyword computes these values from the position in kKeywords, so both lists must change
  // together. "->" is keyword 5, for example, and so signal 6 + 5 = 11, which is K_ARROW.
  K_OPEN = PSI_KEYWORD_FIRST,
  K_CLOSE,
  K_EQUALS,
  K_SEMICOLON,
  K_COMMA,
  K_ARROW,
  K_VAR,
  K_SIGNAL,
  K_STATE,
  K_INIT,
  K_DECISION,
  K_SUBMATRIX,
  K_DEFAULT,
  K_EXIT,
  K_STACK_POP,
  K_STACK_PUSH
};

// One row of the grammar: in state from, a token of class signal leads to state to. The states
// that finish an entry, such as PS_ENDPARAM or PS_ENDDECISION, have no row of their own as from,
// because their action pops the state to go on with.
struct ParserTransition {
  AIParserState from;
  uint32_t signal;
  AIParserState to;
};

// What each parser state accepts. INIT is a keyword that no state accepts.
const ParserTransition kParserTransitions[] = {
    {PS_START, K_VAR, PS_VAR},
    {PS_START, K_SIGNAL, PS_SIGNAL},
    {PS_VAR, PSI_NEWWORD, PS_NEWPARAM},
    {PS_VAR, K_SIGNAL, PS_SIGNAL},
    {PS_NEWPARAM, K_EQUALS, PS_NEWPARAM_EQUALITY},
    {PS_NEWPARAM_EQUALITY, PSI_FUNCNAME, PS_NEWPARAM_FUNCNAME},
    {PS_NEWPARAM_FUNCNAME, K_SEMICOLON, PS_ENDPARAM},
    {PS_SIGNAL, PSI_NEWWORD, PS_NEWSIGNAL},
    {PS_SIGNAL, K_STATE, PS_STATE},
    {PS_NEWSIGNAL, K_SEMICOLON, PS_ENDSIGNAL},
    {PS_NEWSIGNAL, K_EQUALS, PS_NEWSIGNAL_EQUALITY},
    {PS_NEWSIGNAL_EQUALITY, PSI_FUNCNAME, PS_NEWSIGNAL_FUNCNAME},
    {PS_NEWSIGNAL_EQUALITY, PSI_SCHEMENAME, PS_NEWSIGNAL_SCHEME},
    {PS_NEWSIGNAL_FUNCNAME, K_SEMICOLON, PS_ENDSIGNAL},
    {PS_NEWSIGNAL_FUNCNAME, K_COMMA, PS_NEWSIGNAL_COMMA},
    {PS_NEWSIGNAL_SCHEME, K_SEMICOLON, PS_ENDSIGNAL},
    {PS_NEWSIGNAL_SCHEME, K_COMMA, PS_NEWSIGNAL_COMMA},
    {PS_NEWSIGNAL_COMMA, PSI_FUNCNAME, PS_NEWSIGNAL_FUNCNAME},
    {PS_NEWSIGNAL_COMMA, PSI_SCHEMENAME, PS_NEWSIGNAL_SCHEME},
    {PS_STATE, PSI_NEWWORD, PS_NEWSTATE},
    {PS_STATE, K_DECISION, PS_DECISION},
    {PS_STATE, K_DEFAULT, PS_DEFAULT},
    {PS_STATE, K_EXIT, PS_EXIT},
    {PS_NEWSTATE, K_OPEN, PS_PARAMSPACE_START},
    {PS_NEWSTATE, K_EQUALS, PS_NEWSTATE_EQUALITY},
    {PS_PARAMSPACE_START, PSI_PARAMNAME, PS_PARAMSPACE_ADD},
    {PS_PARAMSPACE_ADD, K_COMMA, PS_PARAMSPACE_COMMA},
    {PS_PARAMSPACE_ADD, K_CLOSE, PS_PARAMSPACE_END},
    {PS_PARAMSPACE_COMMA, PSI_PARAMNAME, PS_PARAMSPACE_ADD},
    {PS_PARAMSPACE_END, K_EQUALS, PS_NEWSTATE_EQUALITY},
    {PS_NEWSTATE_EQUALITY, PSI_FUNCNAME, PS_NEWSTATE_FUNCNAME},
    {PS_NEWSTATE_FUNCNAME, K_COMMA, PS_NEWSTATE_COMMA},
    {PS_NEWSTATE_FUNCNAME, K_SEMICOLON, PS_ENDSTATE},
    {PS_NEWSTATE_COMMA, PSI_SCHEMENAME, PS_SCHEME_NAME},
    {PS_SCHEME_NAME, K_EQUALS, PS_SCHEME_EQUALITY},
    {PS_SCHEME_EQUALITY, PSI_SIGNALNAME, PS_SCHEME_VALUE},
    {PS_SCHEME_EQUALITY, K_STACK_POP, PS_SCHEME_STACKPOP},
    {PS_SCHEME_VALUE, K_COMMA, PS_NEWSTATE_COMMA},
    {PS_SCHEME_VALUE, K_SEMICOLON, PS_ENDSTATE},
    {PS_SCHEME_STACKPOP, K_COMMA, PS_NEWSTATE_COMMA},
    {PS_SCHEME_STACKPOP, K_SEMICOLON, PS_ENDSTATE},
    {PS_DEFAULT, K_EQUALS, PS_DEFAULT_EQUALITY},
    {PS_DEFAULT_EQUALITY, PSI_STATENAME, PS_DEFAULT_STATENAME},
    {PS_DEFAULT_STATENAME, K_OPEN, PS_PARAMLIST_START},
    {PS_DEFAULT_PARAMLISTEND, K_SEMICOLON, PS_ENDDEFAULT},
    {PS_EXIT, K_EQUALS, PS_EXIT_EQUALITY},
    {PS_EXIT_EQUALITY, PSI_STATENAME, PS_EXIT_STATENAME},
    {PS_EXIT_STATENAME, K_SEMICOLON, PS_ENDEXIT},
    {PS_DECISION, PSI_STATENAME, PS_STATENAME},
    {PS_DECISION, K_SUBMATRIX, PS_SUBMATRIX},
    {PS_STATENAME, K_COMMA, PS_DECISION_COMMA1},
    {PS_DECISION_COMMA1, PSI_SIGNALNAME, PS_SIGNALNAME},
    {PS_DECISION_COMMA2, PSI_STATENAME, PS_PASS_STATENAME},
    {PS_DECISION_COMMA2, K_STACK_PUSH, PS_PASS_STACKPUSH},
    {PS_DECISION_PARAMLISTEND, K_ARROW, PS_PASS_ADD},
    {PS_DECISION_PARAMLISTEND, K_SEMICOLON, PS_ENDDECISION},
    {PS_SIGNALNAME, K_COMMA, PS_DECISION_COMMA2},
    {PS_PASS_STATENAME, K_OPEN, PS_PARAMLIST_START},
    {PS_PASS_STATENAME, K_ARROW, PS_PASS_ADD},
    {PS_PASS_STATENAME, K_SEMICOLON, PS_ENDDECISION},
    {PS_PASS_STACKPUSH, K_ARROW, PS_PASS_AWAIT},
    {PS_PASS_AWAIT, PSI_STATENAME, PS_PASS_STATENAME},
    {PS_PARAMLIST_START, PSI_PARAMNAME, PS_PARAMLIST_ADD},
    {PS_PARAMLIST_START, K_CLOSE, PS_PARAMLIST_END},
    {PS_PARAMLIST_ADD, K_COMMA, PS_PARAMLIST_COMMA},
    {PS_PARAMLIST_ADD, K_CLOSE, PS_PARAMLIST_END},
    {PS_PARAMLIST_COMMA, PSI_PARAMNAME, PS_PARAMLIST_ADD},
    {PS_PASS_ADD, PSI_STATENAME, PS_PASS_STATENAME},
    {PS_PASS_ADD, K_SEMICOLON, PS_ENDDECISION},
    {PS_SUBMATRIX, PSI_STATENAME, PS_SUBMATRIX_STATENAME},
    {PS_SUBMATRIX_STATENAME, K_EQUALS, PS_SUBMATRIX_EQUALITY},
    {PS_SUBMATRIX_EQUALITY, PSI_NEWWORD, PS_FILENAME},
    {PS_FILENAME, K_SEMICOLON, PS_ENDSUBMATRIX},
};

// Saves the state in which parsing goes on once the rule that starts here is complete. Rules nest:
// a parameter list inside a decision entry has its return state above the entry's own.
void Push(AIParseContext& context, int32_t returnState) { context.parseStack.push_back(returnState); }

// Every pop answers a push of the same grammar rule, so the stack is never empty here; a
// parse that still finds it so ends rather than going on from an invented state.
bool Pop(AIParseContext& context) {
  if (context.parseStack.empty()) {
    VOK_LOGF(LOG_INFO, "AI Error: Parse stack empty in State = %s", AIParserStateName(context.parserState));
    return false;
  }
  // Replaces the state that Parse has just entered, without running the action of the restored
  // state. That is why PS_DECISION can be returned to after every entry while its BuildCells call
  // runs once.
  context.parserState = context.parseStack.back();
  context.parseStack.pop_back();
  return true;
}

// A target written without parentheses left its return state on the stack.
void DropParamListEnd(AIParseContext& context) {
  // PS_PASS_STATENAME pushes PS_DECISION_PARAMLISTEND in case a "(" follows, and PS_PARAMLIST_END
  // pops it at the ")". In "A,sig,B;" neither comes, so it still lies above PS_DECISION, and the
  // pop at the ";" would otherwise land in the middle of an entry.
  if (!context.parseStack.empty() && context.parseStack.back() == PS_DECISION_PARAMLISTEND) {
    context.parseStack.pop_back();
  }
}

// The context keeps indexes as signed numbers. A negative one turns into a huge unsigned one (-1
// becomes 4294967295), so a single "less than" test against a size refuses it too.
uint32_t AsIndex(int32_t value) { return static_cast<uint32_t>(value); }

}  // namespace

const char* AIParserStateName(int32_t state) {
  return state >= 0 && state < PS_COUNT ? kParserStateNames[state] : "?";
}

// States and signals go in first, then the cells are built, then the transitions are added. A
// decision file is taken in the same order, with BuildCells at its DECISION keyword. The constants
// in kParserTransitions serve directly as indexes, so they hold only while names are added in the
// order of the enums.
void AIManager::BuildParserMatrix() {
  m_parserMatrix = std::make_unique<AIMatrix>();
  for (const char* name : kParserStateNames) {
    AIStateRecord state;
    state.name = name;
    m_parserMatrix->AddState(state);
  }
  for (const char* name : kTokenClassNames) m_parserMatrix->AddSignal({CStr(name), AI_NONE});
  for (const CStr& keyword : m_keywords) m_parserMatrix->AddSignal({keyword, AI_NONE});
  m_parserMatrix->BuildCells();
  for (const ParserTransition& t : kParserTransitions) {
    m_parserMatrix->AddTransition(AsIndex(t.from), t.signal, AsIndex(t.to), {});
  }
}

// Answers the position in the keyword list of the keyword that text begins with, or -1. This is a
// prefix test: "STATELY" answers STATE. At the end of the text the first byte is zero, under which
// no keyword is listed, so the answer is -1 there.
int AIManager::KeywordAt(const char* text) const {
  // Only keywords that begin with this byte can match; they are listed in keyword order.
  for (int k : m_keywordsByFirstByte[static_cast<unsigned char>(text[0])]) {
    const char* keyword = m_keywords[k].c_str();
    // The first byte matched through the list already, so a keyword of one character is complete
    // at once. A text that ends early differs from the keyword at its terminator, which stops the
    // comparison before it reads further.
    size_t i = 1;
    while (i < m_keywordLengths[k] && text[i] == keyword[i]) ++i;
    if (i == m_keywordLengths[k]) return k;
  }
  return -1;
}

// A keyword is a token of its own and needs no separators around it: "Idle->Walk;" gives the
// ranges 0-3, 4-5, 6-9 and 10-10. It also ends a word it stands in, so "MY_VAR" is read as "MY_"
// and "VAR", and no name in a decision file can contain a keyword. When 0 is answered, start and
// end are left as they were.
int AIManager::NextToken(const char* text, int position, int& start, int& end) const {
  // The separators are four plain characters without a terminator, so the search needs their size
  // and can't be a string function.
  auto isSeparator = [this](char c) { return std::memchr(m_separators, c, sizeof(m_separators)) != nullptr; };
  int i = position;
  while (text[i] != '\0' && isSeparator(text[i])) ++i;
  if (text[i] == '\0') return 0;
  start = i;
  const int keyword = KeywordAt(text + i);
  if (keyword >= 0) {
    end = i + static_cast<int>(m_keywordLengths[keyword]) - 1;
    return 1;
  }
  // Position i is known to begin neither a separator nor a keyword, so the word has at least one
  // character and Parse moves forward with every token.
  int j = i + 1;
  while (text[j] != '\0' && !isSeparator(text[j]) && KeywordAt(text + j) < 0) ++j;
  end = j - 1;
  return 1;
}

// No keyword begins another, so the keyword at the start of a token is the only one it can equal.
uint32_t AIManager::FindKeyword(const char* token) const {
  const int k = KeywordAt(token);
  // KeywordAt matches a prefix only; the token equals the keyword when it ends right behind it.
  // ";" is keyword 3 and answers 6 + 3 = 9, K_SEMICOLON.
  if (k < 0 || token[m_keywordLengths[k]] != '\0') return AI_NONE;
  return PSI_KEYWORD_FIRST + static_cast<uint32_t>(k);
}

// The answer is the variable's position in context.vars, not the index of its function;
// PS_PARAMLIST_ADD makes that second step.
uint32_t AIManager::FindVar(const AIParseContext& context, const char* token) const {
  return FindName(context.varIndex, token);
}

uint32_t AIManager::FindScheme(const char* token) const {
  for (int n = 0; n < AI_SCHEME_SLOTS; ++n) {
    if (CStr::my_strcmp(token, m_schemeNames[n].c_str()) == 0) return static_cast<uint32_t>(n);
  }
  return AI_NONE;
}

// The order of the lookups decides what a name means: keyword, state, signal, function, variable,
// scheme, and a new word only when all of them fail. Since declarations accept only a new word,
// declaring a name a second time, or one that a function already has, is an unexpected token.
uint32_t AIManager::ClassifyToken(AIParseContext& context, const char* token, const AIMatrix& matrix) const {
  uint32_t tokenClass = FindKeyword(token);
  if (tokenClass == AI_NONE) {
    uint32_t value = AI_NONE;
    if ((value = matrix.FindState(token)) != AI_NONE) {
      tokenClass = PSI_STATENAME;
    } else if ((value = matrix.FindSignal(token)) != AI_NONE) {
      tokenClass = PSI_SIGNALNAME;
    } else if ((value = FindFunction(token)) != AI_NONE) {
      tokenClass = PSI_FUNCNAME;
    } else if ((value = FindVar(context, token)) != AI_NONE) {
      tokenClass = PSI_PARAMNAME;
    } else if ((value = FindScheme(token)) != AI_NONE) {
      tokenClass = PSI_SCHEMENAME;
    } else {
      tokenClass = PSI_NEWWORD;
    }
    // Holds the index or slot found, and AI_NONE for a new word. A keyword leaves the previous
    // token's value in place, so an action entered through a keyword must not use it.
    context.tokenValue = static_cast<int32_t>(value);
  }
  return m_parserMatrix->GetFirstTarget(AsIndex(context.parserState), tokenClass);
}

// Parse has already made the accepted state the current one, and the token's index is in
// context.tokenValue. An action that opens an entry pushes the state to return to, the following
// ones collect the parts in context, and the closing one writes them to the matrix and pops.
bool AIManager::ParseAction(AIParseContext& context, const char* token, AIMatrix& matrix) {
  const int32_t value = context.tokenValue;
  switch (context.parserState) {
    case PS_NEWPARAM:
      context.varName = token;
      Push(context, PS_VAR);
      return true;
    case PS_NEWPARAM_FUNCNAME:
      context.varFunction = value;
      return true;
    case PS_ENDPARAM:
      // The size is read before the variable is appended and is therefore its position: the first
      // variable gets 0.
      context.varIndex.emplace(context.varName.c_str(), static_cast<uint32_t>(context.vars.size()));
      context.vars.push_back({context.varName, context.varFunction});
      return Pop(context);
    case PS_NEWSIGNAL:
      context.signal.name = token;
      // One signal record serves all declarations, so function and slot are cleared here.
      // Otherwise a plain "Name;" would take over those of the signal before it.
      context.signal.function = AI_NONE;
      context.pendingSlot = static_cast<int32_t>(AI_NONE);
      Push(context, PS_SIGNAL);
      return true;
    case PS_NEWSIGNAL_FUNCNAME:
      context.signal.function = AsIndex(value);
      return true;
    case PS_NEWSIGNAL_SCHEME:
    case PS_SCHEME_NAME:
      // The value is the slot number from FindScheme. In a signal declaration it picks a slot of
      // the matrix, in a state declaration a slot of that state.
      context.pendingSlot = value;
      return true;
    case PS_ENDSIGNAL:
      // The signal must be in the matrix before FindSignal can give its index. "Alarm = S0;" puts
      // the index of Alarm into slot 0 of the matrix; without a scheme name pendingSlot is AI_NONE
      // and fails the range test.
      matrix.AddSignal(context.signal);
      if (AsIndex(context.pendingSlot) < AI_SCHEME_SLOTS) {
        matrix.m_slots[context.pendingSlot] = matrix.FindSignal(context.signal.name.c_str());
      }
      return Pop(context);
    case PS_NEWSTATE:
      context.state.name = token;
      Push(context, PS_STATE);
      return true;
    case PS_NEWSTATE_FUNCNAME:
      context.state.function = AsIndex(value);
      return true;
    case PS_SCHEME_VALUE:
      if (AsIndex(context.pendingSlot) < AI_SCHEME_SLOTS) {
        context.state.slots[context.pendingSlot] = static_cast<uint16_t>(value);
      }
      return true;
    case PS_SCHEME_STACKPOP:
      if (AsIndex(context.pendingSlot) < AI_SCHEME_SLOTS) context.state.slots[context.pendingSlot] = AI_STACK_POP;
      return true;
    case PS_ENDSTATE:
      matrix.AddState(context.state);
      return Pop(context);
    case PS_DEFAULT:
    case PS_EXIT:
      Push(context, PS_STATE);
      return true;
    case PS_DEFAULT_STATENAME:
      // The default state waits in fromState until the ";", because the parameter names that
      // follow overwrite tokenValue.
      context.fromState = value;
      // Lies above the PS_STATE that PS_DEFAULT pushed: the ")" pops this one, the ";" the other.
      // The grammar requires the parentheses here, so it cannot be left over.
      Push(context, PS_DEFAULT_PARAMLISTEND);
      return true;
    case PS_ENDDEFAULT:
      matrix.m_defaultState = AsIndex(context.fromState);
      matrix.m_defaultParams = context.params;
      return Pop(context);
    case PS_EXIT_STATENAME:
      matrix.m_exitState = AsIndex(value);
      return true;
    case PS_ENDEXIT:
    case PS_PARAMLIST_END:
      // After a parameter list this leads to PS_DEFAULT_PARAMLISTEND or PS_DECISION_PARAMLISTEND,
      // whichever the target before the "(" pushed. The same list states thereby serve both rules.
      return Pop(context);
    case PS_DECISION:
      // All signals and states are declared by now, as the grammar has no way back from here to
      // those sections. A failure ends the load.
      return matrix.BuildCells();
    case PS_STATENAME:
      context.fromState = value;
      Push(context, PS_DECISION);
      return true;
    case PS_SIGNALNAME:
      context.decisionSignal = value;
      return true;
    case PS_PASS_STATENAME:
      context.targetState = value;
      // Cleared for each target, so that one without parentheses does not get the parameters of
      // the target before it.
      context.params.clear();
      Push(context, PS_DECISION_PARAMLISTEND);
      return true;
    case PS_PASS_STACKPUSH:
      matrix.SetCellPush(AsIndex(context.fromState), AsIndex(context.decisionSignal));
      return true;
    case PS_PARAMLIST_START:
      context.params.clear();
      return true;
    case PS_PARAMLIST_ADD:
      // Parameters are stored as function indexes, not as variables: with "Pos = AIGetCurPos;" a
      // target "Walk(Pos)" stores the index of AIGetCurPos. The variable list is thus needed only
      // during the parse.
      if (AsIndex(value) < context.vars.size()) context.params.push_back(context.vars[AsIndex(value)].function);
      return true;
    case PS_PASS_ADD:
    case PS_ENDDECISION:
      // A target is complete only at the "->" or ";" behind it, when its parameters are known.
      // "A,sig,B(x)->C;" adds B with x at the arrow and C without parameters at the semicolon,
      // both to the cell of A and sig. The leftover return state must go before the Pop below.
      DropParamListEnd(context);
      matrix.AddTransition(AsIndex(context.fromState), AsIndex(context.decisionSignal),
                           AsIndex(context.targetState), context.params);
      // After an arrow the entry goes on in PS_PASS_ADD, so PS_DECISION stays on the stack until
      // the ";".
      return context.parserState == PS_PASS_ADD || Pop(context);
    case PS_SUBMATRIX_STATENAME:
      Push(context, PS_SUBMATRIX);
      // With the variables gone their names count as new words again, the only class accepted as a
      // file name. No parameter list can follow, since PS_SUBMATRIX accepts nothing but further
      // SUBMATRIX entries.
      context.vars.clear();
      context.varIndex.clear();
      context.fromState = value;
      return true;
    case PS_FILENAME:
      context.fileName = token;
      return true;
    case PS_ENDSUBMATRIX:
      return LoadSubMatrix(context, matrix) && Pop(context);
    default:
      return true;
  }
}

// Attaches the matrix of the named file to the state in context.fromState. A matrix already in the
// list is shared, otherwise the file is loaded and added. A file that merely fails to load leaves
// the state without a submatrix and the parse goes on; only a loop of files answers false.
bool AIManager::LoadSubMatrix(AIParseContext& context, AIMatrix& matrix) {
  const char* name = context.fileName.c_str();
  const CStr key = LowerCase(context.fileName);
  for (const CStr& loading : m_loading) {
    if (loading != key) continue;
    LoadMatrixFile(name);  // logs the loop and marks every parse on it
    return false;
  }
  AIMatrix* subMatrix = nullptr;
  // A name that is listed without a matrix counts as known, so a file that failed before is not
  // tried again from here.
  const uint16_t known = FindMatrix(name);
  if (known != AIServices::kNoMatrix) {
    subMatrix = GetMatrix(known);
  } else {
    std::unique_ptr<AIMatrix> loaded = LoadMatrixFile(name);
    subMatrix = AddMatrix(name, std::move(loaded));
    // The nested load met a file whose parse is still running, this one or one further out, so
    // this parse lies on the loop and must end too.
    if (m_cycleDepth >= 0) return false;
  }
  if (subMatrix) matrix.SetSubMatrix(AsIndex(context.fromState), subMatrix);
  return true;
}

void AIManager::ReportUnexpected(const AIParseContext& context, const char* token, const char* name) const {
  // Parse changes the state only after a token is accepted, so this is the state that refused it.
  // The top of the stack tells in addition which section or entry it was in.
  const char* state = AIParserStateName(context.parserState);
  if (context.parseStack.empty()) {
    VOK_LOGF(LOG_INFO, "Error: Unexpected token %s in file %s State = %s", token, name, state);
    return;
  }
  VOK_LOGF(LOG_INFO, "Error: Unexpected token %s in file %s State = %s Stack = %s", token, name, state,
           AIParserStateName(context.parseStack.back()));
}

std::unique_ptr<AIMatrix> AIManager::Parse(const char* name, const char* text) {
  auto matrix = std::make_unique<AIMatrix>();
  // Each parse has its own context, so the parse of a SUBMATRIX file, which runs inside
  // ParseAction, does not disturb the state and stack of the outer one.
  AIParseContext context;
  int position = 0;
  int start = 0;
  int end = 0;
  while (NextToken(text, position, start, end)) {
    position = end + 1;
    const int length = end - start + 1;
    // The token buffer holds AI_TOKEN_BUFFER - 1 characters; a longer token is shown cut.
    const std::string token(text + start, static_cast<size_t>(std::min(length, AI_TOKEN_BUFFER - 1)));
    // 255 characters are still classified; from 256 on the token is refused unseen, so a cut name
    // can't be taken for a shorter one that exists.
    const uint32_t next = length < AI_TOKEN_BUFFER ? ClassifyToken(context, token.c_str(), *matrix) : AI_NONE;
    if (next == AI_NONE) {
      ReportUnexpected(context, token.c_str(), name);
      return nullptr;
    }
    // Must be set before the action runs: ParseAction chooses its case by it, and a Pop in there
    // may replace it again.
    context.parserState = static_cast<int32_t>(next);
    if (!ParseAction(context, token.c_str(), *matrix)) return nullptr;
  }
  return matrix;
}
