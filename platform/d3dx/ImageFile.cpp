#include "platform/d3dx/ImageFile.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

#include "platform/d3dx/Argb.h"
#include "platform/d3dx/DdsFile.h"
#include "platform/d3dx/JpegCheck.h"
#include "platform/d3dx/PixelFormat.h"

namespace d3dx {

namespace {

thread_local const char* t_error = "";

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

// stb_image tries the formats it knows; TGA has no signature, so it is what is left.
ImageFileFormat FileFormatOf(const uint8_t* data, size_t size) {
  if (StartsWith(data, size, "\x89PNG", 4)) return IFF_PNG;
  if (StartsWith(data, size, "\xFF\xD8", 2)) return IFF_JPG;
  if (StartsWith(data, size, "BM", 2)) return IFF_BMP;
  return IFF_TGA;
}

// The layout the decoded channels are kept in: grey, grey and alpha, colour, colour and alpha.
d3d::Format FormatOfChannels(int channels) {
  switch (channels) {
    case 1:
      return d3d::FMT_L8;
    case 2:
      return d3d::FMT_A8L8;
    case 3:
      return d3d::FMT_X8R8G8B8;
    default:
      return d3d::FMT_A8R8G8B8;
  }
}

d3d::Result StbInfo(const uint8_t* data, size_t size, ImageInfo& info, int& channels) {
  if (size == 0 || size > INT_MAX) return ImageError("image file is empty or too large");
  if (FileFormatOf(data, size) == IFF_JPG && !JpegHuffmanTablesFit(data, size)) {
    return ImageError("JPEG: a Huffman table declares more than 256 codes");
  }
  int width = 0, height = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) {
    return ImageError(stbi_failure_reason() ? stbi_failure_reason() : "unknown image format");
  }
  if (width <= 0 || height <= 0) return ImageError("empty image");
  if (uint64_t(width) * uint64_t(height) > kMaxImagePixels) return ImageError("image too large");
  info = ImageInfo{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, FormatOfChannels(channels),
                   FileFormatOf(data, size)};
  return d3d::OK;
}

// stb_image hands out bytes in the order red, green, blue, alpha.
uint32_t StbPixel(const uint8_t* p, int channels) {
  switch (channels) {
    case 1:
      return MakeArgb(255, p[0], p[0], p[0]);
    case 2:
      return MakeArgb(p[1], p[0], p[0], p[0]);
    case 3:
      return MakeArgb(255, p[0], p[1], p[2]);
    default:
      return MakeArgb(p[3], p[0], p[1], p[2]);
  }
}

d3d::Result StbDecode(const uint8_t* data, size_t size, LevelImage& image, ImageInfo& info) {
  int channels = 0;
  const d3d::Result result = StbInfo(data, size, info, channels);
  if (d3d::Failed(result)) return result;
  int width = 0, height = 0, got = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &got, channels), stbi_image_free);
  if (!pixels) return ImageError(stbi_failure_reason() ? stbi_failure_reason() : "image does not decode");
  if (static_cast<uint32_t>(width) != info.Width || static_cast<uint32_t>(height) != info.Height) {
    return ImageError("image size differs from its header");
  }
  ArgbImage argb(info.Width, info.Height);
  for (size_t i = 0; i < argb.pixels.size(); ++i) argb.pixels[i] = StbPixel(pixels.get() + i * channels, channels);
  image = LevelImage{
      info.format, info.Width, info.Height, {std::vector<uint8_t>(LevelSize(info.format, info.Width, info.Height))}};
  EncodePixels(info.format, argb, image.levels[0].data(), static_cast<int>(PackedPitch(info.format, info.Width)));
  return d3d::OK;
}

}  // namespace

const char* LastImageError() { return t_error; }

d3d::Result ImageError(const char* reason) {
  t_error = reason;
  return d3d::ERR_INVALIDDATA;
}

d3d::Result ReadImageInfo(const void* data, size_t size, ImageInfo& info) {
  if (!data) return ImageError("no image data");
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (IsDdsFile(bytes, size)) {
    LevelImage unused;
    return ReadDds(bytes, size, true, unused, info);
  }
  int channels = 0;
  return StbInfo(bytes, size, info, channels);
}

d3d::Result DecodeImageFile(const void* data, size_t size, LevelImage& image, ImageInfo& info) {
  if (!data) return ImageError("no image data");
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (IsDdsFile(bytes, size)) return ReadDds(bytes, size, false, image, info);
  return StbDecode(bytes, size, image, info);
}

}  // namespace d3dx
