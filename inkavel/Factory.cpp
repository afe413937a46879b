#include "core/Kernel.h"

class IInput;

// The input plug-in's one export; the device arrives with the input driver itself.
extern "C" __attribute__((visibility("default"))) IInput* createIInput(Kernel* kernel) {
  g_Kernel = kernel;
  return nullptr;
}
