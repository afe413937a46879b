/*
 * Turns the shell's requests into lobby runs, level rows and modal dialogs. A lobby run settles
 * the player's name and mage, passes through the network start object and comes back as the
 * shell's own outcome type. Level queries let the level table fill three parallel lists, which are
 * then joined into rows. The level table and the profile are held by reference, so both must
 * outlive this object.
 */
#include "viskor/menus/NetShellPart.h"

#include <algorithm>

#include "Server/player/GProfile.h"
#include "engine/ui/InputBoxDlg.h"
#include "engine/ui/ListBoxDlg.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/WndStation.h"
#include "viskor/menus/LevelTable.h"

namespace {

constexpr float kListWidth = 450.0f;
constexpr float kListHeight = 256.0f;
constexpr int32_t kChosen = 1;

}  // namespace

// The network start is handed m_box, not the argument, so it too gets the fallback for a null box.
// This needs m_box to stay declared before m_start, as members are initialized in that order.
NetShellPart::NetShellPart(const LevelTable& levels, const GProfile& profile, MessageBoxFunction box)
    : m_levels(levels),
      m_profile(profile),
      m_box(box ? box : &ShowMessageBox),
      m_start(levels, NetSettings::FromConfig(), m_box) {}

NetLobbyOutcome NetShellPart::ToShellOutcome(const LobbyOutcome& outcome) {
  NetLobbyOutcome shell;
  shell.result = outcome.result;
  shell.levelName = outcome.levelName;
  shell.levelFile = outcome.levelFile;
  shell.serverClosed = outcome.serverClosed;
  return shell;
}

// A name given on the command line comes with its mage; otherwise both are the profile's.
NetLobbyOutcome NetShellPart::RunNetLobby(SmartNetManager& net, const NetLobbyRequest& request) const {
  const bool named = !request.name.empty();
  const CStr name = named ? request.name : m_profile.m_Name;
  // A name without a mage takes the profile's mage; a mage without a name is ignored.
  const CStr mage = named && !request.mage.empty() ? request.mage : m_profile.m_ModelName;
  return ToShellOutcome(m_start.RunLobby(net, request.mode, request.address, name, mage, request.commandLine));
}

namespace {

// The three lists a level list fills in step, as rows.
struct ChoiceLists {
  std::vector<CStr> files;
  std::vector<CStrW> captions;
  std::vector<CStr> names;

  std::vector<LevelChoice> Rows() const {
    std::vector<LevelChoice> rows;
    // The shortest list sets the count, so no index runs past an end: sizes 5, 5 and 4 give four
    // rows.
    const std::size_t count = std::min({files.size(), captions.size(), names.size()});
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) rows.push_back(LevelChoice{files[i], captions[i], names[i]});
    return rows;
  }
};

}  // namespace

// The choice offers the campaign up to its first unplayed level, in groups.
std::vector<LevelChoice> NetShellPart::ListLevels(bool campaign) const {
  ChoiceLists lines;
  if (campaign) {
    m_levels.ListCampaignLevels(CStr(kCampaign), lines.files, lines.captions, lines.names, true, true);
  } else {
    m_levels.ListSingleLevels(lines.files, lines.captions, lines.names, true);
  }
  return lines.Rows();
}

std::vector<LevelChoice> NetShellPart::CampaignLevels() const {
  ChoiceLists lines;
  m_levels.ListCampaignLevels(CStr(kCampaign), lines.files, lines.captions, lines.names, false, false);
  return lines.Rows();
}

CStr NetShellPart::NextCampaignLevelName(const CStr& levelName) const {
  return m_levels.GetNextCampaignLevel(CStr(kCampaign), levelName, false);
}

// Gives the chosen row's index, or -1 when there is no window station, the dialog cannot be made
// or the user does not confirm.
int32_t NetShellPart::ChooseFromList(const CStrW& caption, const std::vector<CStrW>& rows) const {
  WndStation* station = GetWndStation();
  if (!station) return -1;
  ListBoxDlg dialog;
  if (!dialog.Create(caption, CRect(0.0f, 0.0f, kListWidth, kListHeight), ListBoxDlg::LB_CENTER, rows)) return -1;
  if (station->DoModal(&dialog) != kChosen) return -1;
  return dialog.m_selectedIndex;
}

// The text is both the starting value and the answer. It is overwritten whatever the result, so
// the caller must look at the result before using it.
int32_t NetShellPart::AskText(const CStrW& caption, CStrW& text) const {
  int32_t result = 0;
  text = ShowInputBox(caption, text, &result);
  return result;
}

int32_t NetShellPart::MessageBox(const CStrW& caption, const CStrW& text, int32_t style) const {
  return m_box(caption, text, style);
}
