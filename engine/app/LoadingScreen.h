#pragma once
// The pictures and texts of the two loading screens the application draws while a level or
// the item servers load (vokApplication::DrawLoadingScreen and DrawLoadingDots). The game
// fills them. A picture handle of -1 draws its element untextured where the element is always
// drawn (level picture, progress bar, dots) and leaves optional elements (background, logo)
// out.

#include <cstdint>

#include "core/IRenderer.h"
#include "core/stringW.h"

struct LoadingScreenResources {
  static constexpr int32_t kDotCount = 10;

  rend::TexHandle background = -1;
  // Square picture at the top left.
  rend::TexHandle logo = -1;
  rend::TexHandle progressBar = -1;
  // Shown when no level picture is set.
  rend::TexHandle fallbackLevelPicture = -1;
  // Background of the dots screen, and one picture per tenth of progress.
  rend::TexHandle dotsRing = -1;
  rend::TexHandle dots[kDotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // The current level's texts; an empty title shows the level file name.
  CStrW title;
  CStrW subtitle;
  CStrW hint;
  // Released by the application's destructor.
  rend::TexHandle levelPicture = -1;
};
