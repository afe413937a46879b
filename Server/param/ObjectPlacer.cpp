/*
 * Holds the shared placer pointer, null until an implementation is installed.
 */
#include "Server/param/ObjectPlacer.h"

IObjectPlacer* g_ObjectPlacer = nullptr;
