#pragma once
// ParticlesServer: the item server of particle effects. Its items are particle-system
// definitions; each particle node gets its own instance, which the server steps when the node
// updates and draws when the node is drawn.
//
// The definitions come from the precompiled "data\models\effects.bps" when it exists (all the
// game's effects in one file); only without it are the PS XML files of the server list read.
// A file that does not add up is refused with a log line, and the XML files are read instead.
//
// A node below a game unit can emit from a mesh of the unit's model: the server asks the
// unit's own server for the geometry with the instance property kParticleEmitterMeshQuery and
// hands it back with kParticleEmitterMeshRelease (both through GetInstanceProperty, with an
// EmitterMeshQuery). Until a server answers, such a node emits without a mesh, and a draw-mode
// 10 effect on it is stepped but never drawn.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/app/DataServer.h"
#include "engine/items/EffectsFile.h"
#include "engine/items/ParticleInstance.h"
#include "engine/items/ServerProfile.h"

class ParticleSystem;

inline constexpr int kParticleEmitterMeshQuery = 0x4007;
inline constexpr int kParticleEmitterMeshRelease = 0x4008;
// Item property 0x3006: the definition behind an item (the record's first word, as a pointer).
inline constexpr int kParticleDefinitionQuery = 0x3006;
inline constexpr int kParticleModelBoxQuery = 0x3000;
// Where weather effects stand in front of the camera, until the client's setting reaches the
// servers.
inline constexpr float kDefaultWeatherDistance = 20.0f;

struct EmitterMeshQuery {
  Node* node = nullptr;  // the unit node
  int32_t mesh = -1;     // the particle node's emitter-mesh number
  std::vector<ParticleEmitterMesh> meshes;
};

class ParticlesServer final : public DataServer {
 public:
  static constexpr const char* kEffectsFile = "data\\models\\effects.bps";

  ParticlesServer();
  ~ParticlesServer() override;

  int Done() override;
  int AddItem(const char* source, const char* name) override;
  void Load(std::vector<DataServerPendingItem>& pending) override;
  int GetInstanceProperty(int item, int id, void* record) override;
  int RenderItem(int item, void* record) override;
  int UpdateItem(int item, DataServerUpdate* record) override;
  void AttachNode(Node* node) override;
  void DetachNode(Node* node) override;
  int SaveToXml() override;

  // The definition of an item; null for an unknown item.
  ParticleSystem* GetDefinition(int item) const;
  // The node's instance while it is attached; null otherwise.
  ParticleInstance* GetInstance(Node* node) const;
  bool PrecompiledLoaded() const { return m_precompiledLoaded != 0; }

 private:
  struct NodeRecord {
    std::unique_ptr<ParticleInstance> instance;
    Node* meshNode = nullptr;
    DataServer* meshServer = nullptr;
    int32_t meshItem = -1;
    int32_t meshNumber = -1;
    EmitterMeshQuery mesh;
  };

  // True when the effects file was there and added up.
  bool LoadEffectsFile();
  void DestroyItems();
  void DestroyRecord(Node* node, NodeRecord& record);
  void PlaceWeather(Node& node);

  ServerProfile m_profile;
  // The system record being read from the effects file, or null.
  const EffectsSystemRecord* m_current = nullptr;
  uint8_t m_precompiledLoaded = 0;
  std::unordered_map<Node*, std::unique_ptr<NodeRecord>> m_records;
};
