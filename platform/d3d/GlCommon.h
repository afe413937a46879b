#pragma once
// OpenGL for the device layer's own sources; nothing outside platform/d3d includes this.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/d3d/TestControl.h"

namespace d3d {

// Every OpenGL call that changes pipeline state is counted, so tests can see what a change
// of Direct3D state cost.
inline void CountGl(uint64_t calls = 1) { Testing().counters.glStateCalls += calls; }

}  // namespace d3d
