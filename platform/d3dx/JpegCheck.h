#pragma once
// A bounded walk over the marker segments of a JPEG file, run before stb_image sees it:
// the stb_image of this system builds a Huffman table past its end when a table declares
// more than 256 codes, so such files are refused here.

#include <cstddef>
#include <cstdint>

namespace d3dx {

// False when a Huffman table declares more than 256 codes. Other damage is left to the
// decoder, which refuses it safely.
bool JpegHuffmanTablesFit(const uint8_t* data, size_t size);

}  // namespace d3dx
