#pragma once
// CrashText: text put together inside a signal handler. It never allocates and calls nothing
// that takes a lock: the characters go into a fixed buffer, which is written to a descriptor
// with write(2) whenever it fills and when Flush is called.

#include <cstddef>
#include <cstdint>

namespace plat {

class CrashText {
 public:
  // Writes go to fd; a negative fd drops them.
  explicit CrashText(int fd) : m_fd(fd) {}
  ~CrashText() { Flush(); }
  CrashText(const CrashText&) = delete;
  CrashText& operator=(const CrashText&) = delete;

  CrashText& Text(const char* text);
  CrashText& Text(const char* text, size_t length);
  // Decimal, right-aligned in width characters (padded with spaces).
  CrashText& Unsigned(uint64_t value, int width = 0);
  // Decimal, with a minus sign when negative.
  CrashText& Integer(int64_t value);
  // Decimal with a sign always written, as printf's "%+ld".
  CrashText& Signed(int64_t value);
  // Upper-case hexadecimal digits, at least minDigits of them (leading zeros).
  CrashText& Hex(uint64_t value, int minDigits);
  // Lower-case, otherwise as Hex.
  CrashText& LowerHex(uint64_t value, int minDigits);
  void Flush();

  // value in decimal with at least minDigits digits (leading zeros), NUL-ended, into out.
  static void FormatNumber(uint64_t value, int minDigits, char* out, size_t capacity);

 private:
  static constexpr size_t kCapacity = 4096;

  CrashText& Digits(uint64_t value, unsigned base, int minDigits, char pad, const char* digitSet);
  void Put(char c);

  int m_fd;
  size_t m_used = 0;
  char m_buffer[kCapacity];
};

// Copies up to capacity - 1 characters of the pieces into out, ends it with NUL and returns
// its length. Safe inside a signal handler.
size_t JoinText(char* out, size_t capacity, const char* const* pieces, size_t count);

}  // namespace plat
