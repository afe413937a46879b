// What the clients learn of a lair: its state record (as a lair of no player), its figures
// when they change, its model changes, and, for the notified player only, where it stands and
// its alarms.
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/net/SmartNetManager.h"
#include "Server/sites/GLair.h"
#include "Server/units/UnitRecords.h"

namespace {

// The first -1 stands where SendToNotified passes the id of one peer. Without a net manager the
// packet is dropped.
void Broadcast(const SimpleNetPacket& packet) {
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet, -1);
}

bool SameLairInfo(const CLairInfoPacket& a, const CLairInfoPacket& b) {
  return a.hdr.ObjID == b.hdr.ObjID && a.hdr.Command == b.hdr.Command && a.CurFighters == b.CurFighters &&
         a.MaxFighters == b.MaxFighters && a.CurGuards == b.CurGuards && a.MaxGuards == b.MaxGuards &&
         a.CurPopulation == b.CurPopulation && a.MaxPopulation == b.MaxPopulation && a.Time == b.Time &&
         a.ModelNum == b.ModelNum && a.TroopModelNum == b.TroopModelNum;
}

// Whole seconds toward zero, kept within the 16 bits of the record.
int16_t Seconds16(float seconds) {
  // The negated comparison also catches NaN, which fails every comparison and so ends as
  // INT16_MIN. Casting NaN or a value out of range to an integer would be undefined.
  if (!(seconds > -32768.0f)) return seconds > 0.0f ? INT16_MAX : INT16_MIN;
  if (seconds >= 32767.0f) return INT16_MAX;
  return static_cast<int16_t>(seconds);
}

}  // namespace

// Null when there is no container, when no player is set (-1), or when the container does not find
// the player.
GObj* GLair::NotifiedPlayer() const {
  const GObjContainer* container = GObjContainer::Instance();
  return container && PlayerBelongToNotify != -1 ? container->GetPlayer(PlayerBelongToNotify) : nullptr;
}

void GLair::SendToNotified(const SimpleNetPacket& packet) const {
  SmartNetManager* net = SmartNetManager::g_NetManager;
  PlayerServices* services = GetPlayerServices();
  GObj* player = NotifiedPlayer();
  if (!net || !services || !player) return;
  net->Send(services->GetPeerId(*player), &packet, -1);
}

void GLair::SendAlarm(uint8_t command) const {
  SimpleNetPacket alarm(PACKET_SIMPLE, command);
  alarm.ObjID = m_ObjID;
  SendToNotified(alarm);
}

// Only the destroy record goes out here; the creation is left as a flag on the lair. Die sets the
// new engine model before this call.
void GLair::SendModelChange() {
  CServerPacket destroy;
  destroy.hdr.ObjID = m_ObjID;
  destroy.hdr.Command = SRV_CMD_DESTROYUNIT;
  Broadcast(destroy.hdr);
  m_Flags |= GOBJ_CREATE_PENDING;
}

void GLair::SendState() {
  auto state = EmptyRecord<CServerPacket>();
  FillServerPacket(state);
  // A record without an object id ends the call before m_Changed is cleared, so the mark of a
  // change is not lost.
  if (state.hdr.ObjID == -1) return;
  state.NetClass = CLASS_GLAIR;
  // Overwritten before the comparison below, so a new owner does not make the record differ
  // through this field.
  state.Belong = static_cast<int16_t>(kNoPlayer);
  m_Changed = false;
  if (!SameServerState(m_LastServerPacket, state)) {
    m_LastServerPacket = state;
    Broadcast(state.hdr);
    // The position goes with a changed state record and not on its own, and only to the notified
    // player.
    auto position = EmptyRecord<CPositionPacket>();
    FillPositionPacket(position.hdr);
    position.hdr.Command = SRV_CMD_LAIR_POSITION;
    position.Heading = 0;
    position.PosState = 0;
    SendToNotified(position.hdr);
  }
  // The figures go with an update command only; with another command m_LastLairInfo stays as it
  // was.
  if (state.hdr.Command != SRV_CMD_UPDATEUNIT) return;
  auto info = EmptyRecord<CLairInfoPacket>();
  info.hdr.ObjID = m_ObjID;
  info.hdr.Command = SRV_CMD_LAIRINFO;
  info.CurFighters = static_cast<int16_t>(CurFighters);
  info.MaxFighters = static_cast<int16_t>(MaxFighters);
  info.CurGuards = static_cast<int16_t>(CurGuards);
  info.MaxGuards = static_cast<int16_t>(MaxGuards);
  info.CurPopulation = static_cast<int16_t>(CurPopulation);
  info.MaxPopulation = static_cast<int16_t>(MaxPopulation);
  info.Time = Seconds16(ReproductRemain);
  info.PlayerBelongToNotify = static_cast<int16_t>(PlayerBelongToNotify);
  info.ModelNum = m_ModelNum;
  info.TroopModelNum = TroopModelNum();
  if (SameLairInfo(m_LastLairInfo, info)) return;
  m_LastLairInfo = info;
  Broadcast(info.hdr);
}
