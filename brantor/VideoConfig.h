#pragma once
// The seam through which the renderer reads the engine configuration, at every use: a
// snapshot of the variables it needs, taken from the Kernel's EngineCfg.
//
// The plug-in links the engine base only, never the engine core. The record is reached
// through the Kernel's virtual GetEngineCfg and read with CVar's inline getters, so nothing
// here needs a symbol of the core.

#include "core/IRenderer.h"

class Kernel;

// Without a Kernel, the renderer's own defaults.
rend::VideoConfig ReadVideoConfig(Kernel* kernel);

// The one variable every draw reads: a full snapshot per draw would cost more than the draw.
bool ReadRenderToNull(Kernel* kernel);
