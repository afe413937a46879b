// What the town tells the clients: its server record as a town, its stock and needs, its sell
// list, and the debug display of its mines, stock and tasks.

#include <cstring>

#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/sites/GTown.h"
#include "Server/sites/GTownModelProperties.h"
#include "core/Log.h"

namespace {

// The town-info record's resource types: gold, stone, food, wood.
constexpr int32_t kResourceTypes = RT_WOOD + 1;
constexpr uint8_t kFov255 = 255;
constexpr float kDebugRaise = 15.0f;
constexpr float kDebugLine = 11.0f;
constexpr float kDebugSize = 10.0f;
constexpr float kDebugTaskColumn = 5.0f;
constexpr int32_t kWhite = static_cast<int32_t>(0xFFFFFFFFu);
constexpr int32_t kTaskColour = static_cast<int32_t>(0xFFFFFF00u);
constexpr int32_t kQuestColour = static_cast<int32_t>(0xFFFF8000u);

// Without a net manager the packet is dropped, so callers need no check of their own.
void Broadcast(const SimpleNetPacket& packet) {
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet, -1);
}

// The record of the type with every byte 0 but its PackType, the town's id and the command.
template <class Record>
Record ZeroRecord(int32_t objId, uint8_t command) {
  Record record;
  // The whole record is cleared, any padding included: SendState compares town-info records with
  // memcmp, and stray padding bytes would make equal records look different.
  std::memset(static_cast<void*>(&record), 0, sizeof(record));
  record.hdr.ObjID = objId;
  record.hdr.Command = command;
  record.hdr.PackType = Record::kPackType;
  return record;
}

// The negated test sends NaN to 0 along with zero and negative angles, and the upper bound keeps
// the cast in range: 90.7 gives 90, 300 gives 255.
uint8_t FovByte(float fov) {
  if (!(fov > 0.0f)) return 0;
  return fov >= 255.0f ? kFov255 : static_cast<uint8_t>(fov);
}

struct MineLabel {
  const char* letter;
  int32_t colour;
};

MineLabel LabelOf(int32_t resourceType) {
  switch (resourceType) {
    case RT_GOLD: return {"G", static_cast<int32_t>(0xFFFFFF00u)};
    case RT_STONE: return {"S", static_cast<int32_t>(0xFFE2E2E2u)};
    case RT_FOOD: return {"F", static_cast<int32_t>(0xFFFF0000u)};
    case RT_WOOD: return {"W", static_cast<int32_t>(0xFF713009u)};
    case RT_ARTIFACT: return {"A", static_cast<int32_t>(0xFF0000FFu)};
    default: return {"U", kWhite};
  }
}

CStr RepositoryText(const Repository& repository) {
  GAIParam value;
  value.SetRepository(repository);
  return value.ToString();
}

}  // namespace

void GTown::SendState() {
  // Noted before the calls below, so that the sell list at the end depends on the flag as it stood
  // on entry, whatever those calls do to it.
  const bool recreate = (m_Flags & GOBJ_CREATE_PENDING) != 0;
  if (m_ObjID == -1) return;
  CServerPacket packet = ZeroRecord<CServerPacket>(-1, 0);
  FillServerPacket(packet);
  packet.NetClass = CLASS_GTOWN;
  const GTownModelProperties* model = TownModel();
  packet.ClassValue = FovByte(model ? model->fov : 0.0f);
  m_Changed = false;
  // The record goes out when it differs from the last one sent, which is then replaced; a town
  // that has not changed causes no traffic.
  if (!SameServerState(m_LastServerPacket, packet)) {
    m_LastServerPacket = packet;
    Broadcast(packet.hdr);
  }
  // Stock and needs accompany a plain update; under another command they wait for a later call.
  // They have their own last-sent copy, so either record can go out without the other.
  if (packet.hdr.Command == SRV_CMD_UPDATEUNIT) {
    CTownInfoPacket info = ZeroRecord<CTownInfoPacket>(m_ObjID, SRV_CMD_TOWNINFO);
    FillTownInfo(info);
    if (std::memcmp(&info, &m_LastTownInfo, sizeof(info)) != 0) {
      m_LastTownInfo = info;
      Broadcast(info.hdr);
    }
  }
  if (recreate) SendSellList();
}

// Resources holds a pair for each type, stock first and need second: type 2 fills entries 4 and 5.
// Without a current level the needs are 0.
void GTown::FillTownInfo(CTownInfoPacket& packet) const {
  packet.Level = static_cast<uint8_t>(CurLevel);
  const GTownLevel* level = CurrentLevel();
  for (int32_t type = 0; type < kResourceTypes; ++type) {
    const int32_t stock = m_Repository.GetAmountAt(m_Repository.FindByResourceType(type));
    const int32_t need = level ? level->NeedResource.GetAmountAt(level->NeedResource.FindByResourceType(type)) : 0;
    // The low 16 bits are what travels: a stock of 40000 is stored as -25536, the same bit
    // pattern.
    packet.Resources[type * 2] = static_cast<int16_t>(static_cast<uint16_t>(stock));
    packet.Resources[type * 2 + 1] = static_cast<int16_t>(static_cast<uint16_t>(need));
  }
  packet.Values[0] = static_cast<int16_t>(static_cast<uint16_t>(CountTroopUnits()));
  packet.Values[1] = static_cast<int16_t>(static_cast<uint16_t>(CountArmyUnits()));
  packet.Belong = static_cast<int16_t>(m_Belong);
  packet.ModelNum = m_ModelNum;
}

// The list is cut into pages of PACKET_ITEMS models, numbered from 0. One item more than a full
// page gives page 0 full and page 1 with a single model. An empty list sends no packet.
void GTown::SendSellList() {
  const GTownLevel* level = CurrentLevel();
  if (!level) return;
  const Repository& list = level->SellList;
  for (int32_t first = 0; first < list.GetSize(); first += Repository::PACKET_ITEMS) {
    CRepositoryPacket packet = ZeroRecord<CRepositoryPacket>(m_ObjID, SRV_CMD_TOWN_SELLLIST);
    packet.Page = static_cast<uint8_t>(first / Repository::PACKET_ITEMS);
    for (int32_t i = 0; i < Repository::PACKET_ITEMS; ++i) {
      const RepositoryItem item = list.GetItem(first + i);
      // An item that is out of stock keeps its slot as 0xFFFF, so the others do not shift; the
      // slots past the end of the last page are filled the same way.
      const bool available = first + i < list.GetSize() && item.Amount > 0;
      packet.Models[i] = static_cast<int16_t>(available ? static_cast<uint16_t>(item.ModelNum) : 0xFFFFu);
    }
    Broadcast(packet.hdr);
  }
}

// The town itself lives on: AnnounceLevel uses this to take away the old model before it asks for
// a new creation.
void GTown::SendModelDestroy() const {
  CServerPacket packet = ZeroRecord<CServerPacket>(m_ObjID, SRV_CMD_DESTROYUNIT);
  packet.ModelNum = 0xFFFF;
  packet.EngineModel = 0xFFFF;
  packet.ParentID = -1;
  Broadcast(packet.hdr);
}

void GTown::DrawDebug() const {
  const CVector top = m_Pos + CVector(0.0f, 0.0f, kDebugRaise);
  float line = 0.0f;
  // Each call moves the next text down by kDebugLine: the first stands 15 above the town's
  // position, the second 4 above it, the third 7 below.
  auto text = [&](const CStr& value, int32_t colour, float column) {
    SendDebugText(top + CVector(column, 0.0f, -line * kDebugLine), kDebugSize, 0.0f, colour, value.c_str());
    line += 1.0f;
  };
  for (const TownMineEntry& mine : m_KnownMines) {
    const MineLabel label = LabelOf(mine.ResourceType);
    text(CStr::format_("%d %s Cost=%.3f t=%.3f", mine.ObjID, label.letter, mine.Cost, mine.t), label.colour, 0.0f);
  }
  text(CStr::format_("%d Rep =", m_ObjID) + RepositoryText(m_Repository), kWhite, 0.0f);
  const GTownLevel* level = CurrentLevel();
  if (level) text(CStr("Need =") + RepositoryText(level->NeedResource), kWhite, 0.0f);
  text(CStr::format_("Prosp =%.3f %.3f ", Prosperity, ReproductRemain) + (level ? level->Name : CStr()) +
           CStr::format_("(%d)  Pop=%d+%d/%d", CurLevel, CountUnits(), CurPopulation, level ? level->MaxPopulation : 0),
       kWhite, 0.0f);
  // Back to the top for a second column, shifted by kDebugTaskColumn. The quests continue below
  // the tasks, as the counter is not reset between them.
  line = 0.0f;
  for (const GAITask& task : m_TaskManager.GetTasks()) text(task.GetDebugText(), kTaskColour, kDebugTaskColumn);
  for (const GAITask& task : DynamicQuests.GetTasks()) text(task.GetDebugText(), kQuestColour, kDebugTaskColumn);
}
