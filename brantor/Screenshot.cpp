/*
 * Turns a device surface into a TGA file in three steps: SurfaceSource makes the pixels readable,
 * the d3dx copy scales and converts them into a Scratch picture, and the pixel writer chosen from
 * kLayouts packs each row for the file. CaptureScreenToFile runs the same path for render target 0
 * after settling on a name. Between calls only the screenshot counter is kept.
 */
#include "brantor/Screenshot.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "brantor/SurfaceSource.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/Surface.h"
#include "platform/d3dx/PixelFormat.h"

namespace {

// A numbered screenshot's name; counts up for the whole run.
unsigned g_screenshotCounter = 0;

constexpr size_t kMaxFileName = 259;
constexpr size_t kFileBuffer = 65536;
constexpr uint8_t kTopRowFirst = 0x20;
constexpr d3d::Result kWriteFailed = d3d::ERR_NOTAVAILABLE;
// TGA sizes are 16-bit.
constexpr int kMaxSide = 0xFFFF;

// Joins the two bytes low byte first, so p needs no alignment and the machine's byte order does
// not matter.
uint32_t Word(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }

void WriteBgra(const uint8_t* p, uint8_t* out) { std::memcpy(out, p, 4); }
// Also serves X8R8G8B8: the fourth source byte is left out and the caller's source step skips it.
void WriteBgr(const uint8_t* p, uint8_t* out) { std::memcpy(out, p, 3); }

// The six green bits keep one more bit than red and blue: 0xFFFF becomes blue 0xF8, green 0xFC,
// red 0xF8.
void WriteR5G6B5(const uint8_t* p, uint8_t* out) {
  const uint32_t w = Word(p);
  out[0] = static_cast<uint8_t>((w & 0x1F) << 3);
  out[1] = static_cast<uint8_t>((w >> 3) & 0xFC);
  out[2] = static_cast<uint8_t>((w >> 8) & 0xF8);
}

void WriteX1R5G5B5(const uint8_t* p, uint8_t* out) {
  const uint32_t w = Word(p);
  out[0] = static_cast<uint8_t>((w & 0x1F) << 3);
  out[1] = static_cast<uint8_t>((w >> 2) & 0xF8);
  out[2] = static_cast<uint8_t>((w >> 7) & 0xF8);
}

// The single alpha bit becomes 0xFF or 0, as a fourth byte after the three colours.
void WriteA1R5G5B5(const uint8_t* p, uint8_t* out) {
  WriteX1R5G5B5(p, out);
  out[3] = (Word(p) & 0x8000) ? 0xFF : 0;
}

void WriteX4R4G4B4(const uint8_t* p, uint8_t* out) {
  const uint32_t w = Word(p);
  out[0] = static_cast<uint8_t>((w & 0x0F) << 4);
  out[1] = static_cast<uint8_t>(w & 0xF0);
  out[2] = static_cast<uint8_t>((w >> 4) & 0xF0);
}

// Full alpha 0xF is stored as 0xF0, widened in the same way as the colours.
void WriteA4R4G4B4(const uint8_t* p, uint8_t* out) {
  WriteX4R4G4B4(p, out);
  out[3] = static_cast<uint8_t>((Word(p) >> 8) & 0xF0);
}

// The writer must store exactly bits / 8 bytes, because WriteTga spaces the output pixels by that
// amount.
struct TgaLayout {
  d3d::Format format;
  uint8_t bits;  // per pixel in the file
  uint32_t sourceBytes;
  void (*write)(const uint8_t* pixel, uint8_t* out);
};

// The first entry also takes every format not listed, converted to it first.
const TgaLayout kLayouts[] = {
    {d3d::FMT_A8R8G8B8, 32, 4, WriteBgra},     {d3d::FMT_X8R8G8B8, 24, 4, WriteBgr},
    {d3d::FMT_R8G8B8, 24, 3, WriteBgr},        {d3d::FMT_R5G6B5, 24, 2, WriteR5G6B5},
    {d3d::FMT_X1R5G5B5, 24, 2, WriteX1R5G5B5}, {d3d::FMT_A1R5G5B5, 32, 2, WriteA1R5G5B5},
    {d3d::FMT_X4R4G4B4, 24, 2, WriteX4R4G4B4}, {d3d::FMT_A4R4G4B4, 32, 2, WriteA4R4G4B4},
};

// The result's format may differ from the one asked for, so the caller must convert to
// layout.format before using its writer.
const TgaLayout& LayoutFor(d3d::Format format) {
  for (const TgaLayout& layout : kLayouts) {
    if (layout.format == format) return layout;
  }
  return kLayouts[0];
}

// The picture in the layout's format, in memory.
struct Scratch {
  uint32_t width;
  uint32_t height;
  int pitch;
  std::vector<uint8_t> bits;
};

// Type 2 is uncompressed true colour. Sizes are stored low byte first, so a width of 300 gives
// 0x2C, 0x01; both sides must already fit in 16 bits.
bool WriteTga(std::FILE* file, const TgaLayout& layout, const Scratch& picture) {
  uint8_t header[18] = {};
  header[2] = 2;
  header[12] = static_cast<uint8_t>(picture.width & 0xFF);
  header[13] = static_cast<uint8_t>(picture.width >> 8);
  header[14] = static_cast<uint8_t>(picture.height & 0xFF);
  header[15] = static_cast<uint8_t>(picture.height >> 8);
  header[16] = layout.bits;
  header[17] = kTopRowFirst;
  if (std::fwrite(header, sizeof header, 1, file) != 1) return false;
  const size_t outBytes = layout.bits / 8;
  // File rows have no padding, unlike the source rows, which are pitch bytes apart.
  std::vector<uint8_t> row(picture.width * outBytes);
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* source = picture.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.pitch);
    for (uint32_t x = 0; x < picture.width; ++x) layout.write(source + x * layout.sourceBytes, &row[x * outBytes]);
    if (!row.empty() && std::fwrite(row.data(), row.size(), 1, file) != 1) return false;
  }
  return true;
}

// Written whole beside the target, then renamed over it.
d3d::Result WriteTgaFile(const char* fileName, const TgaLayout& layout, const Scratch& picture) {
  const std::string temporary = std::string(fileName) + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return kWriteFailed;
  // The stream uses this memory until fclose, so the buffer must outlive it, and it must be set
  // before the first write.
  std::vector<char> buffer(kFileBuffer);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  const bool written = WriteTga(file, layout, picture);
  // Closing flushes the last buffered bytes, so a full disk may show only here; the file is closed
  // even when writing failed.
  const bool closed = std::fclose(file) == 0;
  if (written && closed && std::rename(temporary.c_str(), fileName) == 0) return d3d::OK;
  std::remove(temporary.c_str());
  return kWriteFailed;
}

CStr NumberedName(unsigned number) { return CStr::format_("screen%05u.tga", number); }

// If numbers 0 and 1 are taken, the first unnamed call returns number 2 and leaves the counter at
// 3, which later calls use without looking.
CStr ScreenshotName(const char* fileName) {
  if (fileName && *fileName) return CStr(std::string(fileName).substr(0, kMaxFileName).c_str());
  if (g_screenshotCounter != 0) return NumberedName(g_screenshotCounter++);
  CStr name;
  std::error_code error;
  do {
    name = NumberedName(g_screenshotCounter++);
  } while (std::filesystem::exists(name.c_str(), error));
  return name;
}

}  // namespace

d3d::Result SaveSurfaceToTGAFile(d3d::Device* device, const char* fileName, d3d::Surface* surface, int width,
                                 int height) {
  if (!device || !fileName || !surface) return d3d::ERR_INVALIDCALL;
  SurfaceSource source;
  d3d::Result result = source.Read(*device, *surface);
  if (d3d::Failed(result)) return result;
  const int w = width == -1 ? static_cast<int>(source.Desc().Width) : width;
  const int h = height == -1 ? static_cast<int>(source.Desc().Height) : height;
  // Tested after -1 was replaced, so an empty or oversized surface is refused as well.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return d3d::ERR_INVALIDCALL;
  const TgaLayout& layout = LayoutFor(source.Desc().format);
  Scratch picture{static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0, {}};
  picture.pitch = static_cast<int>(d3dx::PackedPitch(layout.format, picture.width));
  picture.bits.resize(d3dx::LevelSize(layout.format, picture.width, picture.height));
  // The target points into picture.bits, which must not be resized after this.
  const d3dx::SurfaceRef target =
      d3dx::SurfaceRef::Memory(layout.format, picture.width, picture.height, picture.pitch, picture.bits.data());
  result = d3dx::LoadSurfaceFromSurface(target, nullptr, source.Ref(), nullptr, d3dx::FILTER_POINT);
  if (d3d::Failed(result)) return result;
  return WriteTgaFile(fileName, layout, picture);
}

d3d::Result CaptureScreenToFile(d3d::Device* device, const char* fileName, int width, int height, CStr& written) {
  if (!device) return d3d::ERR_INVALIDCALL;
  d3d::Surface* target = nullptr;
  const d3d::Result result = device->GetRenderTarget(0, &target);
  if (d3d::Failed(result)) return result;
  // Set before saving, so the caller gets the name even when the save fails, and a number once
  // taken is not given back.
  written = ScreenshotName(fileName);
  const d3d::Result saved = SaveSurfaceToTGAFile(device, written.c_str(), target, width, height);
  target->Release();
  return saved;
}

void ResetScreenshotCounter() { g_screenshotCounter = 0; }
