#pragma once
// Animated texture description files: the 19 bytes "<!-- VOK_SHADER -->", then an XML
// document of sections and keys whose section "MAPS" gives the frame rate ("FPS"), the loop
// mode ("LOOPED") and the file-name pattern of the frames ("FRAME").

#include <cstddef>
#include <cstdint>

#include "core/stringvok.h"

class XmlHandle;

constexpr size_t kTexShaderMagicLength = 19;

// Whether a file that starts with these bytes is a description.
bool IsTexShaderStart(const void* bytes, size_t size);

struct TexShaderDesc {
  int32_t fps = 0;
  int32_t loopMode = 0;
  CStr frame;  // empty when the key is missing
};

TexShaderDesc ReadTexShaderDesc(const XmlHandle& xml);

// The first run of per-cent signs in a frame pattern stands for the frame number, written
// with as many zero-padded digits as the run has signs; only the first three signs of a
// longer run count. A pattern without one names a single file.
class TexFramePattern {
 public:
  explicit TexFramePattern(const CStr& pattern);

  bool IsNumbered() const { return m_width > 0; }
  // How many numbers the run can write: 10, 100 or 1000 (1 for a single file).
  int Count() const;
  CStr Name(int number) const;

 private:
  CStr m_pattern;
  int m_at = 0;
  int m_width = 0;
};
