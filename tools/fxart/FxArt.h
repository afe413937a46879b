#pragma once
// The sample effect textures, drawn procedurally: the six lens-flare textures (a soft glow,
// rings, a hexagonal aperture, a dot and the rayed sun disc), three ground sprites (a scorch
// mark, a rune circle, a soft shadow) and a mountain backdrop. Everything is deterministic,
// so the same build writes the same bytes.

#include <string>
#include <vector>

namespace fxart {

struct FxFile {
  std::string path;   // below the data folder, lower case, with slashes
  std::string bytes;  // the whole file
};

// "fx/flare0.bmp" to "fx/flare5.bmp" (24-bit BMP: the flares are added to the screen, so they
// need no alpha) and "models/sprites/scorch.tga", "rune.tga", "shadow.tga" (32-bit TGA with
// alpha), and the particle textures "fx/particles/glow.tga", "spark.tga", "smoke.tga" (white
// with alpha: the particle colours tint them), the mountain backdrop "env/bgmount.tga"
// (256 by 128, opaque), and the landscape's water caustics: the frames "tiles/caustic00.tga"
// to "caustic07.tga" (tiling, opaque) and their animated texture "tiles/caustic.shader".
std::vector<FxFile> SampleFxArt();

}  // namespace fxart
