#include "Server/player/PlayerServerPart.h"

#include "Server/gameserver/GModelProperties.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"
#include "Server/player/MagicClasses.h"
#include "Server/player/MagicTargets.h"
#include "core/Kernel.h"

namespace {
GModelProperties* NewPlayerRecord() { return new GPlayerModelProperties(); }
// The spells ask the game's unit, troop and player classes while the part lives.
MagicTargets g_magicTargets;
}  // namespace

PlayerServerPart::PlayerServerPart() {
  AddGameServerPart(this);
  SetMagicTargetServices(&g_magicTargets);
}

PlayerServerPart::~PlayerServerPart() {
  RemoveGameServerPart(this);
  if (GetMagicTargetServices() == &g_magicTargets) SetMagicTargetServices(nullptr);
}

void PlayerServerPart::RegisterClasses() {
  if (g_Kernel && !g_Kernel->FindClass("GPlayer")) g_Kernel->RegisterClass(GPlayer::GetClassRecord());
  RegisterModelProperties("GPlayer", &NewPlayerRecord);
  RegisterMagicClasses();
}

void PlayerServerPart::RegisterNames() { GPlayer::RegisterProperties(); }

void PlayerServerPart::AssignPlayerPeer(GObj* player, int32_t peerId, bool taken) {
  GPlayer* mage = RT_DYNCAST(player, GPlayer);
  if (!mage) return;
  mage->m_PeerId = peerId;
  if (taken) mage->ResendState();
}
