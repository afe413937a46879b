#pragma once
// Message boxes on the players' screens: the box record, and the host's own boxes for one
// peer (9920 tells the peer to wait for the others, 9921 that it may leave; the peer then
// counts as told). The texts are the client's.

#include <cstdint>

#include "Server/net/packets/SimpleNetPacket.h"

constexpr int32_t kHostWaitBox = 9920;
constexpr int32_t kHostLeaveBox = 9921;

// The box record: the command, the text id at 6, 0 at 10, -1 at 26, 1 at 30, four unused
// entries; ObjID -1.
CTownQuestInfoPacket MessageBoxPacket(uint8_t command, int32_t textId);

// Sends SRV_CMD_MBX with the text id to that peer alone; the leave box also puts the peer,
// unless it is broken, into the told state.
void SendHostMessageBox(int32_t peerId, int32_t textId);
