// Lobby messages from memory: the input is a mode byte and then records of a command, a
// sender, a length cut and the bytes of a text packet. Whatever arrives, the lobby keeps one
// address for each player row but its own and closes at most once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Server/net/SmartNetManager.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzStation.h"
#include "viskor/menus/NetLobbyDlg.h"

namespace {

constexpr const char* kDialog = "netdialog.xml";
constexpr std::size_t kRecord = 3 + sizeof(CTextPacket);

std::string DialogBytes() {
  std::ifstream in(std::string(VISKORD_SOURCE_DIR) + "/data/if/dialogs/netdialog.xml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int NoBox(const CStrW&, const CStrW&, int32_t) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::EnsureStation([] { fuzzing::ServeFile(kDialog, DialogBytes()); });
  if (size < 1) return 0;
  NetSettings settings;
  settings.debug = data[0] & 4 ? 1 : 0;
  SmartNetManager net(settings);
  net.Start(SmartNetManager::MODE_LOCAL);
  NetLobbyDlg lobby(kDialog, settings, &NoBox, nullptr);
  LobbyMapEntry level;
  level.caption = CStrW(u"High pass");
  level.name = "highpass";
  level.maxPlayers = 2;
  if (data[0] & 2) lobby.AddLevel(level);
  const int32_t mode = data[0] & 1 ? NetLobbyDlg::MODE_SERVER : NetLobbyDlg::MODE_CLIENT;
  lobby.Init(&net, mode, CStr("127.0.0.1"), CStr("Alda"), CStr("RedWizard"));
  if (!lobby.m_PlayersBox) __builtin_trap();
  for (std::size_t pos = 1; pos + kRecord <= size && lobby.ClosingResult() == 0; pos += kRecord) {
    CTextPacket packet;
    std::memcpy(&packet, data + pos + 3, sizeof(packet));
    packet.hdr.Command = data[pos];
    packet.hdr.PackType = data[pos + 2] & 1 ? PACKET_SIMPLE : PACKET_TEXT;
    const int full = GetPacketTypeSize(packet.hdr.PackType);
    const int length = full - (data[pos + 2] >> 1) % 8;
    lobby.HandleMessage(packet.hdr, length, data[pos + 1] % 4);
    if (static_cast<std::size_t>(lobby.m_PlayersBox->GetLineCount()) != lobby.m_PeerAddresses.size() + 1) {
      __builtin_trap();
    }
  }
  return 0;
}
