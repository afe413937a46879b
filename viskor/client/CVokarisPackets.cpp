/*
 * Connects the client to its level, its scene client and its data sources. Replacing the windows
 * or the game data re-points the mirrors in the same call, while scene packets and node queries go
 * to the current scene client. The weather steps run on the kernel's timer. Before a kernel,
 * client or level exists, lookups yield null, zero or no owner, and the steps do nothing.
 */
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/scene/Client.h"
#include "engine/scene/Node.h"
#include "engine/scene/vokLevel.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/EventSound.h"

namespace {

constexpr char kRain[] = "rain";
// The world publishes its level object under this name.
constexpr char kCurrentLevel[] = "CurrentLevel";

}  // namespace

void CVokaris::SetInGameWindows(InGameWindows* windows) {
  m_windows = windows ? windows : &m_noWindows;
  m_mirrors.SetWindows(*m_windows);
}

void CVokaris::SetGameData(const ClientGameData* data) {
  m_gameData = data ? data : &m_serverGameData;
  m_mirrors.SetGameData(*m_gameData);
}

CStrW CVokaris::FormatQuestText(const CTownQuestInfoPacket& packet, const CStrW& format) const {
  return ::FormatQuestText(packet, format, *m_gameData);
}

void CVokaris::FillQuestEntry(const CTownQuestInfoPacket& packet, QuestEntry& entry) const {
  ::FillQuestEntry(packet, entry, m_dialogStrings, *m_gameData);
}

void CVokaris::UpdateLightning() {
  const vokLevel* level = GetCurrentLevel();
  Timer* timer = g_Kernel ? g_Kernel->GetTimer() : nullptr;
  if (!level || !timer) return;
  const bool rain = level->m_weatherType == kRain;
  // False ends the step, so the sound is tied to the frames on which the weather reports true.
  if (!m_weather.UpdateLightning(timer->m_realTime, WeatherSettings::FromConfig(), rain)) return;
  if (vokSoundManager) vokSoundManager->PlaySound1(m_state.lightningSound, false, true, true);
}

void CVokaris::UpdateWeather() {
  vokLevel* level = GetCurrentLevel();
  Timer* timer = g_Kernel ? g_Kernel->GetTimer() : nullptr;
  if (!level || !timer) return;
  // The colours are a working set: taken from the level, changed by the weather, then written
  // back, without which the step would not show.
  WeatherColours colours = WeatherColours::FromLevel(*level);
  m_weather.UpdateWeather(timer->m_realTime, timer->m_frameTime, WeatherSettings::FromConfig(),
                          level->m_weatherType == kRain, colours);
  colours.ToLevel(*level);
}

void CVokaris::ApplyScenePacket(const SimpleNetPacket* packet, std::size_t size) {
  if (Client* client = Client::Current()) client->ApplyServerPacket(packet, size, client->GetGameServer());
}

int32_t CVokaris::GetNodeBelong(int32_t objId) const {
  const Client* client = Client::Current();
  Node* node = client ? client->FindNode(objId) : nullptr;
  int32_t belong = PacketDispatch::kNoOwner;
  // A missing node and a failed property read give the same answer, whatever the read left in
  // belong.
  if (!node || !node->GetProperty(NODE_PROP_CLIENT_OWNER, &belong)) return PacketDispatch::kNoOwner;
  return belong;
}

vokLevel* CVokaris::GetCurrentLevel() const {
  if (!g_Kernel || !Client::Current()) return nullptr;
  // An object of another type under this name gives null, just as a missing one does.
  return dynamic_cast<vokLevel*>(g_Kernel->FindObject(CStr(kCurrentLevel)));
}

float CVokaris::GetGroundHeight(float x, float y) const {
  const Client* client = Client::Current();
  return client ? client->GetLandHeight(x, y) : 0.0f;
}

