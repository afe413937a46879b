#pragma once
// LightsServer: the item server of the point lights. Every light node shares the built-in item
// "PointLightSource"; the server keeps the attached light nodes in attachment order, answers
// which of them reach a given node, and draws each light as a soft spot on the terrain below
// it through a 64 by 64 glow texture of its own. It also holds the lens-flare textures for as
// long as it is set up.

#include <cstdint>
#include <vector>

#include "core/CVector.h"
#include "core/IRenderer.h"
#include "engine/items/DrawnItemServer.h"
#include "engine/scene/LightQuery.h"
#include "engine/scene/NodeRecords.h"

class Node;

// The record of the light query (item property 0x3005), passed in place of the property word:
// the asking node, and the vector the reaching light nodes are appended to.
struct LightQueryRecord {
  Node* node = nullptr;
  std::vector<Node*>* lights = nullptr;
};

class LightsServer final : public DrawnItemServer, public LightQuery {
 public:
  static constexpr int kLightQueryProperty = 0x3005;
  static constexpr int kGlowSize = 64;

  LightsServer();
  ~LightsServer() override;

  // Loads the flare textures, makes the glow texture and adds "PointLightSource"; 1.
  int Init() override;
  // Releases the flare and glow textures; the items stay. 1.
  int Done() override;
  // Appends an item for every "file:" source, without looking for the name; -1 otherwise.
  int AddItem(const char* source, const char* name) override;
  // kLightQueryProperty: value is a LightQueryRecord; 1. Other ids: the user words.
  int GetItemProperty(int item, int id, int32_t& value) override;
  int GetInstanceProperty(int item, int id, void* record) override;
  void AttachNode(Node* node) override;
  // Only the first occurrence goes.
  void DetachNode(Node* node) override;
  int SaveToXml() override;

  // Appends to lights every attached light node whose sphere overlaps the node's; spheres
  // that only touch do not count. A sphere is centred on the world position raised by the
  // middle of the group box's z range, with the bounding radius.
  void QueryLights(const Node& node, std::vector<Node*>& lights) const override;
  const std::vector<Node*>& GetLightNodes() const { return m_lightNodes; }
  rend::TexHandle GetGlowTexture() const { return m_glowTexture; }

  // The glow texture's one-byte texels, row by row: 255 at the centre (32, 32), fading
  // outward, 0 on the border rows and columns.
  static std::vector<uint8_t> MakeGlowTexels();

 private:
  void BeginBatch(IRenderer& renderer) override;
  void EndBatch(IRenderer& renderer) override;
  // The light's spot for a LightRenderRecord (engine/scene/NodeRecords.h).
  int DrawItem(IRenderer& renderer, int item, const void* record) override;
  void MakeGlowTexture(IRenderer& renderer);
  void ReleaseTextures();

  rend::TexHandle m_glowTexture = rend::INVALID_HANDLE;
  std::vector<Node*> m_lightNodes;
};
