// A walking unit takes the chests it steps on: their contents go into its troop's goods, its
// player is told what was found, and the troop and the chest tell their subscribers.
#include <cstring>
#include <vector>

#include "Server/gameserver/ChestServices.h"
#include "Server/gameserver/ContainerScriptServices.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/net/SmartNetManager.h"
#include "Server/param/Repository.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitTroop.h"
#include "Server/units/UnitRecords.h"

namespace {

constexpr int32_t kArtifactType = 5;

void CopyText(char* field, const CStr& text) {
  // strncpy writes no terminator when the text fills the space, so the last byte is set by hand;
  // longer texts are cut to NET_TEXT_SIZE - 1 bytes.
  std::strncpy(field, text.c_str(), NET_TEXT_SIZE - 1);
  field[NET_TEXT_SIZE - 1] = '\0';
}

// "find" with the artifact's model name, or with the display name and the amount.
CTextPacket FoundText(const RepositoryItem& item) {
  CTextPacket text = EmptyRecord<CTextPacket>();
  text.hdr.ObjID = -1;
  const GObjContainer* container = GObjContainer::Instance();
  const CStr model = container ? container->m_Models.GetModelName(static_cast<uint32_t>(item.ModelNum)) : CStr();
  // The command tells the receiver which form Text1 has: the bare model name for an artifact,
  // otherwise a display name with its amount, such as "Gold 50".
  if (item.ResourceType == kArtifactType) {
    text.hdr.Command = SRV_CMD_LOG_STAT;
    CopyText(text.Text1, model);
  } else {
    text.hdr.Command = SRV_CMD_LOG_STAT_FULLNAME;
    const CStr name = container ? container->m_Models.GetDisplayName(model).ToCStr(plat::CP_ACP) : model;
    CopyText(text.Text1, name + CStr::format_(" %d", item.Amount));
  }
  CopyText(text.Text2, "find");
  return text;
}

void TellPlayer(GObj& player, const RepositoryItem& item) {
  ContainerScriptServices* services = GetContainerScriptServices();
  SmartNetManager* net = SmartNetManager::g_NetManager;
  // Without services or network only the message is lost; PickUpThings has already stored the
  // goods.
  if (!services || !net) return;
  const CTextPacket text = FoundText(item);
  net->Send(services->GetPlayerPeer(&player), &text.hdr, -1);
}

}  // namespace

void GUnit::PickUpThings(const CVector& at) {
  ChestServices* chests = GetChestServices();
  GSpatialGrid* grid = GSpatialGrid::GetInstance();
  GObj* troop = GetParent();
  // Leaves before any chest is touched, so a unit whose parent is not a GUnitTroop takes nothing.
  if (!chests || !grid || !GUnitTroop::Of(troop)) return;
  std::vector<GAllocObj*> found;
  grid->QueryRadius(found, at, m_ColRadius);
  GObj* player = GetPlayer();
  for (GAllocObj* object : found) {
    // This query is not limited to a class, so other objects in reach are sorted out by class
    // name.
    if (std::strcmp(object->GetClassName(), "GChest") != 0 || !chests->CanTake(*object, player != nullptr)) continue;
    // The contents are taken into a local item first, because the goods, the message and the
    // events all use it.
    const RepositoryItem item = chests->TakeContents(*object);
    Repository* goods = troop->GetRepository();
    if (item.Amount > 0 && goods) goods->AddItem(item);
    if (item.Amount > 0 && player) TellPlayer(*player, item);
    const GAIParam model(item.ModelNum);
    // Both notices go out even when the amount is 0 and nothing was stored or reported to the
    // player.
    troop->NotifySubscribers(GE_PICKUP_THING, 0.0f, model, GAIParam());
    object->NotifySubscribers(GE_PICKUP_THING, 0.0f, model, GAIParam());
  }
}
