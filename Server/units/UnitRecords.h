#pragma once
// The records units and troops send: zero-filled first, then the PackType's defaults, so that
// equal states give equal bytes.

#include <cstring>

#include "Server/net/packets/SimpleNetPacket.h"

template <class Record>
Record EmptyRecord() {
  Record record;
  std::memset(static_cast<void*>(&record), 0, sizeof(record));
  InitPacket(&record, sizeof(record), Record::kPackType);
  return record;
}

// A sound record: the object it names, the sound command and the sound's code; no model, no
// parent.
inline CServerPacket SoundRecord(int32_t objId, uint8_t command, uint8_t code) {
  CServerPacket sound = EmptyRecord<CServerPacket>();
  sound.hdr.ObjID = objId;
  sound.hdr.Command = command;
  sound.ModelNum = 0xFFFF;
  sound.EngineModel = 0xFFFF;
  sound.ParentID = -1;
  sound.Action = code;
  return sound;
}
