#pragma once
// What a test that loads the plug-in may reach besides IRenderer: the device layer's switches
// and counters, and the back buffer's pixels. The configuration is the engine's own: tests
// set the variables of the EngineCfg of the Kernel they hand to the plug-in.

#include <cstdint>

#include "core/IRenderer.h"
#include "platform/d3d/TestControl.h"

struct BrantelTestHooks {
  d3d::TestControl* control;
  // Back-buffer pixels as 0xAARRGGBB, top row first; 0 when there is no device.
  int (*readBackBuffer)(IRenderer* renderer, uint32_t* argb);
  // A render state as the device holds it (what the renderer has sent); 0 without a device.
  int (*getRenderState)(IRenderer* renderer, uint32_t state, uint32_t* value);
  // Numbered screenshots start again from the first free name.
  void (*resetScreenshotCounter)();
};

extern "C" const BrantelTestHooks* brantelTestHooks();
using BrantelTestHooksFunc = const BrantelTestHooks* (*)();
