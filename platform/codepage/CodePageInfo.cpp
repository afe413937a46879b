/*
 * Describes a code page with the help of iconv. A page number becomes an iconv name, or for CP_ACP
 * the configured name is read back into a number, and a trial opening of a converter to UTF-16LE
 * decides whether the page is known. Width and lead bytes come from the table here, not from
 * iconv.
 */
#include "platform/codepage/CodePageInfo.h"

#include <iconv.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

namespace {

struct DoubleBytePage {
  CodePage page;
  uint8_t leadBytes[4];
};

// The double-byte pages and their lead-byte ranges.
constexpr DoubleBytePage kDoubleBytePages[] = {
    {932, {0x81, 0x9F, 0xE0, 0xFC}},
    {936, {0x81, 0xFE, 0, 0}},
    {949, {0x81, 0xFE, 0, 0}},
    {950, {0x81, 0xFE, 0, 0}},
};

bool IsWindowsPage(CodePage page) { return page == 874 || (page >= 1250 && page <= 1258); }

// The number an iconv name stands for; 0 when it names no numbered page.
CodePage NumberOfName(const char* name) {
  if (strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0) return CP_UTF8;
  const char* digits = nullptr;
  if (strncasecmp(name, "windows-", 8) == 0) digits = name + 8;
  if (strncasecmp(name, "CP", 2) == 0) digits = name + 2;
  // A name with neither prefix is read as a bare number: "1252" gives 1252, while "KOI8-R" gives 0
  // because strtoul finds no leading digit.
  if (!digits || !*digits) return static_cast<CodePage>(std::strtoul(name, nullptr, 10));
  return static_cast<CodePage>(std::strtoul(digits, nullptr, 10));
}

std::string NameOfNumber(CodePage page) {
  if (page == CP_UTF8) return "UTF-8";
  // Pages 874 and 1250 to 1258 take the long prefix: 1252 becomes "windows-1252", but 932 becomes
  // "CP932".
  if (IsWindowsPage(page)) return "windows-" + std::to_string(page);
  return "CP" + std::to_string(page);
}

bool ConverterKnows(const std::string& name) {
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

}  // namespace

bool GetCodePageInfo(CodePage page, CodePageInfo& info) {
  std::string name = page == CP_ACP ? std::string(GetAnsiCodePageName()) : NameOfNumber(page);
  if (!ConverterKnows(name)) return false;
  CodePageInfo filled;
  filled.codePage = page == CP_ACP ? NumberOfName(name.c_str()) : page;
  filled.maxCharSize = filled.codePage == CP_UTF8 ? 4 : 1;
  for (const DoubleBytePage& dbcs : kDoubleBytePages) {
    if (dbcs.page != filled.codePage) continue;
    filled.maxCharSize = 2;
    // Only four bytes are copied. The rest of filled.leadBytes stays zero and so supplies the
    // ending pair: 932 yields 81 9F E0 FC 00 00.
    std::memcpy(filled.leadBytes, dbcs.leadBytes, sizeof dbcs.leadBytes);
  }
  filled.defaultChar[0] = static_cast<uint8_t>(kDefaultChar);
  filled.unicodeDefaultChar = kDefaultChar;
  std::snprintf(filled.name, sizeof filled.name, "%s", name.c_str());
  info = filled;
  return true;
}

}  // namespace plat
