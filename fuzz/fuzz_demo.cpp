// Demo files read from memory and played: the first byte picks the playback speed, the rest
// is the file. The player lives as long as the process; each run loads anew and plays a few
// frames of growing length, so that a lap ends now and then.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/DemoPlayer.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr int kFrames = 8;

struct State {
  DemoPlayer player;
  ViewCamera camera;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  State& state = fuzzing::Kept<State>();
  g_Kernel->GetEngineCfg().m_demoPlaybackSpeed.SetInt(data[0] * 8 - 16);
  fuzzing::ServeFile("flight.dem", data + 1, size - 1);
  state.player.Load("flight.dem");
  for (int frame = 0; frame < kFrames; ++frame) state.player.Update(state.camera, 0.05 * frame);
  return 0;
}
