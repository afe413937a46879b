// The player's commands to one of its own troops: the spell its mages cast and its walk out
// of a town to the town's deploy point; and the quests the player takes in a town. A troop of
// another player, or a town that is no town, ends the command.

#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/player/GPlayer.h"
#include "Server/sites/GTown.h"
#include "Server/units/GTroop.h"

namespace {

constexpr int32_t kOrderWalk = 1;

}  // namespace

void GPlayer::HandleTroopCommand(const CClientPacket& packet) {
  GTroop* troop = OwnTroopById(packet.Param1);
  if (!troop) return;
  if (packet.hdr.Command == CNT_CMD_TROOP_SELECTSPELL) {
    GModifier spell;
    spell.Set("curmagic", MO_SET, GAIParam(packet.Param2));
    troop->PushModifier(spell);
    return;
  }
  const GTown* town = RT_DYNCAST(magic::FindObject(packet.Param2), GTown);
  GAIStateBase* state = town ? troop->GetAIState() : nullptr;
  if (!state) return;
  GAIParam deploy;
  deploy.SetVector(town->GetDeployPos());
  state->PushCommand(kOrderWalk, deploy, GAIParam(), GAIParam());
}

// A quest of the town is taken; the quest id -1 that the town refuses tells the town's
// subscribers which of its offers the player chose.
void GPlayer::SubscribeTownQuest(int32_t townId, int32_t value, int32_t questId) {
  GTown* town = RT_DYNCAST(magic::FindObject(townId), GTown);
  if (!town || town->SubscribeQuest(questId, m_ObjID) || questId != -1) return;
  town->NotifySubscribers(GE_QUEST_SUBSCRIBE, 0.0f, GAIParam(value), GAIParam(m_ObjID));
}
