#include "Server/player/PlayerServerPart.h"

#include "Server/gameserver/GModelProperties.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"
#include "core/Kernel.h"

namespace {
GModelProperties* NewPlayerRecord() { return new GPlayerModelProperties(); }
}  // namespace

PlayerServerPart::PlayerServerPart() { AddGameServerPart(this); }

PlayerServerPart::~PlayerServerPart() { RemoveGameServerPart(this); }

void PlayerServerPart::RegisterClasses() {
  if (g_Kernel && !g_Kernel->FindClass("GPlayer")) g_Kernel->RegisterClass(GPlayer::GetClassRecord());
  RegisterModelProperties("GPlayer", &NewPlayerRecord);
}

void PlayerServerPart::RegisterNames() { GPlayer::RegisterProperties(); }

void PlayerServerPart::AssignPlayerPeer(GObj* player, int32_t peerId, bool taken) {
  GPlayer* mage = RT_DYNCAST(player, GPlayer);
  if (!mage) return;
  mage->m_PeerId = peerId;
  if (taken) mage->ResendState();
}
