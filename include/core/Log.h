#pragma once
// The program's text log "ostragar.log": one line per message with a two-character kind,
// the source file and line that wrote it, the local date and time and an indentation.
// The file is opened anew for every line, so the log survives a crash up to its last line.

#include <cstdint>

#include "core/stringvok.h"

// Message kinds. The program writes LOG_INFO, LOG_WARN and LOG_ERROR only.
enum LogKind : int32_t {
  LOG_SEND = 1,
  LOG_RECEIVE = 2,
  LOG_FATAL = 4,
  LOG_DEBUG = 16,
  LOG_INFO = 18,
  LOG_WARN = 20,
  LOG_ERROR = 24,
  LOG_NOTICE = 32,
  LOG_ASSERT = -1,
};

class Log {
 public:
  Log() = default;
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  bool Open(const char* fileName, bool flush);
  void Write(const CStr& message, int32_t kind);
  void WriteRaw(const CStr& message);
  bool Close();
  // The prefix of one line; valid until the next call.
  const char* FormatPrefix(int32_t kind);

  uint8_t m_open = 0;
  CStr m_path;
  int32_t m_line = 0;
  CStr m_file;
  int32_t m_mask = -1;
  int32_t m_indent = 0;
  int32_t m_indentStep = 4;
  uint8_t m_barStyle = 0;
  uint8_t m_flush = 1;
};

namespace vok {
// Stores the source location in the Kernel's log and writes the message; nothing before the
// log is opened.
void LogWrite(const char* file, int line, int32_t kind, const CStr& message);
void LogWriteF(const char* file, int line, int32_t kind, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
}  // namespace vok

#define VOK_LOG(kind, message) ::vok::LogWrite(__FILE__, __LINE__, (kind), (message))
#define VOK_LOGF(kind, ...) ::vok::LogWriteF(__FILE__, __LINE__, (kind), __VA_ARGS__)
