#include "viskor/client/CVokaris.h"

#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Client.h"
#include "engine/ui/Cursor.h"
#include "viskor/client/ClientCommands.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientLevelGame.h"
#include "viskor/client/EventSound.h"
#include "viskor/client/PlayerSound.h"
#include "viskor/client/VideoBackend.h"

namespace {

constexpr uint32_t kProfilerDepth = 30;

}  // namespace

CVokaris::CVokaris() {
  SetNetManager(&m_netStart);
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

// The game and the sound tables go with the media; the in-game windows belong to the window
// station. A game still set up goes with the object: its server before its scene, both before
// the net manager they use.
CVokaris::~CVokaris() {
  m_levelGame.reset();
  if (m_client && Client::Current() == m_client.get()) Client::SetCurrent(nullptr);
  m_client.reset();
  if (m_ownNet && SmartNetManager::g_NetManager == m_ownNet.get()) SmartNetManager::g_NetManager = nullptr;
  if (::GetNetManager() == &m_netStart) SetNetManager(nullptr);
}

void CVokaris::ResetMotion() {
  for (float& motion : m_state.cameraMotion) motion = 0.0f;
  m_camera.ResetLook();
}

int CVokaris::OnKillFocus() {
  m_bindings.ForgetHeldKeys();
  return WndStation::OnKillFocus();
}

int CVokaris::OnSetFocus() { return WndStation::OnSetFocus(); }
