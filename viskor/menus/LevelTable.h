#pragma once
// LevelTable: every level a game can start, read once at start-up from data\levels.xml and
// the extra level descriptions (files "*.map" of the data sources), with the lists the level
// choices, the lobby and the save dialog show, and the way through a campaign.
//
// Campaigns live in data\campaigns.xml, which is read again on every campaign query, so an
// edit between queries counts. A campaign level counts as played when the current profile
// holds a level record under its name.
//
// List operations append to the vectors they are given and never empty them. In grouped
// lists a heading line (empty file and name, caption diz0) comes before a row whenever diz0
// changes from the row before; members show three blanks and diz1.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/stringW.h"
#include "core/stringvok.h"
#include "viskor/menus/LevelDesc.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class GProfile;
class XmlNode;

class LevelTable {
 public:
  // Rows beyond this many are dropped, with a log line: the files are a modder's.
  static constexpr std::size_t kMaxRows = 4096;
  // A campaign is read up to this many levels.
  static constexpr std::size_t kMaxCampaignLevels = 1024;

  // Errors and warnings of the load go to the message box; ShowMessageBox when none is given.
  explicit LevelTable(MessageBoxFunction messageBox = nullptr);

  // Rebuilds the table. False, with an error box and a log line and the table as it was, when
  // levels.xml cannot be read. When no single level was found, disableSingleLevels (when
  // given) runs: the game menu's "Single Levels" item goes grey.
  bool LoadLevels(const std::function<void()>& disableSingleLevels = {});

  bool ListSingleLevels(std::vector<CStr>& files, std::vector<CStrW>& captions, std::vector<CStr>& names,
                        bool grouped) const;
  // False when campaigns.xml cannot be read. A campaign level missing from the table adds no
  // line.
  bool ListCampaignLevels(const CStr& campaign, std::vector<CStr>& files, std::vector<CStrW>& captions,
                          std::vector<CStr>& names, bool stopAtUnplayed, bool grouped) const;
  // Every row: file, "diz0 diz1", player count, and when asked diz2 and name.
  bool ListNetLevels(std::vector<CStr>& files, std::vector<CStrW>& captions, std::vector<int32_t>& playerCounts,
                     std::vector<CStrW>* descriptions, std::vector<CStr>* names) const;

  // The campaign's level names in play order; with stopAtUnplayed up to and including the
  // first unplayed level that is not a tutorial. False when campaigns.xml cannot be read; an
  // unknown campaign gives true and nothing. Without names only the file is checked.
  bool GetCampaignLevels(const CStr& campaign, std::vector<CStr>* names, bool stopAtUnplayed) const;
  // The neighbour of the level's first place in the campaign; empty at the ends, for a level
  // not in it and when campaigns.xml cannot be read.
  CStr GetNextCampaignLevel(const CStr& campaign, const CStr& level, bool stopAtUnplayed) const;
  CStr GetPrevCampaignLevel(const CStr& campaign, const CStr& level, bool stopAtUnplayed) const;

  // The profile whose level records say what was played; none: nothing was.
  void SetProfile(const GProfile* profile) { m_Profile = profile; }

  const std::vector<LevelDesc>& Rows() const { return m_Rows; }
  // The first row of that name (or file), exact comparison; null when none.
  const LevelDesc* FindByName(const CStr& name) const;
  const LevelDesc* FindByFile(const CStr& file) const;

 private:
  // Appends the descriptions the data sources hold; returns how many single levels they add.
  int32_t LoadDescriptions(std::vector<LevelDesc>& rows) const;
  bool AddRow(std::vector<LevelDesc>& rows, LevelDesc row) const;
  void Warn(const char* words, const CStr& path) const;
  bool IsPlayed(const CStr& level) const;
  CStr Neighbour(const CStr& campaign, const CStr& level, bool stopAtUnplayed, int step) const;

  MessageBoxFunction m_MessageBox;
  const GProfile* m_Profile = nullptr;
  std::vector<LevelDesc> m_Rows;
};
