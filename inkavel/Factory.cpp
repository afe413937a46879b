#include "core/Kernel.h"
#include "inkavel/CInput.h"

// The input plug-in's one export. The thread starts later, in Create.
extern "C" __attribute__((visibility("default"))) IInput* createIInput(Kernel* kernel) {
  g_Kernel = kernel;
  return CInput::New();
}
