#include "viskor/ui_game/GameWindows.h"

#include <algorithm>

#include "Server/gameserver/GObjContainer.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/ui_game/CommandLabel.h"
#include "viskor/ui_game/DebugWnd.h"
#include "viskor/ui_game/DirShowerEffect.h"
#include "viskor/ui_game/PlayerInfo.h"
#include "viskor/ui_game/ObjectHintWnd.h"
#include "viskor/ui_game/PlayerWnd.h"

GameWindows::GameWindows(CVokaris& game) : m_game(&game) {}

GameWindows::~GameWindows() = default;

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
  figures.elapsedSeconds = static_cast<uint32_t>(std::max(0, g_playerState.elapsedTime));
  return figures;
}

}  // namespace

void GameWindows::MakePlayerPanels(const IconTable* icons) {
  m_playerInfo = std::make_unique<PlayerInfo>(CStr(PlayerInfo::kDialogFile), *m_game, icons);
  const GObjContainer* container = GObjContainer::Instance();
  m_playerWnd = std::make_unique<PlayerWnd>(CStr(PlayerWnd::kDialogFile), *m_game, icons,
                                            container ? &container->m_Perks : nullptr);
  m_commandLabels = std::make_unique<CommandLabelRow>(*m_game, icons);
  m_debugWnd = std::make_unique<DebugWnd>(*m_game, [] { return FrameFigures(); });
  m_direction = std::make_unique<DirShowerEffect>(m_game->GetViewScene());
  m_hintFacts = std::make_unique<ServerHintFacts>();
  m_hint = std::make_unique<ObjectHintWnd>(*m_game, m_game->GetMirrors(), *m_hintFacts, icons);
  ShowDebugWindow(g_Kernel->GetEngineCfg().m_debugMode.GetInt() != 0);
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
  if (!m_commandLabels || !CommandLabelRow::IsIndex(index)) return -1;
  return m_commandLabels->Label(index).GetTownId();
}

void GameWindows::SetCommandLabelFlashing(int32_t index, bool on) {
  if (m_commandLabels && CommandLabelRow::IsIndex(index)) m_commandLabels->Label(index).SetBlink(on);
}

void GameWindows::UpdateFrame() {
  if (!m_commandLabels || GameMode == GS_MENU) return;
  if (GameMode != GS_CINEMATIC) m_hint->Update();
  const int32_t near = m_game->FindNearTown();
  TownRecord record;
  const bool flagged = near != -1 && m_game->GetTownLookup().FindTown(near, record) && record.flags != 0;
  m_commandLabels->Label(COMMAND_LABEL_TALK_WITH_TOWN).UpdateTownTalk(m_game->GetLastTown(), near, flagged);
}

void GameWindows::ShowDebugWindow(bool shown) {
  if (!m_debugWnd) return;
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

CVector GameWindows::Direction() { return m_direction ? m_direction->GetDirection() : InGameWindows::Direction(); }
