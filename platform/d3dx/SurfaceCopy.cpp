/*
 * Copies run through 32-bit ARGB images in two separate halves. ReadSource locks the source,
 * decodes it and cuts out the source rectangle; after it has unlocked, WriteTarget locks the
 * target, scales the cut image to the target rectangle and encodes it. Lock and Unlock hide
 * whether a SurfaceRef is a texture level or plain memory, so both halves work from the same
 * Locked description. Each successful Lock is paired with one Unlock, also when the format or
 * rectangle is refused.
 */
#include "platform/d3dx/SurfaceCopy.h"

#include "platform/d3d/Texture.h"
#include "platform/d3dx/Image.h"
#include "platform/d3dx/PixelFormat.h"
#include "platform/d3dx/Resample.h"

namespace d3dx {

namespace {

// A surface while it is locked: a texture level's lock, or the memory as it was given.
struct Locked {
  d3d::Format format = d3d::FMT_UNKNOWN;
  uint32_t width = 0;
  uint32_t height = 0;
  int pitch = 0;
  uint8_t* bits = nullptr;
};

// A texture level takes its format and size from the texture's own description; those fields of
// the SurfaceRef count only for memory. When this fails, callers return without calling Unlock.
d3d::Result Lock(const SurfaceRef& surface, bool readOnly, Locked& locked) {
  if (!surface.texture) {
    if (!surface.bits) return d3d::ERR_INVALIDCALL;
    locked = Locked{surface.format, surface.width, surface.height, surface.pitch, static_cast<uint8_t*>(surface.bits)};
    return d3d::OK;
  }
  d3d::SurfaceDesc desc;
  d3d::Result result = surface.texture->GetLevelDesc(surface.level, &desc);
  if (d3d::Failed(result)) return result;
  void* bits = nullptr;
  result = surface.texture->LockRect(surface.level, &locked.pitch, &bits, readOnly ? d3d::LOCK_READONLY : 0u);
  if (d3d::Failed(result)) return result;
  locked.format = desc.format;
  locked.width = desc.Width;
  locked.height = desc.Height;
  locked.bits = static_cast<uint8_t*>(bits);
  return d3d::OK;
}

void Unlock(const SurfaceRef& surface) {
  if (surface.texture) surface.texture->UnlockRect(surface.level);
}

// Right and bottom are exclusive. The signed tests come first, so the casts see only positive
// numbers. On a 64 x 64 surface {0, 0, 64, 64} passes, while {32, 0, 32, 64} is empty and fails,
// as does a null rectangle on a surface with a zero side.
bool ResolveRect(const Rect* asked, const Locked& surface, Rect& rect) {
  rect = asked ? *asked : Rect{0, 0, static_cast<int32_t>(surface.width), static_cast<int32_t>(surface.height)};
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         static_cast<uint32_t>(rect.right) <= surface.width && static_cast<uint32_t>(rect.bottom) <= surface.height;
}

bool IsWhole(const Rect& rect, const Locked& surface) {
  return rect.left == 0 && rect.top == 0 && static_cast<uint32_t>(rect.right) == surface.width &&
         static_cast<uint32_t>(rect.bottom) == surface.height;
}

// Expects a rectangle that ResolveRect accepted, as no bounds are checked here.
ArgbImage Cut(const ArgbImage& image, const Rect& rect) {
  ArgbImage out(static_cast<uint32_t>(rect.right - rect.left), static_cast<uint32_t>(rect.bottom - rect.top));
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) out.At(x, y) = image.At(x + rect.left, y + rect.top);
  }
  return out;
}

void Paste(ArgbImage& image, const Rect& rect, const ArgbImage& part) {
  for (uint32_t y = 0; y < part.height; ++y) {
    for (uint32_t x = 0; x < part.width; ++x) image.At(x + rect.left, y + rect.top) = part.At(x, y);
  }
}

// The source rectangle's pixels; the source is unlocked again before the target is locked,
// so that a level can be copied onto itself.
d3d::Result ReadSource(const SurfaceRef& source, const Rect* sourceRect, ArgbImage& pixels) {
  Locked locked;
  const d3d::Result result = Lock(source, true, locked);
  if (d3d::Failed(result)) return result;
  Rect rect;
  const bool ok = IsConvertible(locked.format) && ResolveRect(sourceRect, locked, rect);
  // The whole surface is decoded before cutting, because the rectangle may start inside a DXT
  // block.
  if (ok) pixels = Cut(DecodePixels(locked.format, locked.bits, locked.pitch, locked.width, locked.height), rect);
  Unlock(source);
  return ok ? d3d::OK : d3d::ERR_INVALIDCALL;
}

// Only part of the target changes: the rest is read first, as DXT blocks are written whole.
d3d::Result WriteTarget(const SurfaceRef& dest, const Rect* destRect, const ArgbImage& pixels, uint32_t filter) {
  Locked locked;
  // Not a read-only lock: a partial update both reads and writes through it.
  const d3d::Result result = Lock(dest, false, locked);
  if (d3d::Failed(result)) return result;
  Rect rect;
  const bool ok = IsConvertible(locked.format) && ResolveRect(destRect, locked, rect);
  if (ok) {
    // An image that already has the right size comes back unchanged, whatever the filter. For a
    // target rectangle {16, 16, 48, 48} the result is 32 x 32, which Paste then puts at (16, 16).
    const ArgbImage scaled = Resample(pixels, static_cast<uint32_t>(rect.right - rect.left),
                                      static_cast<uint32_t>(rect.bottom - rect.top), filter);
    if (IsWhole(rect, locked)) {
      EncodePixels(locked.format, scaled, locked.bits, locked.pitch);
    } else {
      ArgbImage whole = DecodePixels(locked.format, locked.bits, locked.pitch, locked.width, locked.height);
      Paste(whole, rect, scaled);
      EncodePixels(locked.format, whole, locked.bits, locked.pitch);
    }
  }
  Unlock(dest);
  return ok ? d3d::OK : d3d::ERR_INVALIDCALL;
}

}  // namespace

SurfaceRef SurfaceRef::Level(d3d::Texture& texture, uint32_t level) {
  SurfaceRef surface;
  surface.texture = &texture;
  surface.level = level;
  return surface;
}

SurfaceRef SurfaceRef::Memory(d3d::Format format, uint32_t width, uint32_t height, int pitch, void* bits) {
  SurfaceRef surface;
  surface.format = format;
  surface.width = width;
  surface.height = height;
  surface.pitch = pitch;
  surface.bits = bits;
  return surface;
}

d3d::Result LoadSurfaceFromSurface(const SurfaceRef& dest, const Rect* destRect, const SurfaceRef& source,
                                   const Rect* sourceRect, uint32_t filter) {
  // Checked before anything is locked. A failure here or in ReadSource leaves the target
  // untouched.
  if (!IsValidFilter(filter)) return d3d::ERR_INVALIDCALL;
  ArgbImage pixels;
  const d3d::Result result = ReadSource(source, sourceRect, pixels);
  if (d3d::Failed(result)) return result;
  return WriteTarget(dest, destRect, pixels, filter);
}

}  // namespace d3dx
