#pragma once
// One frame of a local game fed by the fuzzer: the input is cut into records as a peer's
// stream is, each record goes into the local view's command queue, the server takes them all
// (the queue must be empty afterwards), ticks 33 ms later and replicates.

#include <cstddef>
#include <cstdint>

#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/PacketReader.h"

inline void RunCommandFrame(GameServer& server, uint32_t& now, const uint8_t* data, std::size_t size) {
  SmartNetManager& net = *server.GetNetManager();
  PacketReader reader(data, size);
  const SimpleNetPacket* packet = nullptr;
  int length = 0;
  while (reader.Next(packet, length) == PacketCut::Record) net.ClientToServer().PushCopy(packet);
  server.ProcessClientCommands();
  if (!net.ClientToServer().Empty()) __builtin_trap();
  now += 33;
  server.Tick();
  server.ReplicateState();
  net.ClearQueues();
}
