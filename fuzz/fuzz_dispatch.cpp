// Random server packets through the client's dispatch: every packet type and command, whole
// records and records cut short or run long, in every game mode and network role. The input
// is a run of records: a PackType byte, a Command byte, a length byte (0: the type's own
// length, otherwise that many bytes, cut at the longest record) and the bytes of the record
// after its header, taken from the input as far as it goes. The tables the packets fill are
// emptied after each input, so runs start alike.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

CVokaris& Game() {
  static std::unique_ptr<CVokaris> game = [] {
    g_Kernel->SetAssertHandler(Trap);
    SupplySceneClasses();
    InstallItemServers();
    return std::make_unique<CVokaris>();
  }();
  return *game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CVokaris& game = Game();
  if (size < 1) return 0;
  GameMode = data[0] % GS_COUNT;
  game.GetState().netMode = (data[0] >> 3) % 3;
  std::size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t packType = data[at];
    const uint8_t command = data[at + 1];
    const int wanted = data[at + 2] == 0 ? GetPacketTypeSize(packType) : data[at + 2];
    at += 3;
    const auto length = static_cast<std::size_t>(wanted < NET_MAX_PACKET_SIZE ? wanted : NET_MAX_PACKET_SIZE);
    if (length < sizeof(SimpleNetPacket)) {
      game.DispatchServerPacket(nullptr, length);
      continue;
    }
    uint8_t record[NET_MAX_PACKET_SIZE] = {};
    const std::size_t body = length - sizeof(SimpleNetPacket);
    const std::size_t take = body < size - at ? body : size - at;
    std::memcpy(record + sizeof(SimpleNetPacket), data + at, take);
    at += take;
    // The object id repeats the first body bytes, so records of one input meet in the tables.
    std::memcpy(record, record + sizeof(SimpleNetPacket), sizeof(int32_t));
    record[4] = command;
    record[5] = packType;
    game.DispatchServerPacket(reinterpret_cast<const SimpleNetPacket*>(record), length);
  }
  game.GetMirrors().Clear();
  game.DeleteCounterBox();
  GameMode = GS_SUSPENDED;
  return 0;
}
