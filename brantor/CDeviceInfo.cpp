// What the device can do, written to the log after its creation, and the texts the program
// may ask for.

#include <cstdio>

#include "brantor/CDevice.h"
#include "brantor/D3dNames.h"

namespace {

// Each answer stays valid until the next call of the same operation.
char s_bppText[100];
// Kept apart from s_bppText so that asking for an error does not overwrite a format name still in
// use. Both buffers are shared by all CDevice objects.
char s_errorText[100];

// One matching bit is enough for "true"; a mask of 0 always gives "false".
const char* Flag(uint32_t bits, uint32_t mask) { return (bits & mask) ? "true" : "false"; }

}  // namespace

// Prints m_caps as it stands, so CreateLayerDevice fills that first. RefreshSurfaces reads the
// capabilities again later without logging them.
void CDevice::LogCaps() {
  const d3d::Caps& c = m_caps;
  Log(CStr::format_("Texture max size: %ux%u", c.MaxTextureWidth, c.MaxTextureHeight));
  Log(CStr::format_("Guard band: (%.3f,%.3f,%.3f,%.3f)", c.GuardBandLeft, c.GuardBandTop, c.GuardBandRight,
                    c.GuardBandBottom));
  Log(CStr::format_("MaxTextureBlendStages: %u", c.MaxTextureBlendStages));
  Log(CStr::format_("MaxSimultaneousTextures: %u", c.MaxSimultaneousTextures));
  Log(CStr::format_("MaxActiveLights: %u", c.MaxActiveLights));
  Log(CStr::format_("MaxUserClipPlanes: %u", c.MaxUserClipPlanes));
  // Shader versions are logged in hexadecimal because they are packed: the lowest byte is the
  // minor number and the next the major, so 0xFFFE0300 means vertex shader 3.0.
  Log(CStr::format_("VertexShaderVersion: 0x%x", c.VertexShaderVersion));
  Log(CStr::format_("PixelShaderVersion: 0x%x", c.PixelShaderVersion));
  // Rows are logged in table order, and the numeric limits follow between this table and the next.
  // Moving a row changes the log's layout.
  const struct {
    const char* label;
    uint32_t bits;
    uint32_t mask;
  } kFlagsBeforePoints[] = {
      {"HwRasterization: ", c.DevCaps, d3d::DEVCAPS_HWRASTERIZATION},
      {"HwTnL: ", c.DevCaps, d3d::DEVCAPS_HWTRANSFORMANDLIGHT},
      {"PureDevice: ", c.DevCaps, d3d::DEVCAPS_PUREDEVICE},
      {"CubeMap: ", c.TextureCaps, d3d::PTEXTURECAPS_CUBEMAP},
      {"VolumeMap: ", c.TextureCaps, d3d::PTEXTURECAPS_VOLUMEMAP},
      {"TextureAddressCaps:", 0, 0},
      {"\twrap: ", c.TextureAddressCaps, d3d::PTADDRESSCAPS_WRAP},
      {"\tclamp: ", c.TextureAddressCaps, d3d::PTADDRESSCAPS_CLAMP},
      {"\tborder: ", c.TextureAddressCaps, d3d::PTADDRESSCAPS_BORDER},
      {"Projective textures: ", c.TextureCaps, d3d::PTEXTURECAPS_PROJECTED},
  };
  // A mask of 0 marks a heading such as TextureAddressCaps: its label is logged without a value.
  for (const auto& f : kFlagsBeforePoints) Log(f.mask ? CStr(f.label) + Flag(f.bits, f.mask) : CStr(f.label));
  Log(CStr::format_("MaxPointSize: %.3f", c.MaxPointSize));
  Log(CStr::format_("MaxPrimitiveCount: %u", c.MaxPrimitiveCount));
  Log(CStr::format_("MaxVertexIndex: %u", c.MaxVertexIndex));
  Log(CStr::format_("MaxStreams: %u", c.MaxStreams));
  Log(CStr::format_("MaxStreamsStride: %u", c.MaxStreamStride));
  Log(CStr::format_("MaxAnisotropy: %u", c.MaxAnisotropy));
  Log(CStr::format_("MaxVertexBlendMatrices: %u", c.MaxVertexBlendMatrices));
  Log(CStr::format_("MaxVertexBlendMatrixIndex: %u", c.MaxVertexBlendMatrixIndex));
  // This table has no headings, and its loop does not look for them: a row with mask 0 would be
  // logged as "false".
  const struct {
    const char* label;
    uint32_t bits;
    uint32_t mask;
  } kFlagsAfterPoints[] = {
      {"FullScreenGamma: ", c.Caps2, d3d::CAPS2_FULLSCREENGAMMA},
      {"COLORWRITEENABLE: ", c.PrimitiveMiscCaps, d3d::PMISCCAPS_COLORWRITEENABLE},
      {"MASKZ: ", c.PrimitiveMiscCaps, d3d::PMISCCAPS_MASKZ},
      {"BLENDOP: ", c.PrimitiveMiscCaps, d3d::PMISCCAPS_BLENDOP},
      {"CLIPPLANESCALEDPOINTS: ", c.PrimitiveMiscCaps, d3d::PMISCCAPS_CLIPPLANESCALEDPOINTS},
      {"CLIPTLVERTS: ", c.PrimitiveMiscCaps, d3d::PMISCCAPS_CLIPTLVERTS},
      {"TSSARGTEMP: ", c.PrimitiveMiscCaps, d3d::PMISCCAPS_TSSARGTEMP},
      {"DIRECTIONALLIGHTS: ", c.VertexProcessingCaps, d3d::VTXPCAPS_DIRECTIONALLIGHTS},
      {"LOCALVIEWER: ", c.VertexProcessingCaps, d3d::VTXPCAPS_LOCALVIEWER},
      {"POSITIONALLIGHTS: ", c.VertexProcessingCaps, d3d::VTXPCAPS_POSITIONALLIGHTS},
      {"TEXGEN:  ", c.VertexProcessingCaps, d3d::VTXPCAPS_TEXGEN},
      {"TWEENING:  ", c.VertexProcessingCaps, d3d::VTXPCAPS_TWEENING},
      {"Dp3: ", c.TextureOpCaps, d3d::TEXOPCAPS_DOTPRODUCT3},
      {"Lerp: ", c.TextureOpCaps, d3d::TEXOPCAPS_LERP},
  };
  for (const auto& f : kFlagsAfterPoints) Log(CStr(f.label) + Flag(f.bits, f.mask));
  Log(CStr::format_("MaxNpatchTessellationLevel: %.3f", c.MaxNpatchTessellationLevel));
}

// Names the format the back buffer really has, which in a window is the desktop's and not
// m_backBufferFormat. The text is cut at 99 characters, and bits may be null if only the name is
// wanted.
char* CDevice::GetCurBppStr(int* bits) {
  std::snprintf(s_bppText, sizeof s_bppText, "%s", getD3dFmtStr(m_backBufferDesc.format).c_str());
  if (bits) *bits = getD3dFmtBits(m_backBufferDesc.format);
  return s_bppText;
}

// Returns null if the last recorded result was no failure, since failure codes are negative;
// callers must test for that. Later device calls overwrite m_lastResult, so ask directly after the
// one that failed.
char* CDevice::GetLastErrorStr() {
  if (m_lastResult >= 0) return nullptr;
  std::snprintf(s_errorText, sizeof s_errorText, "%s", getD3dErrorStr(m_lastResult).c_str());
  return s_errorText;
}

// Follows the depth buffer in use, so the answer can change when the display switches between
// window and full screen.
bool CDevice::IsStencilingPossible() { return m_stencilPossible; }

// Taken from the capabilities last read, so it means something only once a device has been
// created.
float CDevice::GetMaxPointSize() { return m_caps.MaxPointSize; }

float CDevice::GetMaxNPatchTessellationLevel() { return m_caps.MaxNpatchTessellationLevel; }
