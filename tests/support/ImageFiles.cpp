#include "support/ImageFiles.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <cstring>

namespace testing_support {

namespace {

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

void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// stb_image_write takes its channels in the order grey (or red), alpha or green, blue, alpha.
std::vector<unsigned char> StbChannels(const TestImage& image, int channels) {
  std::vector<unsigned char> bytes;
  for (uint32_t c : image.pixels) {
    const uint32_t values[4][4] = {{R(c)}, {R(c), A(c)}, {R(c), G(c), B(c)}, {R(c), G(c), B(c), A(c)}};
    for (int i = 0; i < channels; ++i) bytes.push_back(static_cast<unsigned char>(values[channels - 1][i]));
  }
  return bytes;
}

uint32_t Rgb565(uint32_t c) { return ((R(c) >> 3) << 11) | ((G(c) >> 2) << 5) | (B(c) >> 3); }

}  // namespace

TestImage TestImage::Solid(uint32_t width, uint32_t height, uint32_t argb) {
  return TestImage{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb)};
}

TestImage TestImage::Checker(uint32_t width, uint32_t height, uint32_t a, uint32_t b) {
  TestImage image = Solid(width, height, a);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) image.pixels[static_cast<size_t>(y) * width + x] = (x + y) % 2 ? b : a;
  }
  return image;
}

std::string TgaFile(const TestImage& image, int bits, bool topFirst) {
  std::string out;
  Put8(out, 0);
  Put8(out, 0);
  Put8(out, 2);
  out.append(5, '\0');
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, image.width);
  Put16(out, image.height);
  Put8(out, static_cast<uint32_t>(bits));
  Put8(out, (topFirst ? 0x20u : 0u) | (bits == 32 ? 8u : 0u));
  for (uint32_t row = 0; row < image.height; ++row) {
    const uint32_t y = topFirst ? row : image.height - 1 - row;
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.At(x, y);
      Put8(out, B(c));
      Put8(out, G(c));
      Put8(out, R(c));
      if (bits == 32) Put8(out, A(c));
    }
  }
  return out;
}

std::string BmpFile(const TestImage& image) {
  const uint32_t rowBytes = (image.width * 3 + 3) & ~3u;
  const uint32_t dataSize = rowBytes * image.height;
  std::string out = "BM";
  Put32(out, 54 + dataSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, image.width);
  Put32(out, image.height);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, dataSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (uint32_t row = 0; row < image.height; ++row) {
    const uint32_t y = image.height - 1 - row;
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.At(x, y);
      Put8(out, B(c));
      Put8(out, G(c));
      Put8(out, R(c));
    }
    out.append(rowBytes - image.width * 3, '\0');
  }
  return out;
}

std::string PngFile(const TestImage& image, int channels) {
  std::string out;
  const std::vector<unsigned char> bytes = StbChannels(image, channels);
  stbi_write_png_to_func(Append, &out, static_cast<int>(image.width), static_cast<int>(image.height), channels,
                         bytes.data(), static_cast<int>(image.width) * channels);
  return out;
}

std::string JpegFile(const TestImage& image, int quality) {
  std::string out;
  const std::vector<unsigned char> bytes = StbChannels(image, 3);
  stbi_write_jpg_to_func(Append, &out, static_cast<int>(image.width), static_cast<int>(image.height), 3, bytes.data(),
                         quality);
  return out;
}

DdsPixelFormat DdsFourCC(const char* code) {
  DdsPixelFormat f;
  f.flags = 0x4;
  std::memcpy(&f.fourCC, code, 4);
  return f;
}

DdsPixelFormat DdsMasks(uint32_t flags, uint32_t bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  DdsPixelFormat f;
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
    const uint32_t a4 = A(argb) >> 4;
    out.append(8, static_cast<char>(a4 | (a4 << 4)));
  } else if (std::strcmp(code, "DXT5") == 0) {
    Put8(out, A(argb));
    Put8(out, A(argb));
    out.append(6, '\0');
  }
  Put16(out, Rgb565(argb));
  Put16(out, 0);
  Put32(out, 0);
  return out;
}

}  // namespace testing_support
