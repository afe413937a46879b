// The game view's actions that the default bindings name (modes, picking and orders, the
// camera, key actions, chat, cinematics). Until the part of the view that carries one out
// fills it in, an action takes its impulse and does nothing.
#include "viskor/client/CVokaris.h"

int CVokaris::OnInterfaceAction(int32_t, char, const int32_t*) { return 1; }
