#pragma once
// The module that writes surfaces to uncompressed true-colour TGA files, top row first: the
// pixels of the five formats a back buffer usually has are written as they are stored (16-bit
// channels widened without refilling their low bits); any other format is written as 32-bit
// colour with alpha. A file is written beside its name and renamed over it once complete, so a
// failed write leaves no part of a picture behind.

#include "core/stringvok.h"
#include "platform/d3d/D3dTypes.h"

namespace d3d {
class Device;
class Surface;
}  // namespace d3d

// The surface scaled with point filtering to width x height (-1 for its own width or height).
d3d::Result SaveSurfaceToTGAFile(d3d::Device* device, const char* fileName, d3d::Surface* surface, int width,
                                 int height);

// Render target 0 to a file; without a name to "screen%05u.tga" in the working folder, the
// first number from 0 that names no file, then one more at each call without looking. written
// receives the name used.
d3d::Result CaptureScreenToFile(d3d::Device* device, const char* fileName, int width, int height, CStr& written);

// Numbering starts again from 0, looking for the first free name.
void ResetScreenshotCounter();
