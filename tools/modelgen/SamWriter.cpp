/*
 * Lays out a skeletal model as the byte strings of a SAM file's chunks and has the GSM writer
 * store them. Chunks calls one builder for each chunk, and Write passes the result on under the
 * tag SAM. Records of varying length follow one another without offsets, so the counts written
 * ahead of them are what tells where they end. The numbers go out little-endian through the gsm
 * Put functions.
 */
#include "tools/modelgen/SamWriter.h"

#include <algorithm>

namespace sam {

namespace {

constexpr std::size_t kNameSize = 40;
constexpr std::size_t kAnimationNameSize = 24;

// The cast keeps the low 16 bits, so a parent of -1 is written as FF FF.
void PutI16(std::string& out, int32_t value) { gsm::PutU16(out, static_cast<uint16_t>(value)); }

void PutName(std::string& out, const std::string& name, std::size_t width) {
  // One byte is held back for a closing zero: a 40-byte field takes 39 characters, an animation's
  // 24-byte field 23.
  std::string field = name.substr(0, width - 1);
  field.resize(width, '\0');
  out += field;
}

void PutVertex(std::string& out, const gsm::Vertex& v) {
  gsm::PutFloats(out, v.position, 3);
  gsm::PutFloats(out, v.normal, 3);
  gsm::PutFloats(out, v.uv, 2);
}

std::string Header(const Model& model) {
  std::string out;
  // Six 16-bit fields and the texture name make 52 bytes.
  PutI16(out, static_cast<int32_t>(model.nodes.size()));
  PutI16(out, 0);
  PutI16(out, static_cast<int32_t>(model.meshes.size()));
  PutI16(out, 0);
  PutI16(out, 0);
  PutI16(out, static_cast<int32_t>(model.animations.size()));
  PutName(out, model.texture, kNameSize);
  return out;
}

std::string Nodes(const Model& model) {
  std::string out;
  for (const Node& node : model.nodes) {
    PutName(out, node.name, kNameSize);
    PutI16(out, 0);
    PutI16(out, node.parent);
    gsm::PutFloats(out, node.translation, 3);
    gsm::PutFloats(out, node.rotation, 4);
  }
  return out;
}

std::string Meshes(const Model& model) {
  std::string out;
  for (const Mesh& mesh : model.meshes) {
    PutName(out, mesh.name, kNameSize);
    gsm::PutU16(out, static_cast<uint16_t>(mesh.vertices.size()));
    gsm::PutU16(out, static_cast<uint16_t>(mesh.indexes.size() / 3));
    gsm::PutU16(out, 0);
    PutI16(out, mesh.kind);
    // A locator, or a mesh without vertices or a whole face, ends after its 48-byte record.
    if (mesh.kind == LOCATOR || mesh.vertices.empty() || mesh.indexes.size() < 3) continue;
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
      PutVertex(out, mesh.vertices[v]);
      if (mesh.kind != SKINNED) continue;
      const std::vector<Influence> none;
      // A vertex with no entry in influences is written with a count of zero. A skinned vertex
      // takes 34 bytes and six more for each influence.
      const std::vector<Influence>& influences = v < mesh.influences.size() ? mesh.influences[v] : none;
      gsm::PutU16(out, static_cast<uint16_t>(influences.size()));
      for (const Influence& influence : influences) {
        PutI16(out, influence.node);
        gsm::PutFloats(out, &influence.weight, 1);
      }
    }
    // Stops before an unfinished face, in step with the count above: seven indexes give two faces.
    for (std::size_t i = 0; i + 2 < mesh.indexes.size(); i += 3) {
      for (std::size_t c = 0; c < 3; ++c) gsm::PutU16(out, mesh.indexes[i + c]);
    }
  }
  return out;
}

std::string Animations(const Model& model) {
  std::string out;
  for (const Animation& animation : model.animations) {
    PutI16(out, animation.keysPerFrame);
    PutI16(out, animation.frameCount);
    PutI16(out, animation.frameTime);
    PutI16(out, static_cast<int32_t>(animation.overrides.size()));
    PutI16(out, 0);
    PutName(out, animation.name, kAnimationNameSize);
    // This byte brings the fixed part of the record to 35 bytes; overrides of 8 bytes and keys of
    // 30 follow.
    out.push_back('\0');
    for (const Override& o : animation.overrides) {
      PutI16(out, o.node);
      gsm::PutU32(out, static_cast<uint32_t>(o.kind));
      PutI16(out, o.newParent);
    }
    // Every key is written, so the caller must keep their number at frameCount * keysPerFrame.
    for (const Key& key : animation.keys) {
      PutI16(out, key.node);
      gsm::PutFloats(out, key.translation, 3);
      gsm::PutFloats(out, key.rotation, 4);
    }
  }
  return out;
}

}  // namespace

std::vector<gsm::Chunk> Chunks(const Model& model) {
  std::vector<gsm::Chunk> chunks = {{1, Header(model)}, {2, Nodes(model)}, {3, Meshes(model)}};
  if (!model.animations.empty()) chunks.push_back({5, Animations(model)});
  return chunks;
}

bool Write(const std::string& path, const std::vector<gsm::Chunk>& chunks) {
  return gsm::WriteTaggedAs(path, "SAM", chunks, 1);
}

}  // namespace sam
