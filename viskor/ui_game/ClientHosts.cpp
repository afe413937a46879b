/*
 * Answers the map views and the log panel from the client's live objects. Refresh copies the troop
 * records into two lists that the views then read by reference, while the other queries look up
 * their source at the moment of the call. Lookups that can find nothing, such as a client, a
 * server or a dialog string, end in a plain fallback value. Both hosts press impulses through one
 * shared helper.
 */
#include "viskor/ui_game/ClientHosts.h"

#include "Server/gameserver/GameServer.h"
#include "engine/app/Codepage.h"
#include "Server/gameserver/PassMap.h"
#include "engine/scene/Client.h"
#include "engine/scene/World.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

// As a key would: pressed, then released without the handler seeing the release.
void PressAndClear(CVokaris& game, int32_t impulse) {
  game.SetImpulseState(impulse, 1, 0, 0);
  game.ClearImpulse(impulse);
}

}  // namespace

// ---- ClientMapWorld ----

void ClientMapWorld::Refresh() {
  // Both lists are rebuilt from nothing, so a troop whose record is gone drops out here. Pointers
  // to their elements do not survive this call.
  m_units.clear();
  m_ownTroops.clear();
  const ClientMirrors& mirrors = m_game.GetMirrors();
  for (const auto& [id, troop] : mirrors.Troops()) {
    m_units.push_back(MapUnit{troop.modelNum, troop.position, troop.belong});
    // An own troop stands in both lists: above as a unit, here as a sight with its fov.
    if (mirrors.TroopLabels().count(id) > 0) m_ownTroops.push_back(MapSight{troop.position, troop.fov});
  }
}

rend::TexHandle ClientMapWorld::MapTexture() const {
  const Client* client = Client::Current();
  const World* world = client ? client->GetWorld() : nullptr;
  return world ? world->GetMinimapTexture() : rend::INVALID_HANDLE;
}

// One cell is 320 units of extent, so an extent of 32000 gives 100 cells.
float ClientMapWorld::LevelCells() const { return m_game.GetViewScene().Level().extent / 320.0f; }

uint8_t ClientMapWorld::PassValue(float x, float y) const {
  const GameServer* server = GameServer::Instance();
  const PassMap* pass = server ? server->GetCoarseMap() : nullptr;
  return pass ? pass->GetValueAt(x, y) : 0;
}

int32_t ClientMapWorld::OwnPlayer() const { return m_LocalBelong; }

int32_t ClientMapWorld::Relation(int32_t own, int32_t other) const {
  // Tested before the server is asked, so the player's own things stay MAP_OWN without one, when
  // all others count as MAP_ENEMY.
  if (own == other) return MAP_OWN;
  const GameServer* server = GameServer::Instance();
  return server ? server->GetRelation(own, other) : MAP_ENEMY;
}

CStr ClientMapWorld::ModelName(int32_t modelNum) const { return m_game.GetGameData().GetModelName(modelNum); }

CVector ClientMapWorld::CameraPosition() const { return g_viewCamera.Position(); }

CVector ClientMapWorld::CameraDirection() const { return g_viewCamera.Direction(); }

bool ClientMapWorld::HasSelection() const { return !SelectedTroops.empty(); }

int32_t ClientMapWorld::FollowedTroop() const { return m_FollowedTroop; }

CVector ClientMapWorld::OrderDirection() const { return m_game.GetInGameWindows().Direction(); }

void ClientMapWorld::PostCommand(const CClientPacket& packet) { m_game.PostCommand(packet); }

void ClientMapWorld::PressImpulse(int32_t impulse) { PressAndClear(m_game, impulse); }

// ---- ClientLogHost ----

void ClientLogHost::PressImpulse(int32_t impulse) { PressAndClear(m_game, impulse); }

void ClientLogHost::RunGameMenu() {
  GameShell& shell = m_game.GetGameShell();
  // A menu that is already modal is left alone, so the pause and the modal run are not nested.
  if (shell.GameMenuIsModal()) return;
  m_game.PauseForDialog(true);
  shell.RunModal(ShellWindow::GameMenu);
  m_game.ResumeAfterDialog();
}

CStrW ClientLogHost::ModelDisplayName(const CStrW& model) const {
  return m_game.GetGameData().GetModelDisplayName(model.ToCStr(GetEngineCodepage()));
}

CStrW ClientLogHost::DialogText(int32_t id) const {
  const DialogString* string = m_game.GetDialogStrings().Find(id);
  return string ? string->text : CStrW();
}
