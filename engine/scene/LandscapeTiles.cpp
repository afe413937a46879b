// The tiles file, the tile set "TileInfo.xml" and the texture layers of every tile.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "core/ref_ptr.h"
#include "engine/scene/Landscape.h"

namespace {

// A land type whose priority lies outside 0 to 9 matches no pass of ReadLandTypes and is left out.
constexpr int kMaxPriority = 9;
constexpr int kMaxRotation = 4;
// Tokens longer than this are cut: no tile name comes near it.
constexpr int kMaxToken = 1023;

CStr Attribute(const XmlNode& node, const char* name) {
  const char* value = node.GetAttribute(name);
  return CStr(value ? value : "");
}

CStr ReadToken(cmn::FileStream& stream) {
  CStr token;
  stream.ReadToken(token);
  if (token.length() > kMaxToken) token = token.substr(0, kMaxToken);
  return token;
}

// Calls visit for each child element of parent with the name, in document order.
template <class Visit>
void ForEachChild(XmlDocument& document, const XmlNode& parent, const char* name, Visit visit) {
  // One node serves as the cursor of the whole walk and moves on at each step, so visit must not
  // keep a reference to it.
  ref_ptr<XmlNode> child = document.CreateNode(XML_NONE, nullptr);
  if (!child) return;
  for (bool found = parent.FirstChild(child.get(), name); found; found = child->NextSibling(child.get(), name)) {
    visit(*child);
  }
}

}  // namespace

// Returns 1 once tiles, textures and layers are ready, and 0 when the file cannot be opened or
// ends early. After a 0 the M x M tiles still exist, with texture 0 and one layer each, because
// textures are assigned only after every entry has been read.
int Landscape::ReadTiles(const CStr& path) {
  ClearTiles();
  const int m = m_tilesPerSide;
  m_tiles.assign(static_cast<size_t>(m) * static_cast<size_t>(m), LandscapeTile{});

  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<FileStreamProxy> stream(fileSystem ? fileSystem->CreateStream() : nullptr);
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, "cannot open tiles file " + path);
    return 0;
  }
  // An empty first token names the root: the tile names are then used as they stand.
  m_tilesDirectory = ReadToken(*stream);
  const int length = m_tilesDirectory.length();
  // The directory is joined to file names by plain concatenation, so "a" has to become "a\" first.
  if (length > 0 && m_tilesDirectory[length - 1] != '\\') m_tilesDirectory += CStr("\\");
  // The second token is read only to move past it.
  ReadToken(*stream);

  std::vector<CStr> names;
  const bool complete = ReadTileEntries(*stream, names);
  if (!complete) {
    stream->Close();
    VOK_LOG(LOG_INFO, "ReadTiles: premature stream eof or error");
    return 0;
  }
  // This has to follow ReadTileEntries, because only the textures named there are loaded. It also
  // has to precede the registration below: the land types then take the low texture indices in
  // ascending priority, and textures of no land type come after them. ComputeTileLayers orders its
  // layers by these indices.
  TileSet(1);
  VOK_LOGF(LOG_INFO, "Landscape textures used at this level: %zu", m_usedTileTextures.size());
  for (size_t k = 0; k < names.size(); ++k) m_tiles[k].texture = RegisterTileTexture(names[k]);
  // The loop above may have added textures that TileSet did not know, so the batches are made
  // again for the full count. ComputeTileLayers gives them their final sizes.
  CreateTextureBatches(static_cast<int>(m_tileTextures.size()));
  stream->Close();
  BuildTexCoordTables();
  ComputeTileLayers();
  return 1;
}

// Fills the rotations and the full names of the M x M entries; false when the stream ends or
// fails first.
bool Landscape::ReadTileEntries(cmn::FileStream& stream, std::vector<CStr>& names) {
  names.reserve(m_tiles.size());
  for (LandscapeTile& tile : m_tiles) {
    CStr name;
    while (name.empty()) {
      if (stream.IsEOF() || stream.GetError()) return false;
      const uint32_t before = stream.Tell();
      name = ReadToken(stream);
      // A stream that gives nothing and does not move would hold the loop forever.
      if (name.empty() && stream.Tell() == before) return false;
    }
    int rotation = 0;
    stream.ReadInt(rotation);
    // A rotation of 7 becomes 4 and one of -1 becomes 0.
    tile.rotation = std::clamp(rotation, 0, kMaxRotation);
    // The name is built just as ReadLandTypes builds its own, directory first, so that the two
    // match as strings.
    names.push_back(m_tilesDirectory + name);
    m_usedTileTextures.insert(names.back().c_str());
  }
  return true;
}

// Reads the alpha sets and land types from the tiles directory. If the file cannot be opened or
// parsed, the land types of the previous call stay; they are cleared only after a successful
// parse. With loadTextures 0 the types are read without their tiles.
void Landscape::TileSet(int loadTextures) {
  const CStr path = m_tilesDirectory + CStr("TileInfo.xml");
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<FileStreamProxy> stream(fileSystem ? fileSystem->CreateStream() : nullptr);
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, "TileSet: cannot open resources " + path);
    return;
  }
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  const bool parsed = document && document->Load(stream.get());
  stream->Close();
  if (!parsed) {
    const char* error = document ? document->GetError() : nullptr;
    VOK_LOG(LOG_INFO, "TileSet: cannot parse resources (" + CStr(error ? error : "") + ") " + path);
    return;
  }
  ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
  m_landTypes.clear();
  if (!root || !document->FirstChild(root.get(), "TileSetName")) {
    VOK_LOG(LOG_INFO, "TileSet: no TileSetName in " + path + ", read as an empty tile set");
  } else {
    ref_ptr<XmlNode> alphaNode = document->CreateNode(XML_NONE, nullptr);
    // Alpha sets are read only while there are none, and ClearTiles keeps them, so a later level
    // uses the sets already loaded. They come before the land types, which look up their set by
    // name.
    if (m_alphaSets.empty() && root->FirstChild(alphaNode.get(), "AlphaSets")) ReadAlphaSets(*document, *alphaNode);
    ReadLandTypes(*document, *root, loadTextures);
  }
  CreateTextureBatches(static_cast<int>(m_tileTextures.size()));
}

void Landscape::ReadAlphaSets(XmlDocument& document, XmlNode& alphaNode) {
  // Mip level-of-detail bias -1.0 keeps the masks sharp.
  constexpr float kMaskLodBias = -1.0f;
  ForEachChild(document, alphaNode, "Set", [&](XmlNode& setNode) {
    AlphaSet set;
    set.name = Attribute(setNode, "name");
    if (m_alphaSets.size() >= static_cast<size_t>(AlphaSet::kMaxSets)) {
      VOK_LOGF(LOG_INFO, "TileSet: alpha set %s refused, a tile set holds at most %d", set.name.c_str(),
               AlphaSet::kMaxSets);
      // A refused set gets no entry in the name table, so land types that ask for it fall back to
      // set 0.
      return;
    }
    for (int k = 1; k <= 4; ++k) {
      char element[8];
      std::snprintf(element, sizeof(element), "mask%d", k);
      ForEachChild(document, setNode, element, [&](XmlNode& mask) {
        const rend::TexHandle texture = AddClampedTexture(m_tilesDirectory + Attribute(mask, "name"), 2);
        if (m_renderer && texture >= 0) {
          // The parameter travels as an unsigned value, so the float's bits are passed unchanged:
          // -1.0 goes out as 0xBF800000. A numeric conversion would lose the sign and the meaning.
          m_renderer->SetTextureParameter(texture, rend::TP_MIP_LOD_BIAS, std::bit_cast<unsigned>(kMaskLodBias));
        }
        set.masks[k - 1].push_back(texture);
      });
    }
    // The size before the push is the index this set is about to take, so the two lines must keep
    // their order. A repeated name leads to the later set.
    m_alphaSetNames[set.name.c_str()] = static_cast<int32_t>(m_alphaSets.size());
    m_alphaSets.push_back(set);
  });
}

void Landscape::ReadLandTypes(XmlDocument& document, XmlNode& root, int loadTextures) {
  ref_ptr<XmlNode> typesNode = document.CreateNode(XML_NONE, nullptr);
  if (!typesNode || !root.FirstChild(typesNode.get(), "LandTypes")) return;
  // Ascending priority, and document order within one priority.
  for (int priority = 0; priority <= kMaxPriority; ++priority) {
    ForEachChild(document, *typesNode, "type", [&](XmlNode& typeNode) {
      // The same elements are walked once per priority, ten times in all, which sorts the types
      // without a separate step.
      if (ReadXmlIntAttr(&typeNode, "priority") != priority) return;
      LandType type;
      type.name = Attribute(typeNode, "name");
      type.passMask = CStrToInt(Attribute(typeNode, "passmask"));
      const auto set = m_alphaSetNames.find(Attribute(typeNode, "alphaset").c_str());
      type.alphaSet = set == m_alphaSetNames.end() ? 0 : set->second;
      type.priority = priority;
      const auto index = static_cast<int32_t>(m_landTypes.size());
      ForEachChild(document, typeNode, "tile", [&](XmlNode& tileNode) {
        const CStr file = m_tilesDirectory + Attribute(tileNode, "file");
        // Tiles that the level does not use are passed over, so their textures are never loaded
        // from here.
        if (!loadTextures || !m_usedTileTextures.count(file.c_str())) return;
        const int32_t texture = RegisterTileTexture(file);
        type.tiles.push_back(texture);
        // A file listed under two types keeps its first texture index but belongs to the type read
        // last.
        m_textureLandTypes[texture] = index;
      });
      m_landTypes.push_back(type);
    });
  }
}

// Gives one index per name and loads the texture only the first time. The index is handed out
// whatever handle the load returns, so m_tileTextures and the indices stay in step.
int Landscape::RegisterTileTexture(const CStr& name) {
  const auto found = m_textureNames.find(name.c_str());
  if (found != m_textureNames.end()) return found->second;
  const auto index = static_cast<int32_t>(m_tileTextures.size());
  m_textureNames[name.c_str()] = index;
  m_tileTextures.push_back(AddClampedTexture(name, 2));
  return index;
}

void Landscape::CreateTextureBatches(int count) {
  m_textureBatches.clear();
  m_textureBatches.resize(static_cast<size_t>(std::max(count, 0)));
  SizeTextureBatches();
}

// Sized once per level by the tile layers that draw with each texture, so that filling them
// every frame allocates nothing and a file of many names costs no more than its tiles.
void Landscape::SizeTextureBatches() {
  std::vector<size_t> uses(m_textureBatches.size(), 0);
  for (const LandscapeTile& tile : m_tiles) {
    // The clamp keeps the loop inside the four layer slots of a tile.
    for (int32_t k = 0; k < std::clamp(tile.layerCount, 0, 4); ++k) {
      const int32_t texture = tile.layerTextures[k];
      if (texture >= 0 && static_cast<size_t>(texture) < uses.size()) ++uses[static_cast<size_t>(texture)];
    }
  }
  for (size_t i = 0; i < m_textureBatches.size(); ++i) {
    m_textureBatches[i].entries.assign(uses[i], 0);
    m_textureBatches[i].count = 0;
  }
}

// Gives -1 for a texture that no land type lists.
int32_t Landscape::LandTypeOf(int32_t texture) const {
  const auto found = m_textureLandTypes.find(texture);
  return found == m_textureLandTypes.end() ? -1 : found->second;
}

// Works out which textures each tile blends. A tile's four corners take the textures of the tile
// itself and of its neighbours at x + 1, y + 1 and both; equal corners share one layer with a
// combined mask.
void Landscape::ComputeTileLayers() {
  const int m = m_tilesPerSide;
  auto at = [this, m](int x, int y) -> LandscapeTile& {
    // Coordinates past the edge fall back to the border tile, so the last column and row blend
    // with themselves.
    return m_tiles[static_cast<size_t>(std::clamp(x, 0, m - 1) + std::clamp(y, 0, m - 1) * m)];
  };
  std::set<int32_t> layerTextures;
  for (int y = 0; y < m; ++y) {
    for (int x = 0; x < m; ++x) {
      LandscapeTile& tile = at(x, y);
      const int32_t corners[4] = {at(x, y).texture, at(x + 1, y).texture, at(x, y + 1).texture,
                                  at(x + 1, y + 1).texture};
      bool taken[4] = {false, false, false, false};
      tile.layerCount = 0;
      for (int i = 0; i < 4; ++i) {
        if (taken[i]) continue;
        int32_t mask = 0;
        for (int c = i; c < 4; ++c) {
          if (taken[c] || corners[c] != corners[i]) continue;
          taken[c] = true;
          // With corner textures 5, 2, 5, 5 the first layer is texture 5 with mask 1 + 4 + 8 = 13,
          // and the second is texture 2 with mask 2.
          mask |= 1 << c;
        }
        tile.layerTextures[tile.layerCount] = corners[i];
        tile.layerMasks[tile.layerCount] = mask;
        ++tile.layerCount;
      }
      const int32_t own = LandTypeOf(tile.texture);
      // When the tile and its eight neighbours all belong to one land type, blending is dropped
      // and the tile draws its own texture whole. A tile without a land type never counts as
      // uniform.
      bool uniform = own >= 0;
      for (int ny = y - 1; ny <= y + 1 && uniform; ++ny) {
        for (int nx = x - 1; nx <= x + 1 && uniform; ++nx) uniform = LandTypeOf(at(nx, ny).texture) == own;
      }
      if (tile.layerCount == 1 || uniform) {
        tile.layerCount = 1;
        tile.layerTextures[0] = tile.texture;
        tile.layerMasks[0] = 0;
      }
      // Insertion sort of at most four layers by texture, the masks moving along.
      for (int a = 1; a < tile.layerCount; ++a) {
        // Lower indices come first, so land types of lower priority precede those of higher
        // priority. The layers 5/13 and 2/2 become 2/2 and 5/13.
        for (int b = a; b > 0 && tile.layerTextures[b - 1] > tile.layerTextures[b]; --b) {
          std::swap(tile.layerTextures[b - 1], tile.layerTextures[b]);
          std::swap(tile.layerMasks[b - 1], tile.layerMasks[b]);
        }
      }
      for (int a = 0; a < tile.layerCount; ++a) layerTextures.insert(tile.layerTextures[a]);
    }
  }
  // The layer counts are final only here, so the batch capacities are computed again.
  SizeTextureBatches();
  // The textures the terrain pass binds for this level.
  VOK_LOGF(LOG_INFO, "Unique Textures count : %zu", layerTextures.size());
}

void Landscape::ClearTiles() {
  m_tiles.clear();
  // The handles are released before the vector that holds them is emptied. Land types and alpha
  // sets are left alone.
  for (rend::TexHandle& texture : m_tileTextures) ReleaseTexture(texture);
  m_tileTextures.clear();
  m_textureBatches.clear();
  m_textureNames.clear();
  m_textureLandTypes.clear();
  m_usedTileTextures.clear();
}
