// What a unit tells the clients: a server record when its look, action or existence changed,
// else its position record; each only when it differs from the last one sent.
#include <cstring>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitRecords.h"

namespace {

// Builds at most one record per SendState call and compares it with a stored copy of the last one
// of its kind. m_Changed selects the server record and is cleared once that record is built; a
// pending creation sets it again for the following call.
constexpr uint8_t kNetClassUnit = 1;
constexpr uint8_t kStateRecreated = 0x40;

void Broadcast(const SimpleNetPacket& packet) {
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet, -1);
}

bool CinematicHidesUnit(const GUnit& unit) {
  const GameServer* server = GameServer::Instance();
  return server && server->IsCinematicMode() && !unit.IsInCinematicList();
}

uint8_t FovByte(float fov) {
  // Written as a negation so that NaN also gives 0. Fractions are cut: 12.9 becomes 12.
  if (!(fov > 0.0f)) return 0;
  return fov >= 255.0f ? 255 : static_cast<uint8_t>(fov);
}

}  // namespace

void GUnit::SendState() {
  if ((m_Flags & GOBJ_VISIBLE) == 0 || m_ObjID == -1) return;
  const bool cinematic = CinematicHidesUnit(*this);
  if (cinematic || (m_Flags & GOBJ_DELETED) || m_AnimationID != -1) m_Changed = true;
  if (m_ActionID != m_LastSentAction) {
    m_LastSentAction = m_ActionID;
    m_Changed = true;
  }
  if (!m_Changed && (m_Flags & GOBJ_CREATE_PENDING) == 0) {
    // The comparison below covers raw bytes, so both copies start from an empty record to agree in
    // what is not filled.
    CPositionPacket position = EmptyRecord<CPositionPacket>();
    FillPositionPacket(position.hdr);
    if (std::memcmp(&position, &m_LastPositionPacket, sizeof(position)) == 0) return;
    m_LastPositionPacket = position;
    Broadcast(position.hdr);
    return;
  }
  const bool recreated = (m_Flags & GOBJ_CREATE_PENDING) && (m_Flags & GOBJ_DELETED) == 0;
  CServerPacket packet = EmptyRecord<CServerPacket>();
  FillServerPacket(packet);
  packet.ClassValue = FovByte(fov);
  packet.NetClass = kNetClassUnit;
  if (cinematic && packet.Action != 8 && packet.Action != 9) {
    packet.Action = 0;
    // Once the cinematic ends, a real action such as 5 differs from this 0 and is sent again.
    m_LastSentAction = 0;
  }
  m_Changed = false;
  if (recreated) {
    const GObjContainer* container = GObjContainer::Instance();
    const float seconds = container ? container->m_GameRules.DeletedUnit : 0.0f;
    // 2.5 seconds become 2500; the upper bound keeps the product within int32_t.
    packet.TimeMs = seconds > 0.0f && seconds < 1.0e6f ? static_cast<int32_t>(seconds * 1000.0f) : 0;
    packet.PosState = static_cast<uint8_t>(packet.PosState | kStateRecreated);
    m_Changed = true;
  }
  if (SameServerState(m_LastServerPacket, packet)) return;
  m_LastServerPacket = packet;
  Broadcast(packet.hdr);
  // The record carried the position: the same position needs no record of its own.
  m_LastPositionPacket = EmptyRecord<CPositionPacket>();
  FillPositionPacket(m_LastPositionPacket.hdr);
}
