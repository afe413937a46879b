#pragma once
// Lights and the material. Lights are kept as given, in world space, and sent to the program
// in camera space at draw time: whenever a light or the view changed since the last lit
// draw, every enabled light is moved again under the view in force. Unlit draws send
// nothing, so a scene without lighting never pays for its lights.

#include <cstdint>
#include <vector>

#include "platform/d3d/D3dTypes.h"

namespace d3d {

class FixedFunction;

class Lighting {
 public:
  static constexpr uint32_t kMaxActive = 8;
  // Light indexes are the caller's; this many are enough for any caller and bound the table.
  static constexpr uint32_t kMaxIndex = 4096;

  explicit Lighting(FixedFunction& program);

  Result SetLight(uint32_t index, const Light& light);
  // Enabling a light never set makes it the default white directional light.
  Result LightEnable(uint32_t index, bool enable);
  void SetMaterial(const Material& material);
  // All lights gone and the material back to its default.
  void Reset();
  // The view changed: the lights go again at the next upload.
  void ViewChanged() { m_dirty = true; }
  // Sends the enabled lights under the view when anything changed since the last upload.
  void Upload(const Matrix& view);

 private:
  struct Entry {
    Light light;
    bool set = false;
    bool enabled = false;
  };
  uint32_t EnabledCount() const;

  std::vector<Entry> m_lights;
  bool m_dirty = true;
  FixedFunction& m_program;
};

}  // namespace d3d
