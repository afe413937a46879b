/*
 * Decodes a TGA image held in memory into one encoded level. ReadTga parses and checks the header,
 * then fills the image information, which is where a header-only call stops. Otherwise a
 * PixelDecoder turns stored values into ARGB, directly or through the colour map, which has to be
 * loaded before the first pixel is decoded. The raw or the run-length reader calls it until the
 * pixel array is full, rows are put top first, and the result is encoded in the format chosen from
 * the header.
 */
#include "platform/d3dx/TgaFile.h"

#include <algorithm>
#include <vector>

#include "platform/d3dx/Argb.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/PixelFormat.h"

namespace d3dx {

namespace {

// An 18-byte header, then an identification field, the colour map and the pixels.
constexpr size_t kHeaderSize = 18;
// Kinds are 1 mapped, 2 true colour and 3 grey; adding 8 marks run-length packets, so type 9 is
// mapped and 11 is grey.
constexpr uint32_t kTypeMapped = 1;
constexpr uint32_t kTypeGrey = 3;
constexpr uint32_t kTypeRle = 8;
constexpr uint32_t kTopRowFirst = 0x20;
constexpr uint8_t kRunPacket = 0x80;

struct Header {
  uint32_t idLength, mapType, imageType, mapFirst, mapLength, mapBits, width, height, bits, descriptor;
};

Header ParseHeader(const uint8_t* d) {
  // The caller must have checked for 18 bytes. Bytes 8 to 11, the image origin, are skipped
  // because nothing here uses them.
  return Header{d[0], d[1], d[2], Load16(d + 3), Load16(d + 5), d[7], Load16(d + 12), Load16(d + 14), d[16], d[17]};
}

bool IsElementSize(uint32_t bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32; }
// Rounds up, so 15 bits take (15 + 7) / 8 = 2 bytes.
uint32_t ElementBytes(uint32_t bits) { return (bits + 7) / 8; }
bool IsMapped(const Header& h) { return (h.imageType & ~kTypeRle) == kTypeMapped; }
bool IsGrey(const Header& h) { return (h.imageType & ~kTypeRle) == kTypeGrey; }
// The size of what each pixel finally is: a colour map entry or the pixel itself.
uint32_t ColourBits(const Header& h) { return IsMapped(h) ? h.mapBits : h.bits; }

d3d::Result CheckHeader(const Header& h) {
  const uint32_t kind = h.imageType & ~kTypeRle;
  if (h.mapType > 1 || kind < 1 || kind > 3 || (h.imageType & ~(kTypeRle | 3)) != 0) {
    return ImageError("TGA: not an image file of a known kind");
  }
  // After this check mapType is 1 exactly when the pixels are indices, so ReadTga may test either
  // one.
  if (IsMapped(h) != (h.mapType == 1)) return ImageError("TGA: colour map and image type disagree");
  // For mapped images this is the index width; 8 or 16 keeps the table in LoadMap to at most 65536
  // entries.
  if (!IsElementSize(h.bits) || (IsMapped(h) && h.bits != 8 && h.bits != 16)) {
    return ImageError("TGA: unsupported bits per pixel");
  }
  if (IsMapped(h) && (!IsElementSize(h.mapBits) || h.mapLength == 0)) {
    return ImageError("TGA: unsupported colour map");
  }
  return CheckImageSize("TGA", h.width, h.height);
}

d3d::Format FormatOf(const Header& h) {
  switch (ColourBits(h)) {
    case 8:
      return d3d::FMT_L8;
    case 16:
      // The second byte of 16-bit grey is alpha and needs a format that keeps it; 5:5:5 colour is
      // widened to eight bits a channel.
      return IsGrey(h) ? d3d::FMT_A8L8 : d3d::FMT_X8R8G8B8;
    case 32:
      return d3d::FMT_A8R8G8B8;
    default:
      return d3d::FMT_X8R8G8B8;
  }
}

// One stored colour: grey, grey and alpha, 5:5:5 colour, or blue, green, red (and alpha).
uint32_t ColourOf(const uint8_t* p, uint32_t bits, bool grey) {
  switch (bits) {
    case 8:
      return MakeArgb(255, p[0], p[0], p[0]);
    case 15:
    case 16: {
      if (grey) return MakeArgb(p[1], p[0], p[0], p[0]);
      const uint32_t v = Load16(p);
      // Red is bits 10 to 14, green 5 to 9 and blue 0 to 4. Bit 15 is ignored and alpha is 255.
      return MakeArgb(255, WidenChannel(v, 0x7C00, 0), WidenChannel(v, 0x3E0, 0), WidenChannel(v, 0x1F, 0));
    }
    case 24:
      return MakeArgb(255, p[2], p[1], p[0]);
    default:
      return MakeArgb(p[3], p[2], p[1], p[0]);
  }
}

// Turns stored pixel values into colours: through the colour map, or directly.
class PixelDecoder {
 public:
  explicit PixelDecoder(const Header& h) : m_bits(h.bits), m_bytes(ElementBytes(h.bits)), m_grey(IsGrey(h)) {}

  // Indices outside the map read as opaque black.
  void LoadMap(const Header& h, const uint8_t* map) {
    // One entry for each value an index can take, 256 or 65536, so the lookup needs no range
    // check.
    m_map.assign(size_t{1} << h.bits, MakeArgb(255, 0, 0, 0));
    const uint32_t entryBytes = ElementBytes(h.mapBits);
    // Entries beyond the last possible index are dropped: with 8-bit indices, mapFirst 250 and
    // mapLength 10 store only entries 250 to 255.
    for (uint32_t i = 0; i < h.mapLength && h.mapFirst + i < m_map.size(); ++i) {
      m_map[h.mapFirst + i] = ColourOf(map + size_t{i} * entryBytes, h.mapBits, false);
    }
  }
  uint32_t Bytes() const { return m_bytes; }
  uint32_t operator()(const uint8_t* p) const {
    // An empty map means direct pixels; LoadMap always leaves at least 256 entries.
    if (m_map.empty()) return ColourOf(p, m_bits, m_grey);
    return m_map[m_bytes == 1 ? p[0] : Load16(p)];
  }

 private:
  uint32_t m_bits;
  uint32_t m_bytes;
  bool m_grey;
  std::vector<uint32_t> m_map;
};

bool ReadRaw(const uint8_t* data, size_t size, const PixelDecoder& decode, std::vector<uint32_t>& out) {
  // Dividing avoids an overflowing product and ignores a partial last pixel: 10 bytes hold three
  // 3-byte pixels.
  if (size / decode.Bytes() < out.size()) return false;
  for (size_t i = 0; i < out.size(); ++i) out[i] = decode(data + i * decode.Bytes());
  return true;
}

// Packets of a count byte and pixels: a run repeats one pixel, a raw packet holds each.
// Packets may cross the ends of rows.
bool ReadRle(const uint8_t* data, size_t size, const PixelDecoder& decode, std::vector<uint32_t>& out) {
  const size_t bytes = decode.Bytes();
  size_t at = 0;
  for (size_t i = 0; i < out.size();) {
    if (at >= size) return false;
    const uint8_t packet = data[at++];
    // The low seven bits hold the count less one, so 0x83 is a run of 4. With two pixels left it
    // is cut to 2, which keeps the writes inside out; the count is at least 1, so the loop always
    // advances.
    const size_t count = std::min<size_t>((packet & 0x7F) + 1, out.size() - i);
    const size_t stored = (packet & kRunPacket) ? 1 : count;
    // Only the pixels that will be used must be present. at never exceeds size, so the subtraction
    // cannot wrap.
    if ((size - at) / bytes < stored) return false;
    for (size_t k = 0; k < count; ++k) out[i + k] = decode(data + at + ((packet & kRunPacket) ? 0 : k * bytes));
    at += stored * bytes;
    i += count;
  }
  return true;
}

void FlipRows(ArgbImage& image) {
  // Stopping at half swaps each pair once: of 5 rows, 0 and 4 then 1 and 3 change places, and row
  // 2 stays.
  for (uint32_t y = 0; y < image.height / 2; ++y) {
    auto top = image.pixels.begin() + static_cast<ptrdiff_t>(size_t{y} * image.width);
    auto bottom = image.pixels.begin() + static_cast<ptrdiff_t>(size_t{image.height - 1 - y} * image.width);
    std::swap_ranges(top, top + image.width, bottom);
  }
}

}  // namespace

d3d::Result ReadTga(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info) {
  if (size < kHeaderSize) return ImageError("TGA: header is cut short");
  const Header h = ParseHeader(data);
  const d3d::Result result = CheckHeader(h);
  if (d3d::Failed(result)) return result;
  const size_t mapOffset = kHeaderSize + h.idLength;
  const size_t pixelOffset = mapOffset + size_t{h.mapType ? h.mapLength : 0u} * ElementBytes(h.mapBits);
  // This also keeps size - pixelOffset below from wrapping. A header-only call fails here too when
  // the map is incomplete.
  if (pixelOffset > size) return ImageError("TGA: colour map is cut short");
  const d3d::Format format = FormatOf(h);
  // info is already filled if the pixel data later proves short; image is assigned only on
  // success.
  info = ImageInfo{h.width, h.height, 1, format, IFF_TGA};
  if (headerOnly) return d3d::OK;

  PixelDecoder decode(h);
  if (IsMapped(h)) decode.LoadMap(h, data + mapOffset);
  ArgbImage argb(h.width, h.height);
  const bool read = (h.imageType & kTypeRle) ? ReadRle(data + pixelOffset, size - pixelOffset, decode, argb.pixels)
                                             : ReadRaw(data + pixelOffset, size - pixelOffset, decode, argb.pixels);
  if (!read) return ImageError("TGA: pixel data is cut short");
  if (!(h.descriptor & kTopRowFirst)) FlipRows(argb);
  image = LevelImage{format, h.width, h.height, {EncodeLevel(format, argb)}};
  return d3d::OK;
}

}  // namespace d3dx
