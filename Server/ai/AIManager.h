#pragma once
// AIManager: the one owner of the decision matrices (by name and index) and of the registry
// of AI functions (by name and index), and the host of the decision-file parser. The game
// server reaches it through AIServices.
//
// Matrices are never freed while the manager lives: objects and the states of other
// matrices keep plain pointers to them. A name that already holds a matrix is therefore
// never loaded again; only a name whose load failed may be tried once more.

#include <cstdint>
#include <memory>
#include <vector>

#include "Server/ai/AIMatrix.h"
#include "Server/ai/AINameIndex.h"
#include "Server/gameserver/AIServices.h"
#include "Server/param/GAIParam.h"
#include "core/stringvok.h"

class GObj;
struct AIParseContext;

// A registered AI function: it takes the object whose AI runs.
using AIFunction = GAIParam (*)(GObj* object);

struct AIMatrixEntry {
  std::unique_ptr<AIMatrix> matrix;
  CStr name;
};

struct AIFunctionRecord {
  // Writes the function's answer into result; an entry without a function answers an
  // undefined value.
  void Call(GAIParam& result, GObj* object) const;

  AIFunction function = nullptr;
  CStr name;
};

// Token classes, then one parser signal per keyword (6 + the keyword's index).
enum AIParserSignal : uint32_t {
  PSI_NEWWORD = 0,
  PSI_FUNCNAME = 1,
  PSI_SIGNALNAME = 2,
  PSI_STATENAME = 3,
  PSI_PARAMNAME = 4,
  PSI_SCHEMENAME = 5,
  PSI_KEYWORD_FIRST = 6,
};

constexpr int AI_KEYWORD_COUNT = 16;
// A token is copied into a buffer of this many bytes with its terminator.
constexpr int AI_TOKEN_BUFFER = 256;
// SUBMATRIX files nest at most this deep, also when no file reaches itself again.
constexpr size_t AI_MAX_NESTING = 16;
// Decision files are a few kilobytes; a bigger one is refused before it is read.
constexpr uint32_t AI_MAX_FILE_SIZE = 4u << 20;

class AIManager : public AIServices {
 public:
  AIManager();
  ~AIManager() override;
  AIManager(const AIManager&) = delete;
  AIManager& operator=(const AIManager&) = delete;

  // Makes the manager the process-wide one (g_AIManager and the game server's AIServices);
  // null clears both. A manager that dies while it is the instance clears them itself.
  static void SetInstance(AIManager* manager);

  // A known name gets the new function and keeps its index.
  int RegisterFunction(const char* name, AIFunction function);
  uint32_t FindFunction(const char* name) const;
  // false, with an undefined result, for an index outside the registry.
  bool CallFunction(GAIParam& result, int index, GObj* object) const;
  uint32_t GetFunctionCount() const { return static_cast<uint32_t>(m_functions.size()); }
  const AIFunctionRecord& GetFunction(uint32_t index) const { return m_functions[index]; }

  uint16_t FindMatrix(const char* name) override;
  // A new name is appended, matrix or not. A name whose entry has no matrix gets this one;
  // a name that holds a matrix keeps it, and the new one is dropped with a log line.
  // Answers the matrix the entry holds afterwards (null when none).
  AIMatrix* AddMatrix(const char* name, std::unique_ptr<AIMatrix> matrix);
  // Loads a new name and appends it, also when the load fails. A known name without a matrix
  // is loaded again into its entry (same index); one with a matrix is left as it is.
  void LoadMatrix(const char* name) override;
  // Null on any error, with the reason in the log.
  std::unique_ptr<AIMatrix> LoadMatrixFile(const char* name);
  // The same parse on text held in memory; name is used for the log and as the file's own
  // name when a SUBMATRIX entry reaches it again.
  std::unique_ptr<AIMatrix> ParseMatrixText(const char* name, const char* text);
  uint32_t GetMatrixCount() const { return static_cast<uint32_t>(m_matrices.size()); }
  // Null for an index outside the list or an entry without a matrix.
  AIMatrix* GetMatrix(uint32_t index) const;
  // Empty for an index outside the list.
  CStr GetMatrixName(uint32_t index) const { return index < m_matrices.size() ? m_matrices[index].name : CStr(); }
  void Dump() const override;
  float GetTimeStep() const override { return m_TimeStep; }

  // The parser's own state machine.
  const AIMatrix& GetParserMatrix() const { return *m_parserMatrix; }

  // Tokenizer and classification of the decision-file language. NextToken answers 1 with
  // the inclusive range of the next token at or after position, 0 when only separators remain.
  int NextToken(const char* text, int position, int& start, int& end) const;
  // The next parser state for the token (AI_NONE when the current one does not accept it);
  // matrix is the matrix being built, whose states and signals the token may name.
  uint32_t ClassifyToken(AIParseContext& context, const char* token, const AIMatrix& matrix) const;
  uint32_t FindKeyword(const char* token) const;
  uint32_t FindVar(const AIParseContext& context, const char* token) const;
  uint32_t FindScheme(const char* token) const;
  // Runs the action of the parser state just entered; false ends the load with no matrix.
  bool ParseAction(AIParseContext& context, const char* token, AIMatrix& matrix);

  // The update mode and time step of the update that is running (AI handlers read them).
  int32_t m_UpdateMode = 0;
  float m_TimeStep = 0.0f;

 private:
  void BuildParserMatrix();
  int KeywordAt(const char* text) const;
  std::unique_ptr<AIMatrix> Parse(const char* name, const char* text);
  void ReportUnexpected(const AIParseContext& context, const char* token, const char* name) const;
  bool LoadSubMatrix(AIParseContext& context, AIMatrix& matrix);
  std::unique_ptr<AIMatrix> ReadMatrixFile(const char* name, const CStr& path);

  std::vector<AIMatrixEntry> m_matrices;
  std::vector<AIFunctionRecord> m_functions;
  AINameIndex m_functionIndex;
  CStr m_schemeNames[AI_SCHEME_SLOTS];
  char m_separators[4];
  CStr m_keywords[AI_KEYWORD_COUNT];
  // The tokenizer asks at every character whether a keyword begins there: most characters
  // begin none, which their first byte tells at once.
  size_t m_keywordLengths[AI_KEYWORD_COUNT];
  std::vector<int> m_keywordsByFirstByte[256];
  std::unique_ptr<AIMatrix> m_parserMatrix;

  // Normal forms of the files whose parse is running, outermost first.
  std::vector<CStr> m_loading;
  // The depth in m_loading of a file that a SUBMATRIX entry reached again, -1 when none:
  // every parse down to that file's own ends with no matrix.
  int m_cycleDepth = -1;
};

extern AIManager* g_AIManager;
