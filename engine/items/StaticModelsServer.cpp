/*
 * Loads models named in an XML list, packs their geometry into a few shared vertex and index
 * buffers, and draws them from there. Load and AddItem append models and clear m_batchBuilt; the
 * next RenderItem then rebuilds the buffers through BuildBatch, which places the models, creates
 * the buffers and copies the geometry, in that order. Drawing expects DS_BEGIN_BATCH, then items,
 * then DS_END_BATCH, with m_currentVb and m_currentIb tracking what is bound. m_items and
 * m_snapshots run in parallel and must grow and empty together.
 */
#include "engine/items/StaticModelsServer.h"

#include <cstring>
#include <new>
#include <string>

#include "core/EngineCfg.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Profiler.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "core/ref_ptr.h"
#include "engine/items/FootprintSnapshot.h"
#include "engine/items/GSModel.h"
#include "engine/scene/NodeRecords.h"
#include "platform/clock/Clock.h"

namespace {

constexpr const char* kRootElement = "StaticModels";
constexpr const char* kModelElement = "model";
// The attributes of the six flags, in user-word order.
constexpr const char* kFlagNames[DataServer::kUserWords] = {"shadow",     "windwavy",  "trans",
                                                            "twosided",   "tessellate", "trackland"};
// Written back by SaveToXml: the flags the scene keeps between runs.
constexpr int32_t kSavedFlags = 4;
// Index into kFlagNames and into an item's user words; reordering the names means changing this
// too.
constexpr int32_t kTessellateFlag = 4;
constexpr float kOpaqueAlpha = 0.6f;
// Has to match the VT_PNT format that CreateBuffers asks for, since CopyModels computes byte
// offsets with it.
constexpr int32_t kVertexBytes = 32;
constexpr int32_t kIndexBytes = 2;

// The parsed list, or null after the log line "StaticModelsServer: " + the reader's error.
ref_ptr<XmlDocument> ReadList(const char* path) {
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(path, &error);
  if (!document) VOK_LOG(LOG_INFO, (CStr("StaticModelsServer: ") + error).c_str());
  return document;
}

// A cursor on the first "model" element below the root "StaticModels"; null cursor when
// either is missing.
ref_ptr<XmlNode> FirstModel(XmlDocument& document) {
  ref_ptr<XmlNode> cursor = document.CreateNode(XML_NONE, nullptr);
  // The cursor is both the starting point and the result of each step, so it moves in place.
  if (document.FirstChild(cursor.get(), kRootElement)) cursor->FirstChild(cursor.get(), kModelElement);
  return cursor;
}

const char* AttributeText(XmlNode* element, const char* name) {
  const char* text = element->GetAttribute(name);
  // An absent attribute becomes an empty text, so callers can pass the result straight to strcmp
  // or CStr.
  return text ? text : "";
}

// The directory of a model file as the batch names it: lower case, cut before the last '/'.
CStr ModelDirectory(const CStr& file) {
  CStr directory = file;
  for (int i = 0; i < directory.length(); ++i) {
    const char c = directory[i];
    if (c >= 'A' && c <= 'Z') directory[i] = static_cast<char>(c - 'A' + 'a');
  }
  // "Data/Models/House.gsm" gives "data/models"; a name without '/' comes back whole, in lower
  // case.
  const int slash = directory.rfind('/');
  return slash < 0 ? directory : directory.substr(0, slash);
}

// The flags of a "model" element; absent attributes keep their defaults.
ModelFlags ReadFlags(XmlNode* element) {
  // In the order of kFlagNames: shadow and trans start at 1, the other four at 0.
  ModelFlags flags = {1, 0, 1, 0, 0, 0};
  for (int32_t id = 0; id < DataServer::kUserWords; ++id) {
    int value = 0;
    if (ReadXmlIntAttr(&value, element, kFlagNames[id])) flags[static_cast<std::size_t>(id)] = value;
  }
  return flags;
}

// True tells the caller to stop: the protocol is not "file:" and has been logged.
bool LogUnsupportedProtocol(int32_t protocol) {
  if (protocol == DS_PROTOCOL_FILE) return false;
  VOK_LOGF(LOG_INFO, "protocol is not supported %d", protocol);
  return true;
}

}  // namespace

// Neither pointer is deleted by this class. Either may be null: without a renderer RenderItem
// draws nothing, without a profiler it records no time.
StaticModelsServer::StaticModelsServer(IRenderer* renderer, Profiler* profiler)
    : m_renderer(renderer), m_profiler(profiler) {}

StaticModelsServer::~StaticModelsServer() { Done(); }

int StaticModelsServer::Done() {
  DataServer::Done();
  ReleaseItems();
  ReleaseBuffers();
  return 1;
}

// Frees the models and snapshots but not the shared buffers, which stay until the next BuildBatch
// or Done.
void StaticModelsServer::ReleaseItems() {
  for (DataServerItem& item : m_items) {
    delete reinterpret_cast<GSModel*>(item.payload);
    item.payload = 0;
  }
  for (uint8_t* snapshot : m_snapshots) VOK_FREE(snapshot);
  m_items.clear();
  m_snapshots.clear();
}

void StaticModelsServer::ReleaseBuffers() {
  if (!m_renderer) return;
  // Each handle is reset once released, so this can run repeatedly, and also after CreateBuffers
  // has made only some of the buffers.
  for (rend::VbHandle& vb : m_vbs) {
    if (vb != rend::INVALID_HANDLE) m_renderer->ReleaseVb(vb);
    vb = rend::INVALID_HANDLE;
  }
  for (rend::IbHandle& ib : m_ibs) {
    if (ib != rend::INVALID_HANDLE) m_renderer->ReleaseIb(ib);
    ib = rend::INVALID_HANDLE;
  }
  m_vbCount = m_ibCount = 0;
}

GSModel* StaticModelsServer::ModelOf(int item) const {
  return IsItem(item) ? reinterpret_cast<GSModel*>(m_items[static_cast<std::size_t>(item)].payload) : nullptr;
}

const GSModel* StaticModelsServer::GetModel(int item) const { return ModelOf(item); }

// ---- Loading ----

int StaticModelsServer::AppendModel(const char* name, const CStr& modelFile, const CStr& listFile,
                                    const ModelFlags& flags) {
  // A failed allocation gives null and takes the same way out as a model that does not load;
  // deleting null does nothing.
  auto* model = new (std::nothrow) GSModel(m_renderer);
  if (!model || !model->Load(modelFile)) {
    VOK_LOG(LOG_INFO, (CStr("StaticModelsServer::AddItem: cannot load model ") + modelFile).c_str());
    delete model;
    return -1;
  }
  DataServerItem item;
  // The item owns the model from here on, and ReleaseItems deletes it through this payload.
  item.payload = reinterpret_cast<intptr_t>(model);
  item.name = name;
  item.source = modelFile;
  item.file = listFile;
  m_items.push_back(std::move(item));
  // Pushed right after the item so that both share one index; GetInstanceProperty looks the
  // snapshot up by item number.
  m_snapshots.push_back(ReadFootprintSnapshot(modelFile));
  const int index = static_cast<int>(m_items.size()) - 1;
  // The flags are set by item index, so the item has to be in the list first.
  for (int32_t id = 0; id < kUserWords; ++id) SetItemProperty(index, id, flags[static_cast<std::size_t>(id)]);
  // The new model has no place in the buffers yet; this makes the next RenderItem build them
  // again.
  m_batchBuilt = false;
  return index;
}

// The source names the list file and the name is the id of a model in it. Each new name reads the
// whole list again, whereas Load reads it once for all its requests.
int StaticModelsServer::AddItem(const char* source, const char* name) {
  const int existing = GetItemByName(name);
  if (existing >= 0) return existing;
  int32_t protocol = DS_PROTOCOL_OTHER;
  int32_t rest = 0;
  ParseItemSource(source, protocol, rest);
  if (LogUnsupportedProtocol(protocol)) return -1;
  const char* listFile = source + rest;
  ref_ptr<XmlDocument> document = ReadList(listFile);
  if (!document || !name) return -1;
  for (ref_ptr<XmlNode> model = FirstModel(*document); !model->IsNull();
       model->NextSibling(model.get(), kModelElement)) {
    // The first element with this id decides: if its model does not load, the answer is -1 and the
    // search ends.
    if (std::strcmp(AttributeText(model.get(), "id"), name) != 0) continue;
    return AppendModel(name, CStr(AttributeText(model.get(), "file")), CStr(listFile),
                       ReadFlags(model.get()));
  }
  return -1;
}

void StaticModelsServer::ReportProgress(int32_t done, int32_t total) {
  // Multiplies before dividing to keep the whole percent: 3 of 8 gives 300 / 8 = 37. A total of 0
  // is left out, as it would divide by zero.
  if (m_progressCallback && total > 0) m_progressCallback(done * 100 / total, m_progressText);
}

// Replaces all models by the requested ones, taking the list file from the first request alone;
// the sources of the others appear only in the log. An empty request list changes nothing.
void StaticModelsServer::Load(std::vector<DataServerPendingItem>& pending) {
  if (pending.empty()) return;
  ReleaseItems();
  // Cleared before the early returns below, so even when the list cannot be read the next
  // RenderItem drops the buffers of the old models.
  m_batchBuilt = false;
  int32_t protocol = DS_PROTOCOL_OTHER;
  int32_t rest = 0;
  ParseItemSource(pending.front().source.c_str(), protocol, rest);
  if (LogUnsupportedProtocol(protocol)) return;
  const CStr listFile(pending.front().source.c_str() + rest);
  ref_ptr<XmlDocument> document = ReadList(listFile.c_str());
  if (!document) return;
  const auto requests = static_cast<int32_t>(pending.size());
  int32_t handled = 0;
  for (ref_ptr<XmlNode> model = FirstModel(*document); !model->IsNull();
       model->NextSibling(model.get(), kModelElement)) {
    // Repeated ids also raise the handled count, so it can reach the number of requests early; the
    // test keeps the reported percentage below 100.
    if (handled < requests) ReportProgress(handled, requests);
    const char* id = AttributeText(model.get(), "id");
    // An id that is already loaded is not loaded again: the first usable element in the list wins.
    if (GetItemByName(id) >= 0) {
      ++handled;
      continue;
    }
    for (DataServerPendingItem& request : pending) {
      if (request.done || std::strcmp(request.name.c_str(), id) != 0) continue;
      if (AppendModel(id, CStr(AttributeText(model.get(), "file")), listFile, ReadFlags(model.get())) >= 0) {
        request.done = 1;
        ++handled;
      }
      // One attempt per element. After a failure the request stays open, so a later element with
      // the same id can still meet it.
      break;
    }
  }
  for (const DataServerPendingItem& request : pending) {
    if (request.done) continue;
    VOK_LOG(LOG_INFO, (CStr("DataServer: cannot read file:") + request.source + " id = " + request.name).c_str());
  }
}

// ---- Item properties ----

int StaticModelsServer::GetInstanceProperty(int item, int id, void* record) {
  if (!record) return 0;
  // Ids from 0 to kUserWords - 1 are the flags themselves, read as one integer.
  if (id >= 0 && id < kUserWords) return GetItemProperty(item, id, *static_cast<int32_t*>(record));
  if (id == SMP_FOOTPRINT_SNAPSHOT) {
    if (!IsItem(item)) {
      VOK_LOG(LOG_INFO, "Error: could't read snapshot for empty model");
      return 1;
    }
    // Lends the pointer: the server still owns the snapshot and frees it in ReleaseItems, so the
    // caller must neither free it nor use it after that.
    static_cast<FootprintSnapshotQuery*>(record)->snapshot = m_snapshots[static_cast<std::size_t>(item)];
    return 1;
  }
  const bool known = id == SMP_BOUNDING_BOX || id == SMP_COLLISION_COUNTS || id == SMP_COLLISION_DATA ||
                     id == SMP_LOAD_POINT;
  const GSModel* model = ModelOf(item);
  // An unknown item answers its properties with the record left as it was.
  if (!known || !model) return known ? 1 : 0;
  switch (id) {
    case SMP_BOUNDING_BOX: {
      float* box = static_cast<StaticBoundsRecord*>(record)->box;
      if (!box) return 1;
      const BBox& bounds = model->GetBounds();
      const float values[6] = {bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z};
      std::memcpy(box, values, sizeof(values));
      return 1;
    }
    case SMP_COLLISION_COUNTS: {
      auto* counts = static_cast<StaticCollisionCountsRecord*>(record);
      counts->vertexCount = static_cast<int32_t>(model->GetCollisionVertexCount());
      counts->faceCount = static_cast<int32_t>(model->GetCollisionFaceCount());
      return 1;
    }
    case SMP_COLLISION_DATA: {
      auto* data = static_cast<StaticCollisionDataRecord*>(record);
      // The copy lengths come from the model, so the caller's arrays must hold at least what
      // SMP_COLLISION_COUNTS reports. A null array skips its half of the copy.
      if (data->vertices && model->GetCollisionVertices()) {
        std::memcpy(data->vertices, model->GetCollisionVertices(),
                    model->GetCollisionVertexCount() * sizeof(GsmCollisionVertex));
      }
      if (data->faces && model->GetCollisionFaces()) {
        std::memcpy(data->faces, model->GetCollisionFaces(), model->GetCollisionFaceCount() * sizeof(GsmFace));
      }
      return 1;
    }
    // Only SMP_LOAD_POINT arrives here, as the test on known has turned the other ids away.
    default: {
      auto* point = static_cast<LoadPointQuery*>(record);
      // With three load points the numbers 0 to 2 are valid; others leave the position as it was
      // and still answer 1.
      if (point->number < 0 || static_cast<uint32_t>(point->number) >= model->GetLoadPointCount()) return 1;
      std::memcpy(point->position, model->GetLoadPoints()[point->number].position, sizeof(point->position));
      return 1;
    }
  }
}

// ---- The static batch ----

// A model goes to the next buffer when it does not fit in what is left of the current one,
// so no model straddles two buffers; a model larger than a whole buffer, or one that would
// need a fifth buffer, stays out of the batch and is not drawn.
void StaticModelsServer::PlaceModels(int32_t& vertexFill, int32_t& indexFill) {
  // On return these hold the fill of the last buffer of each kind, which CreateBuffers uses as its
  // size.
  vertexFill = indexFill = 0;
  m_vbCount = m_ibCount = 1;
  for (std::size_t index = 0; index < m_items.size(); ++index) {
    GSModel* model = ModelOf(static_cast<int>(index));
    // Every model is marked as unplaced first, because the loop below can stop early. CopyModels
    // and DrawItem skip models marked -1.
    model->m_batchVb = model->m_batchIb = -1;
  }
  for (std::size_t index = 0; index < m_items.size(); ++index) {
    GSModel* model = ModelOf(static_cast<int>(index));
    // Counted in 64 bits so that three indexes per face and the sums below cannot overflow.
    const auto vertices = static_cast<int64_t>(model->GetVertexCount());
    const int64_t indexes = static_cast<int64_t>(model->GetFaceCount()) * 3;
    if (vertices > kBufferEntries || indexes > kBufferEntries) {
      VOK_LOG(LOG_INFO, (CStr("StaticModelsServer: model ") + m_items[index].name +
                         " is too large for the static batch and is not drawn")
                            .c_str());
      continue;
    }
    // Vertex and index buffers advance separately. If a buffer held 1000 entries, a fill of 900
    // and a model of 150 vertices would make 1050 and open a new vertex buffer, while the index
    // buffer might stay the same.
    const bool newVb = vertexFill + vertices > kBufferEntries;
    const bool newIb = indexFill + indexes > kBufferEntries;
    // Both kinds are checked before either count changes, so a refused model leaves counts and
    // fills describing only the models placed so far.
    if ((newVb && m_vbCount == kMaxBuffers) || (newIb && m_ibCount == kMaxBuffers)) {
      VOK_LOG(LOG_INFO, (CStr("StaticModelsServer: the static batch is full at model ") + m_items[index].name +
                         "; it and the models after it are not drawn")
                            .c_str());
      return;
    }
    if (newVb) {
      ++m_vbCount;
      vertexFill = 0;
    }
    if (newIb) {
      ++m_ibCount;
      indexFill = 0;
    }
    // The current fills become the model's start in its buffers, so this has to come after any
    // switch to a new buffer and before the fills grow.
    model->PrepareGeometry(ModelDirectory(m_items[index].source), vertexFill, indexFill);
    model->m_batchVb = m_vbCount - 1;
    model->m_batchIb = m_ibCount - 1;
    // The fills grow by the drawn counts, while the fit was tested with the full ones. That holds
    // only as long as a model does not draw more than its full vertex count and three indexes per
    // face.
    vertexFill += model->GetDrawnVertexCount();
    indexFill += model->GetIndexCount();
  }
}

bool StaticModelsServer::CreateBuffers(int32_t lastVertexFill, int32_t lastIndexFill) {
  bool created = true;
  for (int32_t b = 0; b < m_vbCount; ++b) {
    // With three buffers, the first two get the full kBufferEntries and the third just the entries
    // it uses.
    const int32_t size = b + 1 < m_vbCount ? kBufferEntries : lastVertexFill;
    m_vbs[b] = m_renderer->AddVb(rend::VT_PNT, size, 0);
    // A failure does not stop the loop; BuildBatch then releases whatever was created.
    created = created && m_vbs[b] != rend::INVALID_HANDLE;
  }
  for (int32_t b = 0; b < m_ibCount; ++b) {
    const int32_t size = b + 1 < m_ibCount ? kBufferEntries : lastIndexFill;
    m_ibs[b] = m_renderer->AddIb(size, false);
    created = created && m_ibs[b] != rend::INVALID_HANDLE;
  }
  return created;
}

// Keeps one vertex and one index buffer locked at a time. PlaceModels hands out buffer numbers
// that never decrease along the item list, so each buffer is locked at most once; reordering items
// between the two steps would break that.
void StaticModelsServer::CopyModels() {
  int32_t vb = 0;
  int32_t ib = 0;
  auto* vertices = static_cast<uint8_t*>(m_renderer->LockVb(m_vbs[0], 0, 0, 0));
  auto* indexes = static_cast<uint8_t*>(m_renderer->LockIb(m_ibs[0], 0, 0, 0));
  const auto total = static_cast<int32_t>(m_items.size());
  for (int32_t index = 0; index < total; ++index) {
    ReportProgress(index, total);
    GSModel* model = ModelOf(index);
    if (model->m_batchVb < 0) continue;
    if (model->m_batchVb != vb) {
      m_renderer->UnlockVb(m_vbs[vb]);
      vb = model->m_batchVb;
      vertices = static_cast<uint8_t*>(m_renderer->LockVb(m_vbs[vb], 0, 0, 0));
    }
    if (model->m_batchIb != ib) {
      m_renderer->UnlockIb(m_ibs[ib]);
      ib = model->m_batchIb;
      indexes = static_cast<uint8_t*>(m_renderer->LockIb(m_ibs[ib], 0, 0, 0));
    }
    if (!vertices || !indexes) {
      VOK_LOG(LOG_INFO, (CStr("StaticModelsServer: cannot fill the static batch for model ") + m_items[index].name)
                            .c_str());
      // The lock failed, so the model is marked unplaced and DrawItem passes over it. The pointer
      // stays null, so the following models in that buffer end up here as well.
      model->m_batchVb = model->m_batchIb = -1;
      continue;
    }
    // Turns entry numbers into byte offsets: base vertex 100 lies at byte 3200, start index 300 at
    // byte 600.
    model->CopyGeometry(vertices + static_cast<std::size_t>(model->GetBaseVertex()) * kVertexBytes,
                        indexes + static_cast<std::size_t>(model->GetStartIndex()) * kIndexBytes);
  }
  // The loop unlocks a buffer only when it moves to the next, so the last pair is still locked
  // here.
  m_renderer->UnlockVb(m_vbs[vb]);
  m_renderer->UnlockIb(m_ibs[ib]);
}

void StaticModelsServer::BuildBatch() {
  // The old buffers go first, so an empty item list also ends with none left over.
  ReleaseBuffers();
  if (!m_renderer || m_items.empty()) return;
  int32_t vertexFill = 0;
  int32_t indexFill = 0;
  PlaceModels(vertexFill, indexFill);
  if (vertexFill == 0 || indexFill == 0) {
    // Nothing fitted: no model is drawn.
    m_vbCount = m_ibCount = 0;
    return;
  }
  if (!CreateBuffers(vertexFill, indexFill)) {
    VOK_LOG(LOG_INFO, "StaticModelsServer: cannot create the static batch buffers");
    // This also sets both buffer counts to 0, and so DrawItem's range check rejects the models
    // that PlaceModels had already given a buffer number.
    ReleaseBuffers();
    return;
  }
  CopyModels();
}

// ---- Drawing ----

void StaticModelsServer::LimitTessellation() {
  // Only ever switches tessellation off, so callers set the wanted value before calling it. Both
  // the configured level and the renderer's maximum must be at least 1.
  if (g_Kernel->GetEngineCfg().m_vidNPatchLevel.GetFloat() < 1.0f ||
      !m_renderer || m_renderer->GetMaxNPatchTessellationLevel() < 1.0f) {
    m_tessellationAllowed = false;
  }
}

void StaticModelsServer::BeginBatch(const StaticBatchRecord* record) {
  const StaticBatchRecord defaults;
  const StaticBatchRecord& states = record ? *record : defaults;
  m_renderer->SetAlphaTest(g_Kernel->GetEngineCfg().m_alphaTestWorld.GetInt());
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, static_cast<rend::TextureState>(states.stageOps[0]));
  m_renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, static_cast<rend::TextureState>(states.stageOps[1]));
  m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, static_cast<rend::TextureState>(states.stageOps[2]));
  m_renderer->SetStageState(1, rend::BM_ALPHA_CHANNEL, static_cast<rend::TextureState>(states.stageOps[3]));
  m_renderer->PushLighting(true);
  m_renderer->SetCull(rend::CULL_CCW, false);
  m_renderer->SetTexture(1, rend::INVALID_HANDLE, -1.0);
  // Buffer 0 of each kind is bound here and noted as current; DrawItem rebinds only on a
  // difference, so the two must stay in step.
  m_currentVb = m_currentIb = 0;
  if (m_vbCount > 0) m_renderer->SetToStream0(m_vbs[0]);
  if (m_ibCount > 0) m_renderer->SetIndices(m_ibs[0], 0);
  // EndBatch decides by the same test whether to turn blending off, so both calls need records
  // that agree on texturing.
  if (!record || record->texturing == 0) m_renderer->SetBlend(rend::BM_ALPHA, false);
  // The record's wish comes first and the limits after it. Without a record, the value left by the
  // last EndBatch stands.
  if (record) m_tessellationAllowed = record->tessellate != 0;
  LimitTessellation();
}

void StaticModelsServer::EndBatch(const StaticBatchRecord* record) {
  m_renderer->SetAlphaTest(0);
  m_renderer->PopLighting();
  if (!record || record->texturing == 0) m_renderer->SetBlend(rend::BM_OFF, false);
  // Undoes a record that had tessellation off, so the next batch does not inherit it.
  m_tessellationAllowed = true;
  LimitTessellation();
}

void StaticModelsServer::DrawItem(int item, const StaticDrawRecord* record) {
  GSModel* model = ModelOf(item);
  // Turns away unknown items, models left out of the batch, and buffer numbers beyond the current
  // counts, so the handle arrays below are indexed only with buffers in use.
  if (!model || !record || model->m_batchVb < 0 || model->m_batchVb >= m_vbCount || model->m_batchIb < 0 ||
      model->m_batchIb >= m_ibCount) {
    return;
  }
  if (model->m_batchVb != m_currentVb) {
    m_currentVb = model->m_batchVb;
    m_renderer->SetToStream0(m_vbs[m_currentVb]);
  }
  if (model->m_batchIb != m_currentIb) {
    m_currentIb = model->m_batchIb;
    m_renderer->SetIndices(m_ibs[m_currentIb], 0);
  }
  m_renderer->SetCull(static_cast<rend::Cull>(record->cull), false);
  // Below 0.6 the model is tested against depth without writing it, so it does not hide what is
  // drawn behind it later. An alpha of 0.5 takes this path, 1.0 does not.
  const bool seeThrough = record->alpha < kOpaqueAlpha;
  if (seeThrough) m_renderer->PushZbState(rend::ZB_READONLY);
  rend::Material material;
  material.diffuse = rend::ColorValue{1.0f, 1.0f, 1.0f, record->alpha};
  material.ambient = material.diffuse;
  m_renderer->MaterialSet(material);
  // Needs both the batch's permission and the item's own flag. The level goes back to 0 after the
  // draw, so the next model starts without tessellation.
  const bool tessellate = m_tessellationAllowed && m_items[static_cast<std::size_t>(item)].user[kTessellateFlag] != 0;
  if (tessellate) m_renderer->SetNPatchLevel(g_Kernel->GetEngineCfg().m_vidNPatchLevel.GetFloat(), false);
  model->Draw(record->world, record->alpha);
  if (tessellate) m_renderer->SetNPatchLevel(0.0f, false);
  if (seeThrough) m_renderer->PopZbState();
}

int StaticModelsServer::RenderItem(int item, void* record) {
  const uint32_t start = plat::TickCount();
  if (!m_batchBuilt) {
    // Set before the build, so a build that fails is not repeated on every draw but only after
    // another model is loaded. The whole build falls into the first call after a change, whatever
    // its item number, and counts in its time.
    m_batchBuilt = true;
    BuildBatch();
  }
  if (m_renderer) {
    if (item == DS_BEGIN_BATCH) {
      BeginBatch(static_cast<const StaticBatchRecord*>(record));
    } else if (item == DS_END_BATCH) {
      EndBatch(static_cast<const StaticBatchRecord*>(record));
    } else if (item >= 0) {
      DrawItem(item, static_cast<const StaticDrawRecord*>(record));
    }
  }
  // Unsigned ticks, so the difference stays right across a counter wrap. It goes to both
  // accumulators and is also the return value, even when nothing was drawn.
  const uint32_t elapsed = plat::TickCount() - start;
  if (m_profiler) {
    m_profiler->m_start = start;
    m_profiler->m_accumulated += elapsed;
    m_profiler->m_total += elapsed;
  }
  return static_cast<int>(elapsed);
}

// ---- Saving ----

// Without a path there is nothing to write to: like every server's, the answer is 1.
int StaticModelsServer::SaveToXml() { return 1; }

// Writes the items with the element and attribute names that AddItem and Load read, so the result
// can serve as a list file. A failed write is only logged, and the answer is still 1.
int StaticModelsServer::SaveToXml(const char* path) {
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  ref_ptr<XmlNode> root = document->CreateNode(XML_ELEMENT, kRootElement);
  for (std::size_t index = 0; index < m_items.size(); ++index) {
    const DataServerItem& item = m_items[index];
    ref_ptr<XmlNode> model = document->CreateNode(XML_ELEMENT, kModelElement);
    model->SetAttribute("id", item.name.c_str());
    // Stops after the first four names, so tessellate and trackland are not written and come back
    // as 0 when the saved list is read.
    for (int32_t id = 0; id < kSavedFlags; ++id) model->SetAttribute(kFlagNames[id], std::to_string(item.user[id]).c_str());
    model->SetAttribute("file", item.source.c_str());
    root->LinkEndChild(model.get());
  }
  document->LinkEndChild(root.get());
  CStr error;
  if (!WriteXmlFile(path ? path : "", document.get(), error)) {
    VOK_LOG(LOG_INFO, (CStr("StaticModelsServer: cannot save ") + (path ? path : "") + " (" + error + ")").c_str());
  }
  return 1;
}
