#pragma once
// NetShellPart: the menus' side of the client's network start and of the dialogs its user
// events run: the lobby over the level table's network levels, the server browser, the level
// lists of the single levels and of the campaign "c1" with the campaign's next level, and the
// list, text and message boxes.
// The game shell forwards its calls of these to it.

#include <cstdint>
#include <vector>

#include "viskor/client/GameShell.h"
#include "viskor/menus/NetGameStart.h"

class GProfile;
class LevelTable;

class NetShellPart {
 public:
  static constexpr const char* kCampaign = "c1";

  // The profile gives the player's name and mage when the start names none.
  NetShellPart(const LevelTable& levels, const GProfile& profile, MessageBoxFunction box = nullptr);

  NetLobbyOutcome RunNetLobby(SmartNetManager& net, const NetLobbyRequest& request) const;
  CStr BrowseNetGames() const { return m_start.BrowseLanGames(); }
  std::vector<LevelChoice> ListLevels(bool campaign) const;
  // The campaign's levels for its next-level step: flat, played or not.
  std::vector<LevelChoice> CampaignLevels() const;
  CStr NextCampaignLevelName(const CStr& levelName) const;
  int32_t ChooseFromList(const CStrW& caption, const std::vector<CStrW>& rows) const;
  int32_t AskText(const CStrW& caption, CStrW& text) const;
  int32_t MessageBox(const CStrW& caption, const CStrW& text, int32_t style) const;

  // What the lobby's end gives the client.
  static NetLobbyOutcome ToShellOutcome(const LobbyOutcome& outcome);

 private:
  const LevelTable& m_levels;
  const GProfile& m_profile;
  MessageBoxFunction m_box;
  NetGameStart m_start;
};
