#pragma once
// Which frame entry of a texture is shown: the caller's phase, or the engine clock for
// textures with a frame rate.

#include <cstdint>

// time: the caller's phase, clamped to [0, 1], with -1.0 exactly meaning the first entry; a
// negative time on a texture with a positive frame rate runs on clockMs instead: loop modes
// 1 and 2 cycle with a period of frames x 1000 / fps ms, mode 0 runs once from startTime,
// which the first clocked call sets. Looping never reaches the last entry (the phase stays
// below 1), and a period that rounds to 0 ms shows the first entry.
int32_t TexFrameIndex(int32_t frames, int32_t fps, int32_t loopMode, double time, uint32_t clockMs, double& startTime);
