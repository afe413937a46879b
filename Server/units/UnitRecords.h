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
