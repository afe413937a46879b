// Beacons from memory into the network game browser: the input is two runs of beacon
// records (a sender byte and the 208 bytes of a datagram), shown one after the other with a
// row chosen in between. The rows stay distinct and in byte order, each names an entry heard,
// and the selection after the second run is none or the host chosen before.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ui/StringsListBoxWnd.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzStation.h"
#include "viskor/menus/ServerBrowserDlg.h"

namespace {

constexpr std::size_t kRecord = 1 + sizeof(LanBeaconDatagram);

std::vector<LanServerEntry> Entries(const uint8_t* data, std::size_t size) {
  std::vector<LanServerEntry> entries;
  for (std::size_t pos = 0; pos + kRecord <= size; pos += kRecord) {
    LanServerEntry entry;
    entry.address = plat::MakeNetAddress(0x7F000001 + data[pos] % 4, static_cast<uint16_t>(5000 + data[pos] / 4));
    std::memcpy(&entry.beacon, data + pos + 1, sizeof(entry.beacon));
    entries.push_back(entry);
  }
  return entries;
}

constexpr const char* kDialog = "games.xml";
constexpr const char* kDialogText =
    "<Prefabs><Node name=\"games\" class=\"ModalWnd\"><Node name=\"GamesBox\" class=\"StringsListBoxWnd\"/>"
    "<Node name=\"OkButton\" class=\"ButtonWnd\"/><Node name=\"ListCaption\" class=\"Wnd\"/></Node></Prefabs>";

// Rows in strictly rising byte order of their texts, each behind an entry heard.
void CheckRows(const ServerBrowserDlg& browser) {
  const StringsListBoxWnd& box = *browser.m_GamesBox;
  std::string previous;
  for (int32_t i = 0; i < box.GetLineCount(); ++i) {
    const int32_t tag = box.m_lines[static_cast<std::size_t>(i)].tag;
    if (tag < 0 || static_cast<std::size_t>(tag) >= browser.m_Servers.size()) __builtin_trap();
    const std::string text = ServerBrowserDlg::RowText(browser.m_Servers[static_cast<std::size_t>(tag)]).c_str();
    if (i > 0 && !(previous < text)) __builtin_trap();
    previous = text;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::EnsureStation([] { fuzzing::ServeFile(kDialog, std::string(kDialogText)); });
  if (size < 2) return 0;
  NetSettings settings;
  // A port of the system's choice: fuzzers side by side never clash.
  settings.broadcastPort = 0;
  ServerBrowserDlg browser(kDialog, settings);
  if (!browser.m_GamesBox) __builtin_trap();
  const std::size_t half = 2 + (size - 2) / 2;
  browser.ShowServers(Entries(data + 2, half - 2));
  CheckRows(browser);
  browser.m_GamesBox->SetSelected(data[0]);
  const LanServerEntry* chosen = browser.SelectedServer();
  const plat::NetAddress before = chosen ? chosen->address : plat::NetAddress();
  browser.ShowServers(Entries(data + half, size - half));
  CheckRows(browser);
  const LanServerEntry* after = browser.SelectedServer();
  if (after && (!chosen || after->address.port != before.port || after->address.addr != before.addr)) __builtin_trap();
  browser.UpdateCaptions();
  return 0;
}
