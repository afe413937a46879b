#include "core/Kernel.h"

class IRenderer;

// The renderer plug-in's one export; the device arrives with the renderer itself.
extern "C" __attribute__((visibility("default"))) IRenderer* createIRenderer(Kernel* kernel) {
  g_Kernel = kernel;
  return nullptr;
}
