#pragma once
// Texel data handed to UploadTexImage, converted into a locked texture level.

#include <cstdint>

#include "core/IRenderer.h"
#include "platform/d3d/D3dTypes.h"

// Writes width x height texels at bits (rows pitch bytes apart) from pixels, whose rows are
// sourceWidth elements long. TDF_ARGB_BLOCK copies width x height words as one block from
// bits, whatever the pitch, and only into 32-bit textures. False, with nothing written, for
// the pairs of texture format and source layout that are not converted.
bool ConvertTexUpload(d3d::Format format, rend::TexDynFormat source, const uint8_t* pixels, uint32_t sourceWidth,
                      uint32_t width, uint32_t height, uint8_t* bits, int pitch);
