/*
 * Writes a text log whose file is reopened for every message, so no handle is held between calls.
 * Opening truncates the file and writes a banner, closing appends another, and the stored path,
 * flush flag and open flag carry the state in between. The free functions find the log through the
 * kernel and store the caller's source file and line in it before writing, because the prefix
 * builder reads them from there. Until the log is open, messages are dropped.
 */
#include "core/Log.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/Kernel.h"

namespace {

// With its terminator this indent fills 1024 bytes, which leaves 128 bytes of the prefix buffer
// for the stamp in front.
constexpr int kMaxIndent = 1023;
constexpr const char* kOpenLead = "---------------------------------------------- Log begins on ";
constexpr const char* kOpenTail = " ----------------------------------------------";
constexpr const char* kCloseLead = "----------------------------------------------- Log ends on ";
constexpr const char* kCloseTail = " -----------------------------------------------";

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// asctime of the local time without its line break, e.g. "Wed Dec 16 06:20:14 2026".
CStr TimeText() {
  std::tm local = LocalNow();
  char buffer[64];
  asctime_r(&local, buffer);
  // Without a line break strcspn gives the full length, and the write merely replaces the
  // terminator with itself.
  buffer[std::strcspn(buffer, "\n")] = '\0';
  return CStr(buffer);
}

// Each result is two characters wide, the blank for an unlisted kind included, so the columns
// behind it stay aligned.
const char* KindText(int32_t kind) {
  switch (kind) {
    case LOG_SEND: return "> ";
    case LOG_RECEIVE: return "< ";
    case LOG_FATAL: return "F ";
    case LOG_DEBUG: return "D ";
    case LOG_INFO: return "I ";
    case LOG_WARN: return "W ";
    case LOG_ERROR: return "E ";
    case LOG_NOTICE: return "! ";
    case LOG_ASSERT: return "A ";
    default: return "  ";
  }
}

// The source file's own name; engine paths use either separator.
const char* BaseName(const CStr& path) {
  const char* text = path.c_str();
  for (const char* p = text; *p; ++p) {
    // The last separator wins: "a/b\c.cpp" gives "c.cpp", and a path that ends in a separator
    // gives "". The result points into path's own text.
    if (*p == '\\' || *p == '/') text = p + 1;
  }
  return text;
}

// The result only tells whether the file could be opened. Append mode creates a file that has
// disappeared since the last write.
bool AppendTo(const CStr& path, const char* text, bool flush) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) return false;
  std::fputs(text, file);
  if (flush) std::fflush(file);
  std::fclose(file);
  return true;
}

}  // namespace

Log::~Log() { Close(); }

bool Log::Open(const char* fileName, bool flush) {
  // A log that is already open keeps its file and flush setting; the new arguments are ignored.
  if (m_open) return true;
  m_flush = flush ? 1 : 0;
  CStr time = TimeText();
  char cwd[1025] = "";
  if (!getcwd(cwd, sizeof(cwd))) cwd[0] = '\0';
  CStr name(fileName);
  for (int i = 0; i < name.length(); ++i) {
    if (name[i] == '\\') name[i] = '/';
  }
  // The path is made absolute because each write opens it again, and a later change of working
  // directory would otherwise split the log. Separators are converted first, so a leading
  // backslash counts as absolute too.
  m_path = (name.length() && name[0] == '/') ? name : CStr(cwd) + CStr("/") + name;
  std::FILE* file = std::fopen(m_path.c_str(), "w");
  if (!file) return false;
  std::fprintf(file, "%s%s%s\n", kOpenLead, time.c_str(), kOpenTail);
  if (m_flush) std::fflush(file);
  std::fclose(file);
  // Set only after the file could be created, so a failed Open leaves the log closed and can be
  // tried again.
  m_open = 1;
  return true;
}

void Log::Write(const CStr& message, int32_t kind) {
  // Kinds are bits tested against the mask, so a kind of 0 is never written.
  if (!m_open || (kind & m_mask) == 0) return;
  CStr line = CStr(FormatPrefix(kind)) + message + CStr("\n");
  AppendTo(m_path, line.c_str(), m_flush != 0);
}

void Log::WriteRaw(const CStr& message) {
  if (!m_open) return;
  AppendTo(m_path, message.c_str(), m_flush != 0);
}

bool Log::Close() {
  // A repeated call adds no second closing banner, so the destructor may follow an explicit Close.
  if (!m_open) return true;
  CStr line = CStr(kCloseLead) + TimeText() + CStr(kCloseTail) + CStr("\n\n\n\n\n");
  AppendTo(m_path, line.c_str(), m_flush != 0);
  m_open = 0;
  return true;
}

// The result lives in one static buffer that the next call overwrites, so Write builds its line
// from it at once.
const char* Log::FormatPrefix(int32_t kind) {
  static char prefix[1024 + 128];
  std::tm local = LocalNow();
  int used = std::snprintf(prefix, sizeof(prefix), "%s%20s[%04d]%02d/%02d %02d:%02d:%02d ", KindText(kind),
                           BaseName(m_file), m_line, local.tm_mday, local.tm_mon + 1, local.tm_hour, local.tm_min,
                           local.tm_sec);
  if (used < 0 || used >= static_cast<int>(sizeof(prefix))) return prefix;
  int indent = m_indent < kMaxIndent ? m_indent : kMaxIndent;
  if (indent < 0) indent = 0;
  // The indent is cut to leave one byte for the terminator: after a 200-character stamp, 1152 -
  // 200 - 1 allows 951 spaces.
  if (used + indent >= static_cast<int>(sizeof(prefix))) indent = static_cast<int>(sizeof(prefix)) - used - 1;
  char* column = prefix + used;
  std::memset(column, ' ', static_cast<std::size_t>(indent));
  column[indent] = '\0';
  if (indent > 1 && m_indentStep > 0) {
    const char bar = m_barStyle ? static_cast<char>(0xB3) : '|';
    // An indent of 8 with a step of 4 puts bars in columns 1 and 5. The step must be positive or
    // the loop would not advance.
    for (int i = 1; i < indent; i += m_indentStep) column[i] = bar;
  }
  return prefix;
}

namespace vok {

void LogWrite(const char* file, int line, int32_t kind, const CStr& message) {
  Log* log = g_Kernel ? g_Kernel->m_Log : nullptr;
  if (!log || !log->m_open) return;
  log->m_file = file;
  log->m_line = line;
  log->Write(message, kind);
}

void LogWriteF(const char* file, int line, int32_t kind, const char* fmt, ...) {
  Log* log = g_Kernel ? g_Kernel->m_Log : nullptr;
  if (!log || !log->m_open) return;
  char text[1056];
  va_list args;
  va_start(args, fmt);
  // Longer texts are cut to 1055 characters plus the terminator.
  std::vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  LogWrite(file, line, kind, CStr(text));
}

}  // namespace vok
