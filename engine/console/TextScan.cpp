/*
 * Reads one number per call and leaves the cursor behind it, so repeated calls can walk a list
 * such as a colour's components.
 */
#include "engine/console/TextScan.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace vok::console {

namespace {

bool SkipSpace(const char*& text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  return *text != '\0';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ScanInt(const char*& text, int32_t& value) {
  if (!SkipSpace(text)) return -1;
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // The cursor has not passed the sign yet, so "-x" leaves it on the minus.
  if (!IsDigit(*p)) return 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; IsDigit(*p); ++p) {
    // Growth stops at the limit so int64 cannot overflow, while the remaining digits are still
    // consumed.
    if (magnitude < kLimit) magnitude = magnitude * 10 + (*p - '0');
  }
  if (magnitude > kLimit) magnitude = kLimit;
  int64_t signedValue = negative ? -magnitude : magnitude;
  // 2147483648 becomes 2147483647, but -2147483648 fits and is kept.
  if (signedValue > std::numeric_limits<int32_t>::max()) signedValue = std::numeric_limits<int32_t>::max();
  value = static_cast<int32_t>(signedValue);
  text = p;
  return 1;
}

int ScanFloat(const char*& text, float& value) {
  if (!SkipSpace(text)) return -1;
  char* end = nullptr;
  const float read = std::strtof(text, &end);
  if (end == text) return 0;
  value = read;
  text = end;
  return 1;
}

}  // namespace vok::console
