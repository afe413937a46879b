#pragma once
// StaticModelsServer: the item server of the static scene models. Each item is one GSModel,
// named by its model id in a StaticModels list:
//
//   <StaticModels>
//     <model id="rock" file="data\models\rock.gsm" shadow="1" windwavy="0" trans="1"
//            twosided="0" tessellate="0" trackland="0"/>
//   </StaticModels>
//
// The six flags are the item's user words 0 to 5 (defaults 1, 0, 1, 0, 0, 0); the server
// stores, answers and saves them and reads only "tessellate" itself. Beside each model a
// ".raw" file may hold its footprint snapshot.
//
// Every model is copied once into shared batch buffers (at most four vertex and four index
// buffers of 65536 entries, a model never straddling two), rebuilt on the first RenderItem
// after an item was added; drawing a model then costs a matrix push and one indexed draw.

#include <array>
#include <cstdint>
#include <vector>

#include "core/IRenderer.h"
#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/StaticModelRecords.h"

class GSModel;
class Profiler;
struct CMatrix;

// The six flags of a model, in user-word order.
using ModelFlags = std::array<int32_t, DataServer::kUserWords>;


class StaticModelsServer final : public DataServer {
 public:
  static constexpr int32_t kMaxBuffers = 4;
  static constexpr int32_t kBufferEntries = 65536;

  // Models are loaded and drawn through the renderer; RenderItem times itself into the
  // profiler. Either may be null (nothing is drawn, nothing timed).
  StaticModelsServer(IRenderer* renderer, Profiler* profiler);
  ~StaticModelsServer() override;

  // Releases every model and snapshot and the batch buffers; 1.
  int Done() override;
  // The item of the model id in the StaticModels list named by a "file:" source; an item of
  // that name (in any case) is returned as it is. -1 when the model cannot be had.
  int AddItem(const char* source, const char* name) override;
  // Replaces every item by the requested models of the one StaticModels list the first
  // request names; an empty list keeps the items.
  void Load(std::vector<DataServerPendingItem>& pending) override;
  // The user words (record: int32_t) and the StaticModelProperty ids; 1 answered.
  int GetInstanceProperty(int item, int id, void* record) override;
  // DS_BEGIN_BATCH, DS_END_BATCH (record: null or StaticBatchRecord), DS_PRECACHE, or an item
  // (record: StaticDrawRecord). The milliseconds spent.
  int RenderItem(int item, void* record) override;
  // Writes the StaticModels list of every item, flags tessellate and trackland left out, to
  // the file saved with SaveToXml(path); 1, also when it cannot be written. Without a path it
  // writes nothing and answers 1.
  int SaveToXml() override;
  int SaveToXml(const char* path);

  // The batch as built: buffers in use, and the model of an item (null for none).
  int32_t GetVbCount() const { return m_vbCount; }
  int32_t GetIbCount() const { return m_ibCount; }
  const GSModel* GetModel(int item) const;

 private:
  // Loads the model and its snapshot and appends the item; its index, or -1.
  int AppendModel(const char* name, const CStr& modelFile, const CStr& listFile, const ModelFlags& flags);
  void ReleaseItems();
  void ReleaseBuffers();
  void BuildBatch();
  // First pass: places every model that fits, prepares it and returns the final fills.
  void PlaceModels(int32_t& vertexFill, int32_t& indexFill);
  bool CreateBuffers(int32_t lastVertexFill, int32_t lastIndexFill);
  void CopyModels();
  void BeginBatch(const StaticBatchRecord* record);
  void EndBatch(const StaticBatchRecord* record);
  void DrawItem(int item, const StaticDrawRecord* record);
  void LimitTessellation();
  GSModel* ModelOf(int item) const;
  void ReportProgress(int32_t done, int32_t total);

  IRenderer* m_renderer;
  Profiler* m_profiler;
  rend::VbHandle m_vbs[kMaxBuffers] = {rend::INVALID_HANDLE, rend::INVALID_HANDLE, rend::INVALID_HANDLE,
                                       rend::INVALID_HANDLE};
  rend::IbHandle m_ibs[kMaxBuffers] = {rend::INVALID_HANDLE, rend::INVALID_HANDLE, rend::INVALID_HANDLE,
                                       rend::INVALID_HANDLE};
  int32_t m_currentVb = 0;
  int32_t m_currentIb = 0;
  int32_t m_vbCount = 0;
  int32_t m_ibCount = 0;
  bool m_batchBuilt = true;
  // One per item, in item order: the footprint snapshot or null.
  std::vector<uint8_t*> m_snapshots;
  bool m_tessellationAllowed = true;
};
