/*
 * Converts lobby texts between code page and wide form, marks up inserted values, and packs text
 * and an optional address into packets.
 */
#include "viskor/menus/LobbyText.h"

#include <cstring>

#include "engine/app/Codepage.h"
#include "Server/net/packets/ChatText.h"

namespace lobby_text {

// The view need not end in a zero, so a std::string copy supplies one for CStr.
CStrW Wide(std::string_view text) {
  return CStrW().FromCStr(CStr(std::string(text).c_str()), GetEngineCodepage());
}

std::string Narrow(const CStrW& text) {
  const CStr narrow = text.ToCStr(GetEngineCodepage());
  return std::string(narrow.c_str(), static_cast<std::size_t>(narrow.length()));
}

CStrW PutValue(const CStrW& format, const CStrW& value) {
  const std::u16string text = format.c_str();
  const std::u16string marked = u"@fffed11b" + std::u16string(value.c_str()) + u"@ffffffff";
  // Only the format is searched, so a "%" inside the value stays as it is. "Hi %!" with "Bob"
  // gives "Hi @fffed11bBob@ffffffff!".
  const std::size_t pos = text.find(u'%');
  if (pos == std::u16string::npos) return CStrW((text + marked).c_str());
  return CStrW((text.substr(0, pos) + marked + text.substr(pos + 1)).c_str());
}

std::string Clean(std::string_view text) { return chat_text::StripMarkup(text); }

CTextPacket MakeText(uint8_t command, std::string_view text, const plat::NetAddress* address) {
  CTextPacket packet;
  packet.hdr.Command = command;
  chat_text::WriteField(packet.Text1, text, GetCodepageInfo());
  if (address) WriteAddress(packet, *address);
  return packet;
}

// Nothing in the field tells whether an address was written; the caller must know.
plat::NetAddress ReadAddress(const CTextPacket& packet) {
  plat::NetAddress address;
  std::memcpy(&address, packet.Text2, sizeof(address));
  return address;
}

void WriteAddress(CTextPacket& packet, const plat::NetAddress& address) {
  std::memcpy(packet.Text2, &address, sizeof(address));
}

}  // namespace lobby_text
