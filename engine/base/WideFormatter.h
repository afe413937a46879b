#pragma once
// printf-style formatting into a fixed buffer of UTF-16 units, for CStrW::Format. There is no
// standard printf for char16_t, so directives are read here: text and characters are written
// unit by unit, numbers go through the C library's narrow formatting and are widened (its
// output is ASCII in the "C" locale).
//
// Conventions are those of the wide printf the engine's texts were written for:
//   %s %c      wide text / character (char16_t), also with the l or w modifier
//   %hs %hc    8-bit text / character in the ANSI code page, also %S and %C
//   %d %i %u %o %x %X %f %F %e %E %g %G %a %A %p %%  as in printf, with the modifiers
//              hh h l ll L z j t and I64 I32 I
// Flags, width and precision (also as *) work as in printf. An unknown directive is copied
// as it stands and takes no argument. Output that does not fit is cut; the buffer is always
// terminated.

#include <cstdarg>

class WideFormatter {
 public:
  // capacity: units of the buffer, terminator included; at least 1.
  WideFormatter(char16_t* out, int capacity);
  // Returns the number of units written, terminator excluded.
  int Run(const char16_t* fmt, va_list args);

 private:
  struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    int width = -1;
    int precision = -1;
    char length[3] = {};
    char16_t conversion = 0;
  };

  const char16_t* Parse(const char16_t* p, Directive& d);
  bool ReadCount(const char16_t*& p, int& value);
  const char16_t* ReadLength(const char16_t* p, Directive& d);
  void Emit(const Directive& d);
  void EmitText(const Directive& d, bool wide);
  void EmitChar(const Directive& d, bool wide);
  void EmitNarrow(const Directive& d, const char* text, int bytes);
  void EmitSigned(const Directive& d);
  void EmitUnsigned(const Directive& d);
  void EmitFloat(const Directive& d);
  void EmitPointer(const Directive& d);
  // The narrow printf directive for d with the given length modifier.
  void NarrowSpec(const Directive& d, const char* length, char (&pattern)[40]) const;
  template <typename T>
  void PutNumber(const char* pattern, T value);
  void PutPadded(const Directive& d, const char16_t* text, int len);
  void PutAscii(const char* text, int len);
  void Put(char16_t c);

  char16_t* m_out;
  int m_capacity;
  int m_length = 0;
  va_list m_args;
};
