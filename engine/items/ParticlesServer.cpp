/*
 * Keeps two collections that meet only in updates and draws: m_items, whose payloads own the
 * definitions, and m_records, which maps each attached node to its running instance. Load fills
 * the first, AttachNode the second, and neither needs the other. UpdateItem and RenderItem then
 * look up both, and return 0 when either is lacking. Draw calls belong between a DS_BEGIN_BATCH
 * and a DS_END_BATCH call, which set up and restore the renderer state they share.
 */
#include "engine/items/ParticlesServer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ref_ptr.h"
#include "engine/items/EmitterMeshQuery.h"
#include "engine/items/ItemServerHost.h"
#include "engine/items/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"

namespace {

constexpr int32_t kIndexCount = 1200;
constexpr float kBoxExtent = 40.0f;
constexpr const char* kGameUnitClass = "NodeGameUnit";

// The whole file through the file system; false when it cannot be opened or read.
bool ReadWhole(const char* name, std::vector<uint8_t>& bytes) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(name, cmn::FILE_MODE_READ)) return false;
  // An empty file counts as read: zero bytes are asked for and zero compared, so the caller gets
  // true with an empty vector. A short read returns false.
  bytes.assign(stream->GetSize(), 0);
  const uint32_t read = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Close();
  return read == bytes.size();
}

// The payload is an integer that holds the owning pointer AddItem released into it.
ParticleSystem* DefinitionOf(const DataServerItem& item) { return reinterpret_cast<ParticleSystem*>(item.payload); }

}  // namespace

ParticlesServer::ParticlesServer() : m_profile("particles") {}

// Nodes still attached must be alive here, because their server-data property is written. Buffers
// are released before the records that hold their handles go.
ParticlesServer::~ParticlesServer() {
  for (auto& [node, record] : m_records) {
    DestroyRecord(node, *record);
    node->m_generic[NODE_PROP_SERVER_DATA] = 0;
  }
  m_records.clear();
  DestroyItems();
}

// Clearing m_items alone would leak the definitions, since a payload is a plain integer with no
// destructor.
void ParticlesServer::DestroyItems() {
  for (DataServerItem& item : m_items) delete DefinitionOf(item);
  m_items.clear();
}

// Node records stay; they go in DetachNode or the destructor.
int ParticlesServer::Done() {
  m_initialised = 0;
  DestroyItems();
  m_current = nullptr;
  return 1;
}

int ParticlesServer::SaveToXml() { return 1; }

ParticleSystem* ParticlesServer::GetDefinition(int item) const {
  return IsItem(item) ? DefinitionOf(m_items[static_cast<std::size_t>(item)]) : nullptr;
}

ParticleInstance* ParticlesServer::GetInstance(Node* node) const {
  auto found = m_records.find(node);
  return found == m_records.end() ? nullptr : found->second->instance.get();
}

// A name already held returns its existing index and the new source is ignored. While m_current is
// set, the definition comes from that record and the source is kept whole, with no protocol parsed
// from it.
int ParticlesServer::AddItem(const char* source, const char* name) {
  const int existing = GetItemByName(name);
  if (existing != -1) return existing;
  const char* text = source ? source : "";
  auto definition = std::make_unique<ParticleSystem>();
  CStr path;
  if (m_current) {
    FillFromEffectsRecord(*m_current, *definition);
    path = text;
  } else {
    int32_t protocol = DS_PROTOCOL_OTHER;
    int32_t rest = 0;
    // rest is the offset in text at which the path begins, after the protocol part.
    ParseItemSource(text, protocol, rest);
    path = text + rest;
    if (protocol == DS_PROTOCOL_FILE) {
      if (!definition->Load(path.c_str())) {
        VOK_LOG(LOG_INFO, CStr("Cannot read psys: ") + path);
        return -1;
      }
    } else if (protocol != DS_PROTOCOL_NEW) {
      VOK_LOG(LOG_INFO, CStr("protocol is not supported ") + CStr(static_cast<int>(protocol)));
      return -1;
    }
  }
  DataServerItem item;
  // From here m_items owns the definition, and DestroyItems deletes it.
  item.payload = reinterpret_cast<intptr_t>(definition.release());
  item.name = name ? name : "";
  item.source = path;
  item.file = path;
  m_items.push_back(std::move(item));
  return static_cast<int>(m_items.size()) - 1;
}

bool ParticlesServer::LoadEffectsFile() {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(kEffectsFile, bytes)) return false;
  std::vector<EffectsSystemRecord> systems;
  CStr error;
  if (!ReadEffectsFile(bytes.data(), bytes.size(), systems, error)) {
    VOK_LOG(LOG_INFO, CStr("DataServer: cannot read ") + kEffectsFile + " (" + error + "), reading the PS files");
    return false;
  }
  // A system that fails is logged and skipped; the file as a whole still counts as loaded.
  for (const EffectsSystemRecord& system : systems) {
    m_current = &system;
    if (AddItem(system.name.c_str(), system.name.c_str()) == -1) {
      VOK_LOG(LOG_INFO, CStr("DataServer: cannot read  id = ") + system.name);
    }
  }
  // m_current points into the local vector, so it must be cleared before that vector goes; left
  // set, it would also send later AddItem calls down the effects-record path.
  m_current = nullptr;
  m_precompiledLoaded = 1;
  return true;
}

void ParticlesServer::Load(std::vector<DataServerPendingItem>& pending) {
  // Once the effects file is loaded, an empty list has nothing to add. A list with entries makes
  // the file be read again, and AddItem keeps the systems whose names it already holds.
  if (m_precompiledLoaded && pending.empty()) return;
  if (LoadEffectsFile()) return;
  const std::size_t count = pending.size();
  for (std::size_t i = 0; i < count; ++i) {
    const DataServerPendingItem& entry = pending[i];
    // Progress is reported before each entry, so it starts at 0 and stops short of 100: with 8
    // entries the third reports 25 and the last 87.
    if (m_progressCallback) m_progressCallback(static_cast<int32_t>(100 * i / count), m_progressText);
    if (AddItem(entry.source.c_str(), entry.name.c_str()) == -1) {
      VOK_LOG(LOG_INFO, CStr("DataServer: cannot read ") + entry.source + " id = " + entry.name);
    }
  }
}

int ParticlesServer::GetInstanceProperty(int item, int id, void* record) {
  if (!IsItem(item) || !record) return 0;
  if (id == kParticleModelBoxQuery) {
    // Every item reports the same box, three minimums and then three maximums: -40, -40, -40, 40,
    // 40, 40.
    float* box = static_cast<ModelBoxQuery*>(record)->box;
    if (!box) return 0;
    for (int i = 0; i < 3; ++i) {
      box[i] = -kBoxExtent;
      box[i + 3] = kBoxExtent;
    }
    return 1;
  }
  if (id == kParticleDefinitionQuery) {
    *static_cast<ParticleSystem**>(record) = GetDefinition(item);
    return 1;
  }
  return 0;
}

// Attaching a node twice changes nothing. The record is stored before the search for a mesh, so a
// node without a mesh or a unit still has an instance to step.
void ParticlesServer::AttachNode(Node* node) {
  if (!node || m_records.count(node)) return;
  auto record = std::make_unique<NodeRecord>();
  record->instance = std::make_unique<ParticleInstance>();
  if (IRenderer* renderer = ItemRenderer()) record->instance->m_ib = renderer->AddIb(kIndexCount, true);
  node->m_generic[NODE_PROP_SERVER_DATA] = 1;
  // The reference survives the move below, because only the unique_ptr moves and the record stays
  // where it is on the heap.
  NodeRecord& kept = *record;
  m_records.emplace(node, std::move(record));
  // Stays -1, meaning no mesh, unless the node writes a number.
  int32_t meshNumber = -1;
  node->GetProperty(NODE_PROP_EMITTER_MESH, &meshNumber);
  if (meshNumber < 0) return;
  Node* unit = node->ParentNode();
  while (unit && std::strcmp(unit->GetClassName(), kGameUnitClass) != 0) unit = unit->ParentNode();
  if (!unit) return;
  // These pointers are not owned. They are taken once, and each later update asks the same unit,
  // server and item.
  kept.meshNode = unit;
  kept.meshServer = unit->GetServer();
  kept.meshItem = unit->m_item;
  kept.meshNumber = meshNumber;
  TakeUnitMeshes(kept);
}

// Runs in a fixed order: ask, copy, release, then pass the copies to the instance. Without an
// answer the release is still sent, and the copies from the last answer stay in use.
void ParticlesServer::TakeUnitMeshes(NodeRecord& record) {
  if (record.meshItem == -1 || !record.meshServer) return;
  EmitterMeshQuery query;
  query.mesh = record.meshNumber;
  query.node = record.meshNode;
  record.meshServer->GetInstanceProperty(record.meshItem, kEmitterMeshQuery, &query);
  const bool answered = query.arrays.count > 0 && query.arrays.vertices;
  if (answered) CopyUnitMeshes(query.arrays, record);
  // What was handed out goes back at once: the copies do not refer to it.
  record.meshServer->SetItemProperty(record.meshItem, kEmitterMeshRelease, *reinterpret_cast<const int32_t*>(&query));
  if (!answered) return;
  ParticleInstance& instance = *record.instance;
  // Must be worked out before SetEmitterMeshes, as it looks at the instance's old state. On the
  // first meshes, or when their number changes, emission starts at the mesh the node asked for;
  // otherwise the instance keeps the mesh it had reached.
  const bool first = instance.m_ownsPoints || instance.m_meshes.size() != record.meshes.size();
  const int32_t current = first ? record.meshNumber : instance.m_currentMesh;
  instance.SetEmitterMeshes(record.meshes);
  instance.m_currentMesh = current;
}

void ParticlesServer::CopyUnitMeshes(const SamMeshArrays& arrays, NodeRecord& record) {
  const auto count = static_cast<std::size_t>(arrays.count);
  // All outer vectors get their full size before the loop, because the mesh entries store raw
  // pointers into them and a later resize could leave those dangling.
  record.points.resize(count);
  record.faces.resize(count);
  record.transforms.resize(count);
  record.meshes.assign(count, ParticleEmitterMesh{});
  for (std::size_t m = 0; m < count; ++m) {
    const SamVertex* vertices = arrays.vertices[m];
    // A null array or a negative count gives a mesh with no points.
    const int32_t vertexCount = vertices ? std::max(arrays.vertexCounts[m], 0) : 0;
    record.points[m].resize(static_cast<std::size_t>(vertexCount));
    for (int32_t v = 0; v < vertexCount; ++v) {
      ParticleEmitterPoint& to = record.points[m][static_cast<std::size_t>(v)];
      to.position = CVector(vertices[v].position[0], vertices[v].position[1], vertices[v].position[2]);
      to.u = vertices[v].uv[0];
      to.v = vertices[v].uv[1];
    }
    const int32_t faceCount = arrays.faces[m] ? std::max(arrays.triangleCounts[m], 0) : 0;
    // A face is three packed 16-bit indexes, so 2 faces copy 6 values.
    const auto* indexes = reinterpret_cast<const uint16_t*>(arrays.faces[m]);
    record.faces[m].assign(indexes, indexes + 3 * static_cast<std::size_t>(faceCount));
    if (arrays.matrices[m]) record.transforms[m] = *arrays.matrices[m];
    // Without a matrix the pointer must be null, since transforms[m] may still hold an earlier
    // pose.
    const CMatrix* transform = arrays.matrices[m] ? &record.transforms[m] : nullptr;
    record.meshes[m] =
        ParticleEmitterMesh{transform, record.points[m].data(), record.faces[m].data(), vertexCount, faceCount};
  }
}

// Releases renderer buffers only; the caller removes the record.
void ParticlesServer::DestroyRecord(Node*, NodeRecord& record) { record.instance->ReleaseBuffers(ItemRenderer()); }

void ParticlesServer::DetachNode(Node* node) {
  auto found = m_records.find(node);
  if (found == m_records.end()) return;
  // The buffers go first, as erasing the record destroys the instance that knows them.
  DestroyRecord(node, *found->second);
  m_records.erase(found);
  node->m_generic[NODE_PROP_SERVER_DATA] = 0;
}

void ParticlesServer::PlaceWeather(Node& node) {
  IRenderer* renderer = ItemRenderer();
  if (!renderer) return;
  const EngineCfg& config = g_Kernel->GetEngineCfg();
  // The middle of the screen in pixels: 800 by 600 gives (400, 300).
  const CVector2 centre(static_cast<float>(config.m_vidWidth.GetInt()) * 0.5f,
                        static_cast<float>(config.m_vidHeight.GetInt()) * 0.5f);
  const CVector direction = renderer->Unproject(centre);
  const float setting = config.m_weatherdist.GetFloat();
  // NaN needs its own test, because std::clamp would return it unchanged. A setting of 150 becomes
  // 100, -5 becomes 0, and NaN becomes 20.
  const float distance = std::isnan(setting) ? kDefaultWeatherDistance : std::clamp(setting, 0.0f, kMaxWeatherDistance);
  node.m_origin = renderer->MatGetOrgInv() + direction * distance;
  node.MarkTransformDirty(NODE_DIRTY_ORIGIN);
}

int ParticlesServer::UpdateItem(int item, DataServerUpdate* record) {
  const ServerProfile::Scope timing(m_profile);
  ParticleSystem* definition = GetDefinition(item);
  if (!definition || !record || !record->node) return 0;
  auto found = m_records.find(record->node);
  if (found == m_records.end()) return 0;
  // Weather is placed and unit meshes are refreshed before the step, so that it works with this
  // update's values.
  if (definition->m_weather) PlaceWeather(*record->node);
  if (found->second->meshNode) TakeUnitMeshes(*found->second);
  ParticleInstance& instance = *found->second->instance;
  instance.m_nodeMatrix = record->node->m_worldMatrix;
  // Step is given seconds: 40 ms becomes 0.04.
  definition->Step(instance, static_cast<float>(record->elapsedMs) * 0.001f, 1.0f);
  return 1;
}

int ParticlesServer::RenderItem(int item, void* record) {
  const ServerProfile::Scope timing(m_profile);
  IRenderer* renderer = ItemRenderer();
  // The batch markers arrive in place of an item number, so they are tested before any definition
  // is looked up.
  if (item == DS_BEGIN_BATCH) {
    if (!renderer) return 0;
    renderer->MatMul(CMatrix());
    renderer->PushCull(rend::CULL_CW);
    renderer->PushZbState(rend::ZB_READONLY);
    renderer->PushBlend(rend::BM_OFF);
    renderer->PushFog(false);
    renderer->PushLighting(false);
    // Alpha test and stage states are set rather than pushed, so DS_END_BATCH does not restore
    // them.
    renderer->SetAlphaTest(0);
    renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
    renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);
    renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
    renderer->SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
    return 1;
  }
  if (item == DS_END_BATCH) {
    if (!renderer) return 0;
    // Pops mirror the five pushes of DS_BEGIN_BATCH in reverse. A push added there needs its pop
    // here.
    renderer->PopLighting();
    renderer->PopFog();
    renderer->PopBlend();
    renderer->PopZbState();
    renderer->PopCull();
    return 1;
  }
  ParticleSystem* definition = GetDefinition(item);
  const auto* render = static_cast<const ParticleRenderRecord*>(record);
  if (!definition || !render || !render->node || !render->world) return 0;
  auto found = m_records.find(render->node);
  if (found == m_records.end()) return 0;
  // Having no unit to take a mesh from is not a failure, so the call reports success without
  // drawing.
  if (definition->m_trailType == PDM_EMITTER_MESH && !found->second->meshNode) return 1;
  definition->Draw(*render->world, *found->second->instance);
  return 1;
}
