/*
 * Formats printf-style text into a fixed UTF-16 buffer. Run copies plain units and, at each '%',
 * lets Parse fill a Directive, which Emit hands to the routine for its conversion. The argument
 * list is shared state: star widths, star precisions and values are taken from it strictly in the
 * order of the format. Numbers pass through a rebuilt narrow pattern and snprintf, text is padded
 * here, and all output ends in Put, which enforces the capacity.
 */
#include "engine/base/WideFormatter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/codepage/CodePage.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The zero test is needed because strchr also finds the terminator, which would make the end of
// the format match any set. The 0x80 limit keeps the cast from folding other characters into
// ASCII: U+0125 would become '%'.
bool Is(char16_t c, const char* set) { return c != 0 && c < 0x80 && std::strchr(set, static_cast<char>(c)); }

}  // namespace

WideFormatter::WideFormatter(char16_t* out, int capacity) : m_out(out), m_capacity(capacity) {}

int WideFormatter::Run(const char16_t* fmt, va_list args) {
  // The copy lets all helpers draw from one list through the member and must be paired with the
  // va_end below.
  va_copy(m_args, args);
  for (const char16_t* p = fmt ? fmt : u""; *p;) {
    if (*p != u'%') {
      Put(*p++);
      continue;
    }
    Directive d;
    // Kept so that a directive that fails can be copied as text. For "%5y" this yields "%5", and
    // the main loop then takes the y as an ordinary unit.
    const char16_t* start = p;
    p = Parse(p + 1, d);
    if (d.conversion) {
      ++p;
      Emit(d);
      continue;
    }
    // Unknown or unfinished directive: shown as written.
    while (start < p) Put(*start++);
  }
  va_end(m_args);
  // There is always room, since Put never fills the last unit.
  m_out[m_length] = 0;
  return m_length;
}

// Reads flags, width, precision and length after the '%'. Leaves d.conversion 0 and p on the
// offending unit when the directive is not one this formatter knows.
const char16_t* WideFormatter::Parse(const char16_t* p, Directive& d) {
  // Flags come in any order and may repeat. A leading 0 is consumed here, so "%05d" gives the zero
  // flag and width 5.
  for (; Is(*p, "-+ 0#"); ++p) {
    d.left |= *p == u'-';
    d.plus |= *p == u'+';
    d.space |= *p == u' ';
    d.zero |= *p == u'0';
    d.alternate |= *p == u'#';
  }
  int width = 0;
  if (ReadCount(p, width)) {
    // A negative width from the arguments means left-justified, as in printf.
    d.left |= width < 0;
    d.width = width < 0 ? -width : width;
  }
  if (*p == u'.') {
    ++p;
    // A '.' without a number means precision 0, not none, so the result of ReadCount can be
    // ignored.
    int precision = 0;
    ReadCount(p, precision);
    // A negative precision from the arguments counts as none.
    d.precision = precision < 0 ? -1 : precision;
  }
  p = ReadLength(p, d);
  // The letter n is not in the set, so "%n" is shown as written and never stores through an
  // argument.
  if (Is(*p, "diuoxXfFeEgGaApcsSC%")) d.conversion = *p;
  return p;
}

// A width or precision: digits, or '*' taken from the arguments; false when absent. Values
// are kept within the buffer's capacity, more could never be shown.
bool WideFormatter::ReadCount(const char16_t*& p, int& value) {
  long count = 0;
  if (*p == u'*') {
    ++p;
    count = va_arg(m_args, int);
  } else if (IsDigit(*p)) {
    // Growth stops once the count reaches the capacity, which rules out overflow, but all digits
    // are still consumed. With capacity 100, "12345" goes 1, 12, 123, stays there and is cut to
    // 100 below.
    for (; IsDigit(*p); ++p) count = count < m_capacity ? count * 10 + (*p - u'0') : count;
  } else {
    return false;
  }
  if (count > m_capacity) count = m_capacity;
  // Only a star argument can be negative. Limiting it here also lets Parse negate the width
  // without overflow.
  if (count < -m_capacity) count = -m_capacity;
  value = static_cast<int>(count);
  return true;
}

const char16_t* WideFormatter::ReadLength(const char16_t* p, Directive& d) {
  auto set = [&d](char first, char second) {
    d.length[0] = first;
    d.length[1] = second;
  };
  // The longer forms must be tried before the bare I, which would otherwise leave "64" to be read
  // as the conversion.
  if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
    set('l', 'l');
    return p + 3;
  }
  // The length stays empty, so the value is fetched as a plain int.
  if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') return p + 3;
  if (p[0] == u'I') {
    set('z', 0);
    return p + 1;
  }
  if (p[0] == u'w') {
    set('l', 0);
    return p + 1;
  }
  // Doubled letters come before single ones; otherwise "lld" would be read as l with a second l as
  // its conversion.
  if ((p[0] == u'h' || p[0] == u'l') && p[1] == p[0]) {
    set(static_cast<char>(p[0]), static_cast<char>(p[0]));
    return p + 2;
  }
  if (Is(p[0], "hlLzjt")) {
    set(static_cast<char>(p[0]), 0);
    return p + 1;
  }
  return p;
}

void WideFormatter::Emit(const Directive& d) {
  // Lower-case s and c are wide unless marked h, while S and C are narrow unless marked l or w.
  // Only the first letter of the modifier counts.
  bool narrowModifier = d.length[0] == 'h';
  bool wideModifier = d.length[0] == 'l';
  switch (d.conversion) {
    case u'%': Put(u'%'); return;
    case u's': EmitText(d, !narrowModifier); return;
    case u'S': EmitText(d, wideModifier); return;
    case u'c': EmitChar(d, !narrowModifier); return;
    case u'C': EmitChar(d, wideModifier); return;
    case u'p': EmitPointer(d); return;
    case u'd':
    case u'i': EmitSigned(d); return;
    case u'u':
    case u'o':
    case u'x':
    case u'X': EmitUnsigned(d); return;
    // Parse lets no other letters through, so what is left here are the floating-point
    // conversions.
    default: EmitFloat(d); return;
  }
}

void WideFormatter::EmitText(const Directive& d, bool wide) {
  if (!wide) {
    const char* text = va_arg(m_args, const char*);
    if (!text) text = "(null)";
    // With a precision the scan stops at that many bytes, so such a text need not be terminated.
    std::size_t limit = d.precision < 0 ? SIZE_MAX : static_cast<std::size_t>(d.precision);
    EmitNarrow(d, text, static_cast<int>(strnlen(text, limit)));
    return;
  }
  const char16_t* text = va_arg(m_args, const char16_t*);
  if (!text) text = u"(null)";
  int len = 0;
  while (text[len] && (d.precision < 0 || len < d.precision)) ++len;
  PutPadded(d, text, len);
}

void WideFormatter::EmitChar(const Directive& d, bool wide) {
  // A character passed through variable arguments is promoted to int and must be fetched as one.
  int value = va_arg(m_args, int);
  if (!wide) {
    char byte = static_cast<char>(value);
    EmitNarrow(d, &byte, 1);
    return;
  }
  char16_t unit = static_cast<char16_t>(value);
  PutPadded(d, &unit, 1);
}

// 8-bit text goes through the ANSI code page; a byte the page does not define shows as "?".
void WideFormatter::EmitNarrow(const Directive& d, const char* text, int bytes) {
  std::u16string wide;
  if (bytes > 0) {
    // The first call only counts the units, the second fills the string sized from that count.
    int units = plat::MultiByteToWide(plat::CP_ACP, text, bytes, nullptr, 0);
    wide.resize(static_cast<std::size_t>(units));
    if (units > 0) plat::MultiByteToWide(plat::CP_ACP, text, bytes, wide.data(), units);
  }
  PutPadded(d, wide.data(), static_cast<int>(wide.size()));
}

// Every integer is widened to (unsigned) long long, after the cut its modifier asks for, so
// one narrow directive serves all widths.
void WideFormatter::EmitSigned(const Directive& d) {
  // The argument must be fetched with the exact type the caller passed, or the later ones go out
  // of step. The types below int arrive promoted and are cut here: "%hhd" with 300 shows 44.
  std::string length = d.length;
  long long value = 0;
  if (length == "hh") value = static_cast<signed char>(va_arg(m_args, int));
  else if (length == "h") value = static_cast<short>(va_arg(m_args, int));
  else if (length == "l") value = va_arg(m_args, long);
  else if (length == "ll") value = va_arg(m_args, long long);
  else if (length == "z" || length == "t") value = va_arg(m_args, std::ptrdiff_t);
  else if (length == "j") value = va_arg(m_args, intmax_t);
  else value = va_arg(m_args, int);
  char pattern[40];
  NarrowSpec(d, "ll", pattern);
  PutNumber(pattern, value);
}

void WideFormatter::EmitUnsigned(const Directive& d) {
  std::string length = d.length;
  unsigned long long value = 0;
  // The cut is unsigned here, so -1 shows as 255 with "%hhu".
  if (length == "hh") value = static_cast<unsigned char>(va_arg(m_args, unsigned int));
  else if (length == "h") value = static_cast<unsigned short>(va_arg(m_args, unsigned int));
  else if (length == "l") value = va_arg(m_args, unsigned long);
  else if (length == "ll") value = va_arg(m_args, unsigned long long);
  else if (length == "z" || length == "t") value = va_arg(m_args, std::size_t);
  else if (length == "j") value = va_arg(m_args, uintmax_t);
  else value = va_arg(m_args, unsigned int);
  char pattern[40];
  NarrowSpec(d, "ll", pattern);
  PutNumber(pattern, value);
}

void WideFormatter::EmitFloat(const Directive& d) {
  char pattern[40];
  // Only L changes the type fetched; other modifiers still read a double.
  if (d.length[0] == 'L') {
    NarrowSpec(d, "L", pattern);
    PutNumber(pattern, va_arg(m_args, long double));
    return;
  }
  NarrowSpec(d, "", pattern);
  PutNumber(pattern, va_arg(m_args, double));
}

void WideFormatter::EmitPointer(const Directive& d) {
  char pattern[40];
  NarrowSpec(d, "", pattern);
  PutNumber(pattern, va_arg(m_args, void*));
}

// Turns "%-8.3hd" into "%-8.3lld", for example. Unset width and precision leave empty strings. The
// longest result, five flags and both numbers included, takes 33 bytes with its terminator, so 40
// suffice.
void WideFormatter::NarrowSpec(const Directive& d, const char* length, char (&pattern)[40]) const {
  char flags[6] = {};
  int n = 0;
  if (d.left) flags[n++] = '-';
  if (d.plus) flags[n++] = '+';
  if (d.space) flags[n++] = ' ';
  if (d.zero) flags[n++] = '0';
  if (d.alternate) flags[n++] = '#';
  char width[12] = {};
  char precision[13] = {};
  if (d.width >= 0) std::snprintf(width, sizeof(width), "%d", d.width);
  if (d.precision >= 0) std::snprintf(precision, sizeof(precision), ".%d", d.precision);
  std::snprintf(pattern, sizeof(pattern), "%%%s%s%s%s%c", flags, width, precision, length, static_cast<char>(d.conversion));
}

template <typename T>
void WideFormatter::PutNumber(const char* pattern, T value) {
  // Short numbers avoid the heap. Longer ones are formatted again into a string of the reported
  // size: "%f" with 1e300 needs 308 characters.
  char local[128];
  int n = std::snprintf(local, sizeof(local), pattern, value);
  // A failed conversion adds nothing to the output.
  if (n < 0) return;
  if (n < static_cast<int>(sizeof(local))) {
    PutAscii(local, n);
    return;
  }
  std::string large(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(large.data(), large.size(), pattern, value);
  PutAscii(large.data(), n);
}

void WideFormatter::PutPadded(const Directive& d, const char16_t* text, int len) {
  // Width is counted in UTF-16 units. Padding is always spaces here, as the zero flag only reaches
  // numbers, through their pattern.
  int pad = d.width > len ? d.width - len : 0;
  if (!d.left) {
    for (int i = 0; i < pad; ++i) Put(u' ');
  }
  for (int i = 0; i < len; ++i) Put(text[i]);
  if (d.left) {
    for (int i = 0; i < pad; ++i) Put(u' ');
  }
}

void WideFormatter::PutAscii(const char* text, int len) {
  // The step through unsigned char keeps bytes from 0x80 up from being sign-extended into 0xFFxx
  // units.
  for (int i = 0; i < len; ++i) Put(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
}

void WideFormatter::Put(char16_t c) {
  // Units past the limit are dropped without advancing m_length. With capacity 4, "abcdef" leaves
  // "abc" and Run returns 3, the length after the cut.
  if (m_length < m_capacity - 1) m_out[m_length++] = c;
}
