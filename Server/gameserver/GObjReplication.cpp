// What a game object tells the clients: its position and server records, sent only when they
// differ from the last one sent, and the client-side effects (scene things with an id of
// their own, no game objects) that it shows, moves and removes.
#include <cmath>
#include <cstring>

#include "Server/gameserver/EffectRef.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/net/SmartNetManager.h"
#include "core/Assert.h"

namespace {

// An effect is linked to (0x8) or emitted from (0x10) the object that shows it.
constexpr uint8_t kAttachedEffect = 0x8 | 0x10;
constexpr uint8_t kStateHidden = 2;
constexpr uint8_t kStateSelected = 1;
constexpr uint8_t kStateFlag100 = 4;
// The clients drop the old visual of a new engine model after this many milliseconds.
constexpr int32_t kOldVisualMs = 1;
constexpr uint8_t kUnitScale10 = 10;

// Truncation toward zero that stays defined for every float: NaN gives 0, values beyond the
// int32 range give its ends. Positions and times come from scripts and data.
int32_t Truncate(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The low 16 bits of the truncated value: client coordinates x 4 wrap as the wire keeps them.
uint16_t Low16(float value) { return static_cast<uint16_t>(static_cast<uint32_t>(Truncate(value))); }

// An empty PACKET_SERVER record: ObjID -1, Command 0, no model, no parent, every other byte 0.
CServerPacket EmptyServerPacket() {
  CServerPacket packet;
  std::memset(static_cast<void*>(&packet), 0, sizeof(packet));
  InitPacket(&packet, sizeof(packet), PACKET_SERVER);
  return packet;
}

void Broadcast(const SimpleNetPacket& packet) {
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet, -1);
}

float DeletedUnitSeconds() {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? container->m_GameRules.DeletedUnit : GameRules().DeletedUnit;
}

// The position part shared by both records: they agree on offsets 0-14.
template <class Record>
void WritePosition(Record& record, int32_t id, const CVector& serverPos, float angle, uint8_t state) {
  record.hdr.ObjID = id;
  record.hdr.Command = SRV_CMD_UPDATEUNIT;
  const CVector client = GObj::ServerToClient(serverPos) * 4.0f;
  record.Pos[0] = Low16(client.x);
  record.Pos[1] = Low16(client.y);
  record.Pos[2] = Low16(client.z);
  record.Heading = static_cast<int16_t>(Truncate(angle));
  record.PosState = state;
}

}  // namespace

// Every byte but the PackType alike. A create followed by the same state as an update says
// nothing new: the create carried all of it.
bool GObj::SameServerState(const CServerPacket& last, const CServerPacket& next) {
  const auto* a = reinterpret_cast<const unsigned char*>(&last);
  const auto* b = reinterpret_cast<const unsigned char*>(&next);
  constexpr std::size_t kCommand = offsetof(SimpleNetPacket, Command);
  constexpr std::size_t kAfterPackType = offsetof(SimpleNetPacket, PackType) + 1;
  const bool sameCommand =
      last.hdr.Command == next.hdr.Command ||
      (last.hdr.Command == SRV_CMD_CREATEUNIT && next.hdr.Command == SRV_CMD_UPDATEUNIT);
  return sameCommand && std::memcmp(a, b, kCommand) == 0 &&
         std::memcmp(a + kAfterPackType, b + kAfterPackType, sizeof(CServerPacket) - kAfterPackType) == 0;
}

void GObj::FillPositionPacket(SimpleNetPacket& packet) {
  uint8_t state = 0;
  if (m_Flags & GOBJ_HIDDEN) {
    state = kStateHidden;
  } else if (m_Flags & GOBJ_SELECTED) {
    state = kStateSelected;
  }
  if (m_Flags & GOBJ_POS_STATE_4) state = static_cast<uint8_t>(state + kStateFlag100);
  if (packet.PackType == PACKET_SERVER) {
    WritePosition(reinterpret_cast<CServerPacket&>(packet), m_ObjID, m_Pos, GetAngle(), state);
  } else if (packet.PackType == PACKET_POSITION) {
    WritePosition(reinterpret_cast<CPositionPacket&>(packet), m_ObjID, m_Pos, GetAngle(), state);
  } else {
    VOK_ASSERT(packet.PackType == PACKET_SERVER || packet.PackType == PACKET_POSITION);
  }
}

void GObj::FillServerPacket(CServerPacket& packet) {
  VOK_ASSERT(m_ObjID != -1);
  if (m_ObjID == -1) return;
  FillPositionPacket(packet.hdr);
  if (m_Flags & GOBJ_CREATE_PENDING) {
    packet.hdr.Command = SRV_CMD_CREATEUNIT;
    m_Flags &= ~static_cast<uint32_t>(GOBJ_CREATE_PENDING);
  }
  packet.Reserved = 0;
  packet.ModelNum = static_cast<uint16_t>(m_ModelNum);
  packet.EngineModel = static_cast<uint16_t>(m_EngineModelID);
  packet.Scale10 = static_cast<uint8_t>(Truncate(m_Scale * 10.0f));
  packet.ParentID = m_ParentID;
  packet.Action = static_cast<uint8_t>(m_AnimationID != -1 ? m_AnimationID : m_ActionID);
  packet.TimeMs = (m_Flags & GOBJ_DELETED) ? Truncate(DeletedUnitSeconds() * 1000.0f) : 0;
  packet.Belong = static_cast<int16_t>(m_Belong);
}

void GObj::SendState() {
  if ((m_Flags & GOBJ_VISIBLE) == 0 || m_EngineModelID == -1) return;
  SendServerRecord();
}

void GObj::SendServerRecord() {
  CServerPacket packet = EmptyServerPacket();
  FillServerPacket(packet);
  // An object without an id (an assertion above) has nothing the clients could know it by.
  if (packet.hdr.ObjID == -1) return;
  // The state is replicated from here on, sent or found unchanged.
  m_Changed = false;
  if (SameServerState(m_LastServerPacket, packet)) return;
  m_LastServerPacket = packet;
  Broadcast(packet.hdr);
}

int32_t GObj::ShowEffect(int32_t effectId, int32_t lifeMs, uint8_t flags) {
  GObjContainer* container = GObjContainer::Instance();
  if (effectId == -1 || !container) return -1;
  const int32_t id = container->NewObjID();
  CServerPacket packet = EmptyServerPacket();
  WritePosition(packet, id, m_Pos, GetAngle(), flags);
  packet.hdr.Command = SRV_CMD_CREATEUNIT;
  packet.EngineModel = static_cast<uint16_t>(effectId);
  packet.Scale10 = kUnitScale10;
  packet.ParentID = (flags & kAttachedEffect) ? m_ObjID : -1;
  packet.TimeMs = lifeMs;
  packet.Belong = static_cast<int16_t>(m_Belong);
  Broadcast(packet.hdr);
  return id;
}

int32_t GObj::ShowTimedEffect(int32_t effectId, const CVector& pos, int32_t lifeMs) {
  GObjContainer* container = GObjContainer::Instance();
  if (effectId == -1 || !container) return -1;
  const int32_t id = container->NewObjID();
  CServerPacket packet = EmptyServerPacket();
  WritePosition(packet, id, pos, GetAngle(), 0);
  packet.hdr.Command = SRV_CMD_CREATEUNIT;
  packet.EngineModel = static_cast<uint16_t>(effectId);
  packet.Scale10 = kUnitScale10;
  packet.TimeMs = lifeMs;
  packet.Belong = static_cast<int16_t>(m_Belong);
  Broadcast(packet.hdr);
  return id;
}

void GObj::RemoveEffect(int32_t effectId, float delay) {
  CServerPacket packet = EmptyServerPacket();
  packet.hdr.ObjID = effectId;
  if (delay > 0.0f) {
    packet.hdr.Command = SRV_CMD_UPDATEUNIT;
    packet.TimeMs = Truncate(delay * 1000.0f);
  } else {
    packet.hdr.Command = SRV_CMD_DESTROYUNIT;
  }
  Broadcast(packet.hdr);
}

void GObj::PutEffect(const CStr& text) {
  EffectRef effect;
  effect.Parse(text);
  ShowEffect(effect);
}

void GObj::ShowEffect(const EffectRef& effect) {
  if (effect.EffectId == -1) return;
  ShowEffect(effect.EffectId, Truncate(effect.TimeOut * 1000.0f), static_cast<uint8_t>(effect.Flags));
}

void GObj::PutEffectToPos(const CStr& text, const CVector& pos) {
  EffectRef effect;
  effect.Parse(text);
  if (effect.EffectId == -1) return;
  ShowTimedEffect(effect.EffectId, pos, Truncate(effect.TimeOut * 1000.0f));
}

void GObj::SetNewEngineModel(const CStr& name) {
  if (!IsExactly("GObj") && !IsExactly("GAllocObj")) return;
  const int32_t id = engine_services::ModelNumberByName(name.c_str());
  if ((m_Flags & GOBJ_VISIBLE) && m_EngineModelID != -1 && m_ObjID != -1) {
    CServerPacket packet = EmptyServerPacket();
    FillServerPacket(packet);
    packet.TimeMs = kOldVisualMs;
    Broadcast(packet.hdr);
  }
  m_EngineModelID = id;
}
