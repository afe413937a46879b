#pragma once
// Test programs that draw run Mesa's software rasterizer on the test's own thread: its
// worker threads would outlive the tests and stop LeakSanitizer's check at exit, and one
// thread is plenty for frames of a few thousand pixels. Call before the first device.

#include <cstdlib>

namespace headless_gl {

inline void UseSingleThreadedRasterizer() { setenv("LP_NUM_THREADS", "0", 0); }

}  // namespace headless_gl
