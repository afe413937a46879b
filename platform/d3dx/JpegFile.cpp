#include "platform/d3dx/JpegFile.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "platform/d3dx/Argb.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/PixelFormat.h"

namespace d3dx {

namespace {

// A progressive file may hold any number of scans, each a pass over the whole image;
// real files have about ten.
constexpr int kMaxScans = 500;
// What libjpeg may allocate for one image: the coefficients of a progressive file of the
// largest size allowed, with room to spare.
constexpr long kMaxDecoderMemory = 512L << 20;

struct JpegErrors {
  jpeg_error_mgr manager;  // first, as libjpeg sees only this part
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// What the decoder and its caller share. Plain data only: errors leave libjpeg by longjmp,
// which runs no destructors. The pixel vector belongs to the caller.
struct JpegJob {
  const uint8_t* data;
  size_t size;
  bool headerOnly;
  JpegErrors errors;
  jpeg_progress_mgr progress;
  jpeg_decompress_struct decoder;
  std::vector<uint8_t>* pixels;
  const char* refusal;  // a reason of ours, when it is not libjpeg's message
  uint32_t width;
  uint32_t height;
  J_COLOR_SPACE output;
  bool invertedCmyk;
};

[[noreturn]] void OnError(j_common_ptr common) {
  auto* errors = reinterpret_cast<JpegErrors*>(common->err);
  (*common->err->format_message)(common, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are counted by libjpeg and otherwise dropped: the image decodes as far as it can.
void OnMessage(j_common_ptr) {}

void OnProgress(j_common_ptr common) {
  const auto* decoder = reinterpret_cast<j_decompress_ptr>(common);
  if (decoder->input_scan_number <= kMaxScans) return;
  auto* errors = reinterpret_cast<JpegErrors*>(common->err);
  std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
  std::longjmp(errors->jump, 1);
}

// Grey stays grey; four channels come out as CMYK, which libjpeg cannot turn into RGB.
J_COLOR_SPACE OutputSpace(const jpeg_decompress_struct& decoder) {
  if (decoder.num_components == 1) return JCS_GRAYSCALE;
  if (decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK) return JCS_CMYK;
  return JCS_EXT_BGRA;
}

bool ReadRows(JpegJob& job) {
  jpeg_decompress_struct& decoder = job.decoder;
  const size_t rowBytes = size_t{decoder.output_width} * static_cast<size_t>(decoder.output_components);
  job.pixels->resize(rowBytes * decoder.output_height);
  while (decoder.output_scanline < decoder.output_height) {
    JSAMPROW row = job.pixels->data() + rowBytes * decoder.output_scanline;
    // Data from memory never suspends; a call that reads no row would loop forever.
    if (jpeg_read_scanlines(&decoder, &row, 1) != 1) return false;
  }
  return true;
}

// The region between setjmp and its end holds no object with a destructor.
bool Decode(JpegJob& job) {
  jpeg_decompress_struct& decoder = job.decoder;
  decoder.err = jpeg_std_error(&job.errors.manager);
  job.errors.manager.error_exit = OnError;
  job.errors.manager.output_message = OnMessage;
  if (setjmp(job.errors.jump)) {
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  jpeg_create_decompress(&decoder);
  decoder.mem->max_memory_to_use = kMaxDecoderMemory;
  job.progress.progress_monitor = OnProgress;
  decoder.progress = &job.progress;
  jpeg_mem_src(&decoder, job.data, static_cast<unsigned long>(job.size));
  jpeg_read_header(&decoder, TRUE);
  job.width = decoder.image_width;
  job.height = decoder.image_height;
  job.output = decoder.out_color_space = OutputSpace(decoder);
  job.invertedCmyk = decoder.saw_Adobe_marker;
  bool done = true;
  if (!ImageSizeFits(job.width, job.height)) {
    job.refusal = "image too large";
    done = false;
  } else if (!job.headerOnly) {
    jpeg_start_decompress(&decoder);
    done = ReadRows(job);
    if (!done) job.refusal = "image data ends early";
    // The markers after the last scan are read too: a broken one refuses the file.
    if (done) jpeg_finish_decompress(&decoder);
  }
  jpeg_destroy_decompress(&decoder);
  return done;
}

// a * b / 255, rounded.
uint32_t Scaled(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// Files with an Adobe marker store CMYK inverted, as Photoshop writes it.
uint32_t CmykPixel(const uint8_t* p, bool inverted) {
  if (!inverted) return MakeArgb(255, Scaled(255 - p[0], 255 - p[3]), Scaled(255 - p[1], 255 - p[3]),
                                 Scaled(255 - p[2], 255 - p[3]));
  return MakeArgb(255, Scaled(p[0], p[3]), Scaled(p[1], p[3]), Scaled(p[2], p[3]));
}

uint32_t PixelOf(const uint8_t* p, const JpegJob& job) {
  switch (job.output) {
    case JCS_GRAYSCALE:
      return MakeArgb(255, p[0], p[0], p[0]);
    case JCS_CMYK:
      return CmykPixel(p, job.invertedCmyk);
    default:
      return MakeArgb(255, p[2], p[1], p[0]);
  }
}

}  // namespace

d3d::Result ReadJpeg(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info) {
  std::vector<uint8_t> pixels;
  JpegJob job{};
  job.data = data;
  job.size = size;
  job.headerOnly = headerOnly;
  job.pixels = &pixels;
  if (!Decode(job)) return ImageError(std::string("JPEG: ") + (job.refusal ? job.refusal : job.errors.message));
  const d3d::Format format = job.output == JCS_GRAYSCALE ? d3d::FMT_L8 : d3d::FMT_X8R8G8B8;
  info = ImageInfo{job.width, job.height, 1, format, IFF_JPG};
  if (headerOnly) return d3d::OK;
  const size_t bytes = job.output == JCS_GRAYSCALE ? 1 : 4;
  ArgbImage argb(job.width, job.height);
  for (size_t i = 0; i < argb.pixels.size(); ++i) argb.pixels[i] = PixelOf(pixels.data() + i * bytes, job);
  image = LevelImage{format, job.width, job.height, {EncodeLevel(format, argb)}};
  return d3d::OK;
}

}  // namespace d3dx
