#pragma once
// The splash pictures of the sample game under splashes/: the loading screen's background,
// its fallback level picture (a mountain lake at dusk), the game's emblem, the progress bar,
// and the start screen's ring with the ten lights that mark each tenth of the loading.
// Drawn procedurally in the skin's steel and brass; deterministic, so the same build writes
// the same bytes.

#include <string>
#include <vector>

#include "tools/skinart/IconArt.h"

namespace skinart {

// What a splash file is and the size it is drawn at.
struct SplashFile {
  std::string name;  // below splashes/
  int width;
  int height;
};
// Every splash file the client loads, in its loading order.
const std::vector<SplashFile>& SplashFiles();

// The files, splashes/NAME: TGA pictures and, for the start screen, DDS textures.
std::vector<PackedArtwork> SampleSplashArt();

}  // namespace skinart
