// What scripts ask of the container beyond creating and finding objects: lists of objects
// near a point, message and counter boxes on the players' screens, and the statistics dump.

#include <cstring>

#include "Server/gameserver/ContainerScriptServices.h"
#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/HostMessageBox.h"
#include "Server/net/SmartNetManager.h"
#include "core/Log.h"

namespace {

// Text ids that a host turns into its own boxes for one player.
constexpr int32_t kScriptEndBox = 9900;
constexpr int32_t kScriptLeaveBox = 9901;

bool IsPlayer(const GObj* object) { return object && std::strcmp(object->GetClass()->m_name, "GPlayer") == 0; }

// The player's peer, or -1 (every peer) for anything that is no player.
int32_t BoxTarget(GObj* player) {
  ContainerScriptServices* services = GetContainerScriptServices();
  // Without the services no peer can be looked up, and the result is -1 for a player too.
  return IsPlayer(player) && services ? services->GetPlayerPeer(player) : -1;
}

void SendTo(int32_t target, const SimpleNetPacket* packet) {
  // Without a net manager nothing is sent, so callers need not test for one.
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(target, packet, -1);
}

// Maps the kind a script passes to the packet's command; a kind outside 0 to 5 gives
// CMD_UNSPECIFIED.
uint8_t BoxCommand(int32_t kind) {
  switch (kind) {
    case 0: return SRV_CMD_MBX;
    case 1: return SRV_CMD_STARTQUEST;
    case 2: return SRV_CMD_COMPLETEQUEST;
    case 3: return SRV_CMD_LOG_DYN;
    case 4: return SRV_CMD_LOG_MBX_DYN;
    case 5: return SRV_CMD_FAILEDQUEST;
    default: return CMD_UNSPECIFIED;
  }
}

// Copies at most size - 1 characters and always ends the field.
void CopyCut(char* field, std::size_t size, const char* text) {
  // A null text leaves the field as the packet's constructor made it. The size must be at least 1,
  // since size - 1 would wrap round at 0. With size 8, "counterbox" is cut to "counter" and the
  // end mark lands at index 7.
  if (!text) return;
  std::size_t length = strnlen(text, size - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

CStr FormatUnitLine(const CStr& name, const GUnitStatistics& unit, int32_t manaCost, int32_t power) {
  // The order here is the order of the columns: the name, these 14 figures with three decimals,
  // then mana cost, power and combat value. A figure added here shifts the columns after it.
  const float figures[] = {unit.MaxHp,     unit.Hpr,       unit.Mpr,         unit.WalkSpeed, unit.Fov,
                           unit.Attack,    unit.Armor,     unit.CriticalHit, unit.Resist[0], unit.Resist[1],
                           unit.Resist[2], unit.AttackDelay, unit.MeleeDamage[0], unit.MeleeDamage[1]};
  CStr line = name;
  for (float figure : figures) line += CStr::format_(", %.3f", static_cast<double>(figure));
  line += CStr::format_(", %d, %d, %.3f", manaCost, power, static_cast<double>(unit.CombatValue));
  return line;
}

}  // namespace

GAIParam GObjContainer::GetObjList(const char* className, const CVector& centre, float radius) const {
  std::vector<GObj*> found;
  // Without the services the query is skipped, and the script gets an empty list rather than an
  // error.
  if (ContainerScriptServices* services = GetContainerScriptServices()) services->QueryRadius(found, centre, radius);
  // The null test must come first, as the later ones read the string. Only these two spellings
  // mean every class; "ALL" would be compared as a class name.
  const bool anyClass = !className || !*className || std::strcmp(className, "all") == 0 ||
                        std::strcmp(className, "All") == 0;
  std::vector<int32_t> ids;
  for (GObj* object : found) {
    if (anyClass || std::strcmp(object->GetClassName(), className) == 0) ids.push_back(object->m_ObjID);
  }
  GAIParam list;
  list.InitFromModelList(ids, true);
  return list;
}

void GObjContainer::MessageBox(int32_t kind, int32_t textId, GObj* player) const {
  const int32_t target = BoxTarget(player);
  SmartNetManager* net = SmartNetManager::g_NetManager;
  // The host's own boxes need one definite player, so a target of -1 takes the ordinary packet
  // below even on a host. On the host's path the kind plays no part.
  const bool hostToPlayer = net && net->GetMode() == SmartNetManager::MODE_HOST && target != -1;
  if (hostToPlayer && (textId == kScriptEndBox || textId == kScriptLeaveBox)) {
    SendHostMessageBox(target, textId == kScriptEndBox ? kHostWaitBox : kHostLeaveBox);
    return;
  }
  const CTownQuestInfoPacket packet = MessageBoxPacket(BoxCommand(kind), textId);
  SendTo(target, &packet.hdr);
}

void GObjContainer::CounterBox(int32_t show, const char* text, const char* secondText, int32_t number,
                               GObj* player) const {
  const int32_t target = BoxTarget(player);
  if (show == 0) {
    CServerPacket packet;
    packet.hdr.ObjID = -1;
    packet.hdr.Command = SRV_CMD_DELETECOUNTERBOX;
    SendTo(target, &packet.hdr);
    return;
  }
  CTextPacket packet;
  packet.hdr.Command = SRV_CMD_SETCOUNTERBOX;
  const bool noSecond = !secondText || !*secondText;
  // ObjID carries the number only when there is no second text; with one it is -1 and the number
  // is not sent. A call with text "Kills", an empty second text and number 7 sends ObjID 7 and
  // "Kills" in Text2.
  packet.hdr.ObjID = noSecond ? number : -1;
  // The second text goes into Text1 and the first into Text2, and whoever reads the packet must
  // expect them that way round. The sizeof works because both fields are arrays within the packet.
  CopyCut(packet.Text1, sizeof(packet.Text1), secondText);
  CopyCut(packet.Text2, sizeof(packet.Text2), text);
  SendTo(target, &packet.hdr);
}

void GObjContainer::UnitsStatistic() const {
  VOK_LOG(LOG_INFO, "------------- server units stats -------------------");
  for (int32_t i = 0; i < m_Models.GetModelCount(); ++i) {
    const GModelEntry& model = m_Models.GetModel(static_cast<uint32_t>(i));
    GUnitStatistics unit;
    // Properties may be null, so it is tested before the call; a model whose properties yield no
    // unit figures is passed over.
    if (model.Class != "GUnit" || !model.Properties || !model.Properties->GetUnitStatistics(unit)) continue;
    // Set to zero anew for each unit, so that one without a spell prints 0, 0 and not the figures
    // of the unit before.
    int32_t manaCost = 0;
    int32_t power = 0;
    // FirstRangeMagic is an index into the same model table; a negative or too large one means no
    // spell is looked up.
    if (unit.FirstRangeMagic >= 0 && unit.FirstRangeMagic < m_Models.GetModelCount()) {
      const GModelProperties* spell = m_Models.GetModel(static_cast<uint32_t>(unit.FirstRangeMagic)).Properties;
      if (spell) spell->GetSpellStatistics(manaCost, power);
    }
    VOK_LOG(LOG_INFO, FormatUnitLine(model.ModelName, unit, manaCost, power));
  }
  VOK_LOG(LOG_INFO, "------------- server troops stats -------------------");
  // A second walk through the table keeps the troops together under their own heading, in table
  // order, as name, amount and price.
  for (int32_t i = 0; i < m_Models.GetModelCount(); ++i) {
    const GModelEntry& model = m_Models.GetModel(static_cast<uint32_t>(i));
    int32_t amount = 0;
    int32_t price = 0;
    if (model.Class != "GTroop" || !model.Properties || !model.Properties->GetTroopStatistics(amount, price)) continue;
    VOK_LOG(LOG_INFO, model.ModelName + CStr::format_(", %d, %d", amount, price));
  }
  VOK_LOG(LOG_INFO, "----------------------------------------------------");
}
