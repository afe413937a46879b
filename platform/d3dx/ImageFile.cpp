/*
 * Picks a reader for an image in memory by its leading bytes and runs it, for the header alone or
 * for the pixels too. Both public entry points go through Read, which turns away null and empty
 * input before any byte is looked at. Failures go through ImageError, which stores the reason and
 * returns the error code, so a reader can fail in one statement.
 */
#include "platform/d3dx/ImageFile.h"

#include <cstring>

#include "platform/d3dx/BmpFile.h"
#include "platform/d3dx/DdsFile.h"
#include "platform/d3dx/JpegFile.h"
#include "platform/d3dx/PngFile.h"
#include "platform/d3dx/TgaFile.h"

namespace d3dx {

namespace {

// A read that succeeds leaves the old reason in place, so this says something only after a
// failure.
thread_local std::string t_error;

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

// TGA has no signature, so it is what is left when no other format's matches.
ImageReader ReaderOf(const uint8_t* data, size_t size) {
  if (IsDdsFile(data, size)) return ReadDds;
  if (StartsWith(data, size, "\x89PNG", 4)) return ReadPng;
  if (StartsWith(data, size, "\xFF\xD8", 2)) return ReadJpeg;
  if (StartsWith(data, size, "BM", 2)) return ReadBmp;
  return ReadTga;
}

d3d::Result Read(const void* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info) {
  if (!data) return ImageError("no image data");
  if (size == 0) return ImageError("image file is empty");
  const auto* bytes = static_cast<const uint8_t*>(data);
  return ReaderOf(bytes, size)(bytes, size, headerOnly, image, info);
}

}  // namespace

// The pointer goes stale once this thread records another reason; copy the text to keep it.
const char* LastImageError() { return t_error.c_str(); }

d3d::Result ImageError(const std::string& reason) {
  t_error = reason;
  return d3d::ERR_INVALIDDATA;
}

bool ImageSizeFits(uint64_t width, uint64_t height) {
  // Both sides are bounded before they are multiplied, so the product cannot overflow. 8192 x 2048
  // just fits; 8192 x 2049 does not.
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

d3d::Result CheckImageSize(const char* kind, uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return ImageError(std::string(kind) + ": empty image");
  if (!ImageSizeFits(width, height)) return ImageError(std::string(kind) + ": image too large");
  return d3d::OK;
}

d3d::Result ReadImageInfo(const void* data, size_t size, ImageInfo& info) {
  LevelImage unused;
  return Read(data, size, true, unused, info);
}

d3d::Result DecodeImageFile(const void* data, size_t size, LevelImage& image, ImageInfo& info) {
  return Read(data, size, false, image, info);
}

}  // namespace d3dx
