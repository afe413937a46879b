/*
 * Fits chat text into a packet's fixed field and cleans lines that are passed on from a player.
 * WriteField asks FitLength for the cut, which backs up from the limit for UTF-8, walks a
 * double-byte page from its start, and takes the limit itself for single-byte pages. Relayed puts
 * the known name before the words that StripMarkup leaves. The functions share no state.
 */
#include "Server/net/packets/ChatText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace chat_text {

namespace {

constexpr plat::CodePage kUtf8 = 65001;
constexpr std::size_t kColourDigits = 8;

// leadBytes holds inclusive low and high pairs, ended by a zero low byte or by the end of the
// array.
bool IsLeadByte(const plat::CodePageInfo& info, unsigned char byte) {
  for (std::size_t i = 0; i + 1 < sizeof(info.leadBytes) && info.leadBytes[i] != 0; i += 2) {
    if (byte >= info.leadBytes[i] && byte <= info.leadBytes[i + 1]) return true;
  }
  return false;
}

// UTF-8: a cut never lands before a continuation byte.
std::size_t FitUtf8(std::string_view text, std::size_t end) {
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

// A double-byte page: characters are walked from the start, a lead byte taking two bytes.
std::size_t FitDoubleByte(const plat::CodePageInfo& info, std::string_view text, std::size_t limit) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t width = IsLeadByte(info, static_cast<unsigned char>(text[pos])) ? 2 : 1;
    // A character that would straddle the limit stays out whole: with limit 99, a two-byte one at
    // 98 ends the walk at 98.
    if (pos + width > limit) break;
    pos += width;
  }
  // A lead byte that ends the text still counts as two, which can carry pos one past the end.
  return std::min(pos, text.size());
}

}  // namespace

std::size_t FitLength(std::string_view text, std::size_t limit, const plat::CodePageInfo& page) {
  if (text.size() <= limit) return text.size();
  if (page.codePage == kUtf8) return FitUtf8(text, limit);
  if (page.maxCharSize > 1) return FitDoubleByte(page, text, limit);
  return limit;
}

void WriteField(char (&field)[NET_TEXT_SIZE], std::string_view text, const plat::CodePageInfo& page) {
  std::memset(field, 0, sizeof(field));
  // One byte less than the field, so the zero from memset still ends the text.
  const std::size_t n = FitLength(text, NET_TEXT_SIZE - 1, page);
  std::memcpy(field, text.data(), n);
}

std::string StripMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, or bytes from 0x80 up could be negative and fall to the control character test.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '@') {
      std::size_t digits = 0;
      // A ninth hexadecimal digit is text again: "@FF0000FFabc" leaves "abc", and a lone "@" just
      // goes.
      while (digits < kColourDigits && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
        ++i;
        ++digits;
      }
      continue;
    }
    if (c == '|' || c < 0x20 || c == 0x7F) continue;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::string Relayed(std::string_view said, const std::string& prefix) {
  // Compared before the markup is stripped, as the prefix may hold markup of its own; it goes out
  // unstripped.
  if (said.substr(0, prefix.size()) == prefix) said.remove_prefix(prefix.size());
  return prefix + StripMarkup(said);
}

}  // namespace chat_text
