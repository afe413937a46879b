/*
 * Hands out one static table of functions, whose device wrappers turn a layer result into 1 for
 * success and 0 for a failure or a missing device.
 */
#include "brantor/TestHooks.h"

#include "brantor/CDevice.h"
#include "brantor/Screenshot.h"
#include "platform/d3d/Device.h"

namespace {

// The cast is unchecked, so a renderer that is not null must be a CDevice.
d3d::Device* LayerDevice(IRenderer* renderer) {
  return renderer ? static_cast<CDevice*>(renderer)->LayerDevice() : nullptr;
}

int ReadBackBuffer(IRenderer* renderer, uint32_t* argb) {
  d3d::Device* device = LayerDevice(renderer);
  return device && !d3d::Failed(device->ReadBackBuffer(argb)) ? 1 : 0;
}

int GetRenderState(IRenderer* renderer, uint32_t state, uint32_t* value) {
  d3d::Device* device = LayerDevice(renderer);
  return device && !d3d::Failed(device->GetRenderState(state, value)) ? 1 : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const BrantelTestHooks* brantelTestHooks() {
  static const BrantelTestHooks hooks{&d3d::Testing(), &ReadBackBuffer, &GetRenderState,
                                        &ResetScreenshotCounter};
  return &hooks;
}
