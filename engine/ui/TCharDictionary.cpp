#include "engine/ui/TCharDictionary.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/CodePageInfo.h"

namespace {

constexpr const char* kWindowsPrefix = "windows-";
constexpr int kFirstCode = 32;
constexpr int kLastCode = 255;
// Larger numbers name no code page.
constexpr uint32_t kMaxCodePage = 0xFFFF;

// One byte of the page as a character. A byte the page leaves undefined keeps its own value,
// as the system's converter does, so that every one of the 224 positions holds a character.
char16_t ByteToChar(plat::CodePage page, char byte) {
  char16_t out[2] = {};
  bool undefined = false;
  if (plat::MultiByteToWide(page, &byte, 1, out, 2, &undefined) == 1 && !undefined) return out[0];
  return static_cast<char16_t>(static_cast<unsigned char>(byte));
}

// Converting the 224 bytes one by one is slow and the result depends on the ANSI page
// alone: the table is made again only when the page has changed since it was last made.
CStrW DefaultChars() {
  static std::mutex lock;
  static char page[64] = "";
  static char16_t chars[kLastCode - kFirstCode + 2] = {};
  const std::lock_guard<std::mutex> hold(lock);
  const char* current = plat::GetAnsiCodePageName();
  if (std::strcmp(page, current) != 0) {
    for (int code = kFirstCode; code <= kLastCode; ++code) {
      chars[code - kFirstCode] = ByteToChar(plat::CP_ACP, static_cast<char>(code));
    }
    std::snprintf(page, sizeof(page), "%s", current);
  }
  return CStrW(chars);
}

// The decimal digits at the start of text; 0 when there are none or the number is too large.
uint32_t LeadingNumber(const char* text) {
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint32_t>(*text - '0');
    if (value > kMaxCodePage) return 0;
  }
  return value;
}

// "windows-1251" and "1251" both name page 1251; anything without a number names none (0).
plat::CodePage CodePageOfText(const CStr& codePage) {
  // The number starts at the ninth character wherever the prefix stands in the text.
  if (codePage.find(kWindowsPrefix, 0) >= 0) return LeadingNumber(codePage.c_str() + std::strlen(kWindowsPrefix));
  return LeadingNumber(codePage.c_str());
}

ref_ptr<XmlDocument> ParseFile(const CStr& path) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, CStr("TCharDictionary: can't open file ") + path + " for read.");
    return {};
  }
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  const bool parsed = document && document->Load(stream.get());
  stream->Close();
  if (!parsed) {
    const char* error = document ? document->GetError() : nullptr;
    VOK_LOG(LOG_INFO, CStr("TCharDictionary: error - cannot parse ") + path + " (" + (error ? error : "") + ") ");
    return {};
  }
  return document;
}

}  // namespace

TCharDictionary::TCharDictionary() : m_chars(DefaultChars()) {}

bool TCharDictionary::Load(const CStr& path) {
  ref_ptr<XmlDocument> document = ParseFile(path);
  if (!document) return false;
  m_path = path;
  ref_ptr<XmlNode> element = document->CreateNode(XML_NONE, nullptr);
  if (!element || !document->FirstChild(element.get(), "Dictionary")) {
    VOK_LOG(LOG_INFO, CStr("TCharDictionary: file ") + path + " is empty");
    return false;
  }
  // Work on copies: a load that fails further down leaves the dictionary as it was.
  CStr codePage = m_codePage;
  CStr charSet = m_charSet;
  GetXmlAttribute(codePage, element.get(), "codePage");
  GetXmlAttribute(charSet, element.get(), "charSet");
  if (codePage.empty() || charSet.empty()) {
    VOK_LOG(LOG_INFO, "TCharDictionary: warning - code page or charset was not specified; use CP_ACP");
    codePage = "CP_ACP";
  }
  CStr chars;
  GetXmlAttribute(chars, element.get(), "chars");

  plat::CodePage page = CodePageOfText(codePage);
  if (page == 0) {
    VOK_LOG(LOG_INFO, CStr("TCharDictionary -- code page is not supported : ") + codePage +
                          " forcing ANSI, some chars will be not available");
  }
  plat::CodePageInfo info;
  if (!plat::GetCodePageInfo(page, info)) {
    VOK_LOG(LOG_INFO, CStr("TCharDictionary: error - code page ") + codePage + " is unknown; " + path + " is skipped");
    return false;
  }
  if (info.maxCharSize < 2) {
    VOK_LOG(LOG_INFO, CStr("TCharDictionary: warning - code page ") + codePage + " is already single-byted");
  }
  // A font's glyph list follows these positions one by one: a byte the page does not define
  // must not slip in as a default character.
  CStrW added;
  bool undefined = false;
  if (!chars.empty() && (added.FromCStr(chars, info.codePage, &undefined).empty() || undefined)) {
    VOK_LOG(LOG_INFO, CStr("TCharDictionary: error - chars of ") + path + " are not valid in code page " + codePage);
    return false;
  }
  m_chars += added;
  m_codePage = codePage;
  m_charSet = charSet;
  VOK_LOG(LOG_INFO, CStr("TCharDictionary was successfully loaded from file ") + path);
  return true;
}

TCharDictionary& GetCharDictionary() {
  static TCharDictionary dictionary;
  return dictionary;
}
