#include "brantor/TestHooks.h"

#include "brantor/CDevice.h"
#include "brantor/VideoConfig.h"
#include "platform/d3d/Device.h"

namespace {

int ReadBackBuffer(IRenderer* renderer, uint32_t* argb) {
  d3d::Device* device = renderer ? static_cast<CDevice*>(renderer)->LayerDevice() : nullptr;
  return device && !d3d::Failed(device->ReadBackBuffer(argb)) ? 1 : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const BrantelTestHooks* brantelTestHooks() {
  static const BrantelTestHooks hooks{&d3d::Testing(), &StandInVideoConfig(), &ReadBackBuffer};
  return &hooks;
}
