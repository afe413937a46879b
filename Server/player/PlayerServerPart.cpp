/*
 * Connects the player library to the game server. While a PlayerServerPart lives, it is installed
 * as a server part and as the player services, along with the spell helpers and the profile's
 * formation move. Its methods take general game objects and cast them to GPlayer; another kind of
 * object gets a neutral answer or is left alone.
 */
#include "Server/player/PlayerServerPart.h"

#include "Server/gameserver/GModelProperties.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"
#include "Server/player/GProfile.h"
#include "Server/player/MagicClasses.h"
#include "Server/player/MagicTargets.h"
#include "Server/player/UnitSpells.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "core/Kernel.h"

namespace {
GModelProperties* NewPlayerRecord() { return new GPlayerModelProperties(); }

GObj* First(const std::vector<GObj*>& list) { return list.empty() ? nullptr : list.front(); }

// A troop a profile placed walks its units into formation there.
void MoveTroopInFormation(GObj* troop, const CVector& target, const CVector& direction) {
  // An object that is not a GTroop is ignored, since the hook accepts any game object.
  if (GTroop* real = RT_DYNCAST(troop, GTroop)) real->MoveUnitsInFormation(target, direction);
}

// The spells ask the game's unit, troop and player classes while the part lives.
MagicTargets g_magicTargets;
// The units cast, shoot and release their spells through the spells' classes.
UnitSpells g_unitSpells;
}  // namespace

PlayerServerPart::PlayerServerPart() {
  AddGameServerPart(this);
  SetPlayerServices(this);
  SetMagicTargetServices(&g_magicTargets);
  SetUnitMagicServices(&g_unitSpells);
  GProfile::SetTroopFormationMove(&MoveTroopInFormation);
}

// Undoes the constructor in reverse order. Each service is cleared only if it is still the one
// installed here, so a replacement set meanwhile stays. The formation move has no such test and is
// always removed.
PlayerServerPart::~PlayerServerPart() {
  GProfile::SetTroopFormationMove(nullptr);
  if (GetUnitMagicServices() == &g_unitSpells) SetUnitMagicServices(nullptr);
  if (GetMagicTargetServices() == &g_magicTargets) SetMagicTargetServices(nullptr);
  if (GetPlayerServices() == this) SetPlayerServices(nullptr);
  RemoveGameServerPart(this);
}

void PlayerServerPart::RegisterClasses() {
  // The Kernel is asked first so that the class is not registered twice; the model record is
  // registered either way.
  if (g_Kernel && !g_Kernel->FindClass("GPlayer")) g_Kernel->RegisterClass(GPlayer::GetClassRecord());
  RegisterModelProperties("GPlayer", &NewPlayerRecord);
  RegisterMagicClasses();
}

void PlayerServerPart::RegisterNames() { GPlayer::RegisterProperties(); }

void PlayerServerPart::AssignPlayerPeer(GObj* player, int32_t peerId, bool taken) {
  GPlayer* mage = RT_DYNCAST(player, GPlayer);
  if (!mage) return;
  mage->m_PeerId = peerId;
  // The peer id is set first, so it is already the new one when the state is sent again.
  if (taken) mage->ResendState();
}

int32_t PlayerServerPart::GetPeerId(GObj& player) {
  const GPlayer* mage = RT_DYNCAST(&player, GPlayer);
  // An object that is no player has peer -1.
  return mage ? mage->m_PeerId : -1;
}

void PlayerServerPart::SetModelPlayerId(GObj& player, int32_t playerId) {
  if (GPlayer* mage = RT_DYNCAST(&player, GPlayer)) mage->SetModelPlayerId(playerId);
}

GObj* PlayerServerPart::GetFirstArmy(GObj& player) {
  const GPlayer* mage = RT_DYNCAST(&player, GPlayer);
  // None for a player without armies; the emptiness test must come before front().
  return mage && !mage->GetArmies().empty() ? mage->GetArmies().front() : nullptr;
}

GObj* PlayerServerPart::GetFirstSpell(GObj& player) {
  const GPlayer* mage = RT_DYNCAST(&player, GPlayer);
  return mage ? First(mage->GetMagicObjects()) : nullptr;
}

void PlayerServerPart::EndSpellEffect(GObj& spell) { GPlayer::EndSpellEffect(spell); }

bool PlayerServerPart::LaunchSpell(GObj& spell, const CVector& from, GObj& target) {
  return LaunchSpellAt(spell, from, target);
}
