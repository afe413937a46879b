/*
 * Rewrites Lua 4.0 script text by editing it in place of parsing it fully. The Lexer cuts the text
 * into tokens, and the Rewriter walks them once in order, keeping a stack of open blocks and
 * collecting edits that are positioned by offsets in the source. Apply then copies the source
 * around those edits into the output. Whether a percent sign means an upvalue is settled for the
 * whole chunk before the walk starts, because the walk acts on it at once. Text that needs no edit
 * is reported as unchanged and the output string is left alone.
 */
#include "engine/script/Lua40SourceFilter.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vok::script {

const char* const kTableForHelper = "__lua40_for";

namespace {

// A separate name lets a parameter and an upvalue of the same name live side by side: in
// "function(a) return a + %a end" the two must stay different variables.
constexpr const char* kUpvaluePrefix = "_upvalue_";

enum TokenKind { TOK_NAME, TOK_KEYWORD, TOK_NUMBER, TOK_STRING, TOK_SYMBOL, TOK_PERCENT };

// A half-open byte range of the source, so end is also the offset at which something can be
// inserted right after the token.
struct Token {
  TokenKind kind;
  std::size_t begin;
  std::size_t end;
};

constexpr const char* kKeywords[] = {"and",   "break", "do",     "else", "elseif", "end",   "false",
                                     "for",   "function", "if",  "in",   "local",  "nil",   "not",
                                     "or",    "repeat", "return", "then", "true",  "until", "while"};

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsKeyword(std::string_view word) {
  return std::any_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) { return word == k; });
}

class Lexer {
 public:
  Lexer(const char* text, std::size_t size) : m_text(text), m_size(size) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    while (SkipSpaceAndComments()) {
      const std::size_t begin = m_pos;
      const TokenKind kind = Next();
      tokens.push_back(Token{kind, begin, m_pos});
    }
    return tokens;
  }

 private:
  // Reads past the end give a zero byte, so lookahead of one or two characters needs no bounds
  // check of its own.
  char At(std::size_t pos) const { return pos < m_size ? m_text[pos] : '\0'; }

  // The level of a long bracket opening at pos ("[[" is 0, "[=[" is 1), or -1.
  long BracketLevel(std::size_t pos) const {
    if (At(pos) != '[') return -1;
    std::size_t p = pos + 1;
    while (p < m_size && m_text[p] == '=') ++p;
    return At(p) == '[' ? static_cast<long>(p - pos - 1) : -1;
  }

  // Skips a long bracket of the level from pos; an unclosed one runs to the end of the text.
  void SkipLongBracket(long level) {
    // The opening bracket is level + 2 characters long: "[[" is 2 and "[=[" is 3.
    m_pos += static_cast<std::size_t>(level) + 2;
    while (m_pos < m_size) {
      if (m_text[m_pos] == ']') {
        std::size_t p = m_pos + 1;
        while (p < m_size && m_text[p] == '=') ++p;
        if (At(p) == ']' && static_cast<long>(p - m_pos - 1) == level) {
          m_pos = p + 1;
          return;
        }
      }
      // Moves one character only, because the second bracket of a failed match may begin the real
      // closer: at level 1, "]]=]" closes from its second character.
      ++m_pos;
    }
  }

  // False at the end of the text.
  bool SkipSpaceAndComments() {
    for (;;) {
      while (m_pos < m_size && IsSpace(m_text[m_pos])) ++m_pos;
      if (m_pos >= m_size) return false;
      if (m_text[m_pos] != '-' || At(m_pos + 1) != '-') return true;
      m_pos += 2;
      const long level = BracketLevel(m_pos);
      if (level >= 0) {
        SkipLongBracket(level);
        continue;
      }
      while (m_pos < m_size && m_text[m_pos] != '\n') ++m_pos;
    }
  }

  // A quoted string ends at its quote, or unfinished at a line break or the end.
  void SkipQuoted(char quote) {
    ++m_pos;
    while (m_pos < m_size) {
      const char c = m_text[m_pos];
      // The character after a backslash is skipped unseen, so an escaped quote does not end the
      // string.
      if (c == '\\') {
        m_pos += 2;
        continue;
      }
      if (c == '\n') return;
      ++m_pos;
      if (c == quote) return;
    }
    // A backslash as the last character moves the position one past the end; token ends must stay
    // within the text, since they are used to slice and copy it.
    m_pos = std::min(m_pos, m_size);
  }

  // As the 5.1 lexer reads numerals: digits and dots, an exponent sign, then name characters.
  void SkipNumber() {
    while (m_pos < m_size && (IsDigit(m_text[m_pos]) || m_text[m_pos] == '.')) ++m_pos;
    if (m_pos < m_size && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
      ++m_pos;
      if (m_pos < m_size && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) ++m_pos;
    }
    while (m_pos < m_size && IsNameChar(m_text[m_pos])) ++m_pos;
  }

  TokenKind Next() {
    const char c = m_text[m_pos];
    if (IsNameStart(c)) {
      const std::size_t begin = m_pos;
      while (m_pos < m_size && IsNameChar(m_text[m_pos])) ++m_pos;
      return IsKeyword(std::string_view(m_text + begin, m_pos - begin)) ? TOK_KEYWORD : TOK_NAME;
    }
    // A dot begins a number only when a digit follows: ".5" is a number, while ".." and ".x" go on
    // to the symbols.
    if (IsDigit(c) || (c == '.' && IsDigit(At(m_pos + 1)))) {
      SkipNumber();
      return TOK_NUMBER;
    }
    if (c == '"' || c == '\'') {
      SkipQuoted(c);
      return TOK_STRING;
    }
    const long level = BracketLevel(m_pos);
    if (level >= 0) {
      SkipLongBracket(level);
      return TOK_STRING;
    }
    if (c == '%') {
      ++m_pos;
      return TOK_PERCENT;
    }
    // Dots are taken together so that "..." is one token; EndsOperand compares against exactly
    // that text.
    if (c == '.' && At(m_pos + 1) == '.') {
      m_pos += At(m_pos + 2) == '.' ? 3 : 2;
      return TOK_SYMBOL;
    }
    if ((c == '=' || c == '~' || c == '<' || c == '>') && At(m_pos + 1) == '=') {
      m_pos += 2;
      return TOK_SYMBOL;
    }
    ++m_pos;
    return TOK_SYMBOL;
  }

  const char* m_text;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// Replaces the removed bytes at pos by the inserted text. Positions refer to the source and not to
// the growing output, so one edit never shifts another.
struct Edit {
  std::size_t pos;
  std::size_t removed;
  std::string inserted;
};

enum FunctionForm { FORM_STATEMENT, FORM_EXPRESSION, FORM_LOCAL };

// Something that an "end" will close: a function, an if or a do. while and for loops are counted
// through their do, and repeat is left out because until closes it.
struct Block {
  bool isFunction = false;
  std::size_t keywordPos = 0;
  // Where the wrapper's opening goes among the edits: before every edit made inside.
  std::size_t firstEdit = 0;
  FunctionForm form = FORM_STATEMENT;
  std::vector<std::string> upvalues;
};

// Holds one pass over one text. It keeps only a pointer to the source, which must outlive it, and
// Run is meant to be called once, since the edits and blocks pile up in the members.
class Rewriter {
 public:
  Rewriter(const char* text, std::size_t size, UpvalueMode mode)
      : m_text(text), m_size(size), m_tokens(Lexer(text, size).Run()) {
    // Needs the finished token list, so it comes after the initialisers.
    m_upvalues = mode == UpvalueMode::ALWAYS || ShowsUpvalues();
  }

  // Fills out only when the result says changed; otherwise the caller goes on using its own text.
  FilterResult Run(std::string& out) {
    for (std::size_t i = 0; i < m_tokens.size(); ++i) Visit(i);
    FilterResult result;
    result.ambiguousPercent = m_ambiguous;
    result.changed = !m_edits.empty();
    if (result.changed) Apply(out);
    return result;
  }

 private:
  std::string_view Text(std::size_t i) const {
    return std::string_view(m_text + m_tokens[i].begin, m_tokens[i].end - m_tokens[i].begin);
  }
  bool Is(std::size_t i, TokenKind kind, std::string_view text) const {
    return i < m_tokens.size() && m_tokens[i].kind == kind && Text(i) == text;
  }
  bool IsKeywordAt(std::size_t i, std::string_view word) const { return Is(i, TOK_KEYWORD, word); }
  bool IsSymbolAt(std::size_t i, std::string_view symbol) const { return Is(i, TOK_SYMBOL, symbol); }

  // True when the token can be the last one of an operand, so that a % after it is modulo.
  bool EndsOperand(std::size_t i) const {
    switch (m_tokens[i].kind) {
      case TOK_NAME:
      case TOK_NUMBER:
      case TOK_STRING: return true;
      case TOK_KEYWORD: return IsKeywordAt(i, "nil") || IsKeywordAt(i, "true") || IsKeywordAt(i, "false");
      case TOK_SYMBOL: return IsSymbolAt(i, ")") || IsSymbolAt(i, "]") || IsSymbolAt(i, "}") || IsSymbolAt(i, "...");
      case TOK_PERCENT: return false;
    }
    return false;
  }

  // Looks at tokens and not at spacing, so "a % b" passes as well as "%b". The test is therefore
  // only a first sieve, and m_upvalues decides what the sign means.
  bool IsUpvalueSign(std::size_t i) const {
    return m_tokens[i].kind == TOK_PERCENT && i + 1 < m_tokens.size() && m_tokens[i + 1].kind == TOK_NAME;
  }

  // Looks for a line break between this token and the one before, comments included. The index
  // must not be 0; ShowsUpvalues tests for that first.
  bool StartsLine(std::size_t i) const {
    const char* gap = m_text + m_tokens[i - 1].end;
    return std::find(gap, m_text + m_tokens[i].begin, '\n') != m_text + m_tokens[i].begin;
  }

  // A %name where no operand ends before it, or at the start of a line (a 4.0 statement
  // such as %f(x); 5.1 code seldom starts a line with the modulo operator).
  bool ShowsUpvalues() const {
    // One clear case settles the chunk: "return %a" follows a keyword and counts, while "x = a %
    // b" follows a name on the same line and does not.
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
      if (IsUpvalueSign(i) && (i == 0 || !EndsOperand(i - 1) || StartsLine(i))) return true;
    }
    return false;
  }

  void Visit(std::size_t i) {
    if (IsUpvalueSign(i)) {
      if (m_upvalues) {
        Upvalue(i);
      } else {
        m_ambiguous = true;
      }
      return;
    }
    if (m_tokens[i].kind != TOK_KEYWORD) return;
    if (IsKeywordAt(i, "function")) {
      OpenFunction(i);
    } else if (IsKeywordAt(i, "if") || IsKeywordAt(i, "do")) {
      m_blocks.push_back(Block());
    } else if (IsKeywordAt(i, "end")) {
      CloseBlock(i);
    } else if (IsKeywordAt(i, "for")) {
      GenericFor(i);
    }
    // Explists can nest through functions inside them, and the inner loop's do comes first, so the
    // last index pushed is the first one met.
    if (IsKeywordAt(i, "do") && !m_forCloses.empty() && m_forCloses.back() == i) {
      m_forCloses.pop_back();
      // Goes right behind the last token of the explist and not before the do, because a line
      // comment between the two would swallow the parenthesis.
      m_edits.push_back(Edit{m_tokens[i - 1].end, 0, ")"});
    }
  }

  void OpenFunction(std::size_t i) {
    Block block;
    block.isFunction = true;
    block.keywordPos = m_tokens[i].begin;
    block.firstEdit = m_edits.size();
    // A wrapper cannot be put between "local" and "function", and a do block around both would end
    // the local's scope, so this form is marked as one to leave unwrapped.
    if (i > 0 && IsKeywordAt(i - 1, "local")) {
      block.form = FORM_LOCAL;
    } else if (IsSymbolAt(i + 1, "(")) {
      block.form = FORM_EXPRESSION;
    }
    m_blocks.push_back(std::move(block));
  }

  // The % becomes a space; inside a function that can be wrapped the name becomes the
  // wrapper's parameter.
  void Upvalue(std::size_t i) {
    // A space and not nothing, so that "return%a" does not run together into one name.
    m_edits.push_back(Edit{m_tokens[i].begin, 1, " "});
    // The search from the back finds the innermost function and passes over the if and do blocks
    // inside it. Outside any function, or in a local one, only the sign goes and the plain name is
    // read.
    auto function = std::find_if(m_blocks.rbegin(), m_blocks.rend(), [](const Block& b) { return b.isFunction; });
    if (function == m_blocks.rend() || function->form == FORM_LOCAL) return;
    const std::string name(Text(i + 1));
    auto& names = function->upvalues;
    // Each name is passed once however often it is used: "%a + %a" gives one parameter.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    m_edits.push_back(Edit{m_tokens[i + 1].begin, name.size(), kUpvaluePrefix + name});
  }

  // Called with and without the prefix on the same list, so parameters and values line up:
  // "_upvalue_a, _upvalue_b" against "a, b".
  static std::string JoinNames(const std::vector<std::string>& names, const char* prefix) {
    std::string joined;
    for (const std::string& name : names) {
      if (!joined.empty()) joined += ", ";
      joined += prefix + name;
    }
    return joined;
  }

  void CloseBlock(std::size_t i) {
    // A surplus "end" in broken text is ignored here and left for the compiler to report.
    if (m_blocks.empty()) return;
    Block block = std::move(m_blocks.back());
    m_blocks.pop_back();
    if (!block.isFunction || block.upvalues.empty()) return;
    const std::string params = JoinNames(block.upvalues, kUpvaluePrefix);
    const std::string values = JoinNames(block.upvalues, "");
    // The blocks still open lie further out, and their firstEdit is no greater than this one, so
    // inserting here keeps their indexes valid. An edit already made at the same position stays in
    // front: in "for k in function" the helper's call opens before the wrapper does.
    const auto first = m_edits.begin() + static_cast<std::ptrdiff_t>(block.firstEdit);
    if (block.form == FORM_EXPRESSION) {
      m_edits.insert(first, Edit{block.keywordPos, 0, "(function(" + params + ") return "});
      m_edits.push_back(Edit{m_tokens[i].end, 0, " end)(" + values + ")"});
    } else {
      // The do block keeps the new local from reaching the code after the function.
      m_edits.insert(first, Edit{block.keywordPos, 0, "do local " + params + " = " + values + "; "});
      m_edits.push_back(Edit{m_tokens[i].end, 0, " end"});
    }
  }

  // for names in explist do: the explist goes through the helper. The closing parenthesis
  // is added when the walk reaches the do, after whatever the explist itself added.
  void GenericFor(std::size_t i) {
    std::size_t in = i + 1;
    while (in < m_tokens.size() && (m_tokens[in].kind == TOK_NAME || IsSymbolAt(in, ","))) ++in;
    if (!IsKeywordAt(in, "in") || in + 1 >= m_tokens.size()) return;
    const std::size_t loopDo = FindLoopDo(in + 1);
    // An empty explist or a missing do is a syntax error, which stays in the text as written.
    if (loopDo == 0 || loopDo == in + 1) return;
    m_edits.push_back(Edit{m_tokens[in + 1].begin, 0, std::string(kTableForHelper) + "("});
    m_forCloses.push_back(loopDo);
  }

  // The do that ends the explist starting at from: outside brackets and nested blocks. 0 if none.
  std::size_t FindLoopDo(std::size_t from) const {
    // A do inside a function in the explist must not match. In "f(function() while x do end end)
    // do" the counts are 1 and 1 at the first do, and both are back to 0 at the second.
    long brackets = 0;
    long blocks = 0;
    for (std::size_t j = from; j < m_tokens.size(); ++j) {
      if (IsSymbolAt(j, "(") || IsSymbolAt(j, "[") || IsSymbolAt(j, "{")) ++brackets;
      if (IsSymbolAt(j, ")") || IsSymbolAt(j, "]") || IsSymbolAt(j, "}")) --brackets;
      // Tested before the counting below, which would take the loop's own do for a nested block.
      if (IsKeywordAt(j, "do") && brackets == 0 && blocks == 0) return j;
      if (IsKeywordAt(j, "function") || IsKeywordAt(j, "if") || IsKeywordAt(j, "do")) ++blocks;
      if (IsKeywordAt(j, "end")) --blocks;
      // A closer without its opener belongs to the code around the loop, so the explist has ended
      // without a do. The 0 cannot be mistaken for a token, as the search starts behind "for" and
      // "in".
      if (brackets < 0 || blocks < 0) return 0;
    }
    return 0;
  }

  void Apply(std::string& out) {
    // Must be stable: edits at one position, such as the helper's call and a wrapper's opening,
    // have to come out in the order of the list.
    std::stable_sort(m_edits.begin(), m_edits.end(), [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
    out.clear();
    out.reserve(m_size + m_size / 4);
    std::size_t cursor = 0;
    for (const Edit& edit : m_edits) {
      if (edit.pos < cursor) continue;
      out.append(m_text + cursor, edit.pos - cursor);
      out += edit.inserted;
      cursor = edit.pos + edit.removed;
    }
    out.append(m_text + cursor, m_size - cursor);
  }

  const char* m_text;
  std::size_t m_size;
  std::vector<Token> m_tokens;
  std::vector<Edit> m_edits;
  std::vector<Block> m_blocks;
  // Token indexes of the do keywords that still need a closing parenthesis before them, innermost
  // last.
  std::vector<std::size_t> m_forCloses;
  bool m_upvalues = false;
  bool m_ambiguous = false;
};

}  // namespace

// The text must not lie inside out, which is cleared before the source is copied. Null or empty
// text gives the default result.
FilterResult FilterLua40Source(const char* text, std::size_t size, UpvalueMode mode, std::string& out) {
  if (!text || size == 0) return FilterResult();
  return Rewriter(text, size, mode).Run(out);
}

}  // namespace vok::script
