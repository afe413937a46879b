// Which objects get to send their state in a frame. Local play asks every object; a hosted
// game (or local play with netDebug, to watch it) sends the changed objects at once and
// spreads the periodic refresh of the others over frames within a byte budget.
#include <map>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "core/CVar.h"
#include "core/EngineCfg.h"
#include "core/stringvok.h"

void GameServer::ReplicateState() {
  SmartNetManager* net = GetNetManager();
  if (!m_Container) return;
  if (net && net->GetMode() == SmartNetManager::MODE_CLIENT) {
    net->ReceiveToQueue();
  } else if (!net || (net->GetMode() == SmartNetManager::MODE_LOCAL && ConfigInt(&EngineCfg::m_netDebug) == 0)) {
    // SendState may add objects (effects); those get their turn next frame.
    const std::vector<GObj*> objects = m_Container->GetObjects();
    for (GObj* object : objects) object->SendState();
  } else if (!net->IsWouldBlock()) {
    ReplicateBudgeted(*net);
  } else {
    SendRemovals();
  }
  m_Container->RemoveDeleted();
}

// While a peer cannot take more, the host sends no state; but an object purged unannounced
// would stay on every view for good. Its removal waits in the queue behind the blocked peer.
void GameServer::SendRemovals() {
  const std::vector<GObj*> objects = m_Container->GetObjects();
  for (GObj* object : objects) {
    if (object->m_Flags & GOBJ_DELETED) object->SendState();
  }
}

void GameServer::ReplicateBudgeted(SmartNetManager& net) {
  net.SetDistanceThrottle(false, 0.0f, 0.0f);
  net.ResetSentBytes();
  std::map<int32_t, GObj*> pending = m_Container->GetObjectMap();
  const auto total = static_cast<int32_t>(pending.size());
  int32_t needSend = 0;
  for (auto it = pending.begin(); it != pending.end();) {
    if (!it->second->NeedsSend()) {
      ++it;
      continue;
    }
    it->second->SendState();
    it = pending.erase(it);
    ++needSend;
  }
  const GameRules& rules = m_Container->m_GameRules;
  net.SetDistanceThrottle(true, static_cast<float>(rules.NetNearDist), static_cast<float>(rules.NetFarDist));
  auto it = pending.lower_bound(m_LastReplicatedObjID);
  if (it == pending.end()) it = pending.begin();
  while (!pending.empty()) {
    if (net.GetSentBytes() > rules.NetSequenceSize) {
      m_LastReplicatedObjID = it->first;
      break;
    }
    it->second->SendState();
    it = pending.erase(it);
    if (it == pending.end()) it = pending.begin();
  }
  if (pending.empty()) m_LastReplicatedObjID = 0;
  LogReplication(net, total, needSend, static_cast<int32_t>(pending.size()));
}

void GameServer::LogReplication(SmartNetManager& net, int32_t total, int32_t needSend, int32_t left) {
  const int32_t level = ConfigInt(&EngineCfg::m_netLogging);
  if (level == 0) return;
  if (level == 2) {
    net.WriteSendLog(CStr::format_("Scrap size=%i\r\n", net.GetSentBytes()).c_str());
    return;
  }
  net.WriteSendLog(CStr::format_("All obj=%i, need send=%i, send in scrap=%i, not send=%i. Scrap size=%i\r\n", total,
                                 needSend, total - left - needSend, left, net.GetSentBytes())
                       .c_str());
}
