#pragma once
// Switches and counters through which tests steer and watch the device layer. OpenGL never
// loses its context, so a device loss is simulated here; the counters show what reached the
// layer and how many OpenGL calls it made for it. Plain data only: a test that loads the
// renderer plug-in reaches the plug-in's copy through the plug-in's test export.

#include <cstdint>

#include "platform/d3d/D3dTypes.h"

namespace d3d {

struct CallCounters {
  uint64_t renderStates = 0;
  uint64_t stageStates = 0;
  uint64_t samplerStates = 0;
  uint64_t textures = 0;
  uint64_t streams = 0;
  uint64_t indices = 0;
  uint64_t fvfs = 0;
  uint64_t transforms = 0;
  uint64_t lights = 0;
  uint64_t draws = 0;
  uint64_t gammaRamps = 0;
  // Images presented through the tone pass, the display having taken no gamma ramp.
  uint64_t tonePasses = 0;
  uint64_t npatchModes = 0;
  // OpenGL calls made to change pipeline state (uniforms included).
  uint64_t glStateCalls = 0;
  // Fixed-function program variants compiled.
  uint64_t variants = 0;
};

struct TestControl {
  // Set to 1 to lose the device at its next cooperative-level test or present.
  int32_t loseDevice = 0;
  // How many cooperative-level tests report the device lost before it may be reset.
  int32_t lostChecks = 1;
  // The next resets that fail (with the device-lost code) before one succeeds.
  int32_t failResets = 0;
  // AND-ed into the device capability bits that the layer reports.
  uint32_t devCapsMask = 0xFFFFFFFFu;
  // Formats the format checks refuse, as if the hardware lacked them.
  static constexpr int kMaxRefused = 16;
  uint32_t refusedFormats[kMaxRefused] = {};
  int32_t refusedCount = 0;
  // The next buffer creations that fail, as if video memory had run out.
  int32_t failBufferCreations = 0;
  // The next texture creations that fail in the same way.
  int32_t failTextureCreations = 0;
  // The next depth-stencil surface creations that fail in the same way.
  int32_t failSurfaceCreations = 0;
  // The next vertex and index buffer locks that fail, as a driver that has lost its memory.
  int32_t failBufferLocks = 0;
  // Set to 1 to draw with the general fixed-function program, which reads every state from
  // its uniforms, instead of the variant made for the states in force: tests compare the two.
  int32_t generalProgram = 0;
  CallCounters counters;
  // Vertex and index buffers alive now, whoever holds them.
  int64_t liveBuffers = 0;
  // The last gamma ramp the device was given, applied to the display or not.
  GammaRamp gammaRamp;
  // Set to 1 to have the display refuse gamma ramps, as a driver without them does.
  int32_t refuseDisplayGamma = 0;
};

// The layer's one control block.
TestControl& Testing();

}  // namespace d3d
