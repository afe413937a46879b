#pragma once
// A command of the host's client, queued for the server as the view queues it; the server's
// next ProcessClientCommands carries it out.

#include <cstdint>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/CVector.h"

inline void QueueClientCommand(uint8_t command, int32_t arg1, int32_t arg2 = 0, int32_t arg3 = 0,
                               const CVector& point = CVector()) {
  CClientPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = command;
  packet.Param1 = arg1;
  packet.Param2 = arg2;
  packet.Param3 = arg3;
  packet.Point[0] = point.x;
  packet.Point[1] = point.y;
  packet.Point[2] = point.z;
  SmartNetManager::g_NetManager->ClientToServer().PushCopy(&packet.hdr);
}
