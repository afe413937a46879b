#pragma once
// AnimatedModel: a skeletal model read from a SAM file (engine/items/SamFormat.h): a node
// hierarchy, rigid, skinned and locator meshes on the nodes, keyframed animations, a texture
// and sixteen team-coloured variants of it made from a ".mrk" marker mask beside it.
//
// Everything that does not change per frame is made at load: the inverse rest matrices, the
// skinned vertices in the rest space of each influencing node (so skinning takes one matrix
// product per influence), the rigid vertices in their node's rest space in a static vertex
// buffer, the index buffers and the marker textures. Once loaded the model is shared,
// read-only, by every AnimationState that plays it.
//
// Every count and index of the file is checked against the bytes present and the records it
// addresses; parents must form a forest (also under each animation's re-parenting) and every
// animation has at least one frame. A file that does not add up is refused with a log line.

#include <cstdint>
#include <vector>

#include "core/BBox.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"
#include "engine/items/SamFormat.h"

class AnimationState;
class TaggedFile;

// The action slots of a model and the slot whose animation follows each.
struct SamActionSlot {
  const char* name;
  int32_t then;
};
extern const SamActionSlot kSamActionSlots[SAM_ACTION_SLOTS];

// The posed geometry of a model, per mesh; handed out by GetMeshArrays and freed by
// FreeMeshArrays. Arrays come from the engine allocator.
struct SamMeshArrays {
  int32_t count = 0;
  uint32_t* spare = nullptr;  // the model's sixteen words, which nothing fills
  const SamVertex** vertices = nullptr;
  int32_t* vertexCounts = nullptr;
  const SamFace** faces = nullptr;
  int32_t* triangleCounts = nullptr;
  uint8_t* flags = nullptr;
  const CMatrix** matrices = nullptr;  // the node's pose matrix; null for skinned and refused meshes
};

class AnimatedModel {
 public:
  // Skinned meshes are streamed through a buffer of this many vertices; larger ones are
  // refused at load with a log line.
  static constexpr uint32_t kStreamVertices = 4096;

  // Buffers and textures go to the renderer; without one the model loads geometry only.
  explicit AnimatedModel(IRenderer* renderer);
  ~AnimatedModel();
  AnimatedModel(const AnimatedModel&) = delete;
  AnimatedModel& operator=(const AnimatedModel&) = delete;

  // chainActions: animations follow each other as the action slots say; else each loops.
  bool Load(const CStr& path, bool chainActions);
  // As Load, out of a whole file's bytes; the path names the model and finds its texture.
  bool LoadBytes(const CStr& path, const uint8_t* data, std::size_t size, bool chainActions);
  void Release();

  // ---- Posing (per instance state) ----
  // The world matrix of the node and of its ancestors that are not current for the stamp.
  void ComputeNodeMatrix(AnimationState& state, int32_t stamp, int32_t node) const;
  // Evaluate, every node matrix, skinning; 1.
  int UpdatePose(AnimationState& state) const;
  void Skin(const AnimationState& state, int32_t mesh, SamVertex* output) const;

  // ---- Drawing and queries ----
  // Under the world matrix; skinned meshes stream through stream (vertex type 1). 1.
  int Draw(const CMatrix* world, const AnimationState& state, rend::VbHandle stream) const;
  rend::TexHandle GetTexture() const { return m_texture; }
  // -1 for a number outside 0 to 15 or a model without a mask.
  rend::TexHandle GetMarkerTexture(int32_t i) const;
  // The node of the first locator mesh of exactly that name; -1 for none.
  int32_t FindLocatorNode(const char* name) const;
  // lastSkinned, when given, receives the index of the last skinned mesh (0 for none).
  void GetMeshArrays(const AnimationState& state, SamMeshArrays& arrays, int32_t* lastSkinned) const;
  static void FreeMeshArrays(SamMeshArrays& arrays);

  // The marker texel: alpha kept, each colour channel c + (255 - c) * m / 255 with c the
  // marker colour's and m the mask's low byte. Colours are A8R8G8B8 words.
  static uint32_t MarkerPixel(uint32_t mask, uint32_t colour);
  // The mask beside a texture: the extension (from the last '.', at most four characters)
  // replaced by ".mrk".
  static CStr MaskPath(const CStr& texturePath);

  int32_t GetNodeCount() const { return static_cast<int32_t>(m_nodes.size()); }
  const std::vector<SamNode>& GetNodes() const { return m_nodes; }
  const std::vector<SamMesh>& GetMeshes() const { return m_meshes; }
  const std::vector<SamAnimation>& GetAnimations() const { return m_animations; }
  const std::vector<CMatrix>& GetInverseRest() const { return m_inverseRest; }
  // The animation of an action slot; -1 for none or a slot outside 0 to 30.
  int32_t GetActionAnimation(int32_t slot) const;
  const BBox& GetBounds() const { return m_bounds; }

 private:
  bool ReadFile(const CStr& path, const TaggedFile& file, bool chainActions);
  bool ReadNodes(const CStr& path, const uint8_t* data, uint64_t size, int32_t count);
  bool ReadMeshes(const CStr& path, const uint8_t* data, uint64_t size, int32_t count);
  bool ReadAnimations(const CStr& path, const uint8_t* data, uint64_t size, int32_t count);
  void ComputeInverseRest();
  void PrepareRestGeometry();
  void CreateMeshBuffers(SamMesh& mesh);
  void LoadTextures(const CStr& path, const char* textureName);
  void MakeMarkerTextures(const CStr& maskPath);
  void FillActionSlots(bool chainActions);

  IRenderer* m_renderer;
  std::vector<CMatrix> m_inverseRest;
  std::vector<SamNode> m_nodes;
  std::vector<SamMesh> m_meshes;
  std::vector<SamAnimation> m_animations;
  rend::TexHandle m_texture = rend::INVALID_HANDLE;
  rend::TexHandle m_markerTextures[SAM_MARKER_TEXTURES];
  int32_t m_actionSlots[SAM_ACTION_SLOTS];
  BBox m_bounds;
  // Handed out to callers of GetMeshArrays for their own use.
  mutable uint32_t m_spare[16] = {};
};
