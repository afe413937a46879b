#pragma once
// Names of formats and result codes as the renderer's messages print them.

#include "core/stringvok.h"
#include "platform/d3d/D3dTypes.h"

// The format's name without its family prefix, "unknown" for any format not in the list.
CStr getD3dFmtStr(d3d::Format format);
// The result's name, "unknown" for any code not in the list.
CStr getD3dErrorStr(d3d::Result result);
// Bits per pixel of a back-buffer format, 0 for any other.
int getD3dFmtBits(d3d::Format format);
