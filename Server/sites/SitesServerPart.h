#pragma once
// What the map sites add to the game server: their run-time classes (locations and triggers,
// which the level loader creates by class name, buildings and chests), their model records and
// their property names. It registers itself with the game server, and the chests' answers to
// the units (ChestServices), while it lives.

#include "Server/gameserver/GameServerParts.h"
#include "Server/sites/SiteChests.h"

class SitesServerPart final : public GameServerPart {
 public:
  SitesServerPart();
  ~SitesServerPart() override;
  SitesServerPart(const SitesServerPart&) = delete;
  SitesServerPart& operator=(const SitesServerPart&) = delete;

  void RegisterClasses() override;
  void RegisterNames() override;

 private:
  SiteChests m_chests;
  ChestServices* m_previousChests;
};
