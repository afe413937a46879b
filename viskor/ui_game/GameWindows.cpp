/*
 * Turns the client's calls into calls on the windows, which it makes and destroys in families. A
 * family's Create or Make call comes first; until then its pointers are null and most calls do
 * nothing or give a default. The log and map set is the exception: it is made with the object, so
 * its calls go through without a test. Dialogs are first given their content, then run through the
 * application's DoModal; most Destroy calls end a run still open before they free the dialog.
 * State comes from the application's mirrors and from globals such as g_playerState.
 */
#include "viskor/ui_game/GameWindows.h"

#include <algorithm>

#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/GameShell.h"
#include "viskor/ui_game/ChatWnd.h"
#include "viskor/ui_game/CommandLabel.h"
#include "viskor/ui_game/DebugWnd.h"
#include "viskor/ui_game/DirShowerEffect.h"
#include "viskor/ui_game/FadeWnd.h"
#include "viskor/ui_game/InvWnd.h"
#include "viskor/ui_game/ObjectHintWnd.h"
#include "viskor/ui_game/PlayerInfo.h"
#include "viskor/ui_game/PlayerWnd.h"
#include "viskor/ui_game/QuestLog.h"
#include "viskor/ui_game/TownWnd.h"
#include "viskor/ui_game/TroopCommands.h"
#include "viskor/ui_game/TroopInfo.h"
#include "viskor/ui_game/TroopLabel.h"

// m_game is the first member because the initialisers of m_spellClient and m_messages in the class
// use it; moved below them, it would be read before it is set.
GameWindows::GameWindows(CVokaris& game) : m_game(&game) {}

// Defined here, where the window types are complete; the header only declares many of them, and
// unique_ptr needs the full type to delete its object.
GameWindows::~GameWindows() = default;

// ---- The quick spell labels and the spell book (MagicLabel, SpellBook) ----

SpellBook& GameWindows::CreateSpellBook(const CStr& dialogFile, const IconTable* icons, MessageBoxFunction messageBox) {
  // The book and the quick labels share m_spellClient, so the icons and the message box are set
  // before the book is made from it.
  m_spellClient.SetIcons(icons);
  m_spellClient.SetMessageBox(messageBox);
  m_spellBook = std::make_unique<SpellBook>(dialogFile, m_spellClient);
  return *m_spellBook;
}

void GameWindows::DestroySpellBook() {
  for (std::unique_ptr<MagicLabel>& label : m_quickSpellLabels) label.reset();
  // A book still running modally is ended first, so the application does not keep a modal window
  // that has been deleted.
  if (m_spellBook && m_game->IsShownModal(m_spellBook.get())) m_game->EndModal(m_spellBook.get(), ModalWnd::RESULT_NONE);
  m_spellBook.reset();
}

MagicLabel* GameWindows::GetQuickSpellLabel(int32_t place) const {
  if (place < 0 || place >= static_cast<int32_t>(m_quickSpellLabels.size())) return nullptr;
  return m_quickSpellLabels[static_cast<std::size_t>(place)].get();
}

void GameWindows::OnMagicInfo(const CMagicInfoPacket& packet) {
  if (m_spellBook) m_spellBook->OnMagicInfo(packet);
}

void GameWindows::UpdateQuickSlots() {
  const auto& records = m_game->GetMirrors().QuickSpellLabels();
  for (std::size_t place = 0; place < m_quickSpellLabels.size(); ++place) {
    // Label and record belong together by place; a place that lacks either is left as it is.
    if (m_quickSpellLabels[place] && records[place]) m_quickSpellLabels[place]->SetCharge(records[place]->charge);
  }
  if (m_spellBook) m_spellBook->UpdateQuickSlots();
}

void GameWindows::SetQuickSpellLabel(int32_t place, const MagicLabelInfo* info) {
  if (place < 0 || place >= static_cast<int32_t>(m_quickSpellLabels.size())) return;
  std::unique_ptr<MagicLabel>& label = m_quickSpellLabels[static_cast<std::size_t>(place)];
  // Null info empties the place. Otherwise a label already there is filled again, and only an
  // empty place gets a new window.
  if (!info) {
    label.reset();
    return;
  }
  if (!label) label = std::make_unique<MagicLabel>(m_spellClient);
  label->Fill(*info, 0);
}

void GameWindows::ResetSpellBook() {
  if (!m_spellBook) return;
  m_spellBook->LoadDescriptions(CStr(SpellBook::kDescriptionFile));
  m_spellBook->Reset();
}

// ---- The chat window ----

bool GameWindows::CreateChat(const CStr& dialogFile) {
  // A chat that exists is kept and dialogFile is then ignored. The window also stays when the
  // input line is missing; only the result tells the caller.
  if (!m_chat) m_chat = std::make_unique<ChatWnd>(dialogFile, *m_game);
  return m_chat->FindChildByName(m_chat->m_InputName) != nullptr;
}

void GameWindows::DestroyChat() { m_chat.reset(); }

void GameWindows::ActivateChat() {
  if (m_chat && m_game->GetGameWindows().IsInterfaceShown()) m_chat->Activate();
}

void GameWindows::ClearChatInput() {
  if (m_chat) m_chat->ClearInput();
}

// ---- The log panel, the fading lines, the minimap and the full map, the counter box ----

void GameWindows::SetMapIcons(const IconTable* icons) {
  // The table is remembered as well as passed on, because RemakeMessageWindows must hand it to the
  // next set.
  m_mapIcons = icons;
  m_messages->SetIcons(icons);
}

void GameWindows::RemakeMessageWindows() {
  // The old set is destroyed before the new one is built; a plain assignment would have both alive
  // at once. References taken earlier through GetLogMenu, GetMinimap and the like are dead after
  // this.
  m_messages.reset();
  m_messages = std::make_unique<MessageAndMapWindows>(*m_game);
  m_messages->SetIcons(m_mapIcons);
}

void GameWindows::LogAddText(const CStrW& text) { m_messages->Log().AddText(text); }

void GameWindows::LogAddMessage(const CStr& key, const CStrW& argument, int32_t displayName) {
  m_messages->Log().AddMessage(key, argument, displayName != 0);
}

void GameWindows::LogAddMessageById(int32_t id) { m_messages->Log().AddMessageById(id); }

// The log panel's alert, and the open quest log shows the quest that arrived at once.
void GameWindows::SetQuestAlert(bool on) {
  m_messages->Log().SetQuestAlert(on);
  // The refill happens only when the alert goes on while the log is open; switching it off leaves
  // the list alone.
  if (on && m_questLog && m_game->IsShownModal(m_questLog.get())) m_questLog->Refill();
}

void GameWindows::SetMapAlert(bool on) { m_messages->Log().SetMapAlert(on); }

void GameWindows::AddMapMark(const MapMark& mark) { m_messages->AddMark(mark); }

void GameWindows::RemoveMapMark(int32_t townId, int32_t taskId) { m_messages->DeleteMark(townId, taskId); }

std::unique_ptr<CounterBox> GameWindows::CreateCounterBox() {
  return std::make_unique<CounterBoxLink>(m_messages->CounterBoxes());
}

void GameWindows::InitMapViews() { m_messages->InitMaps(); }

void GameWindows::UpdateMessagesAndMaps() { m_messages->Update(); }

void GameWindows::CleanLevelWindows() { m_messages->CleanLevel(); }

WindowViewState GameWindows::GetWindowViewState() const {
  WindowViewState state;
  // Without a quest log the option keeps the default of WindowViewState. The log and the marks go
  // back through RestoreLog and RestoreMapMarks, the option through SetShowAllQuests.
  if (m_questLog) state.showAllQuests = m_questLog->GetShowAll();
  const LogMenu& log = m_messages->Log();
  state.logText = log.GetLogText();
  state.logMode = log.GetSizeMode();
  state.prevLogMode = log.GetPrevSizeMode();
  state.marks = m_messages->MarkList();
  return state;
}

void GameWindows::RestoreLog(const CStrW& text, int32_t mode, int32_t prevMode) {
  m_messages->RestoreLog(text, mode, prevMode);
}

void GameWindows::RestoreMapMarks(const std::vector<MapMark>& marks) { m_messages->ReplaceMarks(marks); }

// ---- The troop labels, the troop command panel and the troop inventory ----

void GameWindows::CreateTroopWindows(const IconTable* icons, MessageBoxFunction messageBox) {
  // Kept for later: the labels are made one by one in AddTroopLabel and take their icons from this
  // table.
  m_troopIcons = icons;
  m_troopPanel = std::make_unique<TroopInfo>(CStr(TroopInfo::kDialogFile), *m_game, icons, messageBox);
  m_inventory = std::make_unique<InvWnd>(CStr(InvWnd::kDialogFile), *m_game, icons, messageBox);
  m_inventory->LoadUnitDescriptions(CStr(InvWnd::kDescriptionFile));
}

void GameWindows::DestroyTroopWindows() {
  m_troopLabels.clear();
  m_troopPanel.reset();
  m_inventory.reset();
}

TroopLabel* GameWindows::FindTroopLabel(int32_t troopId) const {
  const auto label = m_troopLabels.find(troopId);
  return label == m_troopLabels.end() ? nullptr : label->second.get();
}

const TroopState* GameWindows::PanelTroop() const { return m_troopPanel ? m_troopPanel->GetTroop() : nullptr; }

void GameWindows::ShowInventoryTroop(const TroopState* troop) {
  if (m_inventory) m_inventory->ShowTroop(troop);
}

// ShowInventoryTroop chooses the troop beforehand; this call only runs the dialog and hands back
// its result.
int32_t GameWindows::RunInventory() { return m_inventory ? m_game->DoModal(m_inventory.get()) : 0; }

void GameWindows::AddTroopLabel(const TroopState& troop) {
  // The lookup adds an empty entry for a new troop, which the next line fills. A troop added twice
  // keeps its label and only has its data set again.
  auto& label = m_troopLabels[troop.troopId];
  if (!label) label = std::make_unique<TroopLabel>(*m_game, m_troopIcons);
  label->SetTroop(troop.troopId);
  label->SetModel(troop.modelNum, troop_hud::IconOf(m_troopIcons, m_game->GetGameData().GetModelName(troop.modelNum), 0));
  m_game->ShowGameWnd(label.get());
}

void GameWindows::SetTroopLabelIcon(int32_t troopId, const CStr& modelName) {
  TroopLabel* label = FindTroopLabel(troopId);
  if (!label) return;
  const TroopState* troop = label->GetTroop();
  // The icon follows the given model name, while the model number comes from the troop's state or,
  // when the troop is not found, stays what the label had.
  label->SetModel(troop ? troop->modelNum : label->GetModelNum(), troop_hud::IconOf(m_troopIcons, modelName, 0));
}

void GameWindows::RemoveTroopLabel(int32_t troopId) {
  // The label goes whether or not the inventory is open; erasing an unknown id does nothing. The
  // rest applies only to an inventory running on this very troop.
  m_troopLabels.erase(troopId);
  InvWnd* inventory = InventoryShowing(troopId);
  if (!inventory) return;
  inventory->OnCloseModal();
  m_game->EndModal(inventory, InvWnd::RESULT_GONE);
  // The troop is forgotten last, after the closing steps have run with it still set.
  // CloseTroopInventory ends with another result and keeps the troop.
  inventory->ForgetTroop();
}

void GameWindows::CloseTroopInventory(int32_t troopId) {
  InvWnd* inventory = InventoryShowing(troopId);
  if (!inventory) return;
  inventory->OnCloseModal();
  m_game->EndModal(inventory, InvWnd::RESULT_CLOSED);
}

InvWnd* GameWindows::InventoryShowing(int32_t troopId) const {
  InvWnd* inventory = m_inventory.get();
  // All three must hold: an inventory prepared for the troop but not running, or running on
  // another troop, does not count as showing it.
  if (!inventory || inventory->GetTroopId() != troopId || !m_game->IsShownModal(inventory)) return nullptr;
  return inventory;
}

void GameWindows::OverrollLabelAt(int32_t troopId, float x, float y) {
  TroopLabel* label = FindTroopLabel(troopId);
  if (label && label->m_rect.Contains(CVector2(x, y))) label->SendOverroll();
}

void GameWindows::LayOutTroopLabels() {
  // The mirrors drop their labels with the level; a label left without its entry would keep
  // a cell of the grid.
  const auto& labelled = m_game->GetMirrors().TroopLabels();
  std::erase_if(m_troopLabels, [&labelled](const auto& label) { return labelled.count(label.first) == 0; });
  int32_t cell = 0;
  // The map is sorted by id, so cells follow ascending troop ids without holes: troops 3, 7 and 12
  // get cells 0, 1 and 2, and once 7 is gone 12 moves to cell 1.
  for (const auto& [id, label] : m_troopLabels) label->PlaceInGrid(cell++);
}

bool GameWindows::UpdateTroopPanel() {
  if (!m_troopPanel) return false;
  // The panel is refreshed before it is asked for its troop, so the answer tells whether it has
  // one after this update.
  m_troopPanel->Refresh();
  return m_troopPanel->GetTroop() != nullptr;
}

// ---- The quest log and the town window ----

void GameWindows::CreateQuestAndTownWindows(const IconTable* icons, MessageBoxFunction messageBox) {
  m_questLog = std::make_unique<QuestLog>(CStr(QuestLog::kDialogFile), *m_game);
  m_townWnd = std::make_unique<TownWnd>(CStr(TownWnd::kDialogFile), *m_game, icons, messageBox);
}

void GameWindows::DestroyQuestAndTownWindows() {
  // Both modal runs are ended before either window is freed. The casts give the two pointers one
  // type for the list; a null pointer stays null and is passed over.
  for (ModalWnd* wnd : {static_cast<ModalWnd*>(m_townWnd.get()), static_cast<ModalWnd*>(m_questLog.get())}) {
    if (wnd && m_game->IsShownModal(wnd)) m_game->EndModal(wnd, ModalWnd::RESULT_NONE);
  }
  m_townWnd.reset();
  m_questLog.reset();
}

void GameWindows::SetTown(const TownWindowContent& town) {
  if (!m_townWnd) return;
  const auto& towns = m_game->GetMirrors().Towns();
  const auto record = towns.find(town.townId);
  // A town without a record in the mirrors gets level index 0; one without a model gets kind 0 and
  // an empty model name.
  const int32_t levelIndex = record != towns.end() ? record->second.level : 0;
  const int32_t kind = town.model ? town.model->TypeBits : 0;
  m_townWnd->SetTown(town.townId, kind, town.name, levelIndex, town.model ? town.model->ModelName : CStr());
}

int32_t GameWindows::RunQuestLog() { return m_questLog ? m_game->DoModal(m_questLog.get()) : 0; }

int32_t GameWindows::RunTownWindow() { return m_townWnd ? m_game->DoModal(m_townWnd.get()) : 0; }

TownWnd* GameWindows::OpenTownWnd(int32_t townId) const {
  // A refresh for a town other than the one on show is dropped here. RefillTownQuests does not ask
  // this and fills the list even while the window is closed.
  const bool open = m_townWnd && m_game->IsShownModal(m_townWnd.get()) && m_townWnd->GetTownId() == townId;
  return open ? m_townWnd.get() : nullptr;
}

void GameWindows::RefreshTownUnits(int32_t townId) {
  if (TownWnd* town = OpenTownWnd(townId)) town->FillUnitsList();
}

void GameWindows::RefreshTownQuests(int32_t townId) {
  if (TownWnd* town = OpenTownWnd(townId)) town->FillQuestList();
}

void GameWindows::SetShowAllQuests(bool on) {
  if (m_questLog) m_questLog->SetShowAll(on);
}

void GameWindows::RefillTownQuests() {
  if (m_townWnd) m_townWnd->FillQuestList();
}

// ---- The player panels, the command labels, the debug window, the direction marker, the hint ----
namespace {

DebugFigures FrameFigures() {
  DebugFigures figures;
  if (IRenderer* renderer = UiRenderer()) figures.trianglesPerFrame = renderer->StatsGetPolycount();
  if (Timer* timer = g_Kernel->GetTimer()) {
    figures.framesPerSecond = timer->m_fps;
    figures.timeScale = timer->m_speed;
  }
  figures.gameMode = GameMode;
  figures.cameraPosition = g_viewCamera.Position();
  figures.cameraRotation = CVector(g_viewCamera.yaw, g_viewCamera.pitch, g_viewCamera.roll);
  // A negative time is raised to 0 before the cast; -1 would otherwise turn into 4294967295
  // seconds.
  figures.elapsedSeconds = static_cast<uint32_t>(std::max(0, g_playerState.elapsedTime));
  return figures;
}

}  // namespace

void GameWindows::MakePlayerPanels(const IconTable* icons) {
  m_playerInfo = std::make_unique<PlayerInfo>(CStr(PlayerInfo::kDialogFile), *m_game, icons);
  const GObjContainer* container = GObjContainer::Instance();
  // The perks are borrowed from the server's object container, not copied here; without a
  // container the window gets null.
  m_playerWnd = std::make_unique<PlayerWnd>(CStr(PlayerWnd::kDialogFile), *m_game, icons,
                                            container ? &container->m_Perks : nullptr);
  m_commandLabels = std::make_unique<CommandLabelRow>(*m_game, icons);
  m_debugWnd = std::make_unique<DebugWnd>(*m_game, [] { return FrameFigures(); });
  m_direction = std::make_unique<DirShowerEffect>(m_game->GetViewScene());
  // The facts are made before the hint, which is given a reference to them; DestroyPlayerPanels
  // therefore frees the hint first.
  m_hintFacts = std::make_unique<ServerHintFacts>();
  m_hint = std::make_unique<ObjectHintWnd>(*m_game, m_game->GetMirrors(), *m_hintFacts, icons);
  // This has to follow the making of m_debugWnd, since ShowDebugWindow does nothing without the
  // window.
  ShowDebugWindow(g_Kernel->GetEngineCfg().m_debugMode.GetInt() != 0);
}

void GameWindows::DestroyPlayerPanels() {
  m_hint.reset();
  m_hintFacts.reset();
  m_direction.reset();
  m_debugWnd.reset();
  m_commandLabels.reset();
  if (m_playerWnd && m_game->IsShownModal(m_playerWnd.get())) m_game->EndModal(m_playerWnd.get(), ModalWnd::RESULT_NONE);
  m_playerWnd.reset();
  m_playerInfo.reset();
}

void GameWindows::UpdatePlayerInfo() {
  if (m_playerInfo) m_playerInfo->Update(g_playerState);
}

void GameWindows::RefreshPlayerWnd() {
  if (m_playerWnd) m_playerWnd->Refresh();
}

bool GameWindows::IsCommandLabelShown(int32_t index) const {
  return m_commandLabels && CommandLabelRow::IsIndex(index) && m_commandLabels->Label(index).IsShown();
}

void GameWindows::ShowCommandLabel(int32_t index) {
  if (m_commandLabels && CommandLabelRow::IsIndex(index)) m_commandLabels->Label(index).Show(true);
}

int32_t GameWindows::GetCommandLabelTownId(int32_t index) const {
  // -1 stands for no town, both before the row is made and for an index outside it.
  if (!m_commandLabels || !CommandLabelRow::IsIndex(index)) return -1;
  return m_commandLabels->Label(index).GetTownId();
}

void GameWindows::SetCommandLabelFlashing(int32_t index, bool on) {
  if (m_commandLabels && CommandLabelRow::IsIndex(index)) m_commandLabels->Label(index).SetBlink(on);
}

void GameWindows::UpdateCommandLabels() {
  if (!m_commandLabels || GameMode == GS_MENU) return;
  const int32_t near = m_game->FindNearTown();
  TownRecord record;
  // The order of the tests matters: the record's flags are read only after a near town exists and
  // FindTown has succeeded. A near town with flags 0 is not flagged.
  const bool flagged = near != -1 && m_game->GetTownLookup().FindTown(near, record) && record.flags != 0;
  m_commandLabels->Label(COMMAND_LABEL_TALK_WITH_TOWN).UpdateTownTalk(m_game->GetLastTown(), near, flagged);
}

void GameWindows::UpdateObjectHint() {
  if (m_hint) m_hint->Update();
}

void GameWindows::ShowDebugWindow(bool shown) {
  if (!m_debugWnd) return;
  // Only the visible bit changes; the window's other style bits are kept.
  m_debugWnd->m_style = shown ? (m_debugWnd->m_style | WND_VISIBLE) : (m_debugWnd->m_style & ~WND_VISIBLE);
}

void GameWindows::RenderAfterScene() {
  if (m_direction) m_direction->Refresh();
}

bool GameWindows::DirectionHasNode() { return m_direction && m_direction->HasNode(); }

void GameWindows::StartDirection(int32_t x, int32_t y) {
  if (m_direction) m_direction->Start(static_cast<float>(x), static_cast<float>(y));
}

void GameWindows::UpdateDirection(int32_t x, int32_t y) {
  if (m_direction) m_direction->Update(static_cast<float>(x), static_cast<float>(y));
}

void GameWindows::StopDirection() {
  if (m_direction) m_direction->Stop();
}

// Before the marker is made, the base class's default direction is the answer.
CVector GameWindows::Direction() { return m_direction ? m_direction->GetDirection() : InGameWindows::Direction(); }

// ---- The win and loss dialog (WinLossDlg); showing and hiding the game windows ----

WinLossDlg& GameWindows::CreateWinLoss(const IconTable* icons, FadeWnd* fade, const CStr& dialogFile) {
  // A dialog made earlier is replaced. The overlay given here goes to the dialog alone; the
  // cinematic calls below use m_fade, which SetFadeOverlay sets.
  m_winLoss = std::make_unique<WinLossDlg>(dialogFile, *m_game, icons, fade);
  return *m_winLoss;
}

void GameWindows::DestroyWinLoss() {
  if (m_winLoss && m_game->IsShownModal(m_winLoss.get())) m_game->EndModal(m_winLoss.get(), ModalWnd::RESULT_NONE);
  m_winLoss.reset();
}

bool GameWindows::IsWinLossModal() const { return m_winLoss && m_game->IsShownModal(m_winLoss.get()); }

// A message while the dialog is shown would mark it pending again and undo the choice its fade
// is carrying out.
void GameWindows::SetUpWinLoss(int32_t messageId) {
  if (m_winLoss && !IsWinLossModal()) m_winLoss->SetUp(messageId);
}

int32_t GameWindows::PendingWinLoss() const {
  // -1 means no result is waiting; a pending win gives 0 and any other pending type gives 1.
  if (!m_winLoss || !m_winLoss->IsPending()) return -1;
  return m_winLoss->GetType() == WinLossDlg::TYPE_WON ? 0 : 1;
}

int32_t GameWindows::RunWinLoss() { return m_winLoss ? m_game->DoModal(m_winLoss.get()) : WinLossDlg::ACTION_NONE; }

bool GameWindows::HideGameWindows() { return m_game->HideGameWindows(); }

bool GameWindows::ShowGameWindows() { return m_game->ShowGameWindows(); }

// ---- The fade overlay of the cinematic mode (FadeWnd) ----

void GameWindows::ShowFade() {
  // The overlay is not owned and stays null until SetFadeOverlay is called, so each fade call
  // tests it.
  if (m_fade) m_fade->Show();
}

void GameWindows::HideFade() {
  if (m_fade) m_fade->Hide();
}

void GameWindows::RaiseFade() {
  if (m_fade) m_fade->Raise();
}
