/*
 * Keeps the matrices and AI functions in two lists whose positions are the indexes that the rest
 * of the server holds, so entries are appended or filled but not removed. A load runs from
 * LoadMatrix through LoadMatrixFile and ReadMatrixFile into Parse, which comes back to
 * LoadMatrixFile for each SUBMATRIX file not yet listed. Those nested loads share m_loading, the
 * files being parsed, and m_cycleDepth, through which a loop of files ends every parse on it.
 */
#include "Server/ai/AIManager.h"

#include <utility>

#include "Server/ai/AIParseContext.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"

AIManager* g_AIManager = nullptr;

namespace {

// The order fixes the parser signals, see the K_ constants of the parser. No entry may be the
// beginning of another: with a "STACK" ahead of it, STACK_POP would be read as STACK and "_POP".
const char* const kKeywords[AI_KEYWORD_COUNT] = {"(",     ")",        "=",         ";",       ",",    "->",
                                                 "VAR",   "SIGNAL",   "STATE",     "INIT",    "DECISION",
                                                 "SUBMATRIX", "default", "exit", "STACK_POP", "STACK_PUSH"};

// Not the tab: a tab is an ordinary character of a word.
const char kSeparators[4] = {' ', '\n', '\r', '\x07'};

}  // namespace

void AIFunctionRecord::Call(GAIParam& result, GObj* object) const {
  if (!function) {
    result = GAIParam();
    return;
  }
  result = function(object);
}

AIManager::AIManager() {
  for (int i = 0; i < AI_SCHEME_SLOTS; ++i) m_schemeNames[i] = CStr::format_("S%d", i);
  for (int i = 0; i < 4; ++i) m_separators[i] = kSeparators[i];
  for (int i = 0; i < AI_KEYWORD_COUNT; ++i) {
    m_keywords[i] = kKeywords[i];
    m_keywordLengths[i] = static_cast<size_t>(m_keywords[i].length());
    // The cast keeps a byte above 127 from becoming a negative index. KeywordAt looks up the
    // text's byte with the same cast.
    m_keywordsByFirstByte[static_cast<unsigned char>(kKeywords[i][0])].push_back(i);
  }
  // Comes last because it takes the keyword signals from m_keywords.
  BuildParserMatrix();
}

AIManager::~AIManager() {
  // A manager that has been replaced as the instance must not clear its successor.
  if (g_AIManager == this) SetInstance(nullptr);
}

void AIManager::SetInstance(AIManager* manager) {
  g_AIManager = manager;
  SetAIServices(manager);
}

int AIManager::RegisterFunction(const char* name, AIFunction function) {
  const uint32_t known = FindFunction(name);
  if (known != AI_NONE) {
    // Loaded matrices refer to functions by index, so replacing the pointer in place changes what
    // they call without reloading them.
    m_functions[known].function = function;
    return static_cast<int>(known);
  }
  if (m_functions.size() >= AI_MAX_INDEX) {
    VOK_LOGF(LOG_INFO, "AI Error: Too many functions, %s is not registered", name ? name : "");
    return static_cast<int>(AI_NONE);
  }
  const auto index = static_cast<uint32_t>(m_functions.size());
  m_functions.push_back({function, CStr(name ? name : "")});
  m_functionIndex.emplace(name ? name : "", index);
  return static_cast<int>(index);
}

uint32_t AIManager::FindFunction(const char* name) const {
  return FindName(m_functionIndex, name);
}

bool AIManager::CallFunction(GAIParam& result, int index, GObj* object) const {
  if (index < 0 || static_cast<size_t>(index) >= m_functions.size()) {
    result = GAIParam();
    return false;
  }
  // True says only that the index exists: a record without a function also answers true, with an
  // undefined result.
  m_functions[static_cast<size_t>(index)].Call(result, object);
  return true;
}

uint16_t AIManager::FindMatrix(const char* name) {
  const char* wanted = name ? name : "";
  for (size_t i = 0; i < m_matrices.size(); ++i) {
    if (CStr::my_strcmp(m_matrices[i].name.c_str(), wanted) == 0) return static_cast<uint16_t>(i);
  }
  return AIServices::kNoMatrix;
}

AIMatrix* AIManager::AddMatrix(const char* name, std::unique_ptr<AIMatrix> matrix) {
  const uint16_t known = FindMatrix(name);
  if (known == AIServices::kNoMatrix) {
    if (m_matrices.size() >= AI_MAX_INDEX) {
      VOK_LOGF(LOG_INFO, "AI Error: Too many matrices, %s is skipped", name ? name : "");
      return nullptr;
    }
    // A null matrix is stored as well. The failed name thereby has an index, which stays the same
    // when a later load fills the entry.
    m_matrices.push_back({std::move(matrix), CStr(name ? name : "")});
    return m_matrices.back().matrix.get();
  }
  AIMatrixEntry& entry = m_matrices[known];
  if (entry.matrix && matrix) {
    VOK_LOGF(LOG_INFO, "AI Error: Matrix %s is already loaded and in use; the new one is dropped", name ? name : "");
  } else if (matrix) {
    entry.matrix = std::move(matrix);
  }
  return entry.matrix.get();
}

void AIManager::LoadMatrix(const char* name) {
  const uint16_t known = FindMatrix(name);
  if (known != AIServices::kNoMatrix && m_matrices[known].matrix) {
    VOK_LOGF(LOG_INFO, "AI Error: Matrix %s is already loaded and in use; it is not loaded again", name ? name : "");
    return;
  }
  // The SUBMATRIX files are added while this load runs, ahead of the file itself: starting from an
  // empty list, a file A that names B leaves B at index 0 and A at 1. AddMatrix therefore looks
  // the name up anew instead of using the result from above.
  AddMatrix(name, LoadMatrixFile(name));
}

AIMatrix* AIManager::GetMatrix(uint32_t index) const {
  return index < m_matrices.size() ? m_matrices[index].matrix.get() : nullptr;
}

void AIManager::Dump() const {
  VOK_LOG(LOG_INFO, "AIManager dump:");
  VOK_LOG(LOG_INFO, "Registered functions:");
  for (size_t i = 0; i < m_functions.size(); ++i) {
    VOK_LOG(LOG_INFO, " Action[" + CStr(static_cast<int>(i)) + "] " + m_functions[i].name);
  }
}

std::unique_ptr<AIMatrix> AIManager::LoadMatrixFile(const char* name) {
  const CStr fileName(name ? name : "");
  const CStr path = CStr("data\\gamedata\\") + fileName;
  const CStr key = LowerCase(fileName);
  for (size_t depth = 0; depth < m_loading.size(); ++depth) {
    if (m_loading[depth] != key) continue;
    VOK_LOG(LOG_INFO, "Error: File " + path + " reaches itself through SUBMATRIX");
    // Tells the parses further in where the loop closes. With X loading A, A loading B and B
    // naming A, the depths are X 0, A 1, B 2 and this becomes 1. B and A end without a matrix;
    // once A has left m_loading its size is 1, the mark is cleared, and X goes on.
    m_cycleDepth = static_cast<int>(depth);
    return nullptr;
  }
  // Sixteen files may be open at once and the seventeenth is refused. This is no loop, so
  // m_cycleDepth stays -1 and the file that named it still loads.
  if (m_loading.size() >= AI_MAX_NESTING) {
    VOK_LOGF(LOG_INFO, "Error: File %s nests SUBMATRIX files deeper than %zu", path.c_str(), AI_MAX_NESTING);
    return nullptr;
  }
  // On the list only while its parse runs, so two entries may name the same file one after the
  // other without counting as a loop.
  m_loading.push_back(key);
  std::unique_ptr<AIMatrix> matrix = ReadMatrixFile(name, path);
  m_loading.pop_back();
  if (m_cycleDepth < 0) return matrix;
  // Every file on the loop ends with no matrix, the one that was reached again included.
  if (m_cycleDepth >= static_cast<int>(m_loading.size())) m_cycleDepth = -1;
  return nullptr;
}

std::unique_ptr<AIMatrix> AIManager::ReadMatrixFile(const char* name, const CStr& path) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<FileStreamProxy> stream(fileSystem ? fileSystem->CreateStream() : nullptr);
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, "Error: File " + path + " not found");
    return nullptr;
  }
  const uint32_t size = stream->GetSize();
  // Checked before the buffer is allocated, as the size comes from the file.
  if (size > AI_MAX_FILE_SIZE) {
    VOK_LOGF(LOG_INFO, "Error: File %s is %u bytes, more than a decision file may hold", path.c_str(), size);
    stream->Close();
    return nullptr;
  }
  std::string text(size, '\0');
  const uint32_t read = size ? stream->Read(text.data(), size) : 0;
  stream->Close();
  // A short read leaves zero bytes at the end, which are cut off here. The tokenizer stops at the
  // first zero byte in any case.
  text.resize(read);
  return Parse(name, text.c_str());
}

std::unique_ptr<AIMatrix> AIManager::ParseMatrixText(const char* name, const char* text) {
  m_loading.push_back(LowerCase(CStr(name ? name : "")));
  std::unique_ptr<AIMatrix> matrix = Parse(name, text ? text : "");
  m_loading.pop_back();
  // A loop back to this text's own name leaves the mark at depth 0, with no LoadMatrixFile call
  // around it to clear it. If it stayed, the next load would be taken for part of a loop and lose
  // its matrix.
  m_cycleDepth = -1;
  return matrix;
}
