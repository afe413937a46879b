#include "platform/codepage/CodePage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace plat {

namespace {

std::mutex g_ansiLock;
char g_ansiName[64] = "WINDOWS-1251";

std::string IconvName(CodePage page) {
  if (page == CP_UTF8) return "UTF-8";
  if (page == CP_ACP) {
    std::lock_guard<std::mutex> hold(g_ansiLock);
    return g_ansiName;
  }
  return "CP" + std::to_string(page);
}

bool IconvKnows(const char* name) {
  iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Opening a converter costs far more than converting a short text: each thread keeps the
// converters it opened, a few pairs of encodings at a time, until it ends. The cache holds
// no memory of the heap, so a conversion leaves no block behind.
class ConverterCache {
 public:
  ConverterCache() = default;
  ConverterCache(const ConverterCache&) = delete;
  ConverterCache& operator=(const ConverterCache&) = delete;
  ~ConverterCache() { Clear(); }

  // A converter in its initial state, or kNoConverter when iconv knows no such pair. A
  // converter the cache cannot keep (a name too long for it) is left in closeAfter.
  iconv_t Get(const char* to, const char* from, iconv_t& closeAfter) {
    closeAfter = kNoConverter;
    for (std::size_t i = 0; i < m_count; ++i) {
      Entry& entry = m_entries[i];
      if (std::strcmp(entry.to, to) != 0 || std::strcmp(entry.from, from) != 0) continue;
      iconv(entry.cd, nullptr, nullptr, nullptr, nullptr);
      return entry.cd;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == kNoConverter) return cd;
    if (std::strlen(to) >= kNameSize || std::strlen(from) >= kNameSize) {
      closeAfter = cd;
      return cd;
    }
    if (m_count == m_entries.size()) Clear();
    Entry& entry = m_entries[m_count++];
    std::snprintf(entry.to, kNameSize, "%s", to);
    std::snprintf(entry.from, kNameSize, "%s", from);
    entry.cd = cd;
    return cd;
  }

 private:
  static constexpr std::size_t kNameSize = 64;
  struct Entry {
    char to[kNameSize];
    char from[kNameSize];
    iconv_t cd;
  };

  void Clear() {
    for (std::size_t i = 0; i < m_count; ++i) iconv_close(m_entries[i].cd);
    m_count = 0;
  }

  std::array<Entry, 8> m_entries{};
  std::size_t m_count = 0;
};

thread_local ConverterCache t_converters;

// Which way a conversion goes: UTF-16LE is the target toward wide text, the source the
// other way.
enum class Toward { Wide, Bytes };

// The input bytes of the character the converter stopped at: one byte of a multi-byte text
// (the converter resynchronises on the next), one UTF-16 unit or a whole surrogate pair.
size_t BadCharacterBytes(Toward toward, const char* in, size_t inLeft) {
  if (toward == Toward::Wide || inLeft < 2) return 1;
  auto unitAt = [in](size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(in[i]) | static_cast<unsigned char>(in[i + 1]) << 8);
  };
  const char16_t first = unitAt(0);
  if (inLeft >= 4 && first >= 0xD800 && first <= 0xDBFF) {
    const char16_t second = unitAt(2);
    if (second >= 0xDC00 && second <= 0xDFFF) return 4;
  }
  return 2;
}

// Writes the default character in the target encoding; false when it does not fit.
bool WriteDefault(iconv_t cd, Toward toward, char*& out, size_t& outLeft) {
  const char defaultUnit[2] = {static_cast<char>(kDefaultChar), 0};
  if (toward == Toward::Wide) {
    if (outLeft < sizeof defaultUnit) return false;
    std::memcpy(out, defaultUnit, sizeof defaultUnit);
    out += sizeof defaultUnit;
    outLeft -= sizeof defaultUnit;
    return true;
  }
  // Through the converter, which adds any shift sequence a stateful page needs first.
  char* in = const_cast<char*>(defaultUnit);
  size_t inLeft = sizeof defaultUnit;
  return iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
}

// Runs one whole conversion; returns the output byte count or -1. A character the target
// page lacks, or input the source page does not define, becomes the default character.
long Convert(Toward toward, const char* page, const char* src, size_t srcBytes, char* dst, size_t dstBytes,
             bool* usedDefault) {
  const char* to = toward == Toward::Wide ? "UTF-16LE" : page;
  const char* from = toward == Toward::Wide ? page : "UTF-16LE";
  iconv_t closeAfter = kNoConverter;
  iconv_t cd = t_converters.Get(to, from, closeAfter);
  if (cd == kNoConverter) return -1;
  char* in = const_cast<char*>(src);
  size_t inLeft = srcBytes;
  char* out = dst;
  size_t outLeft = dstBytes;
  bool converted = true;
  while (converted && iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
    // EILSEQ: a character that cannot be converted; EINVAL: the input ends inside one.
    if (errno != EILSEQ && errno != EINVAL) {
      converted = false;
      break;
    }
    const size_t skipped = errno == EINVAL ? inLeft : BadCharacterBytes(toward, in, inLeft);
    in += skipped;
    inLeft -= skipped;
    converted = WriteDefault(cd, toward, out, outLeft);
    if (usedDefault) *usedDefault = true;
  }
  // A stateful page (ISO-2022) ends with the sequence that returns it to its initial state.
  if (converted) converted = iconv(cd, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
  if (closeAfter != kNoConverter) iconv_close(closeAfter);
  return converted ? static_cast<long>(dstBytes - outLeft) : -1;
}

// Converts into dst, or into a scratch buffer large enough for any result when counting.
long ConvertOrCount(Toward toward, const char* page, const char* src, size_t srcBytes, char* dst, size_t dstBytes,
                    size_t worstCase, bool* usedDefault) {
  if (dst) return Convert(toward, page, src, srcBytes, dst, dstBytes, usedDefault);
  std::string scratch(worstCase, '\0');
  return Convert(toward, page, src, srcBytes, scratch.data(), scratch.size(), usedDefault);
}

}  // namespace

bool SetAnsiCodePage(const char* name) {
  if (!name || !*name) return false;
  std::string candidate = name;
  char* end = nullptr;
  long number = std::strtol(name, &end, 10);
  if (end && *end == '\0' && number > 0) candidate = IconvName(static_cast<CodePage>(number));
  if (candidate.size() >= sizeof(g_ansiName) || !IconvKnows(candidate.c_str())) return false;
  std::lock_guard<std::mutex> hold(g_ansiLock);
  std::snprintf(g_ansiName, sizeof(g_ansiName), "%s", candidate.c_str());
  return true;
}

const char* GetAnsiCodePageName() { return g_ansiName; }

CodePage CodePageNumber(const char* name) {
  if (!name) return 0;
  const char* digits = name;
  while (*digits && (*digits < '0' || *digits > '9')) ++digits;
  return static_cast<CodePage>(std::strtoul(digits, nullptr, 10));
}

int MultiByteToWide(CodePage page, const char* src, int srcLen, char16_t* dst, int dstCap, bool* usedDefault) {
  if (usedDefault) *usedDefault = false;
  if (!src || dstCap < 0) return 0;
  size_t bytes = srcLen < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
  if (bytes == 0) return 0;
  long out = ConvertOrCount(Toward::Wide, IconvName(page).c_str(), src, bytes, reinterpret_cast<char*>(dst),
                            static_cast<size_t>(dstCap) * 2, MostUnitsFor(bytes) * 2, usedDefault);
  return out < 0 ? 0 : static_cast<int>(out / 2);
}

int WideToMultiByte(CodePage page, const char16_t* src, int srcLen, char* dst, int dstCap, bool* usedDefault) {
  if (usedDefault) *usedDefault = false;
  if (!src || dstCap < 0) return 0;
  size_t units = 0;
  if (srcLen < 0) {
    while (src[units]) ++units;
    ++units;
  } else {
    units = static_cast<size_t>(srcLen);
  }
  if (units == 0) return 0;
  long out = ConvertOrCount(Toward::Bytes, IconvName(page).c_str(), reinterpret_cast<const char*>(src), units * 2, dst,
                            static_cast<size_t>(dstCap), MostBytesFor(units), usedDefault);
  return out < 0 ? 0 : static_cast<int>(out);
}

}  // namespace plat
