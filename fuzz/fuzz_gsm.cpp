// GSM static models and server lists, read from memory: no run writes a file. The first
// byte picks the reader: even bytes the model loader (tagged or plain form), odd bytes the
// server-list loader into six servers that keep every item they are given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/app/DataServer.h"
#include "engine/app/ServerList.h"
#include "engine/items/GSModel.h"
#include "support/FakeRenderer.h"

namespace {

// A read-only stream over the input, for the XML parser.
class InputStream final : public FileStreamProxy {
 public:
  InputStream(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  int IsOpen() override { return 1; }
  uint32_t GetSize() override { return static_cast<uint32_t>(m_size); }
  uint32_t Read(void* buffer, uint32_t length) override {
    const uint32_t taken = Peek(buffer, length);
    m_position += taken;
    return taken;
  }
  uint32_t Peek(void* buffer, uint32_t length) override {
    const auto taken = static_cast<uint32_t>(std::min<std::size_t>(m_size - m_position, length));
    if (taken) std::memcpy(buffer, m_data + m_position, taken);
    return taken;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  int IsEOF() override { return m_position >= m_size ? 1 : 0; }
  uint32_t Tell() override { return static_cast<uint32_t>(m_position); }
  int Close() override { return 0; }

 private:
  const uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
};

// Adds every pending item whose source has a protocol.
class KeepingServer final : public DataServer {
 public:
  int AddItem(const char* source, const char* name) override { return AppendItem(source, name); }
  void Load(std::vector<DataServerPendingItem>& pending) override {
    for (const DataServerPendingItem& entry : pending) AddItem(entry.source.c_str(), entry.name.c_str());
  }
  int GetInstanceProperty(int, int, void*) override { return 0; }
  int RenderItem(int, void*) override { return 0; }
  int SaveToXml() override { return 0; }
};

void LoadModel(const uint8_t* data, std::size_t size) {
  // One renderer for every run; nothing reads its calls, so it records none.
  static FakeRenderer renderer;
  renderer.RecordCalls(false);
  {
    GSModel model(&renderer);
    if (model.LoadBytes(CStr("data\\models\\fuzz.gsm"), data, size)) {
      model.PrepareGeometry(CStr("fuzz"), 0, 0);
      std::vector<GsmVertex> vertices(model.GetVertexCount());
      std::vector<uint16_t> indexes(static_cast<std::size_t>(model.GetIndexCount()));
      model.CopyGeometry(vertices.data(), indexes.data());
    }
  }
}

void LoadLists(const uint8_t* data, std::size_t size) {
  ref_ptr<InputStream> stream(new InputStream(data, size));
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  if (!document->Load(stream.get())) return;
  KeepingServer servers[kServerListCount];
  DataServer* pointers[kServerListCount] = {};
  for (int i = 0; i < kServerListCount; ++i) pointers[i] = &servers[i];
  if (!LoadServerListDocument(pointers, *document, ServerListTexts(), nullptr)) return;
  for (KeepingServer& server : servers) {
    for (int item = 0; item < server.GetItemCount(); ++item) server.GetItemByName(server.GetItemName(item).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0 || size > UINT32_MAX) return 0;
  if (data[0] % 2 == 0) {
    LoadModel(data + 1, size - 1);
  } else {
    LoadLists(data + 1, size - 1);
  }
  return 0;
}
