#pragma once
// The texts of chat lines as they travel in a text packet's 100-byte field: a line longer
// than the field is cut before the first character that does not fit whole in the engine's
// code page, and a line from another player is shown only as words, so that no player can
// paint a line in colours or break it into lines that pass for another's.

#include <cstddef>
#include <string>
#include <string_view>

#include "Server/net/packets/SimpleNetPacket.h"

namespace chat_text {

// The bytes of text (at most limit) that end on a character boundary of the engine's code page.
std::size_t FitLength(std::string_view text, std::size_t limit);
// The text cut by FitLength to what the field holds with its terminator; the rest of the field
// is zero.
void WriteField(char (&field)[NET_TEXT_SIZE], std::string_view text);
// The text without its colour codes ("@" and up to eight hexadecimal digits), without line
// separators ("|") and without control characters.
std::string StripMarkup(std::string_view text);

}  // namespace chat_text
