// The player's commands to the goods and the artifacts of one of its own troops, and the
// disbanding of a troop. The client names a goods item or an artifact by its place in the
// troop's lists; a place that holds nothing of the kind, a troop of another player and an id of
// no troop end the command without an answer. Nothing is made or lost: what leaves the troop
// lies on the ground near it, or stays with the troop when there is no room.

#include "Server/player/GPlayer.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"

void GPlayer::HandleInventoryCommand(const CClientPacket& packet) {
  GTroop* troop = OwnTroopById(packet.Param1);
  if (!troop) return;
  const int32_t place = packet.Param2;
  switch (packet.hdr.Command) {
    case CNT_CMD_INV_ACTIVATE: troop->EquipArtifact(place); return;
    case CNT_CMD_INV_DEACTIVATE:
      if (troop->GetArtifact(place)) troop->UnequipArtifact(place);
      return;
    case CNT_CMD_INV_DROP: troop->DropThing(place); return;
    case CNT_CMD_INV_DROPHAND: troop->DropArtifact(place); return;
    case CNT_CMD_TROOP_DISBAND: DisbandTroop(*troop); return;
    default: return;
  }
}

// A troop whose model forbids it stays. Its army lets it go at once, so that the army's
// leadership and orders no longer count it; its removal takes off its artifacts and drops
// them with its goods around it.
void GPlayer::DisbandTroop(GTroop& troop) {
  if (troop.DisbandAllow != 1) return;
  if (GArmy* army = RT_DYNCAST(troop.GetParent(), GArmy)) army->RemoveChild(&troop);
  troop.Remove();
}
