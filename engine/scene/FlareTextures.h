#pragma once
// The lens-flare textures: the glow around the sun and the six flares thrown across the
// screen (the sixth is also the sun disc). They are process-wide, -1 until loaded; the lights
// server loads them when it is set up and releases them when it lets go of its resources.

#include "core/IRenderer.h"

inline constexpr int kFlareCount = 6;

struct FlareTextures {
  rend::TexHandle glow = rend::INVALID_HANDLE;
  rend::TexHandle flares[kFlareCount] = {rend::INVALID_HANDLE, rend::INVALID_HANDLE, rend::INVALID_HANDLE,
                                         rend::INVALID_HANDLE, rend::INVALID_HANDLE, rend::INVALID_HANDLE};
};

const FlareTextures& GetFlareTextures();

// The six flares from "data\fx\flare0.bmp" to "data\fx\flare5.bmp", then the glow, which is
// "data\fx\flare0.bmp" again. Textures still held from an earlier load are released first.
void LoadFlareTextures(IRenderer& renderer);
// The six flares, then the glow; every handle is -1 afterwards.
void ReleaseFlareTextures(IRenderer& renderer);
