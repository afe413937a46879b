#pragma once
// The texts of chat lines as they travel in a text packet's 100-byte field: a line longer
// than the field is cut before the first character that does not fit whole in the code page,
// and a line another player sent is passed on only as words under the name its sender is
// known by, so that no player can paint a line in colours, break it into lines, or speak in
// another's name.

#include <cstddef>
#include <string>
#include <string_view>

#include "Server/net/packets/SimpleNetPacket.h"
#include "platform/codepage/CodePageInfo.h"

namespace chat_text {

// The bytes of text (at most limit) that end on a character boundary of the code page.
std::size_t FitLength(std::string_view text, std::size_t limit, const plat::CodePageInfo& page);
// The text cut by FitLength to what the field holds with its terminator; the rest of the field
// is zero.
void WriteField(char (&field)[NET_TEXT_SIZE], std::string_view text, const plat::CodePageInfo& page);
// The text without its colour codes ("@" and up to eight hexadecimal digits), without line
// separators ("|") and without control characters.
std::string StripMarkup(std::string_view text);
// A line a player sent, to pass on: prefix (which names the sender as the receiver knows it)
// and the words of the line, without the prefix when the line began with it.
std::string Relayed(std::string_view said, const std::string& prefix);

}  // namespace chat_text
