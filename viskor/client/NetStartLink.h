#pragma once
// NetStartLink: the application frame's view of the running game's net manager
// (SmartNetManager::g_NetManager) for the start of a network game: whether every peer is there
// and the start is settled. Without a manager it stands for local play, as the frame does when
// nothing is published.

#include "engine/app/GameServices.h"

class NetStartLink final : public NetStartSync {
 public:
  int32_t GetMode() const override;
  bool IsStartRequested() const override;
  bool IsWaitingForPeers() override;
  bool CheckAllStarted() override;
  int32_t FindBrokenPeer() override;
};
