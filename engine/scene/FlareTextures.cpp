/*
 * Keeps one process-wide set of flare texture handles, which loading fills through the renderer
 * after releasing the old set, and which releasing resets to the invalid handle.
 */
#include "engine/scene/FlareTextures.h"

#include <cstdio>

namespace {

// Flags 2: mip-mapped, as for model textures.
constexpr unsigned kFlareTextureFlags = 2;

FlareTextures g_flares;

CStr FlareFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof(name), "data\\fx\\flare%d.bmp", number);
  return CStr(name);
}

void Release(IRenderer& renderer, rend::TexHandle& texture) {
  if (texture != rend::INVALID_HANDLE) renderer.ReleaseTexture(texture);
  texture = rend::INVALID_HANDLE;
}

}  // namespace

const FlareTextures& GetFlareTextures() { return g_flares; }

void LoadFlareTextures(IRenderer& renderer) {
  ReleaseFlareTextures(renderer);
  for (int k = 0; k < kFlareCount; ++k) g_flares.flares[k] = renderer.AddTexture(FlareFileName(k), kFlareTextureFlags);
  // A second AddTexture for the same file, as the release below hands back the glow and flares[0]
  // separately.
  g_flares.glow = renderer.AddTexture(FlareFileName(0), kFlareTextureFlags);
}

void ReleaseFlareTextures(IRenderer& renderer) {
  for (rend::TexHandle& flare : g_flares.flares) Release(renderer, flare);
  Release(renderer, g_flares.glow);
}
