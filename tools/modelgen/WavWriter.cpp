/*
 * Builds a complete WAV file in memory: a 44-byte header, then every sample as a 16-bit value.
 */
#include "tools/modelgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/modelgen/GsmWriter.h"

namespace wav {

std::string File(const std::vector<float>& samples, int rate) {
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own tag and field: 44 - 8 = 36 bytes, plus the data.
  gsm::PutU32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  gsm::PutU32(out, 16);
  gsm::PutU16(out, 1);  // PCM
  gsm::PutU16(out, 1);  // mono
  gsm::PutU32(out, static_cast<uint32_t>(rate));
  gsm::PutU32(out, static_cast<uint32_t>(rate) * 2);
  gsm::PutU16(out, 2);
  gsm::PutU16(out, 16);
  out += "data";
  gsm::PutU32(out, dataBytes);
  for (float sample : samples) {
    // Clipping comes before scaling, because 1.5 would give about 49150, too large for int16_t.
    const auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    gsm::PutU16(out, static_cast<uint16_t>(value));
  }
  return out;
}

}  // namespace wav
