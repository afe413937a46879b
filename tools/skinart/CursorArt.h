#pragma once
// The mouse pointers of the sample game: one cursor script below cursors/ per kind of pointer
// the client and the map windows load, each naming its own picture, drawn like the arrow: a
// coloured shape in a black outline. Deterministic, so the same build writes the same bytes.

#include <string>
#include <vector>

#include "tools/skinart/IconArt.h"
#include "tools/skinart/SkinArt.h"

namespace skinart {

// The cursor pictures, cursors/NAME.tga.
std::vector<Artwork> SampleCursorArt();
// The cursor scripts, cursors/NAME.cursor: picture, size and hot spot.
std::vector<PackedArtwork> SampleCursorScripts();

}  // namespace skinart
