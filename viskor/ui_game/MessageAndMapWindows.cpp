/*
 * Builds the message and map windows and keeps the two maps in step. Marks, icons and level
 * changes go to both, and the full map's list serves as the record of the marks. For each level
 * InitMaps has to run before marks are added, because a mark's place is fixed with the scale of
 * that moment.
 */
#include "viskor/ui_game/MessageAndMapWindows.h"

#include "viskor/client/CVokaris.h"
#include "viskor/ui_game/MinimapMarkWnd.h"

// Members are built in the order the class declares them, and this order is needed: the log takes
// the fading list's address, and both maps keep a reference to m_mapWorld.
MessageAndMapWindows::MessageAndMapWindows(CVokaris& game)
    : m_logHost(game),
      m_mapWorld(game),
      m_fading(game.GetGameWindows(), game.GetConfig().FadingMsgShowTime, game.GetConfig().FadingMsgFadeTime,
               game.GetConfig().FadingMsgNumOfMsg),
      m_log(CStr(LogMenu::kDialogFile), game.GetGameWindows(), m_logHost, &m_fading),
      m_fullMap(m_mapWorld, nullptr),
      m_minimap(m_mapWorld, nullptr, game.GetGameWindows()),
      m_counterBox(std::make_shared<CounterBoxHolder>(game.GetGameWindows())) {}

MessageAndMapWindows::~MessageAndMapWindows() = default;

// The maps start without icons. Marks take their picture when made, so those already there do not
// change.
void MessageAndMapWindows::SetIcons(const IconTable* icons) {
  m_fullMap.SetIcons(icons);
  m_minimap.SetIcons(icons);
}

void MessageAndMapWindows::AddMark(const MapMark& mark) {
  m_fullMap.AddMark(mark);
  m_minimap.AddMark(mark);
}

void MessageAndMapWindows::DeleteMark(int32_t townId, int32_t taskId) {
  m_fullMap.DeleteMark(townId, taskId);
  m_minimap.DeleteMark(townId, taskId);
}

std::vector<MapMark> MessageAndMapWindows::MarkList() const {
  std::vector<MapMark> marks;
  for (const MinimapMarkWnd* mark : m_fullMap.Marks()) {
    if (mark) marks.push_back(mark->Info());
  }
  return marks;
}

// MarkList returns copies, so its result can be given back here although the old marks are deleted
// first.
void MessageAndMapWindows::ReplaceMarks(const std::vector<MapMark>& marks) {
  m_fullMap.ClearMarks();
  m_minimap.ClearMarks();
  for (const MapMark& mark : marks) AddMark(mark);
}

void MessageAndMapWindows::RestoreLog(const CStrW& text, int32_t mode, int32_t prevMode) {
  m_log.Clear();
  m_log.SetCaption(text);
  m_fading.RemoveAll();
  m_log.RestoreSize(mode, prevMode);
}

void MessageAndMapWindows::InitMaps() {
  m_fullMap.Init();
  m_minimap.Init();
}

void MessageAndMapWindows::Update() {
  m_fading.Update();
  // Refreshed before the maps read the camera from it.
  m_mapWorld.Refresh();
  m_fullMap.UpdateCamera();
  m_minimap.UpdateCamera();
}

void MessageAndMapWindows::CleanLevel() {
  m_fullMap.ClearMarks();
  m_minimap.ClearMarks();
  m_log.Clear();
  m_fading.RemoveAll();
  m_counterBox->Remove();
}
