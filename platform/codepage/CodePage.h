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

// What stands in for a character a page cannot show, in either direction.
constexpr char16_t kDefaultChar = u'?';

// Room enough for any conversion of that many bytes into units, or of units into bytes
// (UTF-8 takes up to 3 bytes a unit; stateful pages add shift sequences on top). A caller
// that converts into room this large needs no count first.
constexpr std::size_t MostUnitsFor(std::size_t bytes) { return bytes * 2 + 2; }
constexpr std::size_t MostBytesFor(std::size_t units) { return units * 8 + 8; }

// Converts srcLen bytes (-1: up to and including the terminator) into dst, which holds
// dstCap units. With dst null, returns the units needed. 0 when the page is unknown or the
// text does not fit. Bytes the page does not define become kDefaultChar; usedDefault, when
// given, tells whether that happened.
int MultiByteToWide(CodePage page, const char* src, int srcLen, char16_t* dst, int dstCap,
                    bool* usedDefault = nullptr);
// The same from srcLen UTF-16 units (-1: up to and including the terminator) to bytes. A
// character the page cannot show (a surrogate pair counts as one) becomes kDefaultChar.
int WideToMultiByte(CodePage page, const char16_t* src, int srcLen, char* dst, int dstCap,
                    bool* usedDefault = nullptr);

}  // namespace plat
