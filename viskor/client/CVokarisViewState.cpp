// The client's view state of a saved game: what the record takes from the application
// object and its windows, and how it is put back after the saved game's level has loaded.
#include <algorithm>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientXml.h"

namespace {

// Both selection commands share this layout: the object id is -1, the troop goes in Param1 and
// Param2 stays 0.
CClientPacket SelectionPacket(uint8_t command, int32_t troopId) {
  CClientPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = command;
  packet.Param1 = troopId;
  packet.Param2 = 0;
  return packet;
}

}  // namespace

// Copies the present state and leaves info.parts alone, so the result by itself does not tell
// ApplyViewState which parts to put back.
GameInfo CVokaris::CaptureViewState() const {
  GameInfo info;
  info.gameMode = GameMode;
  info.playingCampaign = m_state.playingCampaign;
  info.command = CommandState;
  info.spellId = m_SpellId;
  info.spellType = m_SpellType;
  info.insideCam = m_CameraPacketFlag != 0;
  info.curTroop = m_FollowedTroop;
  info.selected = SelectedTroops;
  info.camera = g_viewCamera;
  info.lookAt = m_camera.target;
  info.rho = m_camera.distance;
  // ApplyViewState copies the same range the other way, so armies and troopGroups must hold the
  // same number of entries.
  std::copy(m_view.troopGroups.begin(), m_view.troopGroups.end(), info.armies.begin());
  info.quests = m_mirrors.QuestLog();
  info.townQuests = m_mirrors.TownQuests();
  info.lastTown = m_lastTownView;
  // Message boxes go in first, cinema boxes after them. The joined list does not record which of
  // the two an id came from.
  for (const MessageBoxEntry& box : m_cinema.messageBoxes) info.boxDialogs.push_back(box.messageId);
  info.boxDialogs.insert(info.boxDialogs.end(), m_cinema.cinemaBoxes.begin(), m_cinema.cinemaBoxes.end());
  info.windows = m_windows->GetWindowViewState();
  if (const CounterBox* box = m_counterBox.Get()) {
    info.hasCounter = true;
    info.counterText = box->GetText();
  }
  return info;
}

// Each block runs under its own flag in parts, so a part that is not flagged keeps what the client
// has now. The counter at the end goes by hasCounter instead.
void CVokaris::ApplyViewState(const GameInfo& info) {
  const GameInfo::Parts& parts = info.parts;
  // The campaign flag lands in m_loadedCampaign; GameMode and m_state.playingCampaign are not
  // touched here.
  if (parts.gameMode) m_loadedCampaign = info.playingCampaign;
  if (parts.player) {
    CommandState = info.command;
    m_SpellId = info.spellId;
    m_SpellType = info.spellType;
    m_CameraPacketFlag = info.insideCam ? 1 : 0;
    m_FollowedTroop = info.curTroop;
    SelectedTroops = info.selected;
    // The server selects the same troops: the first alone, then every one added, the first
    // again included.
    if (!SelectedTroops.empty()) PostCommand(SelectionPacket(CNT_CMD_SELECTUNIT, SelectedTroops.front()));
    // With troops 7 and 9 selected the packets are select 7, add 7, add 9. An empty selection
    // posts nothing.
    for (int32_t troop : SelectedTroops) PostCommand(SelectionPacket(CNT_CMD_ADDSELECTUNIT, troop));
  }
  if (parts.camera) {
    g_viewCamera = info.camera;
    m_camera.target = info.lookAt;
    m_camera.distance = info.rho;
  }
  if (parts.armies) std::copy(info.armies.begin(), info.armies.end(), m_view.troopGroups.begin());
  if (parts.quests) m_mirrors.QuestLog() = info.quests;
  if (parts.questLog) m_windows->SetShowAllQuests(info.windows.showAllQuests);
  if (parts.townQuests) {
    // The mirror takes the saved quests before the refill, so the window is filled with them
    // already in place.
    m_mirrors.TownQuests() = info.townQuests;
    m_windows->RefillTownQuests();
  }
  if (parts.lastTown) m_lastTownView = info.lastTown;
  if (parts.dialogs) {
    // Both lists are emptied first, so the boxes open before the load do not stay listed beside
    // the saved ones.
    m_cinema.messageBoxes.clear();
    m_cinema.cinemaBoxes.clear();
    for (int32_t id : info.boxDialogs) CreateBoxDlg(id);
  }
  if (parts.log) m_windows->RestoreLog(info.windows.logText, info.windows.logMode, info.windows.prevLogMode);
  if (parts.marks) m_windows->RestoreMapMarks(info.windows.marks);
  if (info.hasCounter) m_counterBox.SetText(info.counterText, *m_windows);
}

int CVokaris::WriteViewState(const CStr& path) const {
  CStr error;
  // The document is a temporary that lives until the end of this full expression, which keeps the
  // pointer from get() valid during the write.
  if (WriteXmlFile(path.c_str(), BuildGameInfoDocument(CaptureViewState()).get(), error)) return 1;
  VOK_LOG(LOG_INFO, CStr("cannot write ") + path + " err: " + error);
  return 0;
}

int CVokaris::ReadViewState(const CStr& path) {
  CStr error;
  ref_ptr<XmlDocument> document = client_xml::Read(path, error);
  if (!document) {
    VOK_LOG(LOG_WARN, CStr("cannot load ") + path + " err: " + error);
    return 0;
  }
  // The current state is the starting point, so a field the reader does not set keeps its present
  // value instead of a default.
  GameInfo info = CaptureViewState();
  ReadGameInfoDocument(*document, m_dialogStrings, info);
  ApplyViewState(info);
  return 1;
}
