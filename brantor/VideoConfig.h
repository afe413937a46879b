#pragma once
// The seam through which the renderer reads the engine configuration, at every use.
//
// The engine's configuration record (EngineCfg, reached through Kernel::m_engineCfg) does
// not exist yet. Until it does, the values come from the plug-in's own record below, which
// starts at the engine's defaults and which tests (and a program without a configuration)
// may change. When the record lands, ReadVideoConfig reads its variables instead.

#include "core/IRenderer.h"

class Kernel;

rend::VideoConfig ReadVideoConfig(const Kernel* kernel);

// The record used while the Kernel carries no engine configuration.
rend::VideoConfig& StandInVideoConfig();
