#pragma once
// What the map sites add to the game server: their run-time classes (locations and triggers,
// which the level loader creates by class name) and their property names. It registers itself
// with the game server while it lives.

#include "Server/gameserver/GameServerParts.h"

class SitesServerPart final : public GameServerPart {
 public:
  SitesServerPart();
  ~SitesServerPart() override;
  SitesServerPart(const SitesServerPart&) = delete;
  SitesServerPart& operator=(const SitesServerPart&) = delete;

  void RegisterClasses() override;
  void RegisterNames() override;
};
