#pragma once
// The texts of the lobby and the browser: conversions between the engine's code page and wide
// interface text, a value put into a UI string, the words of a peer's text and the lobby's
// text packets with the socket address they may carry.

#include <cstdint>
#include <string>
#include <string_view>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/stringW.h"
#include "platform/net/Socket.h"

namespace lobby_text {

CStrW Wide(std::string_view text);
std::string Narrow(const CStrW& text);
// The UI string with its first "%" replaced by the value in the highlight colour; without a
// "%" the value follows the string.
CStrW PutValue(const CStrW& format, const CStrW& value);
// A peer's text as words only (chat_text::StripMarkup).
std::string Clean(std::string_view text);
// A lobby text packet: the command, the text cut to its field, and the address (when given)
// in the first 16 bytes of the second field.
CTextPacket MakeText(uint8_t command, std::string_view text, const plat::NetAddress* address);
plat::NetAddress ReadAddress(const CTextPacket& packet);
void WriteAddress(CTextPacket& packet, const plat::NetAddress& address);

}  // namespace lobby_text
