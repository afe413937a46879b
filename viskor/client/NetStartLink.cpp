/*
 * Forwards each question to the global net manager, looked up anew on every call, so the manager
 * may come and go during this object's life.
 */
#include "viskor/client/NetStartLink.h"

#include "Server/net/SmartNetManager.h"

namespace {

SmartNetManager* Net() { return SmartNetManager::g_NetManager; }

}  // namespace

// The manager's modes carry the frame's numbers: stopped -1, local 0, host 1, guest 2.
int32_t NetStartLink::GetMode() const {
  // GetMode passes the manager's number on unconverted, so the build must stop if either enum
  // changes its values.
  static_assert(int32_t{SmartNetManager::MODE_STOPPED} == int32_t{MODE_NONE} &&
                int32_t{SmartNetManager::MODE_LOCAL} == int32_t{MODE_LOCAL} &&
                int32_t{SmartNetManager::MODE_HOST} == int32_t{MODE_SERVER} &&
                int32_t{SmartNetManager::MODE_CLIENT} == int32_t{MODE_CLIENT});
  return Net() ? Net()->GetMode() : MODE_LOCAL;
}

bool NetStartLink::IsStartRequested() const { return Net() && Net()->IsStartRequested(); }

bool NetStartLink::IsWaitingForPeers() { return Net() && Net()->IsWaitingForPeers(); }

// With no manager there is no peer to wait for, so this one answers true.
bool NetStartLink::CheckAllStarted() { return !Net() || Net()->CheckAllStarted(); }

int32_t NetStartLink::FindBrokenPeer() { return Net() ? Net()->FindBrokenPeer() : -1; }
