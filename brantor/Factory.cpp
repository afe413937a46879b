#include <new>

#include "brantor/CDevice.h"
#include "core/Kernel.h"

// The renderer plug-in's one export. The object's memory comes from the Kernel's hooks, so
// the program may free it as well as the plug-in.
extern "C" __attribute__((visibility("default"))) IRenderer* createIRenderer(Kernel* kernel) {
  g_Kernel = kernel;
  if (!kernel) return nullptr;
  void* memory = kernel->m_fnAlloc(sizeof(CDevice), nullptr, 0);
  if (!memory) return nullptr;
  return new (memory) CDevice(kernel);
}
