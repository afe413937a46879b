#include "engine/scene/PatchStrips.h"

int BuildPatchStripIndices(uint16_t* out, int n) {
  int written = 0;
  int c = 0;
  for (int patch = 0; patch < kPatchesPerStrip; ++patch) {
    for (int row = 0; row < n; ++row) {
      const int r = c;
      for (int v = r; v <= r + n; ++v) {
        out[written++] = static_cast<uint16_t>(v + n + 1);
        out[written++] = static_cast<uint16_t>(v);
        c = v + 1;
      }
      // The degenerate link into the next row.
      out[written++] = static_cast<uint16_t>(r + n);
      out[written++] = static_cast<uint16_t>(r + 2 * n + 2);
    }
    // The last index becomes the next patch's first, joining the patches into one strip.
    out[written - 1] = static_cast<uint16_t>(c + 2 * n + 2);
    c += n + 1;
  }
  return written / kPatchesPerStrip;
}
