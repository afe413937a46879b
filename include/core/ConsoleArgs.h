#pragma once
// ConsoleArgs: a console line split into tokens at a separator (always a space in the
// engine). Token 0 is the command or variable name.
//
// A token that starts with a double quote runs to the next double quote, spaces included;
// counting and numbering still split at every separator, so a quoted token of several
// words also occupies the following token numbers. For the line
//   conScript "a b"
// Count is 3, Get(1) is «a b» and Get(2) is «b"».

#include <cstdint>

class ConsoleArgs {
 public:
  static constexpr int32_t kGetBufferSize = 1024;

  explicit ConsoleArgs(const char* text);
  ~ConsoleArgs();
  ConsoleArgs(const ConsoleArgs&) = delete;
  ConsoleArgs& operator=(const ConsoleArgs&) = delete;

  // Runs of non-separators, at least 1. Computed once: a later call with another separator
  // answers from the first count.
  int32_t Count(char separator = ' ') const;
  // Token index into buffer, at most size - 1 characters, always terminated; empty when
  // there is no such token. Returns buffer.
  char* GetToken(int32_t index, char* buffer, int32_t size, char separator = ' ') const;
  // GetToken into a buffer of this object: valid until the next Get on it.
  const char* Get(int32_t index, char separator = ' ') const;
  // The token read as a decimal integer; 0 when missing or not a number.
  int32_t GetInt(int32_t index, char separator = ' ') const;

 private:
  char* m_text;
  mutable int32_t m_count = 0;
  mutable char m_buffer[kGetBufferSize];
};
