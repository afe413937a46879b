#pragma once
// The records units and troops send: zero-filled first, then the PackType's defaults, so that
// equal states give equal bytes.

#include <cstdint>
#include <cstring>

#include "Server/net/packets/SimpleNetPacket.h"

class GObj;

template <class Record>
Record EmptyRecord() {
  Record record;
  std::memset(static_cast<void*>(&record), 0, sizeof(record));
  InitPacket(&record, sizeof(record), Record::kPackType);
  return record;
}

// A sound for the client: the object it sounds at (-1 none), the command and the sound's code.
CServerPacket SoundRecord(int32_t objId, uint8_t command, uint8_t code);

// Sends the record to the peer of the object's player; nothing without a player or a net.
void SendToPlayerOf(GObj& object, const SimpleNetPacket& packet);
