#pragma once
// Multi-byte and wide (UTF-16) conversion with a code page, on iconv.
// A code page is a Windows code-page number; CP_ACP stands for the configured ANSI page
// (SetAnsiCodePage, "windows-1251" until set), CP_UTF8 for UTF-8.

#include <cstddef>
#include <cstdint>

namespace plat {

using CodePage = uint32_t;
constexpr CodePage CP_ACP = 0;
constexpr CodePage CP_UTF8 = 65001;

// Sets the page CP_ACP stands for, by iconv name ("windows-1251") or number ("1252");
// false (and nothing changed) when iconv does not know it.
bool SetAnsiCodePage(const char* name);
const char* GetAnsiCodePageName();
// The number of a page name ("windows-1251" -> 1251), 0 when it has none.
CodePage CodePageNumber(const char* name);

// Converts srcLen bytes (-1: up to and including the terminator) into dst, which holds
// dstCap units. With dst null, returns the units needed. 0 when the text cannot be
// converted or does not fit.
int MultiByteToWide(CodePage page, const char* src, int srcLen, char16_t* dst, int dstCap);
// The same from srcLen UTF-16 units (-1: up to and including the terminator) to bytes.
// No default character: a unit the page cannot show fails the conversion.
int WideToMultiByte(CodePage page, const char16_t* src, int srcLen, char* dst, int dstCap);

}  // namespace plat
