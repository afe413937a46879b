/*
 * Turns sample files into items whose payload is the library's sound id, and plays them for scene
 * nodes. Load and EndLoading both go through AddItem, while RenderItem leads to PlayNode. The
 * channel a node plays on is kept in the node itself, as NODE_PROP_SOUND_PLAYING, where later
 * draws and DetachNode find it.
 */
#include "engine/items/SoundsServer.h"

#include <cstring>

#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/items/ItemServerHost.h"
#include "engine/items/RequestedSounds.h"
#include "engine/items/SoundLibrary.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"

namespace {

bool SoundEnabled() { return g_Kernel->GetEngineCfg().m_sndEnable.GetInt() != 0; }

// Samples of these groups load with the list, whether or not a model asked for them.
bool AlwaysLoaded(const CStr& source) {
  return std::strstr(source.c_str(), "\\effects") || std::strstr(source.c_str(), "\\places");
}

int32_t NodeWord(Node* node, int id) {
  // Starts at 0, so a property the node does not fill in reads as no channel, not looped and not
  // flat.
  int32_t value = 0;
  node->GetProperty(id, &value);
  return value;
}

}  // namespace

int SoundsServer::AddItem(const char* source, const char* name) {
  // With sound off the answer is 0 and not -1, so LoadLogged reports no failure.
  if (!SoundEnabled()) return 0;
  // Load defers every entry, even those it loads at once, so EndLoading may offer the same name
  // again; this check keeps it from being added twice.
  const int existing = GetItemByName(name);
  if (existing >= 0) return existing;
  int32_t protocol = DS_PROTOCOL_OTHER;
  int32_t rest = 0;
  ParseItemSource(source ? source : "", protocol, rest);
  if (protocol != DS_PROTOCOL_FILE) {
    VOK_LOGF(LOG_INFO, "protocol is not supported %d", protocol);
    return -1;
  }
  const CStr path(source + rest);
  const int32_t sound = GetSoundLibrary().AddSound(path, true);
  if (sound == -1) {
    VOK_LOG(LOG_INFO, (CStr("SoundServer: cannot add sound ") + path).c_str());
    return -1;
  }
  const int index = AppendItem(source, name);
  m_items[static_cast<std::size_t>(index)].payload = sound;
  return index;
}

void SoundsServer::LoadLogged(const DataServerPendingItem& entry) {
  if (AddItem(entry.source.c_str(), entry.name.c_str()) != -1) return;
  VOK_LOG(LOG_INFO, (CStr("DataServer: cannot read ") + entry.source + " id = " + entry.name).c_str());
}

void SoundsServer::Load(std::vector<DataServerPendingItem>& pending) {
  // The ids have to go back to the library before the list is cleared, because the payloads are
  // where this server keeps them.
  for (const DataServerItem& item : m_items) GetSoundLibrary().DeleteIdTableSound(static_cast<int32_t>(item.payload));
  m_items.clear();
  if (pending.empty()) return;
  RequestedSounds& requested = GetRequestedSounds();
  const std::size_t count = pending.size();
  for (std::size_t i = 0; i < count; ++i) {
    const DataServerPendingItem& entry = pending[i];
    if (m_progressCallback) m_progressCallback(static_cast<int32_t>(100 * i / count), m_progressText);
    m_deferred.push_back(entry);
    if (requested.Contains(entry.name.c_str()) || AlwaysLoaded(entry.source)) LoadLogged(entry);
  }
  // From here on the set gathers only names asked for after this Load, which are the ones
  // EndLoading looks up.
  requested.Clear();
  m_countdown = 2;
}

void SoundsServer::EndLoading() {
  // Tests the value before the decrement. After a Load the first call sees 2 and returns, the
  // second sees 1 and loads, and later calls see 0 or less and return.
  const int32_t before = m_countdown--;
  if (before != 1) return;
  RequestedSounds& requested = GetRequestedSounds();
  for (const DataServerPendingItem& entry : m_deferred) {
    if (requested.Contains(entry.name.c_str())) LoadLogged(entry);
  }
  requested.Clear();
  m_deferred.clear();
}

int SoundsServer::GetInstanceProperty(int item, int, void* record) { return RenderItem(item, record); }

int SoundsServer::RenderItem(int item, void* record) {
  if (!SoundEnabled()) return 0;
  if (item == DS_END_BATCH) {
    IRenderer* renderer = ItemRenderer();
    if (!renderer) return 0;
    CVector x;
    CVector y;
    CVector z;
    renderer->MatGetBasis(x, y, z);
    GetSoundLibrary().SetListenerPosition(renderer->MatGetOrgInv(), CVector(0.0f, 0.0f, 0.0f), z, y);
    return 1;
  }
  if (!IsItem(item) || !record) return 0;
  Node* node = static_cast<SoundRenderRecord*>(record)->node;
  if (!node) return 0;
  PlayNode(item, node);
  return 1;
}

void SoundsServer::PlayNode(int item, Node* node) {
  const auto sound = static_cast<int32_t>(m_items[static_cast<std::size_t>(item)].payload);
  const int32_t channel = NodeWord(node, NODE_PROP_SOUND_PLAYING);
  const bool looped = NodeWord(node, NODE_PROP_SOUND_LOOPED) != 0;
  SoundLibrary& library = GetSoundLibrary();
  if (NodeWord(node, NODE_PROP_SOUND_FLAT) != 0) {
    // A channel other than 0 means the sound was already started, so drawing the node each frame
    // does not start it again. If the library answers 0, that is stored and the next draw tries
    // once more.
    if (channel != 0) return;
    const int32_t started = library.PlaySound1(sound, looped, false, true);
    node->SetProperty(NODE_PROP_SOUND_PLAYING, &started);
    return;
  }
  if (channel != 0) {
    // Only a looped sound follows its node; a one-shot stays where it started.
    if (looped) library.SetPosition(channel, node->m_worldPos);
    return;
  }
  const int32_t started = library.PlaySound3D(sound, node->m_worldPos, looped, false);
  node->SetProperty(NODE_PROP_SOUND_PLAYING, &started);
}

void SoundsServer::AttachNode(Node*) {}

void SoundsServer::DetachNode(Node* node) {
  if (!SoundEnabled() || !node) return;
  const int32_t channel = NodeWord(node, NODE_PROP_SOUND_PLAYING);
  if (channel != 0) GetSoundLibrary().StopIDSound(channel);
}
