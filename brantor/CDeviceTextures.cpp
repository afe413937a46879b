// Texture handles: records and their shared maps, reference counts, binding with the
// record's sampler settings, and keeping default-pool textures across a device reset.

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
#include <utility>

#include "brantor/CDevice.h"
#include "brantor/D3dNames.h"
#include "brantor/TexAnimation.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/Texture.h"
#include "platform/d3dx/TextureLoader.h"

namespace {

constexpr unsigned int kDynamicMipChain = 0x8000;
// These are places in m_texFormats. TexFormatChoice also gives 1 and 3, for flags 4 and 12, but it
// cannot reach 4.
constexpr int kRenderTargetChoice = 4;
constexpr int kPlainUncompressedChoice = 1;
constexpr int kAlphaUncompressedChoice = 3;

// Only the first kind in the table lives in the default pool, so it alone is released and made
// again around a device reset.
struct DynamicKind {
  int formatChoice;
  uint32_t usage;
  d3d::Pool pool;
};

// Indexed by the kind in the flags of AddDynamicTexture.
constexpr DynamicKind kDynamicKinds[] = {
    {kRenderTargetChoice, d3d::USAGE_RENDERTARGET, d3d::POOL_DEFAULT},
    {kRenderTargetChoice, 0, d3d::POOL_MANAGED},
    {kPlainUncompressedChoice, 0, d3d::POOL_MANAGED},
    {kAlphaUncompressedChoice, 0, d3d::POOL_MANAGED},
    {kPlainUncompressedChoice, 0, d3d::POOL_MANAGED},
    {kPlainUncompressedChoice, 0, d3d::POOL_MANAGED},
};

// Minification and mip filter of the values of the two filter parameters.
struct MinMip {
  uint32_t min;
  uint32_t mip;
};

MinMip FilterModeMinMip(unsigned int value) {
  switch (value) {
    case 2:
      return {d3d::TEXF_LINEAR, d3d::TEXF_NONE};
    case 3:
      return {d3d::TEXF_LINEAR, d3d::TEXF_POINT};
    case 4:
      return {d3d::TEXF_LINEAR, d3d::TEXF_LINEAR};
    default:
      return {d3d::TEXF_POINT, d3d::TEXF_NONE};
  }
}

// Values outside 5 to 8 turn mipmapping off, whatever was set before.
MinMip MinMipFilter(unsigned int value) {
  switch (value) {
    case 5:
      return {d3d::TEXF_POINT, d3d::TEXF_POINT};
    case 6:
      return {d3d::TEXF_LINEAR, d3d::TEXF_POINT};
    case 7:
      return {d3d::TEXF_POINT, d3d::TEXF_LINEAR};
    case 8:
      return {d3d::TEXF_LINEAR, d3d::TEXF_LINEAR};
    default:
      return {d3d::TEXF_POINT, d3d::TEXF_NONE};
  }
}

// Anything but point or linear, anisotropic included, becomes point.
uint32_t MagFilter(unsigned int value) {
  return value == d3d::TEXF_POINT || value == d3d::TEXF_LINEAR ? value : d3d::TEXF_POINT;
}

// Mirror, border and unknown modes become wrap.
uint32_t AddressMode(unsigned int value) {
  return value == d3d::TADDRESS_WRAP || value == d3d::TADDRESS_CLAMP ? value : d3d::TADDRESS_WRAP;
}

}  // namespace

// Counts once per slot, so a map that fills two slots gains two. ReleaseTexture takes the same
// amount back, which works only if the frames are in place before the first call.
void CDevice::CTexture::addRef() {
  ++refCount;
  for (CTexMap* map : frames) ++map->refCount;
}

// A record without frames counts as free, so a non-null result has a frames[0], which callers use
// unchecked. The pointer holds until FreeTextureRecord grows the vector.
CDevice::CTexture* CDevice::FindTexture(rend::TexHandle handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= m_textures.size()) return nullptr;
  CTexture& texture = m_textures[static_cast<size_t>(handle)];
  return texture.frames.empty() ? nullptr : &texture;
}

// Nothing is reserved: the index stays free until the caller puts frames in the record, and a
// second call before that returns it again. Growing the vector can move the records, so references
// taken earlier must not be used afterwards. Indexes are reused, so a handle kept past the last
// release may later mean another texture.
int32_t CDevice::FreeTextureRecord() {
  for (size_t i = 0; i < m_textures.size(); ++i) {
    if (m_textures[i].frames.empty()) return static_cast<int32_t>(i);
  }
  m_textures.emplace_back();
  return static_cast<int32_t>(m_textures.size() - 1);
}

// Only the frames are carried across the reset. The reference count starts over, which is why
// callers run addRef afterwards.
void CDevice::SetTextureDefaults(CTexture& texture, const CStr& name, bool mipmapped, float mipLodBias) {
  std::vector<CTexMap*> frames = std::move(texture.frames);
  texture = CTexture{};
  texture.frames = std::move(frames);
  texture.mipFilter = mipmapped ? d3d::TEXF_POINT : d3d::TEXF_NONE;
  texture.mipLodBias = mipLodBias;
  texture.name = name;
}

d3d::Format CDevice::TexFormatChoice(unsigned int flags) const {
  // The bit worth 4 adds 1 and the bit worth 8 adds 2, so flags 0, 4, 8 and 12 give places 0 to 3.
  return m_texFormats[((flags & 8) ? 2 : 0) + ((flags & 4) ? 1 : 0)];
}

// Takes over the caller's reference on the texture. The description kept here later gives GetDims
// its sizes and rstTexRestoreAfter the values to build the texture again. Each map is allocated on
// its own so that its address stays put when the vector grows, because frames point at it.
CDevice::CTexMap* CDevice::AddMap(d3d::Texture* texture, uint32_t usage, d3d::Pool pool, const CStr& name) {
  auto map = std::make_unique<CTexMap>();
  map->usage = usage;
  map->pool = pool;
  map->texture = texture;
  texture->GetLevelDesc(0, &map->desc);
  map->name = name;
  map->refCount = 1;
  m_texMaps.push_back(std::move(map));
  return m_texMaps.back().get();
}

void CDevice::ReleaseTexMap(CTexMap* map) {
  if (--map->refCount > 0) return;
  if (map->texture) {
    // This comes before the release because a new texture may get the same address, and the cache
    // would take it for the one already bound.
    m_cache.Forget(map->texture);
    map->texture->Release();
  }
  std::erase_if(m_texMaps, [map](const std::unique_ptr<CTexMap>& m) { return m.get() == map; });
}

void CDevice::DestroyTexture(CTexture& texture) {
  for (CTexMap* map : texture.frames) ReleaseTexMap(map);
  texture.frames.clear();
}

void CDevice::ReleaseAllTextures() {
  // Frames go first, as they point at the maps destroyed below. Reference counts are ignored, and
  // every handle stops being found.
  for (CTexture& texture : m_textures) texture.frames.clear();
  for (const std::unique_ptr<CTexMap>& map : m_texMaps) {
    if (map->texture) map->texture->Release();
  }
  m_texMaps.clear();
}

rend::TexHandle CDevice::AddTexture(const CStr& name, unsigned int flags) {
  if (name.empty()) {
    Log(CStr("invalid filename for tex: ") + name);
    return rend::INVALID_HANDLE;
  }
  if (!m_device) return rend::INVALID_HANDLE;
  const rend::TexHandle animated = readShader(name, flags);
  if (animated >= 0) return animated;
  CTexMap* map = addTexMap(name, flags);
  if (!map) {
    Log(CStr("texmap failed to load: ") + name);
    return rend::INVALID_HANDLE;
  }
  // Each call makes its own record, even for a name already loaded, so sampler settings belong to
  // the handle while the map is shared.
  const int32_t index = FreeTextureRecord();
  CTexture& texture = m_textures[static_cast<size_t>(index)];
  texture.frames.assign(1, map);
  const bool mipmapped = (flags & 3) != 0;
  // SetTexture reads a zero bias as "use the configured one", so textures with mips follow the
  // configuration, while -16 holds one without mips at its largest level.
  SetTextureDefaults(texture, name, mipmapped, mipmapped ? 0.0f : -16.0f);
  texture.addRef();
  return index;
}

rend::TexHandle CDevice::AddDynamicTexture(int width, int height, unsigned int flags) {
  // Flags 0x8002 mean kind 2 with a full mip chain; without the high bit a single level is made.
  const unsigned int kind = flags & ~kDynamicMipChain;
  if (!m_device || kind >= std::size(kDynamicKinds)) return rend::INVALID_HANDLE;
  const DynamicKind& k = kDynamicKinds[kind];
  const d3d::Format format = m_texFormats[k.formatChoice];
  const int32_t index = FreeTextureRecord();
  d3d::Texture* made = nullptr;
  m_lastResult = width > 0 && height > 0
                     ? d3dx::CreateTexture(*m_device, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                           (flags & kDynamicMipChain) ? 0 : 1, k.usage, format, k.pool, &made)
                     : d3d::ERR_INVALIDCALL;
  if (d3d::Failed(m_lastResult)) {
    Log(CStr::format_("failed to create dynamic texture:sx = %d sy = %d", width, height) +
        "usage = " + (k.usage == d3d::USAGE_RENDERTARGET ? "rt" : "generic") + "fmt = " + getD3dFmtStr(format) +
        "pool = " + (k.pool == d3d::POOL_MANAGED ? "managed" : "default") + "error = " + getD3dErrorStr(m_lastResult));
    return rend::INVALID_HANDLE;
  }
  CTexMap* map = AddMap(made, k.usage, k.pool, CStr("dyntexture_") + CStr(static_cast<unsigned int>(index)));
  // A dynamic texture has no file: its true size is the size it was made at.
  map->imageWidth = map->desc.Width;
  map->imageHeight = map->desc.Height;
  CTexture& texture = m_textures[static_cast<size_t>(index)];
  texture.frames.assign(1, map);
  // Mip filtering starts switched off even with a full chain; SetTextureParameter can turn it on.
  SetTextureDefaults(texture, map->name, false, 0.0f);
  texture.addRef();
  return index;
}

int CDevice::ReferenceTexture(const rend::TexHandle& handle) {
  CTexture* texture = FindTexture(handle);
  if (!texture) return 0;
  texture->addRef();
  return texture->refCount;
}

// A plain texture just loaded has count 1 and its map 2, one from addTexMap and one from addRef.
// The loop takes back the second and DestroyTexture the first, and the map goes too unless another
// texture shares it. The caller's handle is cleared only when the record is destroyed.
int CDevice::ReleaseTexture(rend::TexHandle& handle) {
  CTexture* texture = FindTexture(handle);
  if (!texture) return 0;
  --texture->refCount;
  for (CTexMap* map : texture->frames) --map->refCount;
  if (texture->refCount > 0) return texture->refCount;
  DestroyTexture(*texture);
  handle = rend::INVALID_HANDLE;
  return 0;
}

int CDevice::SetTexture(int stage, const rend::TexHandle& handle, double time) {
  // The cache indexes its arrays without a check, so the stage is tested here.
  if (stage < 0 || stage >= static_cast<int>(DeviceStateCache::kStages)) return 0;
  const uint32_t s = static_cast<uint32_t>(stage);
  // A negative handle unbinds the stage and succeeds; an unknown one fails below and leaves the
  // stage as it was.
  if (handle < 0) {
    m_cache.SetTexture(s, nullptr);
    return 1;
  }
  CTexture* texture = FindTexture(handle);
  if (!texture) return 0;
  const int32_t frame = TexFrameIndex(static_cast<int32_t>(texture->frames.size()), texture->fps, texture->loopMode,
                                      time, AnimationClock(), texture->startTime);
  // The pointer is null between rstTexPrepareFor and the restore, which binds no texture. The
  // device sees none of this until the cache's Actuate runs.
  m_cache.SetTexture(s, texture->frames[static_cast<size_t>(frame)]->texture);
  const float bias = texture->mipLodBias != 0.0f ? texture->mipLodBias : Config().vidTexLodBias;
  // Sampler values are 32-bit words, so the bias is passed as its bits: -16.0f becomes 0xC1800000.
  const std::pair<uint32_t, uint32_t> samplers[] = {
      {d3d::SAMP_ADDRESSU, texture->addressU},
      {d3d::SAMP_ADDRESSV, texture->addressV},
      {d3d::SAMP_ADDRESSW, texture->addressW},
      {d3d::SAMP_MAXANISOTROPY, static_cast<uint32_t>(texture->maxAnisotropy)},
      {d3d::SAMP_MINFILTER, texture->minFilter},
      {d3d::SAMP_MAGFILTER, texture->magFilter},
      {d3d::SAMP_MIPFILTER, texture->mipFilter},
      {d3d::SAMP_BORDERCOLOR, texture->borderColor},
      {d3d::SAMP_MIPMAPLODBIAS, std::bit_cast<uint32_t>(bias)},
      {d3d::SAMP_MAXMIPLEVEL, static_cast<uint32_t>(texture->maxMipLevel)},
  };
  for (const auto& [type, value] : samplers) m_cache.SetTextureSamplerState(s, type, value);
  return 1;
}

// Changes the record alone; a texture that is already bound needs another SetTexture to show the
// new value. Unknown parameters are ignored.
void CDevice::SetTextureParameter(const rend::TexHandle& handle, rend::TexParam param, unsigned int value) {
  CTexture* texture = FindTexture(handle);
  if (!texture) return;
  switch (param) {
    case rend::TP_FILTER: {
      const MinMip f = FilterModeMinMip(value);
      texture->minFilter = f.min;
      texture->mipFilter = f.mip;
      texture->magFilter = MagFilter(value);
      break;
    }
    case rend::TP_MINMIP_FILTER: {
      const MinMip f = MinMipFilter(value);
      texture->minFilter = f.min;
      texture->mipFilter = f.mip;
      break;
    }
    case rend::TP_MAG_FILTER:
      texture->magFilter = MagFilter(value);
      break;
    case rend::TP_ADDRESS_U:
      texture->addressU = AddressMode(value);
      break;
    case rend::TP_ADDRESS_V:
      texture->addressV = AddressMode(value);
      break;
    case rend::TP_ADDRESS_W:
      texture->addressW = AddressMode(value);
      break;
    case rend::TP_BORDER_COLOR:
      texture->borderColor = value;
      break;
    case rend::TP_MIP_LOD_BIAS:
      // The value carries the bits of a float, such as 0x3F800000 for 1.0. Zero goes back to the
      // configured bias.
      texture->mipLodBias = std::bit_cast<float>(value);
      break;
    case rend::TP_MAX_MIP_LEVEL:
      texture->maxMipLevel = static_cast<int32_t>(value);
      break;
  }
}

int CDevice::GetTextureName(const rend::TexHandle& handle, CStr& name) {
  const CTexture* texture = FindTexture(handle);
  name = texture ? texture->name : CStr();
  return texture ? 1 : 0;
}

// The size comes from the description kept in the map, so it is known even while the texture is
// released for a reset.
void CDevice::GetDims(const rend::TexHandle& handle, int& width, int& height) {
  const CTexture* texture = FindTexture(handle);
  width = texture ? static_cast<int>(texture->frames[0]->desc.Width) : 0;
  height = texture ? static_cast<int>(texture->frames[0]->desc.Height) : 0;
}

// The image size can differ from the texture's: D3DX rounds its default size up to powers of two,
// so a 100 by 60 image gets a 128 by 64 texture.
void CDevice::GetTrueDims(const rend::TexHandle& handle, int& width, int& height) {
  const CTexture* texture = FindTexture(handle);
  width = texture ? static_cast<int>(texture->frames[0]->imageWidth) : 0;
  height = texture ? static_cast<int>(texture->frames[0]->imageHeight) : 0;
}

// The pointer is cleared at once rather than at the restore: between a failed reset and the
// next try the program may still bind the texture.
void CDevice::rstTexPrepareFor() {
  // Direct3D refuses a reset while default-pool resources exist, whereas managed ones survive it.
  // Reference counts are not touched, so handles stay valid throughout.
  for (const std::unique_ptr<CTexMap>& map : m_texMaps) {
    if (map->pool != d3d::POOL_DEFAULT || !map->texture) continue;
    m_cache.Forget(map->texture);
    map->texture->Release();
    map->texture = nullptr;
    map->lockedLevel = -1;
  }
}

// Run rstTexPrepareFor first, since the texture pointer is overwritten without a release. Textures
// come back with their size and format but not their pixels, and one failure does not stop the
// rest.
void CDevice::rstTexRestoreAfter() {
  unsigned int failed = 0;
  for (size_t i = 0; i < m_texMaps.size(); ++i) {
    CTexMap& map = *m_texMaps[i];
    if (map.pool != d3d::POOL_DEFAULT) continue;
    m_lastResult =
        m_device->CreateTexture(map.desc.Width, map.desc.Height, 1, map.usage, map.desc.format, map.pool, &map.texture);
    if (!d3d::Failed(m_lastResult)) continue;
    Log(CStr("cannot restore texmap ") + CStr(static_cast<unsigned int>(i)));
    ++failed;
  }
  if (failed > 0) Log(CStr("TexMan failed to restore ") + CStr(failed) + " textures");
}
