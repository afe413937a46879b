// The client's frame: the video's end, the music, the mode gate, the queued message boxes,
// the debug keys and a broken connection, the packets the server sent, the client scene, the
// cinematic and the camera, the cursor and the camera report, the local server, and the fog
// of war. The packets of a frame reach the client before the camera moves; the local server
// runs after them, so what it replicates reaches the client one frame later.
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/PacketReader.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Profiler.h"
#include "core/Timer.h"
#include "engine/scene/Client.h"
#include "engine/scene/FogOfWarRenewal.h"
#include "engine/scene/World.h"
#include "engine/ui/MessageBoxDlg.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientLevelGame.h"

namespace {

// Server packets taken per frame at most; the rest wait for the next frame.
constexpr int kPacketsPerFrame = 20000;
constexpr uint32_t kQuickSaveWaitMs = 3000;
constexpr uint32_t kTrafficSecondMs = 1000;
constexpr int32_t kFogFrames = 20;
// Told to every peer while a peer's connection is broken.
constexpr uint8_t kConnectionLost = 115;
constexpr int32_t kMessageConnectionLost = 9922;
constexpr int32_t kSoundGroupGame = 3;
constexpr int32_t kEndGameWinEvent = static_cast<int32_t>(UserMessageId::UM_ENDGAME_WIN);
constexpr int32_t kEndGameLossEvent = static_cast<int32_t>(UserMessageId::UM_ENDGAME_LOSS);

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

// Measures a stretch of the frame on one of the application's profilers.
class ProfiledStretch {
 public:
  ProfiledStretch(ProfilerStack& stack, uint32_t id)
      : m_profiler(id < stack.m_numProfilers ? stack.m_profilers[id] : nullptr) {
    if (m_profiler) m_profiler->Start();
  }
  ~ProfiledStretch() {
    if (m_profiler) m_profiler->Stop();
  }
  ProfiledStretch(const ProfiledStretch&) = delete;
  ProfiledStretch& operator=(const ProfiledStretch&) = delete;

 private:
  Profiler* m_profiler;
};

}  // namespace

void CVokaris::FrameMove() {
  if (RunVideoCompletion()) return;
  ProfiledStretch frame(GetProfilers(), g_profilerFrameMove);
  Timer* timer = g_Kernel->GetTimer();
  const float dt = static_cast<float>(timer->m_frameTime) * 0.001f;
  if (!m_state.quickSaveReady && timer->GetRealTime() - GetLastKeyTime() > kQuickSaveWaitMs) {
    m_state.quickSaveReady = true;
  }
  KeepMusic(dt);
  if (GameMode == GS_SUSPENDED || (GameMode == GS_MENU && m_skipMenuLevel)) return;
  if (!ShowQueuedBoxes()) return;
  PostGameEnd();
  PostDebugKeys();
  ReportBrokenPeer();
  TakeServerPackets();
  if (GameMode != GS_MENU) GatherSelection();
  m_windows->UpdateCommandLabels();
  if (!m_client) return;
  {
    ProfiledStretch client(GetProfilers(), g_profilerClientUpdate);
    m_client->Update(static_cast<int32_t>(timer->m_time), static_cast<int32_t>(timer->m_frameTime));
    World* world = m_client->GetWorld();
    if (world->IsLoaded() && world->GetDemoPlayer()) world->UpdateDemo(g_viewCamera, dt);
  }
  UpdateLightning();
  UpdateWeather();
  if (m_state.cinematicStage != CIN_IDLE) UpdateCinematic(dt);
  const double previous = (static_cast<double>(timer->m_time) - timer->m_frameTime) * 0.001;
  if (GameMode != GS_CINEMATIC) UpdateCamera(previous, dt);
  UpdateCommandCursor(dt);
  PostCameraReport();
  {
    ProfiledStretch server(GetProfilers(), g_profilerServerUpdate);
    if (m_levelGame) m_levelGame->RunFrame();
  }
  if (GameMode != GS_MENU) {
    m_windows->UpdateMessagesAndMaps();
    RenewFogOfWar();
  }
  if (GameMode != GS_CINEMATIC) m_windows->UpdateObjectHint();
  m_windows->ShowInterfaceOffNote(m_state.interfaceHidden);
}

// The win or loss is told every frame until its dialog opens, once the boxes before it are
// done.
void CVokaris::PostGameEnd() {
  const int32_t kind = m_windows->PendingWinLoss();
  if (kind < 0 || !m_cinema.messageBoxes.empty() || m_state.showingBox || !m_cinema.cinemaBoxes.empty() ||
      m_windows->CinemaPanelShowsBox()) {
    return;
  }
  const bool win = kind == 0;
  PostEvent(win ? kEndGameWinEvent : kEndGameLossEvent, 0, 0, 0, 0);
  VOK_LOG(LOG_INFO, win ? "WL EnqueueMessage( UM_ENDGAME_WIN )" : "WL EnqueueMessage( UM_ENDGAME_LOSS )");
}

// The troops the server reports selected, in troop-id order, and whether they may merge: all
// of one model, more than one, and together no more units than one troop holds.
void CVokaris::GatherSelection() {
  SelectedTroops.clear();
  m_windows->LayOutTroopLabels();
  int32_t sum = 0;
  int32_t limit = 0;
  int32_t groupModel = -1;
  const auto& troops = m_mirrors.Troops();
  for (const auto& [troopId, label] : m_mirrors.TroopLabels()) {
    const auto record = troops.find(troopId);
    if (record == troops.end() || !record->second.selected) continue;
    if (SelectedTroops.empty()) {
      sum = record->second.unitCount;
      limit = record->second.maxUnits;
      groupModel = label.modelNum;
    } else if (label.modelNum == groupModel) {
      sum += record->second.unitCount;
    } else {
      sum = limit + 1;
    }
    SelectedTroops.push_back(troopId);
  }
  m_MergeAllowed = groupModel >= 0 && SelectedTroops.size() > 1 && sum <= limit ? 1 : 0;
  m_TroopPanelShown = m_windows->UpdateTroopPanel() ? 1 : 0;
}

// The first frame after a video ended only ends it.
void CVokaris::KeepMusic(float dt) {
  if (Cfg().m_musEnable.GetInt() == 0 || !vokSoundManager) return;
  const int32_t handle = vokSoundManager->Update(dt);
  if (handle != 0) m_state.musicHandle = static_cast<uint32_t>(handle);
}

// The boxes show one after another, each modally; their loop runs frames of its own, which
// skip this step. False when a box left the game suspended.
bool CVokaris::ShowQueuedBoxes() {
  const int32_t stage = m_state.cinematicStage;
  if ((stage != CIN_IDLE && stage != CIN_WAIT_BOXES) || m_state.showingBox) return true;
  const bool local = m_state.netMode == 0;
  const bool sound = Cfg().m_sndEnable.GetInt() != 0 && vokSoundManager;
  if (m_cinema.messageBoxes.empty()) return true;
  if (local && sound) vokSoundManager->PauseGroup(kSoundGroupGame, true);
  Timer* timer = g_Kernel->GetTimer();
  bool resume = false;
  while (!m_cinema.messageBoxes.empty() && !m_state.showingBox) {
    std::unique_ptr<ImageMessageDlg> dialog = std::move(m_cinema.messageBoxes.front().dialog);
    const float speed = timer->m_speed;
    if (local) timer->m_speed = 0.0f;
    m_state.showingBox = true;
    ResetInputState();
    --timer->m_frameCount;
    if (dialog) DoModal(dialog.get());
    m_cinema.messageBoxes.pop_front();
    dialog.reset();
    if (local) {
      timer->m_speed = speed;
      resume = resume || !m_state.pauseRequested;
    }
    if (GameMode == GS_SUSPENDED) return false;
    m_state.showingBox = false;
  }
  if (resume && sound) vokSoundManager->PauseGroup(kSoundGroupGame, false);
  return true;
}

void CVokaris::ReportBrokenPeer() {
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (!net || net->FindBrokenPeer() < 0) return;
  if (m_state.netMode == 1) {
    const SimpleNetPacket lost(PACKET_SIMPLE, kConnectionLost);
    net->Send(-1, &lost, -1);
  } else {
    m_windows->SetUpWinLoss(kMessageConnectionLost);
  }
}

void CVokaris::TakeServerPackets() {
  ProfiledStretch packets(GetProfilers(), g_profilerGetPackets);
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (!net) return;
  const uint32_t stamp = g_Kernel->GetTimer()->m_time;
  for (int taken = 0; taken < kPacketsPerFrame && !net->ServerToClient().Empty(); ++taken) {
    SimpleNetPacket* packet = net->ServerToClient().Pop();
    if (!packet) continue;
    const int32_t size = GetPacketSize(packet);
    m_traffic.thisSecond += size > 0 ? size : 0;
    if (stamp > m_traffic.secondStart + kTrafficSecondMs) {
      m_traffic.lastSecond = m_traffic.thisSecond;
      m_traffic.thisSecond = 0;
      m_traffic.secondStart = stamp;
    }
    DispatchServerPacket(packet, static_cast<size_t>(size > 0 ? size : 0));
    VOK_FREE(packet);
  }
}

// Every 20th frame the fog closes again and lifts around the player's and his allies' units;
// every unit node learns whether it is friendly.
void CVokaris::RenewFogOfWar() {
  if (m_state.fogFrame++ % kFogFrames != 0 || !m_levelGame) return;
  World* world = m_client->GetWorld();
  if (world->IsLoaded()) FogOfWarRenewal::Renew(*world, *m_levelGame, m_LocalBelong);
}
