/*
 * Loads a skeletal model from a tagged binary file and prepares it for drawing. The bytes are
 * checked for tag and version, then nodes, meshes and animations are read in that order, because
 * the later parts check their node indexes against the skeleton. The inverse rest matrices then
 * carry vertices into the space of their nodes, buffers and textures are created, and animations
 * are matched to action slots by name. A load that fails while reading the chunks ends in Release,
 * so no half-read model remains.
 */
#include "engine/items/AnimatedModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/EngineCfg.h"
#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/LittleEndian.h"
#include "core/Log.h"
#include "core/TaggedFile.h"
#include "core/ref_ptr.h"
#include "engine/items/AnimationState.h"
#include "engine/items/ModelTexturePath.h"
#include "engine/items/ParentLoopCheck.h"

// The number is the row of the action that follows, or -1 for none. ATTACK1 leads to row 10,
// BLOCK1, which leads to itself and so repeats. Rows refer to each other by position, so moving
// one means renumbering.
const SamActionSlot kSamActionSlots[SAM_ACTION_SLOTS] = {
    {"STAND1", 0},     {"STAND2", -1},    {"MOVE1", 2},      {"MOVE2", 3},       {"ATTACK1", 10},   {"ATTACK2", 10},
    {"PAIN1", 10},     {"PAIN2", 0},      {"DEATH1", -1},    {"DEATH2", -1},     {"BLOCK1", 10},    {"BLOCK2", 11},
    {"RESERVED1", -1}, {"RESERVED2", 0},  {"RESERVED3", -1}, {"RESERVED4", -1},  {"SEL1RUS", 0},    {"SEL2RUS", 0},
    {"SEL3RUS", 0},    {"SEL4RUS", 0},    {"AT1RUS", 0},     {"AT2RUS", 0},      {"AT3RUS", 0},     {"AT4RUS", 0},
    {"WALK1RUS", 0},   {"WALK2RUS", 0},   {"WALK3RUS", 0},   {"WALK4RUS", 0},    {"MOVE1A", 0},     {"MOVE2A", 0},
    {"UNREACH1RUS", 0},
};

namespace {

constexpr const char* kTag = "SAM";
constexpr int32_t kVersion = 1;
constexpr uint32_t kTextureFlags = 2;
constexpr unsigned kMarkerFormat = rend::TDF_ARGB;

// Reads little-endian fields in order out of bytes whose end it knows; a read past the end
// fails and every later read fails too.
class SamReader {
 public:
  SamReader(const uint8_t* data, uint64_t size) : m_data(data), m_size(size) {}

  // The position never passes the size, so the subtraction cannot wrap, while adding bytes to the
  // position could. With size 10 and position 8, a request for 2 bytes passes and one for 3 fails.
  bool Has(uint64_t bytes) const { return m_ok && bytes <= m_size - m_pos; }
  const uint8_t* Take(uint64_t bytes) {
    if (!Has(bytes)) {
      m_ok = false;
      return nullptr;
    }
    const uint8_t* at = m_data + m_pos;
    m_pos += bytes;
    return at;
  }
  // A failed read gives 0, so a caller can read a whole record and test Ok once at the end, before
  // it relies on the values.
  int16_t I16() {
    const uint8_t* p = Take(2);
    return p ? static_cast<int16_t>(LoadLeU16(p)) : 0;
  }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return p ? LoadLeU16(p) : 0;
  }
  int32_t I32() {
    const uint8_t* p = Take(4);
    return p ? static_cast<int32_t>(LoadLeU32(p)) : 0;
  }
  float F32() {
    const uint32_t bits = static_cast<uint32_t>(I32());
    float value = 0.0f;
    // Copies the bits, so the integer is reinterpreted as a float and not converted.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
  void Floats(float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = F32();
  }
  // A zero-terminated name in a field of width bytes.
  CStr Name(uint32_t width) {
    const uint8_t* p = Take(width);
    if (!p) return CStr();
    const auto* text = reinterpret_cast<const char*>(p);
    // A name that fills its whole field has no terminator, so the search stops at the width.
    return CStr(std::string(text, strnlen(text, width)).c_str());
  }
  bool Ok() const { return m_ok; }
  // Steps back over bytes just taken.
  void Rewind(uint64_t bytes) { m_pos -= bytes; }

 private:
  const uint8_t* m_data;
  uint64_t m_size;
  uint64_t m_pos = 0;
  bool m_ok = true;
};

void Refuse(const CStr& path, const std::string& reason) {
  VOK_LOG(LOG_INFO, (CStr("AnimatedModel::Load -- file ") + path + " is damaged: " + reason.c_str()).c_str());
}

// Returns a pointer into the file's own bytes, not a copy. FindChunk reports a missing chunk as
// the chunk count; the result is then null and size keeps the caller's value.
const uint8_t* ChunkData(const TaggedFile& file, uint32_t id, uint64_t& size) {
  const std::size_t index = file.FindChunk(id);
  if (index == file.Chunks().size()) return nullptr;
  size = file.Chunks()[index].size;
  return file.Chunks()[index].data;
}

void ReadVertex(SamReader& reader, SamVertex& vertex) {
  reader.Floats(vertex.position, 3);
  reader.Floats(vertex.normal, 3);
  reader.Floats(vertex.uv, 2);
}

// The vertex as a point and its normal as a direction under m.
SamVertex TransformVertex(const SamVertex& vertex, const CMatrix& m) {
  // Starts from a copy so that the texture coordinates pass through unchanged.
  SamVertex out = vertex;
  const CVector p = m.TransformPoint(CVector(vertex.position[0], vertex.position[1], vertex.position[2]));
  const CVector n = m.RotateVector(CVector(vertex.normal[0], vertex.normal[1], vertex.normal[2]));
  out.position[0] = p.x;
  out.position[1] = p.y;
  out.position[2] = p.z;
  out.normal[0] = n.x;
  out.normal[1] = n.y;
  out.normal[2] = n.z;
  return out;
}

// A mesh is tied to the node that shares its name; one without such a node is moved by node 0,
// which exists because ReadFile refuses a model with no nodes.
void FollowNodeZeroWhenUnnamed(SamMesh& mesh) {
  if (mesh.node >= 0) return;
  VOK_LOG(LOG_INFO, (CStr("AnimatedModel::Load could not find any node connected to mesh ") + mesh.name).c_str());
  mesh.node = 0;
}

// Rows and pivots below this count as zero: a degenerate rest rotation written in floats
// leaves rounding residue (1 - 2 * sqrt(0.5)^2 is 6e-8, not 0) that would invert to 1.7e7.
constexpr float kSingular = 1e-5f;

// The inverse by Gauss-Jordan elimination of [m | I] with partial pivoting by scaled
// magnitude (each row scaled by its largest absolute entry). A row of zeros, or a zero
// pivot, gives the identity: a degenerate rest rotation then leaves its vertices as they are.
CMatrix RestInverse(const CMatrix& m) {
  float a[4][8] = {};
  float scale[4] = {};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m.m[r * 4 + c];
      scale[r] = std::max(scale[r], std::fabs(a[r][c]));
    }
    a[r][4 + r] = 1.0f;
    // Leaving here also keeps the divisions by scale below away from zero.
    if (scale[r] < kSingular) return CMatrix();
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(a[r][col]) / scale[r] > std::fabs(a[pivot][col]) / scale[pivot]) pivot = r;
    }
    if (std::fabs(a[pivot][col]) < kSingular) return CMatrix();
    std::swap(a[pivot], a[col]);
    // The scales belong to the rows and have to move with them, or the next pivot would be chosen
    // by the wrong magnitudes.
    std::swap(scale[pivot], scale[col]);
    const float divisor = a[col][col];
    for (float& value : a[col]) value /= divisor;
    // Clears the column above the pivot as well as below it, so the left half ends as the identity
    // and the right half as the inverse.
    for (int r = 0; r < 4; ++r) {
      if (r == col || a[r][col] == 0.0f) continue;
      const float factor = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= factor * a[col][c];
    }
  }
  CMatrix inverse;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) inverse.m[r * 4 + c] = a[r][4 + c];
  }
  return inverse;
}

// Moves a channel towards 255 by the share mask / 255: mask 0 keeps the colour and mask 255 gives
// 255. Colour 100 with mask 51 gives 100 + 155 * 51 / 255 = 131, rounded down.
uint32_t MarkerChannel(uint32_t colour, uint32_t mask) { return colour + (255 - colour) * mask / 255; }

}  // namespace

AnimatedModel::AnimatedModel(IRenderer* renderer) : m_renderer(renderer) {
  // Release gives back every handle that is not INVALID_HANDLE, so the array has to hold that
  // value before the first load.
  std::fill(std::begin(m_markerTextures), std::end(m_markerTextures), rend::INVALID_HANDLE);
  std::fill(std::begin(m_actionSlots), std::end(m_actionSlots), -1);
  m_bounds.Reset();
}

AnimatedModel::~AnimatedModel() { Release(); }

// Reads the whole file into memory and hands it to LoadBytes. A file that cannot be opened or
// fully read returns before that, so a model loaded earlier stays in place.
bool AnimatedModel::Load(const CStr& path, bool chainActions) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, (CStr("AnimatedModel::Load -- cannot open file ") + path).c_str());
    return false;
  }
  std::vector<uint8_t> bytes(stream->GetSize());
  const uint32_t read = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Close();
  if (read != bytes.size()) {
    VOK_LOG(LOG_INFO, (CStr("AnimatedModel::Load -- cannot open file ") + path).c_str());
    return false;
  }
  return LoadBytes(path, bytes.data(), bytes.size(), chainActions);
}

bool AnimatedModel::LoadBytes(const CStr& path, const uint8_t* data, std::size_t size, bool chainActions) {
  // The previous model goes first, so any failure from here on leaves the object empty.
  Release();
  TaggedFile file;
  const int opened = file.OpenBytes(path.c_str(), data, size);
  // Bytes that are not a tagged file pass this test on purpose: their tag stays null, and the next
  // check reports a wrong format instead of a file that cannot be opened.
  if (opened != TF_OK && opened != TF_ERR_NOT_TAGGED) {
    VOK_LOG(LOG_INFO, (CStr("AnimatedModel::Load -- cannot open file ") + path).c_str());
    return false;
  }
  const char* tag = nullptr;
  if (opened == TF_OK) file.GetTag(&tag);
  if (!tag || std::strcmp(tag, kTag) != 0) {
    VOK_LOG(LOG_INFO, (CStr("AnimatedModel::Load -- tagged file format is wrong ") + (tag ? tag : "")).c_str());
    return false;
  }
  int32_t version = 0;
  file.GetVersion(&version);
  if (version != kVersion) {
    VOK_LOGF(LOG_INFO, "AnimatedModel::Load -- tagged file version is wrong %d", version);
    return false;
  }
  const bool loaded = ReadFile(path, file, chainActions);
  // The chunk pointers refer to the file's bytes, so ReadFile copies what the model keeps before
  // the file is closed.
  file.Close();
  if (!loaded) Release();
  return loaded;
}

bool AnimatedModel::ReadFile(const CStr& path, const TaggedFile& file, bool chainActions) {
  uint64_t size = 0;
  const uint8_t* header = ChunkData(file, SAM_CHUNK_HEADER, size);
  if (!header || size < SAM_HEADER_SIZE) {
    Refuse(path, "it has no header");
    return false;
  }
  SamReader reader(header, size);
  const int32_t nodeCount = reader.I16();
  // This value is not used, but it has to be read so that the next field starts in the right
  // place.
  reader.I16();
  int32_t meshCount = 0;
  // The header splits the meshes into three counts, while the chunk holds them in one run: counts
  // of 2, 3 and 1 mean 6 records.
  for (int i = 0; i < 3; ++i) meshCount += reader.I16();
  const int32_t animationCount = reader.I16();
  const CStr textureName = reader.Name(SAM_NAME_SIZE);
  if (nodeCount < 1 || meshCount < 0 || animationCount < 0) {
    Refuse(path, "its header counts are out of range");
    return false;
  }
  uint64_t nodeBytes = 0;
  const uint8_t* nodes = ChunkData(file, SAM_CHUNK_NODES, nodeBytes);
  if (!ReadNodes(path, nodes, nodeBytes, nodeCount)) return false;
  uint64_t meshBytes = 0;
  const uint8_t* meshes = ChunkData(file, SAM_CHUNK_MESHES, meshBytes);
  if (meshCount > 0 && !meshes) {
    Refuse(path, "its meshes are missing");
    return false;
  }
  if (!ReadMeshes(path, meshes, meshBytes, meshCount)) return false;
  uint64_t animationBytes = 0;
  const uint8_t* animations = ChunkData(file, SAM_CHUNK_ANIMATIONS, animationBytes);
  // A model without animations may leave the chunk out; the reader then covers no bytes and is
  // asked for none.
  if (!animations && animationCount != 0) {
    VOK_LOG(LOG_INFO, "AnimatedModel::Load cannot find animations while there declared in headers");
    return false;
  }
  if (!ReadAnimations(path, animations, animationBytes, animationCount)) return false;
  // The order matters: the rest geometry needs the inverse matrices, and the action slots need the
  // animations to be complete.
  ComputeInverseRest();
  PrepareRestGeometry();
  LoadTextures(path, textureName.c_str());
  FillActionSlots(chainActions);
  return true;
}

bool AnimatedModel::ReadNodes(const CStr& path, const uint8_t* data, uint64_t size, int32_t count) {
  // The product is taken in 64 bits and checked once for all nodes, so the reads in the loop
  // cannot run short.
  if (!data || size < static_cast<uint64_t>(count) * SAM_NODE_SIZE) {
    Refuse(path, "its nodes chunk is shorter than its " + std::to_string(count) + " nodes");
    return false;
  }
  SamReader reader(data, size);
  m_nodes.resize(static_cast<std::size_t>(count));
  std::vector<int32_t> parents;
  for (SamNode& node : m_nodes) {
    node.name = reader.Name(SAM_NAME_SIZE);
    reader.I16();
    node.parent = reader.I16();
    // Any negative parent means a root; storing one value lets later code compare with -1.
    if (node.parent < 0) node.parent = -1;
    reader.Floats(node.translation, 3);
    reader.Floats(node.rotation, 4);
    if (node.parent >= count) {
      Refuse(path, std::string("node ") + node.name.c_str() + " has a parent outside the skeleton");
      return false;
    }
    parents.push_back(node.parent);
  }
  // Each node's matrix is built on its parent's, so a loop would have no root to start from.
  if (!ParentLoopCheck(parents.size()).FormsForest(parents)) {
    Refuse(path, "its node parents form a loop");
    return false;
  }
  return true;
}

// Reads the records one after another. Their lengths vary with the kind and the influence counts,
// so a record can be found only by reading all those before it in full.
bool AnimatedModel::ReadMeshes(const CStr& path, const uint8_t* data, uint64_t size, int32_t count) {
  SamReader reader(data, size);
  m_meshes.resize(static_cast<std::size_t>(count));
  const auto nodeCount = static_cast<int32_t>(m_nodes.size());
  for (SamMesh& mesh : m_meshes) {
    mesh.name = reader.Name(SAM_NAME_SIZE);
    mesh.vertexCount = reader.U16();
    mesh.faceCount = reader.U16();
    reader.U16();
    mesh.kind = reader.I16();
    if (!reader.Ok()) {
      Refuse(path, "its meshes chunk is shorter than its " + std::to_string(count) + " meshes");
      return false;
    }
    mesh.node = -1;
    // The first node with the mesh's name wins; -1 stays when there is none.
    for (int32_t n = 0; n < nodeCount; ++n) {
      if (m_nodes[static_cast<std::size_t>(n)].name == mesh.name) {
        mesh.node = n;
        break;
      }
    }
    // A locator only marks a node. Its counts are dropped and the next record is read straight
    // after its header.
    if (mesh.kind == SAM_MESH_LOCATOR) {
      mesh.vertexCount = mesh.faceCount = 0;
      FollowNodeZeroWhenUnnamed(mesh);
      continue;
    }
    // An empty mesh stays in the list without a name and with node -1, which PrepareRestGeometry
    // skips. Nothing more is read for it, even when only one of the two counts is zero.
    if (mesh.vertexCount == 0 || mesh.faceCount == 0) {
      VOK_LOG(LOG_INFO, (CStr("ERROR: SAM model ") + path + " contains empty mesh named " + mesh.name).c_str());
      mesh.name = CStr();
      mesh.node = -1;
      continue;
    }
    if (mesh.kind != SAM_MESH_RIGID && mesh.kind != SAM_MESH_SKINNED) {
      Refuse(path, std::string("mesh ") + mesh.name.c_str() + " is of unknown kind " + std::to_string(mesh.kind));
      return false;
    }
    mesh.vertices.resize(mesh.vertexCount);
    if (mesh.kind == SAM_MESH_SKINNED) mesh.skins.resize(mesh.vertexCount);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
      ReadVertex(reader, mesh.vertices[v]);
      m_bounds.AddPoint(CVector(mesh.vertices[v].position[0], mesh.vertices[v].position[1], mesh.vertices[v].position[2]));
      if (mesh.kind != SAM_MESH_SKINNED) continue;
      const uint32_t influences = reader.U16();
      // Take tests that the complete influence list is there, and Rewind goes back to read it.
      // When the list is short, the break leaves the reader failed, and the check after the faces
      // refuses the file.
      if (!reader.Take(static_cast<uint64_t>(influences) * SAM_INFLUENCE_SIZE)) break;
      reader.Rewind(static_cast<uint64_t>(influences) * SAM_INFLUENCE_SIZE);
      std::vector<SamInfluence> read;
      for (uint32_t i = 0; i < influences; ++i) {
        SamInfluence influence;
        influence.node = reader.I16();
        influence.weight = reader.F32();
        if (influence.node < 0 || influence.node >= nodeCount) {
          Refuse(path, std::string("mesh ") + mesh.name.c_str() + " has an influence of a node outside the skeleton");
          return false;
        }
        // Influences beyond the limit are still read and checked, since the next vertex starts
        // after them, but they are not kept.
        if (i < static_cast<uint32_t>(SAM_READ_INFLUENCES)) read.push_back(influence);
      }
      // Heaviest first, so the cut below drops the lightest: weights 0.2, 0.5, 0.3 become 0.5,
      // 0.3, 0.2. Equal weights keep the order of the file. The weights that remain are not
      // rescaled here.
      std::stable_sort(read.begin(), read.end(),
                       [](const SamInfluence& a, const SamInfluence& b) { return a.weight > b.weight; });
      SamSkin& skin = mesh.skins[v];
      skin.count = std::min<int32_t>(static_cast<int32_t>(read.size()), SAM_MAX_INFLUENCES);
      std::copy_n(read.begin(), skin.count, skin.influences);
    }
    const uint8_t* faces = reader.Take(static_cast<uint64_t>(mesh.faceCount) * SAM_FACE_SIZE);
    if (!reader.Ok() || !faces) {
      Refuse(path, std::string("mesh ") + mesh.name.c_str() + " is cut short");
      return false;
    }
    mesh.faces.resize(mesh.faceCount);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
      for (int corner = 0; corner < 3; ++corner) {
        const uint16_t index = LoadLeU16(faces + f * SAM_FACE_SIZE + corner * 2);
        // Checked once here, so that later code can use the indexes on the vertex array directly.
        if (index >= mesh.vertexCount) {
          Refuse(path, std::string("mesh ") + mesh.name.c_str() + " has a face index outside its vertices");
          return false;
        }
        mesh.faces[f].index[corner] = index;
      }
    }
    mesh.indexCount = static_cast<int32_t>(mesh.faceCount * 3);
    FollowNodeZeroWhenUnnamed(mesh);
    if (mesh.kind == SAM_MESH_SKINNED && mesh.vertexCount > kStreamVertices) {
      VOK_LOGF(LOG_INFO, "AnimatedModel::Load -- skinned mesh %s of %s has %u vertices, more than the %u that can be streamed; it is not drawn",
               mesh.name.c_str(), path.c_str(), mesh.vertexCount, kStreamVertices);
      // This has to follow FollowNodeZeroWhenUnnamed, which would turn the -1 back into 0 and so
      // have the mesh prepared for drawing.
      mesh.node = -1;
    }
  }
  return true;
}

// Reads for each animation a header, its overrides and then its keys, frame by frame. Every node
// index that will be applied is checked here against the skeleton.
bool AnimatedModel::ReadAnimations(const CStr& path, const uint8_t* data, uint64_t size, int32_t count) {
  SamReader reader(data, size);
  m_animations.resize(static_cast<std::size_t>(count));
  const auto nodeCount = static_cast<int32_t>(m_nodes.size());
  // The skeleton's parents, changed by one animation's re-parenting at a time: only a loop
  // through a re-parented node can be new, so the check walks up from those alone.
  std::vector<int32_t> parents;
  for (const SamNode& node : m_nodes) parents.push_back(node.parent);
  ParentLoopCheck loops(parents.size());
  std::vector<int32_t> reparented;
  for (SamAnimation& animation : m_animations) {
    animation.keysStored = reader.I16();
    animation.frameCount = reader.I16();
    animation.frameTime = reader.I16();
    const int32_t overrides = reader.I16();
    reader.I16();
    animation.name = reader.Name(SAM_ANIMATION_NAME_SIZE);
    reader.Take(1);
    if (!reader.Ok()) {
      Refuse(path, "its animations chunk is shorter than its " + std::to_string(count) + " animations");
      return false;
    }
    if (animation.frameCount < 1 || animation.keysStored < 0 || overrides < 0) {
      Refuse(path, std::string("animation ") + animation.name.c_str() + " has no frames or negative counts");
      return false;
    }
    // A frame may store more keys than the skeleton has nodes. With 12 stored and 10 nodes, 10 are
    // applied, but all 12 are read to reach the next frame.
    animation.keysApplied = std::min(animation.keysStored, nodeCount);
    if (animation.keysStored > nodeCount) {
      VOK_LOG(LOG_INFO, (CStr("AnimatedModel ") + path + " contains animation " + animation.name + " w/ wrong # of nodes").c_str());
    }
    animation.overrides.resize(static_cast<std::size_t>(overrides));
    reparented.clear();
    for (SamOverride& o : animation.overrides) {
      o.node = reader.I16();
      o.kind = reader.I32();
      o.newParent = reader.I16();
      if (o.node < 0 || o.node >= nodeCount || o.newParent >= nodeCount) {
        Refuse(path, std::string("animation ") + animation.name.c_str() + " overrides a node outside the skeleton");
        return false;
      }
      if (o.kind == SAM_OVERRIDE_REPARENT) {
        // A negative new parent makes the node a root for this animation.
        parents[static_cast<std::size_t>(o.node)] = o.newParent < 0 ? -1 : o.newParent;
        reparented.push_back(o.node);
      }
    }
    if (!loops.ReachRoots(parents, reparented)) {
      Refuse(path, std::string("animation ") + animation.name.c_str() + " re-parents nodes into a loop");
      return false;
    }
    // Puts the skeleton's own parents back, so the next animation is checked against the rest
    // hierarchy and not against this one's changes.
    for (const int32_t node : reparented) parents[static_cast<std::size_t>(node)] = m_nodes[static_cast<std::size_t>(node)].parent;
    const uint64_t keyCount = static_cast<uint64_t>(animation.frameCount) * static_cast<uint64_t>(animation.keysStored);
    // Tested before the resize, so a damaged count cannot ask for memory for keys that the file
    // does not hold.
    if (!reader.Has(keyCount * SAM_KEY_SIZE)) {
      Refuse(path, std::string("animation ") + animation.name.c_str() + " is cut short");
      return false;
    }
    animation.keys.resize(keyCount);
    for (uint64_t k = 0; k < keyCount; ++k) {
      SamKey& key = animation.keys[k];
      key.node = reader.I16();
      reader.Floats(key.translation, 3);
      reader.Floats(key.rotation, 4);
      // The remainder is the key's position within its frame. With 12 stored and 10 applied, key
      // 23 is at position 11 and its node is not checked. With no stored keys the loop does not
      // run, so there is no division by zero.
      const bool applied = static_cast<int64_t>(k % static_cast<uint64_t>(animation.keysStored)) < animation.keysApplied;
      if (applied && (key.node < 0 || key.node >= nodeCount)) {
        Refuse(path, std::string("animation ") + animation.name.c_str() + " keys a node outside the skeleton");
        return false;
      }
    }
  }
  return true;
}

// Poses the skeleton at rest in a temporary state and inverts each node's world matrix. All poses
// are filled before the first matrix is built, because a parent may stand later in the list than
// its child.
void AnimatedModel::ComputeInverseRest() {
  AnimationState rest;
  rest.m_pose.resize(m_nodes.size());
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    SamNodePose& pose = rest.m_pose[i];
    std::copy_n(m_nodes[i].rotation, 4, pose.rotation);
    std::copy_n(m_nodes[i].translation, 3, pose.translation);
    pose.parent = m_nodes[i].parent;
  }
  m_inverseRest.resize(m_nodes.size());
  // One stamp for the whole rest pose: each node's matrix is built once, on its parent's.
  constexpr int32_t kRestStamp = 0;
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    ComputeNodeMatrix(rest, kRestStamp, static_cast<int32_t>(i));
    m_inverseRest[i] = RestInverse(rest.m_pose[i].world);
  }
}

// Carries vertices from model space into node space, so that a node's current matrix can place
// them. With a node resting at x = 3 and no rotation, a vertex at x = 5 is stored as 2; when the
// node moves to 10, the vertex lands at 12. A skinned vertex gets one such copy for each
// influence, while a rigid mesh needs only its own node's.
void AnimatedModel::PrepareRestGeometry() {
  for (SamMesh& mesh : m_meshes) {
    if (mesh.node < 0 || mesh.kind == SAM_MESH_LOCATOR) continue;
    if (mesh.kind == SAM_MESH_SKINNED) {
      for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        SamSkin& skin = mesh.skins[v];
        for (int32_t i = 0; i < skin.count; ++i) {
          SamInfluence& influence = skin.influences[i];
          const SamVertex rest = TransformVertex(mesh.vertices[v], m_inverseRest[static_cast<std::size_t>(influence.node)]);
          std::copy_n(rest.position, 3, influence.position);
          std::copy_n(rest.normal, 3, influence.normal);
        }
      }
    } else {
      const CMatrix& inverse = m_inverseRest[static_cast<std::size_t>(mesh.node)];
      mesh.restVertices.resize(mesh.vertexCount);
      for (uint32_t v = 0; v < mesh.vertexCount; ++v) mesh.restVertices[v] = TransformVertex(mesh.vertices[v], inverse);
    }
    CreateMeshBuffers(mesh);
  }
}

void AnimatedModel::CreateMeshBuffers(SamMesh& mesh) {
  // Without a renderer the model keeps its geometry in memory and its handles stay unset.
  if (!m_renderer) return;
  mesh.ib = m_renderer->AddIb(mesh.indexCount, false);
  if (void* indexes = mesh.ib != rend::INVALID_HANDLE ? m_renderer->LockIb(mesh.ib, 0, 0, 0) : nullptr) {
    // The faces are copied as raw bytes, so the layout of SamFace has to match what the index
    // buffer holds.
    std::memcpy(indexes, mesh.faces.data(), mesh.faces.size() * sizeof(SamFace));
    m_renderer->UnlockIb(mesh.ib);
  }
  // A skinned mesh gets no vertex buffer here, since its vertices change with the pose and are
  // streamed.
  if (mesh.kind != SAM_MESH_RIGID) return;
  mesh.vb = m_renderer->AddVb(rend::VT_PNT, static_cast<int>(mesh.vertexCount), 0);
  if (void* vertices = mesh.vb != rend::INVALID_HANDLE ? m_renderer->LockVb(mesh.vb, 0, 0, 0) : nullptr) {
    std::memcpy(vertices, mesh.restVertices.data(), mesh.restVertices.size() * sizeof(SamVertex));
    m_renderer->UnlockVb(mesh.vb);
  }
}

// Swaps a three-letter extension for the mask's: "body.tga" becomes "body.mrk". A path without a
// dot just gets the ending added.
CStr AnimatedModel::MaskPath(const CStr& texturePath) {
  std::string path = texturePath.c_str();
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos) path.erase(dot, 4);
  return CStr((path + ".mrk").c_str());
}

// The lowest byte of the mask pixel says how far each channel moves towards 255, and the alpha is
// the mask's own. Mask 0x80000033 with colour 0x640000 gives 0x80833333: red goes from 100 to 131,
// and green and blue from 0 to 51.
uint32_t AnimatedModel::MarkerPixel(uint32_t mask, uint32_t colour) {
  const uint32_t m = mask & 0xFF;
  const uint32_t red = MarkerChannel(colour >> 16 & 0xFF, m);
  const uint32_t green = MarkerChannel(colour >> 8 & 0xFF, m);
  const uint32_t blue = MarkerChannel(colour & 0xFF, m);
  return (mask & 0xFF000000u) | red << 16 | green << 8 | blue;
}

void AnimatedModel::LoadTextures(const CStr& path, const char* textureName) {
  if (!m_renderer) return;
  const CStr texturePath = ModelTexturePath(path, textureName);
  m_texture = m_renderer->AddTexture(texturePath, kTextureFlags);
  const CStr maskPath = MaskPath(texturePath);
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  // The mask is optional; without it the marker handles stay invalid.
  if (fileSystem && fileSystem->Exists(maskPath.c_str())) MakeMarkerTextures(maskPath);
}

// Reads the mask's pixels back once and makes one tinted texture from them for each configured
// marker colour.
void AnimatedModel::MakeMarkerTextures(const CStr& maskPath) {
  rend::TexHandle mask = m_renderer->AddTexture(maskPath, kTextureFlags);
  if (mask == rend::INVALID_HANDLE) return;
  int width = 0;
  int height = 0;
  m_renderer->GetDims(mask, width, height);
  // Dimensions that are not positive count as no pixels, so no marker texture is made from them.
  const uint64_t pixels = width > 0 && height > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) : 0;
  std::vector<uint32_t> source(pixels);
  std::vector<uint32_t> coloured(pixels);
  if (pixels > 0 && m_renderer->DownloadTexImageRgba8888(source.data(), mask, width, height)) {
    EngineCfg& cfg = g_Kernel->GetEngineCfg();
    for (int32_t i = 0; i < SAM_MARKER_TEXTURES; ++i) {
      m_markerTextures[i] = m_renderer->AddDynamicTexture(width, height, kMarkerFormat);
      const uint32_t colour = cfg.m_markerColor[i].GetColor();
      for (uint64_t p = 0; p < pixels; ++p) coloured[p] = MarkerPixel(source[p], colour);
      m_renderer->UploadTexImage(m_markerTextures[i], static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 reinterpret_cast<unsigned char*>(coloured.data()), rend::TDF_ARGB, 0);
    }
  }
  // The mask served only as a source; the marker textures hold their own pixels.
  m_renderer->ReleaseTexture(mask);
}

// Fills every slot before any animation is chained, because the action that follows may sit in a
// later slot. With chaining, ATTACK1 goes on to the animation in slot 10, or to -1 when the model
// has none there. Without chaining, each animation follows itself.
void AnimatedModel::FillActionSlots(bool chainActions) {
  for (int32_t slot = 0; slot < SAM_ACTION_SLOTS; ++slot) {
    m_actionSlots[slot] = -1;
    for (std::size_t a = 0; a < m_animations.size(); ++a) {
      if (std::strcmp(m_animations[a].name.c_str(), kSamActionSlots[slot].name) == 0) {
        m_actionSlots[slot] = static_cast<int32_t>(a);
        break;
      }
    }
  }
  for (std::size_t a = 0; a < m_animations.size(); ++a) {
    const auto index = static_cast<int32_t>(a);
    SamAnimation& animation = m_animations[a];
    if (!chainActions) {
      animation.next = index;
      continue;
    }
    // An animation that fills no slot keeps -1 and so has no successor.
    animation.next = -1;
    for (int32_t slot = 0; slot < SAM_ACTION_SLOTS; ++slot) {
      if (m_actionSlots[slot] != index) continue;
      const int32_t then = kSamActionSlots[slot].then;
      animation.next = then < 0 ? -1 : m_actionSlots[then];
      break;
    }
  }
}

int32_t AnimatedModel::GetActionAnimation(int32_t slot) const {
  return slot >= 0 && slot < SAM_ACTION_SLOTS ? m_actionSlots[slot] : -1;
}

rend::TexHandle AnimatedModel::GetMarkerTexture(int32_t i) const {
  return i >= 0 && i < SAM_MARKER_TEXTURES ? m_markerTextures[i] : rend::INVALID_HANDLE;
}

// The first locator of that name decides. One whose name matched no node was given node 0 on
// loading, so 0 can also mean that fallback; -1 means that there is no such locator.
int32_t AnimatedModel::FindLocatorNode(const char* name) const {
  if (!name) return -1;
  for (const SamMesh& mesh : m_meshes) {
    if (mesh.kind == SAM_MESH_LOCATOR && std::strcmp(mesh.name.c_str(), name) == 0) return mesh.node;
  }
  return -1;
}

// Gives the renderer's resources back while the meshes still hold their handles, then empties the
// model. The handles are reset and the lists cleared, so a second call, such as the destructor's
// after a failed load, gives nothing back twice.
void AnimatedModel::Release() {
  if (m_renderer) {
    for (SamMesh& mesh : m_meshes) {
      if (mesh.ib != rend::INVALID_HANDLE) m_renderer->ReleaseIb(mesh.ib);
      if (mesh.vb != rend::INVALID_HANDLE) m_renderer->ReleaseVb(mesh.vb);
    }
    if (m_texture != rend::INVALID_HANDLE) m_renderer->ReleaseTexture(m_texture);
    for (rend::TexHandle& marker : m_markerTextures) {
      if (marker != rend::INVALID_HANDLE) m_renderer->ReleaseTexture(marker);
    }
  }
  m_texture = rend::INVALID_HANDLE;
  std::fill(std::begin(m_markerTextures), std::end(m_markerTextures), rend::INVALID_HANDLE);
  std::fill(std::begin(m_actionSlots), std::end(m_actionSlots), -1);
  m_inverseRest.clear();
  m_nodes.clear();
  m_meshes.clear();
  m_animations.clear();
  m_bounds.Reset();
}
