// What the terrain drawing takes from the landscape besides the tables: the wireframe switch,
// the tiles per draw call, the mask texture and the alpha set of each tile texture.
#include <algorithm>
#include <string>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/PatchStrips.h"

void Landscape::ToggleWireFrame() {
  CVar& wireFrame = g_Kernel->GetEngineCfg().m_lsWireFrame;
  wireFrame.SetValue(std::to_string(wireFrame.GetInt() == 0 ? 1 : 0).c_str());
}

int32_t Landscape::TilesPerDraw() {
  // Below 1 nothing would ever be drawn; above 32 a call would reach past the patch strips.
  return std::clamp(g_Kernel->GetEngineCfg().m_clampCells.GetInt(), 1, kPatchesPerStrip);
}

rend::TexHandle Landscape::FirstMaskTexture() const {
  if (m_alphaSets.empty() || m_alphaSets.front().masks[0].empty()) return rend::INVALID_HANDLE;
  return m_alphaSets.front().masks[0].front();
}

int32_t Landscape::AlphaSetOfTexture(int32_t texture) const {
  const int32_t type = LandTypeOf(texture);
  if (type < 0 || static_cast<size_t>(type) >= m_landTypes.size()) return 0;
  return std::clamp(m_landTypes[static_cast<size_t>(type)].alphaSet, 0, AlphaSet::kMaxSets - 1);
}
