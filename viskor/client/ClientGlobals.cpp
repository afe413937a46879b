/*
 * Defines the client's shared state with its starting values; -1 marks ids that name nothing yet.
 */
#include "viskor/client/ClientGlobals.h"

namespace {

ViewCamera MakeViewCamera() {
  ViewCamera camera;
  camera.SetFov(90.0f, 4.0f, 3.0f);
  return camera;
}

}  // namespace

int32_t GameMode = GS_SUSPENDED;
// Built by a function call at start-up, so static initialisers in other files must not rely on it
// being ready.
ViewCamera g_viewCamera = MakeViewCamera();
int16_t m_LocalBelong = 1000;
std::vector<int32_t> SelectedTroops;
int32_t CommandState = CS_NONE;
int32_t m_CursorKind = 0;
int32_t m_SpellId = -1;
int32_t m_SpellType = 0;
int32_t m_FollowedTroop = -1;
uint8_t m_CameraPacketFlag = 0;
uint8_t m_MergeAllowed = 0;
uint8_t m_TroopPanelShown = 0;
uint8_t m_DeadPlayerLock = 0;
int32_t g_footstepSound = -1;
uint32_t g_profilerFrameMove = 0;
uint32_t g_profilerGetPackets = 0;
uint32_t g_profilerServerUpdate = 0;
uint32_t g_profilerClientUpdate = 0;
