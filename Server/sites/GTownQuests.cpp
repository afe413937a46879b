// The town's dealings with players: quests against enemy lairs, trade offers to troops that
// carry what it needs, the script's own quests, and the troops players buy in it.

#include <algorithm>
#include <cstring>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/net/SmartNetManager.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/sites/GTown.h"
#include "Server/sites/GTownHelpers.h"
#include "Server/units/GTroop.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/stringW.h"
#include "platform/codepage/CodePage.h"

namespace {

using town_helpers::FindObject;
using town_helpers::IsClass;
using town_helpers::QuestSubject;
using town_helpers::QuestText;
using town_helpers::VectorValue;

// The two kinds travel in the packet's Count field; closing packets and script quests send 0
// there.
constexpr int32_t kKindLairQuest = 1;
constexpr int32_t kKindTrade = 2;
// These values go into an entry's Kind and say how the rest of it is to be read: as text, an
// amount, an object id or a model number.
constexpr int32_t kEntryText = 2;
constexpr int32_t kEntryAmount = 3;
constexpr int32_t kEntryObject = 4;
constexpr int32_t kEntryModel = 5;
constexpr std::size_t kEntryTextLength = 24;
// Changes of tolerance between the player's side and the town's: the taker killed the lair,
// someone else did, or a trade was accepted.
constexpr float kWinTolerance = 0.5f;
constexpr float kLoseTolerance = -0.3f;
constexpr float kTradeTolerance = 1.0f;

// Keeps the order that QuestText and QuestSubject read back: the text first, the subject second.
GAIParam QuestList(int32_t textId, int32_t subject) {
  GAIParam value;
  value.SetNumList({textId, subject});
  return value;
}

// A new quest of the list, offered for the town's quest time; its id.
int32_t AddQuest(TaskManager& quests, int32_t type, int32_t status, const GAIParam& subject, const Repository& items) {
  GAITask quest;
  quest.TaskType = type;
  quest.TaskStatus = status;
  quest.TTL = GTown::kQuestTTL;
  quest.Param1 = subject;
  quest.Param2.SetRepository(items);
  return quests.AddTask(quest);
}

// A quest record with every byte 0 but the header and the fields given.
CTownQuestInfoPacket QuestPacket(int32_t townId, uint8_t command, int32_t textId, int32_t kind, int32_t taskId,
                                 uint8_t open) {
  CTownQuestInfoPacket packet;
  // Clearing comes before the fields are set, so entries a caller leaves alone go out as zeros and
  // not as leftover memory.
  std::memset(static_cast<void*>(&packet), 0, sizeof(packet));
  packet.hdr.ObjID = townId;
  packet.hdr.Command = command;
  packet.hdr.PackType = CTownQuestInfoPacket::kPackType;
  packet.QuestID = textId;
  packet.Count = kind;
  packet.TargetID = taskId;
  packet.Flag = open;
  return packet;
}

void SetEntry(CTownQuestInfoPacket& packet, int index, int32_t kind, int32_t value) {
  packet.Entries[index].Kind = kind;
  packet.Entries[index].Value = value;
}

void SetTextEntry(CTownQuestInfoPacket& packet, int index, const CStr& text) {
  packet.Entries[index].Kind = kEntryText;
  // The text starts right after Kind, where a numeric entry keeps its value.
  auto* bytes = reinterpret_cast<char*>(&packet.Entries[index]) + sizeof(int32_t);
  // A shorter text is padded with zeros. A longer one is copied without a terminator, so the next
  // line adds it: of 30 bytes the first 24 remain.
  std::strncpy(bytes, text.c_str(), kEntryTextLength);
  bytes[kEntryTextLength] = '\0';
}

// The reward's model and amount as entries 1 and 2.
void SetRewardEntries(CTownQuestInfoPacket& packet, const Repository& reward) {
  // Entry 0 is left to the caller, which puts the object concerned there.
  const RepositoryItem item = reward.GetItem(0);
  SetEntry(packet, 1, kEntryModel, item.ModelNum);
  SetEntry(packet, 2, kEntryAmount, item.Amount);
}

plat::CodePage ConfiguredCodePage() {
  // Falls back to the system's code page when there is no kernel, no configuration or no name.
  // UTF-8 is matched by its name; other names go through CodePageNumber.
  if (!g_Kernel || !g_Kernel->m_engineCfg) return plat::CP_ACP;
  const char* name = g_Kernel->GetEngineCfg().m_codePageName.GetText();
  if (name && std::strcmp(name, "CP_UTF8") == 0) return plat::CP_UTF8;
  return name ? plat::CodePageNumber(name) : plat::CP_ACP;
}

// The display name of the item's model, then its amount unless it is an artifact.
CStr ItemText(const RepositoryItem& item) {
  GObjContainer* container = GObjContainer::Instance();
  // A number outside the model table, -1 included, gives an empty text.
  if (!container || item.ModelNum < 0 || item.ModelNum >= container->m_Models.GetModelCount()) return CStr();
  CStr text = container->m_Models.GetDisplayNameByNum(static_cast<uint32_t>(item.ModelNum)).ToCStr(ConfiguredCodePage());
  // An amount of 12 gives the display name followed by " 12".
  if (item.ResourceType != RT_ARTIFACT) text += CStr::format_(" %d", item.Amount);
  return text;
}

// The goods and the price of a trade as the texts of entries 1 and 2.
void SetOfferEntries(CTownQuestInfoPacket& packet, const Repository& offer) {
  SetTextEntry(packet, 1, ItemText(offer.GetItem(0)));
  SetTextEntry(packet, 2, ItemText(offer.GetItem(1)));
}

void Broadcast(const CTownQuestInfoPacket& packet) {
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet.hdr, -1);
}

// To the peer that controls the player; nothing without one.
void SendToPlayer(GObj& player, const CTownQuestInfoPacket& packet) {
  PlayerServices* players = GetPlayerServices();
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (players && net) net->Send(players->GetPeerId(player), &packet.hdr, -1);
}

void IncTolerance(int32_t a, int32_t b, float delta) {
  if (GRelationship* relations = GameServer::GetRelationship()) relations->IncTolerance(a, b, delta);
}

}  // namespace

// Repeats the text and task id of the offer under the same command, but with Flag 0 where the
// offer had 1.
void GTown::SendQuestClosed(const GAITask& quest) const {
  Broadcast(QuestPacket(m_ObjID, SRV_CMD_TOWNQUEST_INFO, QuestText(quest), 0, quest.TaskID, 0));
}

// The parameters depend on the type: TT_GRAB takes a lair's id and ignores the second, TT_HARVEST
// takes a troop's id and a repository with the goods and the price. Other types do nothing, and
// mode 0 turns off both kinds of offer.
void GTown::OfferDynamicQuest(int32_t taskType, const GAIParam& param1, const GAIParam& param2) {
  if (m_DynamicQuestMode == 0) return;
  if (taskType == TT_GRAB) OfferLairQuest(param1);
  if (taskType == TT_HARVEST) OfferTrade(param1, param2);
}

void GTown::OfferLairQuest(const GAIParam& lairId) {
  const int32_t id = lairId.GetInt();
  for (const GAITask& quest : DynamicQuests.GetTasks()) {
    // A lair has at most one quest in these states, so repeated calls don't pile up offers. A
    // quest in another state doesn't block a new one.
    const bool open = quest.TaskStatus == TS_AWAIT || quest.TaskStatus == TS_BREAKED || quest.TaskStatus == TS_PROCESSED;
    if (quest.TaskType == TT_GRAB && open && QuestSubject(quest) == id) return;
  }
  const GObj* lair = FindObject(id);
  if (!IsClass(lair, "GLair") || (lair->m_Flags & (GOBJ_HIDDEN | GOBJ_DESTROYED | GOBJ_DELETED))) return;
  Repository reward;
  reward.AddItem(RepositoryItem::FromResourceType(RT_GOLD, kLairQuestReward));
  // The reward is stored with the quest, and RewardQuestTaker pays from there. The quest is added
  // before the packets are built because they carry its id.
  const int32_t taskId = AddQuest(DynamicQuests, TT_GRAB, TS_AWAIT, QuestList(kTextLairQuest, id), reward);
  CTownQuestInfoPacket info = QuestPacket(m_ObjID, SRV_CMD_TOWNQUEST_INFO, kTextLairQuest, kKindLairQuest, taskId, 1);
  SetEntry(info, 0, kEntryObject, id);
  SetRewardEntries(info, reward);
  Broadcast(info);
  // The second message has its own command and text, and its entry 0 names the town instead of the
  // lair.
  CTownQuestInfoPacket box = QuestPacket(m_ObjID, SRV_CMD_LOG_MBX_DYN, kTextNewLairQuest, kKindLairQuest, taskId, 1);
  SetEntry(box, 0, kEntryObject, m_ObjID);
  SetRewardEntries(box, reward);
  Broadcast(box);
}

void GTown::OfferTrade(const GAIParam& troopId, const GAIParam& offerValue) {
  const int32_t id = troopId.GetInt();
  const Repository offer = offerValue.GetRepository();
  const int32_t goods = offer.GetItem(0).ModelNum;
  // Stays true when the list holds no running trade for any troop. It has to be settled before
  // AddQuest, since the new quest would itself count as one.
  bool first = true;
  for (const GAITask& quest : DynamicQuests.GetTasks()) {
    if (quest.TaskType != TT_HARVEST || quest.TaskStatus != TS_PROCESSED) continue;
    first = false;
    // The same troop can get a further offer for other goods, but not a second one for the same
    // goods.
    if (QuestSubject(quest) == id && quest.Param2.GetRepository().GetItem(0).ModelNum == goods) return;
  }
  GObj* troop = FindObject(id);
  GObj* player = IsClass(troop, "GTroop") ? troop->GetPlayer() : nullptr;
  if (!player) return;
  // A trade starts as TS_PROCESSED, not TS_AWAIT like a lair quest, which is why the loop above
  // looks for that state.
  const int32_t taskId = AddQuest(DynamicQuests, TT_HARVEST, TS_PROCESSED, QuestList(kTextTradeOffer, id), offer);
  CTownQuestInfoPacket info = QuestPacket(m_ObjID, SRV_CMD_TOWNQUEST_INFO, kTextTradeOffer, kKindTrade, taskId, 1);
  SetEntry(info, 0, kEntryModel, troop->m_ModelNum);
  SetOfferEntries(info, offer);
  SendToPlayer(*player, info);
  // While another trade is running the player gets the offer itself but not the additional
  // message.
  if (!first) return;
  CTownQuestInfoPacket box = QuestPacket(m_ObjID, SRV_CMD_LOG_MBX_DYN, kTextTradeOfferBox, kKindTrade, taskId, 0);
  SetEntry(box, 0, kEntryObject, m_ObjID);
  SetOfferEntries(box, offer);
  SendToPlayer(*player, box);
}

// False means the quest is unknown or was refused; true also covers a trade that ended without an
// exchange.
bool GTown::SubscribeQuest(int32_t taskId, int32_t playerObjId) {
  TaskManager::Iterator quest;
  if (taskId == -1 || !DynamicQuests.FindTask(taskId, quest)) return false;
  if (quest->TaskType == TT_GRAB) return TakeLairQuest(*quest, playerObjId);
  if (quest->TaskType == TT_HARVEST) return AcceptTrade(*quest, playerObjId);
  return true;
}

// Only an offered quest can be taken: a taken one belongs to its taker.
bool GTown::TakeLairQuest(GAITask& quest, int32_t playerObjId) {
  if (quest.TaskStatus != TS_AWAIT) return false;
  const int32_t lairId = QuestSubject(quest);
  quest.TaskStatus = TS_PROCESSED;
  // RewardQuestTaker later finds the player to reward through this id.
  quest.ExecutorID = playerObjId;
  // Subscribes the town, as sender, to the death of the lair, as recipient; the outcome of the
  // quest depends on that event.
  GAIEvent subscribe;
  subscribe.EventID = GE_SUBSCRIBE;
  subscribe.RecipientID = lairId;
  subscribe.SenderID = m_ObjID;
  subscribe.Param1 = GAIParam(static_cast<int32_t>(GE_OBJECT_DIE));
  PostGameEvent(subscribe);
  // The offer is closed for everyone first, then the start is sent to the taker alone, so the
  // closing packet doesn't follow the start of the same task.
  SendQuestClosed(quest);
  GObj* player = FindObject(playerObjId);
  // The quest stays taken even when the taker is not a GPlayer; just the messages are left out.
  if (!IsClass(player, "GPlayer")) return true;
  const Repository reward = quest.Param2.GetRepository();
  CTownQuestInfoPacket start = QuestPacket(m_ObjID, SRV_CMD_STARTQUEST, QuestText(quest), kKindLairQuest, quest.TaskID, 1);
  SetEntry(start, 0, kEntryObject, lairId);
  SetRewardEntries(start, reward);
  SendToPlayer(*player, start);
  // The mark reuses the start packet with another command and the lair's entrance as its values,
  // converted to client coordinates. The floats are copied byte by byte so that their bit patterns
  // are kept.
  CTownQuestInfoPacket mark = start;
  mark.hdr.Command = SRV_CMD_SETMARK;
  GBuilding* lair = RT_DYNCAST(FindObject(lairId), GBuilding);
  const CVector enter = ServerToClient(lair ? lair->GetEnterPos() : CVector());
  const float point[3] = {enter.x, enter.y, enter.z};
  std::memcpy(static_cast<void*>(mark.Values), point, sizeof(point));
  SendToPlayer(*player, mark);
  return true;
}

// Only the player whose troop was offered the trade can accept it.
bool GTown::AcceptTrade(GAITask& quest, int32_t playerObjId) {
  GObj* troop = FindObject(QuestSubject(quest));
  // With the troop gone no exchange is possible, so the offer ends here and the call still reports
  // success.
  if (!IsClass(troop, "GTroop")) {
    quest.TaskStatus = TS_TIMED_OUT;
    return true;
  }
  GObj* player = troop->GetPlayer();
  // The refusal comes before the status changes, so an attempt by another player leaves the offer
  // open for the owner.
  if (!player || player->m_ObjID != playerObjId) return false;
  // The offer is used up from here on, even if the troop no longer carries any of the goods and
  // nothing changes hands.
  quest.TaskStatus = TS_TIMED_OUT;
  const Repository offer = quest.Param2.GetRepository();
  const RepositoryItem goods = offer.GetItem(0);
  const RepositoryItem gold = offer.GetItem(1);
  Repository& cargo = static_cast<GTroop*>(troop)->m_Repository;
  if (cargo.GetAmountByModel(goods.ModelNum) <= 0) return true;
  // The receiving side calls TakeFrom on the giving side. Goods of 10 and a price of 50 ask for 10
  // from the cargo into the town's stock, then 50 from the stock into the cargo. A price model of
  // -1 means there is nothing to pay.
  m_Repository.TakeFrom(cargo, goods.ModelNum, goods.Amount);
  if (gold.ModelNum != -1) cargo.TakeFrom(m_Repository, gold.ModelNum, gold.Amount);
  // Emptied items are removed after both transfers, as either one can use up an item.
  m_Repository.RemoveEmpty();
  cargo.RemoveEmpty();
  if (IsClass(player, "GPlayer")) IncTolerance(player->m_Belong, m_Belong, kTradeTolerance);
  return true;
}

void GTown::RewardQuestTaker(const GAITask& quest, int32_t killerId) {
  GObj* player = FindObject(quest.ExecutorID);
  if (!IsClass(player, "GPlayer")) return;
  // The quest is won only if the taker is the killer: tolerance then rises by 0.5 and the reward
  // is paid. Any other killer lowers it by 0.3 and pays nothing.
  const bool won = killerId == player->m_ObjID;
  IncTolerance(player->m_Belong, m_Belong, won ? kWinTolerance : kLoseTolerance);
  if (won) {
    GModifier gold;
    gold.PropertyName = "gold";
    gold.Operation = MO_ADD;
    // Item 0 is the gold that OfferLairQuest stored with the quest.
    gold.Value = GAIParam(quest.Param2.GetRepository().GetItem(0).Amount);
    player->PushModifier(gold);
  }
  CTownQuestInfoPacket packet =
      QuestPacket(m_ObjID, won ? SRV_CMD_COMPLETEQUEST : SRV_CMD_FAILEDQUEST, QuestText(quest), 0, quest.TaskID, 1);
  SendToPlayer(*player, packet);
  // The same packet goes out again under another command to remove the mark TakeLairQuest set,
  // whether the quest was won or lost.
  packet.hdr.Command = SRV_CMD_DELETEMARK;
  SendToPlayer(*player, packet);
}

// Gives the new troop's id, or -1 when the model is not a troop's or the creation fails.
int32_t GTown::CreateTroop(int32_t modelNum, int32_t ownerId) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container || !TownTroopModel(modelNum)) return -1;
  // The container's next object id is appended to keep names apart: with 512 next, the name is the
  // model's followed by 512.
  const CStr name = container->m_Models.GetModelName(static_cast<uint32_t>(modelNum)) +
                    CStr::format_("%d", container->m_NextObjID);
  const int32_t id = container->CreateNewObject(modelNum, name.c_str(), GetEnterPos(), 0.0f, -1, ownerId);
  // The cast also covers a failed creation, because FindObject gives null for -1.
  GTroop* troop = RT_DYNCAST(FindObject(id), GTroop);
  if (!troop) return -1;
  troop->m_TownID = m_ObjID;
  // The troop appears at the town's entrance and is sent to the deploy position, which clears the
  // entrance for the next one.
  troop->PushCommand(kCommandWalk, VectorValue(GetDeployPos()), GAIParam(), GAIParam());
  return id;
}

void GTown::StartQuest(int32_t questId) {
  for (const TownScriptQuest& quest : m_ScriptQuests) {
    // Starting a quest that is already running changes nothing and sends no packet.
    if (quest.QuestID == questId) return;
  }
  m_ScriptQuests.push_back({questId, 0});
  // Script quests are known by their own id and carry the task id -1, which SubscribeQuest
  // refuses.
  Broadcast(QuestPacket(m_ObjID, SRV_CMD_TOWNQUEST_INFO, questId, 0, -1, 1));
}

void GTown::DeleteQuest(int32_t questId) {
  auto found = std::find_if(m_ScriptQuests.begin(), m_ScriptQuests.end(),
                            [questId](const TownScriptQuest& quest) { return quest.QuestID == questId; });
  // An unknown id ends here, so clients are told just of quests that were really removed.
  if (found == m_ScriptQuests.end()) return;
  m_ScriptQuests.erase(found);
  // The same packet as in StartQuest, with Flag 0 to close the quest.
  Broadcast(QuestPacket(m_ObjID, SRV_CMD_TOWNQUEST_INFO, questId, 0, -1, 0));
}
