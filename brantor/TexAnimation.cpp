/*
 * Scales a phase from 0 to 1 onto the indices 0 to frames - 1 and cuts off the fraction.
 */
#include "brantor/TexAnimation.h"

#include <algorithm>

namespace {

double ClockPhase(int32_t frames, int32_t fps, int32_t loopMode, uint32_t clockMs, double& startTime) {
  const uint32_t n = static_cast<uint32_t>(frames);
  if (loopMode != 0) {
    // 8 frames at 10 fps last 800 ms, so clock 1000 gives phase 0.25 and index 1.
    const uint32_t period = n * 1000u / static_cast<uint32_t>(fps);
    if (period == 0) return 0.0;
    return static_cast<double>(clockMs % period) / period;
  }
  // Zero means not started yet.
  if (startTime == 0.0) startTime = clockMs;
  const double duration = n * 1000.0 / fps;
  return std::min(clockMs - startTime, duration) / duration;
}

}  // namespace

int32_t TexFrameIndex(int32_t frames, int32_t fps, int32_t loopMode, double time, uint32_t clockMs, double& startTime) {
  if (frames <= 0) return 0;
  const double t = time < 0.0 && fps > 0 ? ClockPhase(frames, fps, loopMode, clockMs, startTime) : time;
  if (t == -1.0) return 0;
  return static_cast<int32_t>((frames - 1) * std::clamp(t, 0.0, 1.0));
}
