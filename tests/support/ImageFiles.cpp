/*
 * Builds complete image files as byte strings in memory. TGA, BMP and DDS headers are written
 * field by field with the little-endian Put helpers, while PNG and JPEG go through libpng and
 * libjpeg. The builders that take an image first turn its pixels into samples, stored pixels or
 * palette indices, then put them behind the header or hand them to the encoder. Errors in either
 * library end in a longjmp inside WritePng or WriteJpeg, and the caller gets an empty string. Bit
 * depths, channel counts and colour counts are taken as given, so callers keep to the combinations
 * the header lists.
 */
#include "support/ImageFiles.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>

namespace testing_support {

namespace {

// Keeps only the low 8 bits, so Put16 and Put32 can pass shifted values without masking them. The
// low byte goes first: Put16 of 0x1234 appends 0x34, then 0x12.
void Put8(std::string& out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
void Put16(std::string& out, uint32_t v) {
  Put8(out, v);
  Put8(out, v >> 8);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}

uint32_t A(uint32_t c) { return c >> 24; }
uint32_t R(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t G(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t B(uint32_t c) { return c & 0xFF; }

// The channels in file order: grey (red) and alpha, or red, green, blue and alpha.
std::vector<uint8_t> Channels(const TestImage& image, int channels) {
  std::vector<uint8_t> bytes;
  for (uint32_t c : image.pixels) {
    // Row n - 1 holds the n samples of an n-channel pixel, so channels must be 1 to 4. The zeros
    // that fill the shorter rows are never read.
    const uint32_t values[4][4] = {{R(c)}, {R(c), A(c)}, {R(c), G(c), B(c)}, {R(c), G(c), B(c), A(c)}};
    for (int i = 0; i < channels; ++i) bytes.push_back(static_cast<uint8_t>(values[channels - 1][i]));
  }
  return bytes;
}

// Rows of samples packed at bitDepth: 16 bits repeat each byte, fewer keep its top bits.
std::vector<uint8_t> PackRows(const std::vector<uint8_t>& samples, size_t rowSamples, int bitDepth) {
  if (bitDepth == 8) return samples;
  std::vector<uint8_t> out;
  for (size_t row = 0; row < samples.size() / rowSamples; ++row) {
    // Each row begins on a fresh byte, as PNG requires, so bit positions count from here and the
    // last byte of a row may be partly filled.
    const size_t start = out.size();
    for (size_t i = 0; i < rowSamples; ++i) {
      const uint8_t v = samples[row * rowSamples + i];
      if (bitDepth == 16) {
        out.insert(out.end(), {v, v});
        continue;
      }
      const size_t bit = i * static_cast<size_t>(bitDepth);
      if (bit % 8 == 0) out.push_back(0);
      // The first sample of a byte takes its highest bits. At depth 4 the samples 0xAB and 0xCD
      // add 0xA << 4 and 0xC << 0, giving the byte 0xAC.
      out[start + bit / 8] |= static_cast<uint8_t>((v >> (8 - bitDepth)) << (8 - bitDepth - bit % 8));
    }
  }
  return out;
}

// What libpng's writer needs; plain data only, as errors leave libpng by longjmp.
struct PngWrite {
  uint32_t width, height;
  int colourType, bitDepth;
  bool interlaced;
  const std::vector<png_color>* palette;
  const std::vector<uint8_t>* alphas;
  // The builders leave rows and out null; EncodePng points them at its own locals before it calls
  // WritePng.
  std::vector<png_bytep>* rows;
  std::string* out;
};

void AppendPng(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Does nothing, as the string has no buffer to empty, but must be given: with a null flush
// function libpng may fall back to its own, which treats the io pointer as a FILE.
void Flush(png_structp) {}

bool WritePng(const PngWrite& w) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A missing info struct is tested first, so setjmp is reached only with a valid png. Later
  // libpng errors come back here, and png and info still hold their values because neither is
  // assigned after this point.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, w.out, AppendPng, Flush);
  png_set_IHDR(png, info, w.width, w.height, w.bitDepth, w.colourType,
               w.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (w.palette) png_set_PLTE(png, info, w.palette->data(), static_cast<int>(w.palette->size()));
  // The list may be empty when every colour is opaque, and then no tRNS chunk is written.
  if (w.alphas && !w.alphas->empty()) {
    png_set_tRNS(png, info, w.alphas->data(), static_cast<int>(w.alphas->size()), nullptr);
  }
  png_write_info(png, info);
  // Takes all rows at once, which lets libpng make the Adam7 passes itself when the image is
  // interlaced.
  png_write_image(png, w.rows->data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Owns the strings and vectors that WritePng only points to, so a longjmp there skips no
// destructors. The row pointers point into packed, which must stay unchanged until the write ends;
// output already appended before a failure is dropped.
std::string EncodePng(PngWrite w, std::vector<uint8_t>& packed, size_t rowBytes) {
  std::string out;
  std::vector<png_bytep> rows;
  for (uint32_t y = 0; y < w.height; ++y) rows.push_back(packed.data() + y * rowBytes);
  w.rows = &rows;
  w.out = &out;
  return WritePng(w) ? out : std::string();
}

// error_exit must not return to libjpeg, and the default one ends the process. This one jumps to
// the buffer that WriteJpeg stored in client_data.
[[noreturn]] void JpegFailed(j_common_ptr common) { std::longjmp(*static_cast<std::jmp_buf*>(common->client_data), 1); }

// What libjpeg's writer needs; plain data only, as errors leave libjpeg by longjmp.
struct JpegWrite {
  uint32_t width, height;
  int quality;
  JpegKind kind;
  int components;
  const std::vector<uint8_t>* samples;
  unsigned char* buffer;
  unsigned long size;
};

bool WriteJpeg(JpegWrite& w) {
  jpeg_compress_struct encoder;
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  encoder.err = jpeg_std_error(&errors);
  errors.error_exit = JpegFailed;
  encoder.client_data = &jump;
  if (setjmp(jump)) {
    jpeg_destroy_compress(&encoder);
    return false;
  }
  // Clears the struct except for err and client_data, so both can be set beforehand and an error
  // in this very call already reaches the setjmp above.
  jpeg_create_compress(&encoder);
  // The null buffer and zero size in w make libjpeg allocate the output itself; both are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&encoder, &w.buffer, &w.size);
  encoder.image_width = w.width;
  encoder.image_height = w.height;
  encoder.input_components = w.components;
  encoder.in_color_space = w.kind == JpegKind::Grey ? JCS_GRAYSCALE : w.kind == JpegKind::Cmyk ? JCS_CMYK : JCS_RGB;
  // Chooses its defaults by in_color_space, so it comes after that field and before the quality
  // and progression calls, whose settings it would overwrite. For CMYK input it keeps the four
  // channels as they are and turns on the Adobe marker.
  jpeg_set_defaults(&encoder);
  jpeg_set_quality(&encoder, w.quality, TRUE);
  if (w.kind == JpegKind::Progressive) jpeg_simple_progression(&encoder);
  jpeg_start_compress(&encoder, TRUE);
  const size_t rowBytes = size_t{w.width} * static_cast<size_t>(w.components);
  // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the next
  // row. The cast is there because JSAMPROW is not const.
  while (encoder.next_scanline < encoder.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(w.samples->data()) + rowBytes * encoder.next_scanline;
    jpeg_write_scanlines(&encoder, &row, 1);
  }
  jpeg_finish_compress(&encoder);
  jpeg_destroy_compress(&encoder);
  return true;
}

// Inverted CMYK of the colour with no black: C, M and Y are red, green and blue, K is 255.
std::vector<uint8_t> JpegSamples(const TestImage& image, JpegKind kind) {
  if (kind == JpegKind::Grey) return Channels(image, 1);
  if (kind != JpegKind::Cmyk) return Channels(image, 3);
  std::vector<uint8_t> samples;
  for (uint32_t c : image.pixels) {
    samples.insert(samples.end(), {static_cast<uint8_t>(R(c)), static_cast<uint8_t>(G(c)), static_cast<uint8_t>(B(c)), 255});
  }
  return samples;
}

// One pixel as TGA and BMP store it: grey (red), 5:5:5, or blue, green, red (and alpha).
std::string StoredPixel(uint32_t c, int bits) {
  std::string out;
  if (bits == 8) {
    Put8(out, R(c));
  } else if (bits == 16) {
    // The top bit stays 0. Red 255, green 128 and blue 8 become 31, 16 and 1, so the value is
    // 0x7E01, stored as 0x01, 0x7E.
    Put16(out, ((R(c) >> 3) << 10) | ((G(c) >> 3) << 5) | (B(c) >> 3));
  } else {
    Put8(out, B(c));
    Put8(out, G(c));
    Put8(out, R(c));
    if (bits == 32) Put8(out, A(c));
  }
  return out;
}

std::string Joined(const std::vector<std::string>& pixels) {
  std::string out;
  for (const std::string& p : pixels) out += p;
  return out;
}

// TGA packets: a run of equal pixels is one repeated pixel, the others go in raw packets;
// either holds at most 128 and may cross the ends of rows.
std::string RunLengths(const std::vector<std::string>& pixels) {
  std::string out;
  for (size_t i = 0; i < pixels.size();) {
    size_t run = 1;
    while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
    if (run > 1) {
      // The high bit marks a repeated pixel and the low seven bits hold the count less one: a run
      // of 3 gives 0x82, the longest run of 128 gives 0xFF.
      Put8(out, 0x80u | static_cast<uint32_t>(run - 1));
      out += pixels[i];
      i += run;
      continue;
    }
    // A raw packet ends where a pixel equals the one before it, so it also takes the first pixel
    // of the run that follows. A B B B becomes a raw packet of A B and then a run of two B.
    size_t raw = 1;
    while (i + raw < pixels.size() && raw < 128 && pixels[i + raw] != pixels[i + raw - 1]) ++raw;
    Put8(out, static_cast<uint32_t>(raw - 1));
    for (size_t k = 0; k < raw; ++k) out += pixels[i + k];
    i += raw;
  }
  return out;
}

// The image's distinct colours in order of first use, and each pixel's index among them.
std::vector<uint32_t> ColourIndices(const TestImage& image, std::string& indices) {
  std::map<uint32_t, uint32_t> index;
  std::vector<uint32_t> colours;
  for (uint32_t c : image.pixels) {
    // emplace leaves an existing entry alone, so a repeated colour keeps its first index: red,
    // blue, red gives 0, 1, 0. The whole ARGB value is the key, so colours that differ only in
    // alpha get separate entries. Indices are one byte each, which is why 256 colours is the
    // limit.
    auto [entry, added] = index.emplace(c, static_cast<uint32_t>(colours.size()));
    if (added) colours.push_back(c);
    Put8(indices, entry->second);
  }
  return colours;
}

// Green keeps six bits, red and blue five. 0xFFFF8000 gives 31 << 11 plus 32 << 5, which is
// 0xFC00.
uint32_t Rgb565(uint32_t c) { return ((R(c) >> 3) << 11) | ((G(c) >> 2) << 5) | (B(c) >> 3); }

}  // namespace

TestImage TestImage::Solid(uint32_t width, uint32_t height, uint32_t argb) {
  // The cast comes before the multiplication so that the pixel count is computed in size_t, not in
  // 32 bits.
  return TestImage{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb)};
}

TestImage TestImage::Checker(uint32_t width, uint32_t height, uint32_t a, uint32_t b) {
  TestImage image = Solid(width, height, a);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) image.pixels[static_cast<size_t>(y) * width + x] = (x + y) % 2 ? b : a;
  }
  return image;
}

std::string TgaFile(const TestImage& image, int bits, bool topFirst, bool rle) {
  std::string out;
  Put8(out, 0);
  Put8(out, 0);
  // Image type 2 is true colour and 3 is grey; adding 8 makes them the run-length types 10 and 11.
  // The fields up to the descriptor byte make up the 18-byte header.
  Put8(out, (bits == 8 ? 3u : 2u) + (rle ? 8u : 0u));
  out.append(5, '\0');
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, image.width);
  Put16(out, image.height);
  Put8(out, static_cast<uint32_t>(bits));
  // Bit 0x20 declares the top row first, and the low bits give the number of alpha bits per pixel.
  // The row loop below must follow the same order.
  Put8(out, (topFirst ? 0x20u : 0u) | (bits == 32 ? 8u : 0u));
  std::vector<std::string> pixels;
  for (uint32_t row = 0; row < image.height; ++row) {
    const uint32_t y = topFirst ? row : image.height - 1 - row;
    for (uint32_t x = 0; x < image.width; ++x) pixels.push_back(StoredPixel(image.At(x, y), bits));
  }
  return out + (rle ? RunLengths(pixels) : Joined(pixels));
}

std::string TgaColourMappedFile(const TestImage& image) {
  std::string indices;
  const std::vector<uint32_t> colours = ColourIndices(image, indices);
  std::string out;
  Put8(out, 0);
  Put8(out, 1);
  Put8(out, 1);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(colours.size()));
  Put8(out, 32);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, image.width);
  Put16(out, image.height);
  Put8(out, 8);
  // Top row first with 8 alpha bits. The indices are in the image's own order, so they can be
  // appended after the map as they are.
  Put8(out, 0x20 | 8);
  for (uint32_t c : colours) out += StoredPixel(c, 32);
  return out + indices;
}

std::string BmpFile(const TestImage& image, int bits, bool topFirst) {
  std::string indices;
  const std::vector<uint32_t> colours = bits == 8 ? ColourIndices(image, indices) : std::vector<uint32_t>();
  const uint32_t bytes = static_cast<uint32_t>(bits) / 8;
  // Rounds up to a multiple of 4: five pixels of 24 bits take 15 bytes, and (15 + 3) & ~3 is 16,
  // so each row gets one byte of padding.
  const uint32_t rowBytes = (image.width * bytes + 3) & ~3u;
  const uint32_t dataSize = rowBytes * image.height;
  // The file header of 14 bytes and the info header of 40 come first, then four bytes for each
  // palette colour.
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(colours.size());
  std::string out = "BM";
  Put32(out, offset + dataSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, image.width);
  // A negative height declares the top row first. The unsigned subtraction wraps to its two's
  // complement, so a height of 2 is stored as 0xFFFFFFFE.
  Put32(out, topFirst ? 0u - image.height : image.height);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);
  Put32(out, dataSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, static_cast<uint32_t>(colours.size()));
  Put32(out, 0);
  // Low byte first, this stores blue, green, red and a zero, the order of a BMP palette entry.
  for (uint32_t c : colours) Put32(out, c & 0xFFFFFF);
  for (uint32_t row = 0; row < image.height; ++row) {
    const uint32_t y = topFirst ? row : image.height - 1 - row;
    for (uint32_t x = 0; x < image.width; ++x) {
      out += bits == 8 ? indices.substr(size_t{y} * image.width + x, 1) : StoredPixel(image.At(x, y), bits);
    }
    out.append(rowBytes - image.width * bytes, '\0');
  }
  return out;
}

std::string PngFile(const TestImage& image, int channels, int bitDepth, bool interlaced) {
  static const int kColourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                     PNG_COLOR_TYPE_RGB_ALPHA};
  const size_t rowSamples = size_t{image.width} * static_cast<size_t>(channels);
  std::vector<uint8_t> packed = PackRows(Channels(image, channels), rowSamples, bitDepth);
  const PngWrite w{image.width, image.height, kColourTypes[channels - 1], bitDepth, interlaced, nullptr, nullptr,
                   nullptr, nullptr};
  // Rounds the bits of a row up to whole bytes, matching the rows PackRows makes: 10 grey pixels
  // at depth 1 take (10 + 7) / 8 = 2 bytes.
  return EncodePng(w, packed, (rowSamples * static_cast<size_t>(bitDepth) + 7) / 8);
}

std::string PalettePngFile(const TestImage& image) {
  std::string indices;
  const std::vector<uint32_t> colours = ColourIndices(image, indices);
  std::vector<png_color> palette;
  std::vector<uint8_t> alphas;
  for (uint32_t c : colours) {
    palette.push_back(png_color{static_cast<png_byte>(R(c)), static_cast<png_byte>(G(c)), static_cast<png_byte>(B(c))});
    alphas.push_back(static_cast<uint8_t>(A(c)));
  }
  // An empty list is how WritePng is told to leave out the tRNS chunk.
  if (std::all_of(alphas.begin(), alphas.end(), [](uint8_t a) { return a == 255; })) alphas.clear();
  std::vector<uint8_t> packed(indices.begin(), indices.end());
  const PngWrite w{image.width, image.height, PNG_COLOR_TYPE_PALETTE, 8, false, &palette, &alphas, nullptr, nullptr};
  return EncodePng(w, packed, image.width);
}

std::string JpegFile(const TestImage& image, int quality, JpegKind kind) {
  const std::vector<uint8_t> samples = JpegSamples(image, kind);
  const int components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Cmyk ? 4 : 3;
  JpegWrite w{image.width, image.height, quality, kind, components, &samples, nullptr, 0};
  const bool written = WriteJpeg(w);
  std::string out = written ? std::string(reinterpret_cast<const char*>(w.buffer), w.size) : std::string();
  // libjpeg allocates its memory destination with malloc, hence free; the string already has its
  // own copy of the bytes.
  std::free(w.buffer);
  return out;
}

DdsPixelFormat DdsFourCC(const char* code) {
  DdsPixelFormat f;
  f.flags = 0x4;
  // Copies exactly four characters without a terminator, so code needs at least four. On a
  // little-endian machine Put32 later writes them back in the same order.
  std::memcpy(&f.fourCC, code, 4);
  return f;
}

DdsPixelFormat DdsMasks(uint32_t flags, uint32_t bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  DdsPixelFormat f;
  // Alpha-only formats, marked by 0x2, keep their flags as given even though their alpha mask is
  // set.
  f.flags = flags | (alpha && (flags & 0x2) == 0 ? 0x1u : 0u);
  f.bits = bits;
  f.masks[0] = red;
  f.masks[1] = green;
  f.masks[2] = blue;
  f.masks[3] = alpha;
  return f;
}

std::string DdsFile(const DdsPixelFormat& format, uint32_t width, uint32_t height, uint32_t mipCount,
                    const std::string& data, uint32_t caps2) {
  std::string out = "DDS ";
  Put32(out, 124);
  // The mip count flag is added only for a non-zero count. The fields from the 124 through the
  // last zeros add up to 124 bytes, so data starts at byte 128, after the magic.
  Put32(out, 0x1007 | (mipCount ? 0x20000u : 0u));
  Put32(out, height);
  Put32(out, width);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, mipCount);
  out.append(44, '\0');
  Put32(out, 32);
  Put32(out, format.flags);
  Put32(out, format.fourCC);
  Put32(out, format.bits);
  for (uint32_t mask : format.masks) Put32(out, mask);
  Put32(out, 0x1000);
  Put32(out, caps2);
  out.append(12, '\0');
  return out + data;
}

std::string DxtSolidBlock(const char* code, uint32_t argb) {
  std::string out;
  if (std::strcmp(code, "DXT3") == 0) {
    // DXT3 stores 4 bits of alpha per pixel, two pixels to a byte: alpha 0x80 becomes 8, and the
    // eight bytes are all 0x88.
    const uint32_t a4 = A(argb) >> 4;
    out.append(8, static_cast<char>(a4 | (a4 << 4)));
  } else if (std::strcmp(code, "DXT5") == 0) {
    // Both alpha endpoints are equal and the six index bytes are zero, so every pixel takes the
    // first endpoint.
    Put8(out, A(argb));
    Put8(out, A(argb));
    out.append(6, '\0');
  }
  Put16(out, Rgb565(argb));
  Put16(out, 0);
  // Zero indices make all sixteen pixels use the first colour, so the second endpoint has no
  // effect. This colour part is 8 bytes, and the DXT3 or DXT5 alpha before it makes 16.
  Put32(out, 0);
  return out;
}

}  // namespace testing_support
