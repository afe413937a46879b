#include "Server/player/PlayerServerPart.h"

#include "Server/gameserver/GModelProperties.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"
#include "core/Kernel.h"

namespace {
GModelProperties* NewPlayerRecord() { return new GPlayerModelProperties(); }

GObj* First(const std::vector<GObj*>& list) { return list.empty() ? nullptr : list.front(); }
}  // namespace

PlayerServerPart::PlayerServerPart() {
  AddGameServerPart(this);
  SetPlayerServices(this);
}

PlayerServerPart::~PlayerServerPart() {
  if (GetPlayerServices() == this) SetPlayerServices(nullptr);
  RemoveGameServerPart(this);
}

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

int32_t PlayerServerPart::GetPeerId(GObj& player) {
  const GPlayer* mage = RT_DYNCAST(&player, GPlayer);
  return mage ? mage->m_PeerId : -1;
}

void PlayerServerPart::SetModelPlayerId(GObj& player, int32_t playerId) {
  if (GPlayer* mage = RT_DYNCAST(&player, GPlayer)) mage->SetModelPlayerId(playerId);
}

GObj* PlayerServerPart::GetFirstArmy(GObj& player) {
  const GPlayer* mage = RT_DYNCAST(&player, GPlayer);
  return mage ? First(mage->GetArmies()) : nullptr;
}

GObj* PlayerServerPart::GetFirstSpell(GObj& player) {
  const GPlayer* mage = RT_DYNCAST(&player, GPlayer);
  return mage ? First(mage->GetMagicObjects()) : nullptr;
}

void PlayerServerPart::EndSpellEffect(GObj& spell) { GPlayer::EndSpellEffect(spell); }
