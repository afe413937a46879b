// The game view's camera: the frame's update with the follow camera, the look-at and the
// troop centring, zoom and mouse look, and the camera report to the server.
#include <cmath>

#include "Server/net/packets/SimpleNetPacket.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

// The numbers from here to kImpulsePageDown must match the rows of the default binding table,
// because the camera polls by number and nothing else links the two.
constexpr int32_t kImpulseUp = 7;
constexpr int32_t kImpulseDown = 8;
constexpr int32_t kImpulseLeft = 9;
constexpr int32_t kImpulseRight = 10;
constexpr int32_t kImpulsePageUp = 16;
constexpr int32_t kImpulsePageDown = 17;
constexpr int32_t kCursorLook = 5;
constexpr float kZoomStep = 20.0f;
// Compared with a squared length, so it stands for a distance of about 0.003.
constexpr float kTinyLength2 = 0.00001f;
// The mode action that leaves follow mode.
constexpr int32_t kModeGame = 3;

}  // namespace

// The follow step runs after the camera's own update, so in follow mode its yaw replaces whatever
// that update left. The first argument is not used.
void CVokaris::UpdateCamera(double, double dt) {
  CameraKeys keys;
  keys.forward = PollImpulse(kImpulseUp) != 0;
  keys.back = PollImpulse(kImpulseDown) != 0;
  keys.left = PollImpulse(kImpulseLeft) != 0;
  keys.right = PollImpulse(kImpulseRight) != 0;
  keys.pageUp = PollImpulse(kImpulsePageUp) != 0;
  keys.pageDown = PollImpulse(kImpulsePageDown) != 0;
  m_camera.Update(g_viewCamera, GameMode, *m_viewScene, CameraSettings::From(m_config), keys, static_cast<float>(dt));
  UpdateFollowCamera();
}

void CVokaris::ClampCameraAngles() { m_camera.ClampAngles(g_viewCamera, GameMode, CameraSettings::From(m_config)); }

void CVokaris::ClampCameraToMap() {
  m_camera.ClampToMap(g_viewCamera, GameMode, *m_viewScene, CameraSettings::From(m_config));
}

void CVokaris::LiftCameraFromTerrain() {
  m_camera.LiftFromTerrain(g_viewCamera, *m_viewScene, CameraSettings::From(m_config));
}

// Does nothing outside GS_FOLLOW or without troop data. When the followed troop can no longer be
// found, it requests game mode through OnModeAction instead of steering towards a stale position.
void CVokaris::UpdateFollowCamera() {
  if (GameMode != GS_FOLLOW || !m_view.troopData) return;
  const TroopState* troop = LabelledTroop(m_FollowedTroop);
  if (!troop) {
    const int32_t data[2] = {0, 0};
    OnModeAction(kModeGame, 1, data);
    return;
  }
  const CVector t = troop->position;
  CVector n = t - g_viewCamera.Position();
  const float length2 = n.x * n.x + n.y * n.y + n.z * n.z;
  // Scales to unit length, skipping the division when the camera is practically at the troop's
  // position.
  n = length2 > kTinyLength2 ? n * (1.0f / std::sqrt(length2)) : CVector();
  // Yaw 0 faces negative y, and a troop straight along positive x gives a quarter turn, pi / 2.
  g_viewCamera.yaw = std::atan2(n.x, -n.y);
  // Moves the target halfway to the troop, so a gap of 8 becomes 4, which eases the motion instead
  // of jumping.
  m_camera.target = (m_camera.target + t) * 0.5f;
}

// Also drops the followed troop; -1 is the id that CenterOnTroop rejects as no troop.
void CVokaris::LookAtPoint(const CVector& point) {
  m_camera.LookAtPoint(g_viewCamera, GameMode, *m_viewScene, CameraSettings::From(m_config), point);
  m_FollowedTroop = -1;
}

// In follow mode this only swaps the followed id, and UpdateFollowCamera does the turning. In game
// mode it looks at the troop once. It returns 0 for an unknown troop or any other mode.
int CVokaris::CenterOnTroop(int32_t troopId) {
  if (troopId == -1) return 0;
  const TroopState* troop = LabelledTroop(troopId);
  if (!troop) return 0;
  if (GameMode == GS_FOLLOW) {
    m_FollowedTroop = troopId;
    return 1;
  }
  if (GameMode != GS_GAME) return 0;
  LookAtPoint(troop->position);
  return 1;
}

// Static and fed only by its arguments: Point carries the look point and Vector the view
// direction, not the camera's position.
CClientPacket CVokaris::MakeCameraReport(const ViewCamera& camera, uint8_t playerModelVisible) {
  CClientPacket packet;
  packet.hdr.Command = CNT_CMD_CAMERAUPDATE;
  packet.Param1 = 0;
  packet.Param2 = playerModelVisible;
  const CVector look = GameCamera::LookPoint(camera);
  packet.Point[0] = look.x;
  packet.Point[1] = look.y;
  packet.Point[2] = look.z;
  const CVector forward = camera.Direction();
  packet.Vector[0] = forward.x;
  packet.Vector[1] = forward.y;
  packet.Vector[2] = forward.z;
  return packet;
}

void CVokaris::PostCameraReport() const { PostCommand(MakeCameraReport(g_viewCamera, m_CameraPacketFlag)); }

int CVokaris::OnZoomAction(int32_t, char state, const int32_t data[2]) {
  if (!state) return 1;
  // The low 16 bits of data[1] are a signed wheel count: 0xFFFF reads as -1 and adds 20 to the
  // distance, while 1 takes 20 off. No limit is applied here.
  m_camera.distance -= static_cast<float>(static_cast<int16_t>(data[1] & 0xFFFF)) * kZoomStep;
  return 1;
}

// Works only while the pointer is over the view itself; otherwise the impulse is cleared so that
// it does not linger. Press takes the mouse capture and release gives it up, and both reset the
// anchor to the current mouse position.
int CVokaris::OnMouseLookAction(int32_t impulse, char state, const int32_t*) {
  if (GetHover() != static_cast<Wnd*>(this)) {
    ClearImpulse(impulse);
    return 0;
  }
  SetCapture(state ? static_cast<Wnd*>(this) : nullptr);
  m_camera.anchor[0] = static_cast<float>(GetMouseX());
  m_camera.anchor[1] = static_cast<float>(GetMouseY());
  m_CursorKind = state ? kCursorLook : 0;
  return 0;
}
