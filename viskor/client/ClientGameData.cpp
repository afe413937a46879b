/*
 * Answers the client's lookups straight from the game server's tables. Each call fetches the
 * container or server afresh, so nothing is cached between games and a missing game gives an
 * empty, zero or null answer.
 */
#include "viskor/client/ClientGameData.h"

#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"

namespace {

// The container's model table, null while no game exists.
const GModelTable* Models() {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? &container->m_Models : nullptr;
}

// Valid numbers run from 0 to the count less one: with 10 models 9 passes, while 10 and -1 fail.
// It must come before the casts to unsigned, which would turn -1 into a huge index.
bool InTable(const GModelTable* models, int32_t modelNum) {
  return models && modelNum >= 0 && modelNum < models->GetModelCount();
}

}  // namespace

CStr ServerGameData::GetModelName(int32_t modelNum) const {
  const GModelTable* models = Models();
  return InTable(models, modelNum) ? models->GetModelName(static_cast<uint32_t>(modelNum)) : CStr();
}

CStrW ServerGameData::GetModelDisplayName(const CStr& name) const {
  const GModelTable* models = Models();
  return models ? models->GetDisplayName(name) : CStrW();
}

CStrW ServerGameData::GetModelDisplayNameByNum(int32_t modelNum) const {
  const GModelTable* models = Models();
  return InTable(models, modelNum) ? models->GetDisplayNameByNum(static_cast<uint32_t>(modelNum)) : CStrW();
}

CStrW ServerGameData::GetObjDisplayName(int32_t objId) const {
  const GameServer* server = GameServer::Instance();
  return server ? server->GetObjDisplayName(objId) : CStrW();
}

int32_t ServerGameData::GetManaCost(int32_t modelNum) const {
  const GModelTable* models = Models();
  if (!InTable(models, modelNum)) return 0;
  const GModelProperties* record = models->GetModel(static_cast<uint32_t>(modelNum)).Properties;
  // GetSpellStatistics fills both values together; the power is needed only for the call and is
  // dropped.
  int32_t manaCost = 0;
  int32_t power = 0;
  if (!record || !record->GetSpellStatistics(manaCost, power)) return 0;
  return manaCost;
}

const GPerk* ServerGameData::FindPerk(int32_t id) const {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? container->m_Perks.FindByID(id) : nullptr;
}
