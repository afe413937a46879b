#pragma once
// What a code page is: its number and name, the most bytes one character takes, the
// character that stands in for one the page cannot show, and the lead bytes of double-byte
// characters.

#include <cstdint>

#include "platform/codepage/CodePage.h"

namespace plat {

struct CodePageInfo {
  uint32_t maxCharSize = 0;
  uint8_t defaultChar[2] = {};
  // Pairs of first and last lead byte, ended by a zero pair.
  uint8_t leadBytes[12] = {};
  char16_t unicodeDefaultChar = 0;
  CodePage codePage = 0;
  char name[260] = {};
};

// Fills info for the page; CP_ACP describes the configured ANSI page. False, with info
// untouched, when the page is unknown to the converter.
bool GetCodePageInfo(CodePage page, CodePageInfo& info);

}  // namespace plat
