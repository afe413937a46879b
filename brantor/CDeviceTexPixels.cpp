// Texture pixels: uploads and locks of a level, copies between textures and read-backs as
// 32-bit words.

#include <algorithm>
#include <climits>

#include "brantor/CDevice.h"
#include "brantor/TexUpload.h"
#include "platform/d3d/Texture.h"
#include "platform/d3dx/SurfaceCopy.h"

int CDevice::UploadTexImage(const rend::TexHandle& handle, unsigned int width, unsigned int height,
                            unsigned char* pixels, rend::TexDynFormat format, int level) {
  if (!pixels) return 0;
  int pitch = 0;
  auto* bits = static_cast<uint8_t*>(LockTexture(handle, format, pitch, level));
  if (!bits) return 0;
  d3d::SurfaceDesc desc;
  // LockTexture gave bits only for a record that has a frame, so the index needs no check here.
  // Each level has its own size: data 300 wide for a level 256 wide writes 256 elements a row,
  // then steps 300 in the source.
  m_textures[static_cast<size_t>(handle)].frames[0]->texture->GetLevelDesc(static_cast<uint32_t>(level), &desc);
  // Rows of the data stay width elements long; only what fits the level is written.
  const bool converted = ConvertTexUpload(desc.format, format, pixels, width, std::min(width, desc.Width),
                                          std::min(height, desc.Height), bits, pitch);
  // This runs after a failed conversion too; otherwise lockedLevel would stay set and later locks
  // of this map would be refused.
  UnlockTexture(handle);
  return converted ? 1 : 0;
}

// One level of a map is locked at a time, so that UnlockTexture knows which one to give back.
void* CDevice::LockTexture(const rend::TexHandle& handle, rend::TexDynFormat, int& pitch, int level) {
  CTexture* texture = FindTexture(handle);
  if (!texture) return nullptr;
  CTexMap* map = texture->frames[0];
  void* bits = nullptr;
  // A map that is already locked, or has no texture as between rstTexPrepareFor and the restore,
  // is refused without asking the device. The level is not checked here but left to the device.
  m_lastResult = map->texture && map->lockedLevel < 0
                     ? map->texture->LockRect(static_cast<uint32_t>(level), &pitch, &bits, d3d::LOCK_NOSYSLOCK)
                     : d3d::ERR_INVALIDCALL;
  if (d3d::Failed(m_lastResult)) {
    Log("cannot lock texture surface");
    return nullptr;
  }
  // The lock belongs to the map, which textures of the same name share, so a lock through one
  // handle blocks the others.
  map->lockedLevel = level;
  return bits;
}

void CDevice::UnlockTexture(const rend::TexHandle& handle) {
  CTexture* texture = FindTexture(handle);
  if (!texture) return;
  CTexMap* map = texture->frames[0];
  // An unlock that comes after rstTexPrepareFor ends here, since that call has already dropped the
  // lock.
  if (!map->texture || map->lockedLevel < 0) return;
  map->texture->UnlockRect(static_cast<uint32_t>(map->lockedLevel));
  map->lockedLevel = -1;
}

int CDevice::DownloadTexImageRgba8888(unsigned int* pixels, const rend::TexHandle& handle) {
  int width = 0, height = 0;
  GetDims(handle, width, height);
  // The buffer must hold level 0 in full: 256 by 128 takes 32768 words. An unknown handle gives 0
  // by 0, which the other overload refuses.
  return DownloadTexImageRgba8888(pixels, handle, width, height);
}

int CDevice::DownloadTexImageRgba8888(unsigned int* pixels, const rend::TexHandle& handle, int width, int height) {
  CTexture* texture = FindTexture(handle);
  // The width limit keeps the row size, width * 4, within an int.
  if (!texture || !pixels || width <= 0 || height <= 0 || width > INT_MAX / 4) return 0;
  d3d::Texture* source = texture->frames[0]->texture;
  if (!source) {
    Log("cannot get surface for tex");
    return 0;
  }
  // Wraps the caller's memory, with no padding between rows. Each word has alpha in its top byte
  // and blue in its lowest.
  const d3dx::SurfaceRef out = d3dx::SurfaceRef::Memory(d3d::FMT_A8R8G8B8, static_cast<uint32_t>(width),
                                                        static_cast<uint32_t>(height), width * 4, pixels);
  m_lastResult =
      d3dx::LoadSurfaceFromSurface(out, nullptr, d3dx::SurfaceRef::Level(*source, 0), nullptr, d3dx::FILTER_BOX);
  if (d3d::Failed(m_lastResult)) {
    Log("Cannot get out texture");
    return 0;
  }
  return 1;
}

void CDevice::TexCopy(const rend::TexHandle& destination, const rend::TexHandle& source) {
  CTexture* to = FindTexture(destination);
  CTexture* from = FindTexture(source);
  if (!to || !from) return;
  d3d::Texture* target = to->frames[0]->texture;
  d3d::Texture* origin = from->frames[0]->texture;
  if (!target || !origin) {
    Log("cannot acquire surfaces to copy");
    return;
  }
  // Only level 0 is written; further mip levels of the destination keep their old pixels. The null
  // rectangles take both surfaces whole, so different sizes are resampled.
  m_lastResult = d3dx::LoadSurfaceFromSurface(d3dx::SurfaceRef::Level(*target, 0), nullptr,
                                              d3dx::SurfaceRef::Level(*origin, 0), nullptr, d3dx::FILTER_POINT);
  if (d3d::Failed(m_lastResult)) Log(CStr::format_("texcopy failed, result = %d", m_lastResult));
}
