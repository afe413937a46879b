// Cinematic path files: the input is a path file served from memory. It is loaded into one
// cinematic that lives as long as the process (files add up, as a mission's do, until more
// than 64 paths are known and it is reset); then every path is selected and played, from its
// start and from each of its points, aimed and not, for frames of uneven length past its end.
// A camera position or angle that is not finite, or a play that never ends, is a fault.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Kernel.h"
#include "engine/scene/Cinematic.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr const char* kFile = "paths.xml";
constexpr size_t kMostPaths = 64;
constexpr float kPlayTime = 2.0f;
// Frames of 0.1 to 0.7 seconds: the play ends well within this many.
constexpr int kMostFrames = 64;

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

CCinematic& Shared() {
  static CCinematic* cinematic = [] {
    g_Kernel->SetAssertHandler(Trap);
    return new CCinematic();
  }();
  return *cinematic;
}

bool Finite(const LevelCamera& c) {
  const float values[6] = {c.x, c.y, c.z, c.yaw, c.pitch, c.roll};
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

void PlayOut(CCinematic& cinematic) {
  LevelCamera camera;
  for (int frame = 0; cinematic.IsPlaying(); ++frame) {
    if (frame == kMostFrames) __builtin_trap();
    cinematic.Update(camera, 0.1 + 0.2 * (frame % 4));
    if (!Finite(camera)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CCinematic& cinematic = Shared();
  if (cinematic.Paths().size() > kMostPaths) cinematic.Reset();
  fuzzing::ServeFile(kFile, data, size);
  if (!cinematic.Load(kFile)) return 0;

  std::vector<std::string> names;
  for (const auto& [name, path] : cinematic.Paths()) names.push_back(name);
  for (const std::string& name : names) {
    cinematic.ResetAim();
    cinematic.SetPath(name.c_str());
    const auto points = static_cast<int32_t>(cinematic.CurrentPoints().size());
    cinematic.Play(kPlayTime);
    PlayOut(cinematic);
    cinematic.SetAim(CVector(1.0f, 2.0f, 3.0f));
    for (int32_t point = 0; point <= points + 1; ++point) {
      cinematic.PlayFromPoint(kPlayTime, point);
      PlayOut(cinematic);
    }
  }
  return 0;
}
