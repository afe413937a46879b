// The static-model server reading a world's server list and a StaticModels list, both taken
// from the input, beside the sample props' GSM files and footprints; every file is held in
// memory. The input is the server list, a zero byte, then the StaticModels list (without the
// zero byte the sample StaticModels list is served). The server lives across runs, as the
// application's does across worlds: each list replaces or adds to what earlier runs left,
// and the batch is rebuilt, drawn and asked for every item property.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CMatrix.h"
#include "core/Kernel.h"
#include "engine/app/DataServer.h"
#include "engine/app/ServerList.h"
#include "engine/items/GSModel.h"
#include "engine/items/StaticModelsServer.h"
#include "engine/scene/NodeRecords.h"
#include "fuzz/FuzzInput.h"
#include "support/FakeRenderer.h"
#include "tools/gdppack/GdpWriter.h"
#include "tools/modelgen/SampleModels.h"

namespace {

// Items kept across runs before the server is emptied, so that memory stays bounded.
constexpr int kMaxKeptItems = 64;
constexpr const char* kServers = "data\\models\\servers.xml";
constexpr const char* kStaticModels = "data\\models\\staticmodels.xml";

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The sample props' files, made once.
struct SampleFiles {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  std::string staticModels;

  SampleFiles() {
    const std::vector<samples::SampleModel> models = samples::SampleModels();
    fuzzing::MemoryFile scratch;
    for (const samples::SampleModel& model : models) {
      const std::string stem = "data\\models\\" + model.fileStem;
      if (samples::WriteGsm(model, scratch.Path())) files.emplace_back(stem + ".gsm", Bytes(ReadWhole(scratch.Path())));
      files.emplace_back(stem + ".raw", model.footprint);
    }
    staticModels = samples::StaticModelsXml(models, "data\\models");
  }
};

void Serve(const SampleFiles& samples, const uint8_t* data, std::size_t size) {
  const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const std::size_t listSize = zero ? static_cast<std::size_t>(zero - data) : size;
  gdp::GdpWriter files;
  for (const auto& [name, bytes] : samples.files) files.Add(name, bytes, gdp::Storage::Plain);
  files.Add(kServers, std::vector<uint8_t>(data, data + listSize), gdp::Storage::Plain);
  files.Add(kStaticModels, zero ? std::vector<uint8_t>(zero + 1, data + size) : Bytes(samples.staticModels),
            gdp::Storage::Plain);
  fuzzing::ServeFiles(files);
}

void AskEveryProperty(StaticModelsServer& server, int item) {
  int32_t word = 0;
  for (int id = 0; id < DataServer::kUserWords; ++id) server.GetInstanceProperty(item, id, &word);
  float box[6] = {};
  StaticBoundsRecord bounds;
  bounds.box = box;
  server.GetInstanceProperty(item, SMP_BOUNDING_BOX, &bounds);
  StaticCollisionCountsRecord counts;
  server.GetInstanceProperty(item, SMP_COLLISION_COUNTS, &counts);
  std::vector<GsmCollisionVertex> vertices(static_cast<std::size_t>(counts.vertexCount));
  std::vector<GsmFace> faces(static_cast<std::size_t>(counts.faceCount));
  StaticCollisionDataRecord data{vertices.data(), faces.data()};
  server.GetInstanceProperty(item, SMP_COLLISION_DATA, &data);
  for (int point = -1; point < 3; ++point) {
    LoadPointQuery record;
    record.number = point;
    server.GetInstanceProperty(item, SMP_LOAD_POINT, &record);
  }
  FootprintSnapshotQuery snapshot;
  server.GetInstanceProperty(item, SMP_FOOTPRINT_SNAPSHOT, &snapshot);
  // A reader of the footprint stays inside side * side bytes.
  volatile uint32_t sum = 0;
  if (snapshot.snapshot) {
    for (int i = 0; i < snapshot.snapshot[0] * snapshot.snapshot[1]; ++i) sum = sum + snapshot.snapshot[2 + i];
  }
}

void Draw(StaticModelsServer& server) {
  server.RenderItem(DS_PRECACHE, nullptr);
  server.RenderItem(DS_BEGIN_BATCH, nullptr);
  const CMatrix world;
  for (int item = -1; item <= server.GetItemCount(); ++item) {
    StaticDrawRecord record{&world, item % 2 ? 0.5f : 1.0f, rend::CULL_CCW};
    server.RenderItem(item, &record);
    AskEveryProperty(server, item);
  }
  server.RenderItem(DS_END_BATCH, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const SampleFiles samples;
  // The renderer records every call: forgotten after each run, so memory stays flat.
  static FakeRenderer renderer;
  static StaticModelsServer server(&renderer, nullptr);
  if (size > UINT32_MAX) return 0;
  Serve(samples, data, size);
  DataServer* servers[kServerListCount] = {nullptr, &server, nullptr, nullptr, nullptr, nullptr};
  LoadServerList(servers, kServers, ServerListTexts(), nullptr);
  server.AddItem((std::string("file:") + kStaticModels).c_str(), "Tree");
  Draw(server);
  if (server.GetItemCount() > kMaxKeptItems) {
    server.Done();
    server.Init();
  }
  renderer.ClearCalls();
  return 0;
}
