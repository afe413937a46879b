// Image decoders and animated texture description files. An input that starts with the
// description comment is read as a description: parsed through the engine's XML handle from
// a file held in memory, its keys read and every frame name of its pattern made. Any other
// input is an image file behind one byte of options: its header is read, it is made into a
// texture image with the filters, size and format the options pick, and its top level is
// copied into a small surface of another format and back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "brantor/TexShaderFile.h"
#include "core/FileStream.h"
#include "core/Kernel.h"
#include "fuzz/FuzzInput.h"
#include "core/XmlHandle.h"
#include "core/ref_ptr.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/PixelFormat.h"
#include "platform/d3dx/SurfaceCopy.h"
#include "platform/d3dx/TextureLoader.h"

namespace {

const d3d::Format kFormats[] = {d3d::FMT_UNKNOWN,  d3d::FMT_A8R8G8B8, d3d::FMT_X8R8G8B8, d3d::FMT_R5G6B5,
                                d3d::FMT_A1R5G5B5, d3d::FMT_A4R4G4B4, d3d::FMT_L8,       d3d::FMT_A8L8,
                                d3d::FMT_DXT1,     d3d::FMT_DXT3,     d3d::FMT_DXT5,     d3d::FMT_A8};
const uint32_t kFilters[] = {d3dx::FILTER_NONE, d3dx::FILTER_POINT, d3dx::FILTER_TRIANGLE, d3dx::FILTER_BOX};
const uint32_t kSizes[] = {d3dx::DEFAULT, d3dx::DEFAULT_NONPOW2, 5, 16};
constexpr uint64_t kMaxFuzzPixels = 256 * 256;

size_t Description(const uint8_t* data, std::size_t size) {
  static fuzzing::MemoryFile input;
  if (!input.Hold(data, size)) return 0;
  ref_ptr<XmlHandle> xml(NewXmlHandle());
  ref_ptr<RawFile> file(new RawFile(input.Path(), cmn::FILE_MODE_READ, true));
  if (!xml->Load(file.get())) return std::string(xml->GetError()).size();
  const TexShaderDesc desc = ReadTexShaderDesc(*xml);
  const TexFramePattern pattern(desc.frame);
  size_t seen = static_cast<size_t>(desc.fps) + static_cast<size_t>(desc.loopMode);
  for (int number = 0; number < pattern.Count(); ++number) seen += static_cast<size_t>(pattern.Name(number).length());
  return seen;
}

// Level 0 into a 7 x 5 surface of another format (a DXT one among them) and back.
size_t CopyAround(const d3dx::LevelImage& image, uint8_t options) {
  std::vector<uint8_t> level = image.levels[0];
  const auto source =
      d3dx::SurfaceRef::Memory(image.format, image.width, image.height,
                               static_cast<int>(d3dx::PackedPitch(image.format, image.width)), level.data());
  const d3d::Format smallFormat = kFormats[1 + options % (std::size(kFormats) - 1)];
  std::vector<uint8_t> small(d3dx::LevelSize(smallFormat, 7, 5));
  const auto target =
      d3dx::SurfaceRef::Memory(smallFormat, 7, 5, static_cast<int>(d3dx::PackedPitch(smallFormat, 7)), small.data());
  const uint32_t filter = kFilters[options % std::size(kFilters)];
  size_t seen = d3d::Failed(d3dx::LoadSurfaceFromSurface(target, nullptr, source, nullptr, filter)) ? 0 : small.size();
  const d3dx::Rect corner{0, 0, static_cast<int32_t>(std::min(image.width, 3u)),
                          static_cast<int32_t>(std::min(image.height, 3u))};
  if (!d3d::Failed(d3dx::LoadSurfaceFromSurface(source, &corner, target, nullptr, filter))) seen += level.size();
  return seen;
}

size_t Image(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  ++data;
  --size;
  d3dx::ImageInfo info;
  const bool known = !d3d::Failed(d3dx::GetImageInfoFromFileInMemory(data, size, &info));
  // Large images only cost time: their headers, not their pixels, are what can go wrong.
  if (known && uint64_t{info.Width} * info.Height > kMaxFuzzPixels) return info.Width;
  size_t seen = known ? info.Width + info.Height : 0;
  d3dx::TextureRequest request;
  request.filter = kFilters[options & 3];
  request.mipFilter = kFilters[(options >> 2) & 3];
  request.width = request.height = kSizes[(options >> 4) & 3];
  request.mipLevels = (options & 0x40) ? 1 : d3dx::DEFAULT;
  request.format = kFormats[(options >> 3) % std::size(kFormats)];
  request.maxSize = 64;
  d3dx::LevelImage image;
  if (d3d::Failed(d3dx::PrepareTextureImage(data, size, request, image, &info))) return seen;
  for (const std::vector<uint8_t>& level : image.levels) seen += level.size();
  return seen + CopyAround(image, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance();
  volatile size_t seen = IsTexShaderStart(data, size) ? Description(data, size) : Image(data, size);
  (void)seen;
  return 0;
}
