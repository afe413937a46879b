/*
 * Collects characters in a fixed buffer and hands them to write(2). Strings and digits alike pass
 * through Put, which flushes a full buffer before storing; the number methods differ only in the
 * sign, base and padding they give Digits. FormatNumber and JoinText bypass the buffer and fill
 * the caller's array, cutting what does not fit.
 */
#include "platform/crash/CrashText.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace plat {

namespace {

const char kUpperDigits[] = "0123456789ABCDEF";
const char kLowerDigits[] = "0123456789abcdef";

}  // namespace

// A null pointer writes nothing, which keeps strlen from reading it.
CrashText& CrashText::Text(const char* text) { return Text(text, text ? std::strlen(text) : 0); }

CrashText& CrashText::Text(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) Put(text[i]);
  return *this;
}

CrashText& CrashText::Unsigned(uint64_t value, int width) { return Digits(value, 10, width, ' ', kUpperDigits); }

CrashText& CrashText::Integer(int64_t value) {
  if (value < 0) return Signed(value);
  return Digits(static_cast<uint64_t>(value), 10, 0, '0', kUpperDigits);
}

CrashText& CrashText::Signed(int64_t value) {
  Put(value < 0 ? '-' : '+');
  // Negating as unsigned keeps the smallest int64_t defined: it gives 9223372036854775808, where
  // -value would overflow.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return Digits(magnitude, 10, 0, '0', kUpperDigits);
}

CrashText& CrashText::Hex(uint64_t value, int minDigits) { return Digits(value, 16, minDigits, '0', kUpperDigits); }

CrashText& CrashText::LowerHex(uint64_t value, int minDigits) {
  return Digits(value, 16, minDigits, '0', kLowerDigits);
}

CrashText& CrashText::Digits(uint64_t value, unsigned base, int minDigits, char pad, const char* digitSet) {
  char digits[64];
  int count = 0;
  // Runs at least once, so zero prints as "0". Digits come out lowest first and are written
  // backwards after the padding: 0x2A with four digits becomes "002A".
  do {
    digits[count++] = digitSet[value % base];
    value /= base;
  } while (value != 0);
  for (int i = count; i < minDigits && i < 64; ++i) Put(pad);
  while (count > 0) Put(digits[--count]);
  return *this;
}

void CrashText::Put(char c) {
  if (m_used == kCapacity) Flush();
  m_buffer[m_used++] = c;
}

void CrashText::Flush() {
  size_t done = 0;
  // An interrupted write is retried and a partial one continued. On another error the remaining
  // characters are dropped, and m_used is reset regardless, so Put has room again.
  while (m_fd >= 0 && done < m_used) {
    const ssize_t written = write(m_fd, m_buffer + done, m_used - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  m_used = 0;
}

void CrashText::FormatNumber(uint64_t value, int minDigits, char* out, size_t capacity) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  size_t length = 0;
  // The spare position is for the NUL. With minDigits 4, 7 becomes "0007" and 12345 stays whole if
  // it fits.
  for (int i = count; i < minDigits && length + 1 < capacity; ++i) out[length++] = '0';
  while (count > 0 && length + 1 < capacity) out[length++] = digits[--count];
  if (capacity > 0) out[length] = '\0';
}

size_t JoinText(char* out, size_t capacity, const char* const* pieces, size_t count) {
  size_t length = 0;
  for (size_t i = 0; i < count && capacity > 0; ++i) {
    for (const char* c = pieces[i]; c && *c && length + 1 < capacity; ++c) out[length++] = *c;
  }
  if (capacity > 0) out[length] = '\0';
  return length;
}

}  // namespace plat
