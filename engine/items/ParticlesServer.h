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
// unit's own server for the posed geometry with kEmitterMeshQuery, copies the points and faces
// it needs and hands the geometry back at once with kEmitterMeshRelease
// (engine/items/EmitterMeshQuery.h); it asks again on every update, so the points follow the
// unit's pose and never refer to the unit's buffers. Until a server answers, such a node emits
// without a mesh, and a draw-mode 10 effect on it is stepped but never drawn.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/app/DataServer.h"
#include "engine/items/AnimatedModel.h"
#include "engine/items/EffectsFile.h"
#include "engine/items/ParticleInstance.h"
#include "engine/items/ServerProfile.h"

class ParticleSystem;

// Item property 0x3006: the definition behind an item (the record's first word, as a pointer).
inline constexpr int kParticleDefinitionQuery = 0x3006;
inline constexpr int kParticleModelBoxQuery = 0x3000;
// How far in front of the camera weather effects stand: the setting "weatherdist", kept within
// these bounds (the default where it is not a number).
inline constexpr float kDefaultWeatherDistance = 20.0f;
inline constexpr float kMaxWeatherDistance = 100.0f;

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
    // The unit's meshes as last asked: points and faces copied, pose matrices kept by value.
    std::vector<std::vector<ParticleEmitterPoint>> points;
    std::vector<std::vector<uint16_t>> faces;
    std::vector<CMatrix> transforms;
    std::vector<ParticleEmitterMesh> meshes;
  };

  // True when the effects file was there and added up.
  bool LoadEffectsFile();
  void DestroyItems();
  void DestroyRecord(Node* node, NodeRecord& record);
  // Asks the unit's server for its posed meshes and keeps copies in the record and instance.
  void TakeUnitMeshes(NodeRecord& record);
  static void CopyUnitMeshes(const SamMeshArrays& arrays, NodeRecord& record);
  void PlaceWeather(Node& node);

  ServerProfile m_profile;
  // The system record being read from the effects file, or null.
  const EffectsSystemRecord* m_current = nullptr;
  uint8_t m_precompiledLoaded = 0;
  std::unordered_map<Node*, std::unique_ptr<NodeRecord>> m_records;
};
