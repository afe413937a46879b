#include "platform/d3dx/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx/Argb.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/PixelFormat.h"

namespace d3dx {

namespace {

// Ancillary chunks (text, colour profiles) may not make libpng hold more than this, nor
// may a file carry more than this many of them.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;
constexpr png_uint_32 kMaxCachedChunks = 128;

// What the decoder's callbacks and its caller share. Plain data only: libpng leaves its
// functions by longjmp, which runs no destructors. The vectors belong to the caller.
struct PngJob {
  const uint8_t* data;
  size_t size;
  size_t at;
  bool headerOnly;
  uint32_t width;
  uint32_t height;
  int channels;
  std::vector<uint8_t>* pixels;
  std::vector<png_bytep>* rows;
  const char* refusal;  // a reason of ours, when it is not libpng's message
  char message[256];
  char warning[256];  // the first, which often says what a following error means
};

void ReadBytes(png_structp png, png_bytep out, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (job->size - job->at < length) png_error(png, "file is cut short");
  std::memcpy(out, job->data + job->at, length);
  job->at += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk, a CRC error in one) leave the image as it is.
void OnWarning(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  if (job->warning[0] == '\0') std::snprintf(job->warning, sizeof job->warning, "%s", message);
}

std::string Reason(const PngJob& job) {
  if (job.refusal) return std::string("PNG: ") + job.refusal;
  std::string reason = std::string("PNG: ") + job.message;
  if (job.warning[0] != '\0') reason += std::string(" (") + job.warning + ")";
  return reason;
}

// Whatever the file holds becomes 8-bit grey, grey and alpha, colour, or colour and alpha.
void SetTransforms(png_structp png, png_infop info) {
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (depth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

void ReadPixels(PngJob& job, png_structp png) {
  const size_t rowBytes = size_t{job.width} * static_cast<size_t>(job.channels);
  job.pixels->resize(rowBytes * job.height);
  job.rows->resize(job.height);
  for (uint32_t y = 0; y < job.height; ++y) (*job.rows)[y] = job.pixels->data() + rowBytes * y;
  png_read_image(png, job.rows->data());
}

// The region between setjmp and its end holds no object with a destructor.
bool Decode(PngJob& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    job.refusal = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
  png_set_read_fn(png, &job, ReadBytes);
  png_read_info(png, info);
  job.width = png_get_image_width(png, info);
  job.height = png_get_image_height(png, info);
  if (!ImageSizeFits(job.width, job.height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    job.refusal = "image too large";
    return false;
  }
  SetTransforms(png, info);
  job.channels = png_get_channels(png, info);
  if (!job.headerOnly) ReadPixels(job, png);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The decoded channels: grey, grey and alpha, colour, colour and alpha.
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

// libpng hands out channels in the order red (or grey), green, blue, alpha.
uint32_t PixelOf(const uint8_t* p, int channels) {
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

}  // namespace

d3d::Result ReadPng(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info) {
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  PngJob job{data, size, 0, headerOnly, 0, 0, 0, &pixels, &rows, nullptr, {}, {}};
  if (!Decode(job)) return ImageError(Reason(job));
  if (job.channels < 1 || job.channels > 4) return ImageError("PNG: unexpected channel layout");
  const d3d::Format format = FormatOfChannels(job.channels);
  info = ImageInfo{job.width, job.height, 1, format, IFF_PNG};
  if (headerOnly) return d3d::OK;
  ArgbImage argb(job.width, job.height);
  for (size_t i = 0; i < argb.pixels.size(); ++i) argb.pixels[i] = PixelOf(pixels.data() + i * job.channels, job.channels);
  image = LevelImage{format, job.width, job.height, {EncodeLevel(format, argb)}};
  return d3d::OK;
}

}  // namespace d3dx
