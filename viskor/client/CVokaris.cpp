#include "viskor/client/CVokaris.h"

#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Client.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/EventSound.h"
#include "viskor/client/PlayerSound.h"
#include "viskor/client/VideoBackend.h"

namespace {

constexpr uint32_t kProfilerDepth = 30;

}  // namespace

CVokaris::CVokaris() {
  ResetBindings();
  m_state.cameraHeight = (m_config.minDist.GetFloat() + m_config.maxDist.GetFloat()) * 0.5f;
  m_camera.distance = m_state.cameraHeight;
  GameServer::RegisterGameClasses();
  ProfilerStack& profilers = GetProfilers();
  g_profilerFrameMove = profilers.AddProfiler(CStr("Client (FrameMove)"), kProfilerDepth);
  g_profilerGetPackets = profilers.AddProfiler(CStr(" - GetPackets"), kProfilerDepth);
  g_profilerServerUpdate = profilers.AddProfiler(CStr(" - ServerUpdate"), kProfilerDepth);
  g_profilerClientUpdate = profilers.AddProfiler(CStr(" - ClientUpdate"), kProfilerDepth);
}

// The development level and the sound tables go with the media; the in-game windows belong
// to the window station. A game still set up goes with the object.
CVokaris::~CVokaris() {
  m_gameServer.reset();
  if (m_client && Client::Current() == m_client.get()) Client::SetCurrent(nullptr);
  m_client.reset();
  if (m_ownNet && SmartNetManager::g_NetManager == m_ownNet.get()) SmartNetManager::g_NetManager = nullptr;
}

bool CVokaris::InitMedia() {
  if (vokConsole* console = g_Kernel->GetEngineCfg().m_console) m_config.Register(*console);
  ResetBindings();
  SetDefaultBindings();
  m_eventSound = std::make_unique<EventSound>(CStr(m_config.PathToEventSound.GetText()));
  m_playerSound = std::make_unique<PlayerSound>(CStr(m_config.PathToPlayerSound.GetText()));
  if (m_levelStandInFactory) m_levelStandIn = m_levelStandInFactory(*this);
  StartIntroVideos();
  return true;
}

void CVokaris::DoneMedia() {
  m_levelStandIn.reset();
  m_playerSound.reset();
  m_eventSound.reset();
}

void CVokaris::Render(bool) {
  if (m_levelStandIn) m_levelStandIn->Render();
  m_windows->RenderAfterScene();
}

void CVokaris::FrameMove() {
  if (RunVideoCompletion()) return;
  if (m_levelStandIn) m_levelStandIn->FrameMove();
  m_windows->UpdateFrame();
}

void CVokaris::ResetMotion() {
  for (float& motion : m_state.cameraMotion) motion = 0.0f;
  m_camera.ResetLook();
}

int CVokaris::OnUserEvent(const AppEvent& event) {
  if (event.type >= AE_KEYDOWN && event.type <= AE_WNDMOUSEMOVE) return OnInputEvent(event);
  return 0;
}

int CVokaris::OnKillFocus() {
  m_bindings.ForgetHeldKeys();
  return WndStation::OnKillFocus();
}

int CVokaris::OnSetFocus() { return WndStation::OnSetFocus(); }
