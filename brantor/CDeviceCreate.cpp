// Device creation, the choice of formats, display modes, and surviving a device loss.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "brantor/CDevice.h"
#include "brantor/D3dNames.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/Direct3D.h"

namespace {

// Walks tables of candidate formats through Direct3D's support checks, builds the presentation
// parameters from the ones found, and creates or resets the device with them. CreateDevice picks
// the formats once and hands over to SwitchDisplayModes, which also serves later mode changes and
// resets the device if there is one. After either path internalReset puts the state cache,
// matrices, gamma and light limit back to a known start. CanRender polls for a lost device and
// starts its recovery. Device calls leave their outcome in m_lastResult, from which the error
// texts are made.
struct Candidate {
  d3d::Format format;
  int bits;  // 0 marks a compressed format
};

// Order is preference: a search takes the first entry the adapter accepts. The 16-bit formats
// stand first, so they also win when the wanted depth is not to be had.
const Candidate kSurfaceTable[] = {{d3d::FMT_R5G6B5, 16},   {d3d::FMT_X1R5G5B5, 16}, {d3d::FMT_A1R5G5B5, 16},
                                   {d3d::FMT_X4R4G4B4, 16}, {d3d::FMT_A4R4G4B4, 16}, {d3d::FMT_R8G8B8, 32},
                                   {d3d::FMT_A8R8G8B8, 32}, {d3d::FMT_X8R8G8B8, 32}};
// The first three carry stencil bits.
const Candidate kDepthTable[] = {{d3d::FMT_D24S8, 32}, {d3d::FMT_D15S1, 16}, {d3d::FMT_D24X4S4, 32},
                                 {d3d::FMT_D24X8, 32}, {d3d::FMT_D16, 16},   {d3d::FMT_D32, 32}};
// For textures whose alpha may shrink to one bit: A1R5G5B5 precedes A4R4G4B4, so a 16-bit search
// tries it first.
const Candidate kTextureTableA[] = {{d3d::FMT_A1R5G5B5, 16}, {d3d::FMT_A4R4G4B4, 16}, {d3d::FMT_A8R8G8B8, 32},
                                    {d3d::FMT_DXT5, 0},      {d3d::FMT_DXT3, 0},      {d3d::FMT_DXT1, 0}};
// The same list without A1R5G5B5, so a 16-bit search cannot end with one-bit alpha.
const Candidate kTextureTableB[] = {
    {d3d::FMT_A4R4G4B4, 16}, {d3d::FMT_A8R8G8B8, 32}, {d3d::FMT_DXT5, 0}, {d3d::FMT_DXT3, 0}, {d3d::FMT_DXT1, 0}};
// Formats with alpha come before those without at the same depth; an alpha-less target is taken
// only if both alpha formats of that depth fail.
const Candidate kRenderTargetTable[] = {{d3d::FMT_A1R5G5B5, 16}, {d3d::FMT_A4R4G4B4, 16}, {d3d::FMT_A8R8G8B8, 32},
                                        {d3d::FMT_X1R5G5B5, 16}, {d3d::FMT_X4R4G4B4, 16}, {d3d::FMT_X8R8G8B8, 32},
                                        {d3d::FMT_R5G6B5, 16}};

// Length of the stencil-bearing head of kDepthTable. Reordering that table or adding a stencil
// format to it means changing this count too.
constexpr int kStencilDepthEntries = 3;
constexpr uint32_t kAdapter = 0;

// Render states travel as 32-bit integers, but some are read as floats, so the bit pattern is
// passed and not the converted value: 1.0f becomes 0x3F800000, not 1.
uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Indices into m_texFormats, filled by FindTextureFormat and logged by RefreshSurfaces. The PLAIN
// slots never hold a compressed format; TEX_RT is also the format the render target's depth buffer
// is matched against.
enum TextureFormatSlot { TEX_RGBA = 0, TEX_RGBA_PLAIN = 1, TEX_RGBA1 = 2, TEX_RGBA1_PLAIN = 3, TEX_RT = 4 };

}  // namespace

// The first pass tries only entries of the wanted depth, the second the whole table. For 32 it
// starts at R8G8B8, and only if all three 32-bit entries fail does it go back to R5G6B5. The check
// is made for full-screen use (last argument 0), since windowed mode takes the desktop's format
// instead.
bool CDevice::FindSurfaceFormat(int bits) {
  for (int pass = 0; pass < 2; ++pass) {
    for (const Candidate& c : kSurfaceTable) {
      if (pass == 0 && c.bits != bits) continue;
      m_lastResult = m_d3d->CheckDeviceType(kAdapter, d3d::DEVTYPE_HAL, c.format, c.format, 0);
      if (d3d::Failed(m_lastResult)) continue;
      m_backBufferFormat = c.format;
      return true;
    }
  }
  return false;
}

// Searches the first count entries of kDepthTable, first at the wanted depth and then at whatever
// depth works. On failure found keeps its old value.
bool CDevice::FindDepthFormat(d3d::Format adapterFormat, int count, int bits, d3d::Format& found) {
  auto qualifies = [&](d3d::Format depth) {
    m_lastResult = m_d3d->CheckDeviceFormat(kAdapter, d3d::DEVTYPE_HAL, adapterFormat, d3d::USAGE_DEPTHSTENCIL,
                                            d3d::RTYPE_SURFACE, depth);
    if (d3d::Failed(m_lastResult)) return false;
    // A depth format may exist on the adapter and still not work together with a given colour
    // format, hence the second check.
    m_lastResult = m_d3d->CheckDepthStencilMatch(kAdapter, d3d::DEVTYPE_HAL, adapterFormat, adapterFormat, depth);
    return !d3d::Failed(m_lastResult);
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      if (pass == 0 && kDepthTable[i].bits != bits) continue;
      if (!qualifies(kDepthTable[i].format)) continue;
      found = kDepthTable[i].format;
      return true;
    }
  }
  return false;
}

// Stencil outranks depth: the stencil entries are exhausted before the full table is tried. With
// bits 16 and D15S1 refused, D24S8 is tried next, ahead of D16, although D16 has the wanted depth.
bool CDevice::FindDepthFormatAll(d3d::Format adapterFormat, int bits, d3d::Format& found) {
  return FindDepthFormat(adapterFormat, kStencilDepthEntries, bits, found) ||
         FindDepthFormat(adapterFormat, static_cast<int>(std::size(kDepthTable)), bits, found);
}

// Unlike the surface and depth searches this one has no second pass; the caller decides which
// depths follow. A wanted value of 0 selects the compressed formats, DXT5 first.
bool CDevice::FindTexFormat(d3d::Format adapterFormat, const d3d::Format* table, const int* bits, int count, int wanted,
                            uint32_t usage, d3d::Format& found) {
  for (int i = 0; i < count; ++i) {
    if (bits[i] != wanted) continue;
    m_lastResult = m_d3d->CheckDeviceFormat(kAdapter, d3d::DEVTYPE_HAL, adapterFormat, usage, d3d::RTYPE_TEXTURE, table[i]);
    if (d3d::Failed(m_lastResult)) continue;
    found = table[i];
    return true;
  }
  return false;
}

// Fills the five slots of m_texFormats. Each search goes through its list of depths in order, so
// bits 0 prefers compressed textures and bits 32 tries A8R8G8B8 before them. The repeated depth in
// such a list only repeats failed checks.
bool CDevice::FindTextureFormat(d3d::Format adapterFormat, int bits) {
  auto search = [&](const Candidate* table, int count, std::initializer_list<int> wanted, uint32_t usage,
                    d3d::Format& found) {
    // Room for eight candidates; the longest table has seven. A longer table needs larger arrays
    // here.
    d3d::Format formats[8];
    int depths[8];
    for (int i = 0; i < count; ++i) {
      formats[i] = table[i].format;
      depths[i] = table[i].bits;
    }
    for (int w : wanted) {
      if (FindTexFormat(adapterFormat, formats, depths, count, w, usage, found)) return true;
    }
    return false;
  };
  const int a = static_cast<int>(std::size(kTextureTableA));
  const int b = static_cast<int>(std::size(kTextureTableB));
  const int rt = static_cast<int>(std::size(kRenderTargetTable));
  // The first slot without a usable format ends the chain and fails the whole call, with the
  // earlier slots already overwritten. Only the last search asks for render target usage.
  return search(kTextureTableA, a, {bits, 0, 16, 32}, 0, m_texFormats[TEX_RGBA]) &&
         search(kTextureTableA, a, {32, 16}, 0, m_texFormats[TEX_RGBA_PLAIN]) &&
         search(kTextureTableB, b, {bits, 0, 16, 32}, 0, m_texFormats[TEX_RGBA1]) &&
         search(kTextureTableB, b, {16, 32}, 0, m_texFormats[TEX_RGBA1_PLAIN]) &&
         search(kRenderTargetTable, rt, {16, 32}, d3d::USAGE_RENDERTARGET, m_texFormats[TEX_RT]);
}

// The searches depend on each other: textures and depth are checked against m_backBufferFormat, so
// the surface format must be found first, and the render target's depth needs
// m_texFormats[TEX_RT].
int CDevice::CreateDevice() {
  if (!m_d3d) return 0;
  const rend::VideoConfig cfg = Config();
  m_lastResult = m_d3d->GetAdapterDisplayMode(kAdapter, &m_desktopMode);
  if (d3d::Failed(m_lastResult)) {
    Log("Could not get current desktop format!");
    return 0;
  }
  if (!FindSurfaceFormat(cfg.vidBpp)) {
    Log(CStr::format_("FindSurfaceFormat failed for %d", cfg.vidBpp));
    return 0;
  }
  if (!FindTextureFormat(m_backBufferFormat, cfg.vidCompressedTextures)) {
    Log(CStr::format_("FindTextureFormat failed for %d", cfg.vidCompressedTextures));
    return 0;
  }
  if (!FindDepthFormatAll(m_backBufferFormat, cfg.vidDBpp, m_depthFormat)) {
    Log(CStr::format_("FindDepthFormat failed for %d", cfg.vidDBpp));
    return 0;
  }
  // The one search whose failure does not stop creation; D16 stands in.
  if (!FindDepthFormatAll(m_texFormats[TEX_RT], 16, m_rtDepthFormat)) m_rtDepthFormat = d3d::FMT_D16;
  // A second creation starts from a new device; buffers of the old one keep it alive until
  // they go.
  if (m_device) m_device->Release();
  // A null device makes SwitchDisplayModes0 create a device instead of resetting one.
  m_device = nullptr;
  // These settings stay in m_pp for later switches and resets; SwitchDisplayModes0 replaces only
  // the window, the size, the windowed flag and the two formats.
  m_pp = d3d::PresentParameters{};
  m_pp.BackBufferCount = 2;
  m_pp.SwapEffect = d3d::SWAPEFFECT_FLIP;
  m_pp.Windowed = cfg.vidFullScreen == 0 ? 1 : 0;
  m_pp.EnableAutoDepthStencil = 1;
  m_pp.PresentationInterval = d3d::PRESENT_INTERVAL_IMMEDIATE;
  return SwitchDisplayModes(cfg.mainWnd, cfg.vidWidth, cfg.vidHeight, cfg.vidFullScreen) ? 1 : 0;
}

// The depth surfaces go before the device is touched: Reset skips its own release while an earlier
// reset is pending.
int CDevice::SwitchDisplayModes(rend::WindowHandle window, int width, int height, int fullScreen) {
  ReleaseRtDepthSurfaces();
  return SwitchDisplayModes0(window, width, height, fullScreen);
}

// Returns nonzero once the device runs in the new mode. Without a device it creates one, otherwise
// it resets the present one with the rewritten m_pp.
int CDevice::SwitchDisplayModes0(rend::WindowHandle window, int width, int height, int fullScreen) {
  if (!m_d3d) return 0;
  const rend::Viewport viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
  m_pp.DeviceWindow = window;
  m_pp.BackBufferWidth = static_cast<uint32_t>(width);
  m_pp.BackBufferHeight = static_cast<uint32_t>(height);
  if (fullScreen) {
    m_pp.Windowed = 0;
    m_pp.BackBufferFormat = m_backBufferFormat;
    m_pp.AutoDepthStencilFormat = m_depthFormat;
  } else {
    m_pp.Windowed = 1;
    m_pp.BackBufferFormat = m_desktopMode.format;
    // m_depthFormat was matched to the full-screen format. The desktop's format may differ, so
    // windowed mode looks for its own depth format, starting at 16 bits.
    if (!FindDepthFormatAll(m_desktopMode.format, 16, m_pp.AutoDepthStencilFormat)) {
      Log(CStr::format_("CDevice::FindDepthFormat( %d, FORMAT, %d) failed", static_cast<int>(m_desktopMode.format), 16));
      return 0;
    }
  }
  int result = 0;
  if (m_device) {
    result = Reset();
  } else {
    result = CreateLayerDevice();
    // CreateLayerDevice has already logged its reason, so the message below is left to failed
    // resets.
    if (!result) return 0;
  }
  if (!result) {
    const char* error = GetLastErrorStr();
    Log(CStr("Reset or CreateDevice error: ") + (error ? error : ""));
    return 0;
  }
  // Comes last because it reads the surfaces the device has just made, and because a reset puts
  // the viewport back to its default.
  RefreshSurfaces(viewport);
  return result;
}

// Creates the device with the configured vertex processing, lowered to what the adapter offers,
// and brings it to its starting state.
int CDevice::CreateLayerDevice() {
  d3d::Caps caps;
  m_lastResult = m_d3d->GetDeviceCaps(kAdapter, d3d::DEVTYPE_HAL, &caps);
  if (d3d::Failed(m_lastResult)) {
    Log(CStr::format_("Could not get device caps for the default device, hr = %x", static_cast<unsigned>(m_lastResult)));
    return 0;
  }
  const rend::VideoConfig cfg = Config();
  const bool hardware = (caps.DevCaps & d3d::DEVCAPS_HWTRANSFORMANDLIGHT) != 0;
  const bool pure = hardware && (caps.DevCaps & d3d::DEVCAPS_PUREDEVICE) != 0;
  const uint32_t given = static_cast<uint32_t>(cfg.vidBehaviour);
  uint32_t flags = d3d::CREATE_SOFTWARE_VERTEXPROCESSING;
  // 64 and 128 are passed on unchanged if the adapter has hardware transform and lighting. 80 and
  // 144 also need a pure device: without that, 80 falls to hardware processing, and without
  // hardware to software. Other values mean software.
  if (given == 64 || given == 128) flags = hardware ? given : d3d::CREATE_SOFTWARE_VERTEXPROCESSING;
  if (given == 80 || given == 144) {
    flags = pure ? given : hardware ? d3d::CREATE_HARDWARE_VERTEXPROCESSING : d3d::CREATE_SOFTWARE_VERTEXPROCESSING;
  }
  Log(CStr::format_("Given device behavior: %d", cfg.vidBehaviour));
  Log(CStr::format_("Confirmed device behavior: %u", flags));
  m_lastResult = m_d3d->CreateDevice(kAdapter, d3d::DEVTYPE_HAL, cfg.mainWnd, flags, &m_pp, &m_device);
  if (d3d::Failed(m_lastResult) || !m_device) {
    const char* error = GetLastErrorStr();
    Log(CStr("error creating device: ") + (error ? error : ""));
    return 0;
  }
  LogAdapter();
  // Must precede LogCaps, which prints m_caps, and internalReset, which takes the light limit from
  // it.
  m_device->GetDeviceCaps(&m_caps);
  LogCaps();
  internalReset();
  return 1;
}

void CDevice::LogAdapter() {
  d3d::AdapterIdentifier id;
  m_device->GetAdapterIdentifier(&id);
  Log(CStr("Driver: ") + id.Driver);
  Log(CStr("Description: ") + id.Description);
  Log("Driver version info:");
  // Each 32-bit half of the version packs two 16-bit numbers: a high half of 0x00060005 logs
  // product 6 and version 5.
  Log(CStr::format_("  Product: %d", static_cast<int>(id.DriverVersionHigh >> 16)));
  Log(CStr::format_("  Version: %d", static_cast<int>(id.DriverVersionHigh & 0xFFFF)));
  Log(CStr::format_("  SubVersion: %d", static_cast<int>(id.DriverVersionLow >> 16)));
  Log(CStr::format_("  Build: %d", static_cast<int>(id.DriverVersionLow & 0xFFFF)));
}

// Reads back what the device really has instead of trusting the request. RelToAbs and AbsToRel
// scale by the back buffer description stored here.
void CDevice::RefreshSurfaces(const rend::Viewport& viewport) {
  m_device->GetDeviceCaps(&m_caps);
  m_device->GetBackBufferDesc(&m_backBufferDesc);
  d3d::SurfaceDesc depth;
  m_device->GetDepthStencilDesc(&depth);
  m_stencilPossible =
      depth.format == d3d::FMT_D15S1 || depth.format == d3d::FMT_D24S8 || depth.format == d3d::FMT_D24X4S4;
  SetViewport(viewport);
  Log("Creating or resetting the device");
  Log(CStr("Back buffer format: ") + getD3dFmtStr(m_backBufferDesc.format));
  Log(CStr("Depth/stencil buffer format: ") + getD3dFmtStr(depth.format));
  Log(CStr("Stenciling: ") + (m_stencilPossible ? "on" : "off"));
  Log(CStr("Rgba textures format: ") + getD3dFmtStr(m_texFormats[TEX_RGBA]));
  Log(CStr("Rgba no c. textures format: ") + getD3dFmtStr(m_texFormats[TEX_RGBA_PLAIN]));
  Log(CStr("RgbA textures format: ") + getD3dFmtStr(m_texFormats[TEX_RGBA1]));
  Log(CStr("RgbA no c. textures format: ") + getD3dFmtStr(m_texFormats[TEX_RGBA1_PLAIN]));
  Log(CStr("Rt textures format: ") + getD3dFmtStr(m_texFormats[TEX_RT]));
  Log(CStr("Rt depth format: ") + getD3dFmtStr(m_rtDepthFormat));
}

// Resets the device with the current m_pp. Returns 0 if the device refuses, leaving the
// preparations in force for the next try.
int CDevice::Reset() {
  if (!m_device) return 0;
  // After a failed attempt the resources are already released, so a retry must neither run the
  // callbacks nor prepare the managers again. The flag falls only after a complete reset.
  if (!m_resetPending) {
    for (rend::ResetFunc callback : m_beforeReset) callback();
    ReleaseRtDepthSurfaces();
    rstTexPrepareFor();
    // The cache drops its record of a buffer, so it does not go on referring to one that the reset
    // takes away.
    auto forget = [this](const void* buffer) { m_cache.Forget(buffer); };
    m_ibs.PrepareForReset(forget);
    m_vbs.PrepareForReset(forget);
    m_resetPending = true;
  }
  m_lastResult = m_device->Reset(m_pp);
  if (d3d::Failed(m_lastResult)) {
    Log(CStr("d3d device reset failed: ") + getD3dErrorStr(m_lastResult));
    return 0;
  }
  Log("Device reset ok");
  const int vbs = m_vbs.RestoreAfterReset(*m_device);
  // Buffers that cannot be restored are logged, but the reset still counts as done.
  if (vbs > 0) Log(CStr::format_("VBMan failed to restore %d vbs", vbs));
  const int ibs = m_ibs.RestoreAfterReset(*m_device);
  if (ibs > 0) Log(CStr::format_("IBMan failed to restore %d ibs", ibs));
  rstTexRestoreAfter();
  // The callbacks run once buffers and textures have been restored. internalReset follows, so
  // defaults replace the same states set by a callback.
  for (rend::ResetFunc callback : m_afterReset) callback();
  internalReset();
  m_resetPending = false;
  return 1;
}

// Brings a new or freshly reset device to the starting state. The cache is invalidated first
// because its record no longer matches the device, and the stacks are reset before
// ResendTransforms sends their tops.
void CDevice::internalReset() {
  m_cache.Invalidate(*m_device);
  SetInternalRenderStates();
  SetInternalStageStates();
  rstStacks();
  ResendTransforms();
  const rend::VideoConfig cfg = Config();
  SetGamma(cfg.gammaGamma, cfg.gammaBrightness, cfg.gammaContrast);
  // The smaller limit wins: 16 configured lights on a device with 8 give 8.
  m_lightLimit = std::min(cfg.vidMaxLights, static_cast<int32_t>(m_caps.MaxActiveLights));
}

// Lighting starts on with no ambient light, so without lights only a material's emissive colour
// shows. The blend factors are one and zero: switching blending on alone still overwrites the
// target.
void CDevice::SetInternalRenderStates() {
  const std::pair<uint32_t, uint32_t> kStates[] = {
      {d3d::RS_ZENABLE, 1},
      {d3d::RS_FILLMODE, d3d::FILL_SOLID},
      {d3d::RS_SHADEMODE, d3d::SHADE_GOURAUD},
      {d3d::RS_ZWRITEENABLE, 1},
      {d3d::RS_ALPHATESTENABLE, 0},
      {d3d::RS_LASTPIXEL, 1},
      {d3d::RS_SRCBLEND, d3d::BLEND_ONE},
      {d3d::RS_DESTBLEND, d3d::BLEND_ZERO},
      {d3d::RS_CULLMODE, d3d::CULL_CCW},
      {d3d::RS_ZFUNC, d3d::CMP_LESSEQUAL},
      {d3d::RS_ALPHAREF, 0},
      {d3d::RS_ALPHAFUNC, d3d::CMP_ALWAYS},
      {d3d::RS_DITHERENABLE, 0},
      {d3d::RS_ALPHABLENDENABLE, 0},
      {d3d::RS_FOGENABLE, 0},
      {d3d::RS_SPECULARENABLE, 0},
      {d3d::RS_FOGCOLOR, 0},
      {d3d::RS_FOGTABLEMODE, d3d::FOG_NONE},
      {d3d::RS_FOGSTART, Bits(0.0f)},
      {d3d::RS_FOGEND, Bits(0.0f)},
      {d3d::RS_FOGDENSITY, Bits(1.0f)},
      {d3d::RS_ANTIALIASEDLINEENABLE, 0},
      {d3d::RS_DEPTHBIAS, 0},
      {d3d::RS_RANGEFOGENABLE, 0},
      {d3d::RS_STENCILENABLE, 0},
      {d3d::RS_STENCILFAIL, d3d::STENCILOP_KEEP},
      {d3d::RS_STENCILZFAIL, d3d::STENCILOP_KEEP},
      {d3d::RS_STENCILPASS, d3d::STENCILOP_KEEP},
      {d3d::RS_STENCILFUNC, d3d::CMP_ALWAYS},
      {d3d::RS_STENCILREF, 0},
      {d3d::RS_STENCILMASK, 0xFFFFFFFFu},
      {d3d::RS_STENCILWRITEMASK, 0xFFFFFFFFu},
      {d3d::RS_TEXTUREFACTOR, 0},
      {d3d::RS_CLIPPING, 1},
      {d3d::RS_LIGHTING, 1},
      {d3d::RS_AMBIENT, 0},
      {d3d::RS_FOGVERTEXMODE, d3d::FOG_NONE},
      {d3d::RS_COLORVERTEX, 1},
      {d3d::RS_LOCALVIEWER, 1},
      {d3d::RS_NORMALIZENORMALS, 1},
      {d3d::RS_DIFFUSEMATERIALSOURCE, d3d::MCS_COLOR1},
      {d3d::RS_SPECULARMATERIALSOURCE, d3d::MCS_COLOR2},
      {d3d::RS_AMBIENTMATERIALSOURCE, d3d::MCS_COLOR2},
      {d3d::RS_EMISSIVEMATERIALSOURCE, d3d::MCS_MATERIAL},
      {d3d::RS_VERTEXBLEND, d3d::VBF_DISABLE},
      {d3d::RS_CLIPPLANEENABLE, 0},
      {d3d::RS_POINTSIZE, Bits(1.0f)},
      {d3d::RS_POINTSIZE_MIN, Bits(1.0f)},
      {d3d::RS_POINTSIZE_MAX, Bits(1.0f)},
      {d3d::RS_POINTSPRITEENABLE, 0},
      {d3d::RS_POINTSCALEENABLE, 0},
      {d3d::RS_POINTSCALE_A, Bits(1.0f)},
      {d3d::RS_POINTSCALE_B, Bits(0.0f)},
      {d3d::RS_POINTSCALE_C, Bits(0.0f)},
      {d3d::RS_MULTISAMPLEANTIALIAS, 1},
      {d3d::RS_MULTISAMPLEMASK, 0xFFFFFFFFu},
      {d3d::RS_PATCHEDGESTYLE, d3d::PATCHEDGE_DISCRETE},
      {d3d::RS_DEBUGMONITORTOKEN, 0},
      {d3d::RS_INDEXEDVERTEXBLENDENABLE, 0},
      {d3d::RS_COLORWRITEENABLE, 0xF},
      {d3d::RS_TWEENFACTOR, 0},
      {d3d::RS_BLENDOP, d3d::BLENDOP_ADD},
  };
  for (const auto& [state, value] : kStates) m_cache.SetRenderState(state, value);
  // Relies on the eight wrap states being numbered consecutively.
  for (uint32_t wrap = d3d::RS_WRAP0; wrap <= d3d::RS_WRAP7; ++wrap) m_cache.SetRenderState(wrap, 0);
}

// Stage 0 multiplies the texture's colour by the vertex colour but takes alpha from the vertex
// alone; the texture's alpha has no effect until a caller changes that. The later stages are
// disabled, and each stage reads the coordinate set of its own number.
void CDevice::SetInternalStageStates() {
  for (uint32_t stage = 0; stage < DeviceStateCache::kStages; ++stage) {
    const std::pair<uint32_t, uint32_t> kStates[] = {
        {d3d::TSS_COLOROP, stage == 0 ? d3d::TOP_MODULATE : d3d::TOP_DISABLE},
        {d3d::TSS_COLORARG1, d3d::TA_TEXTURE},
        {d3d::TSS_COLORARG2, d3d::TA_CURRENT},
        {d3d::TSS_ALPHAOP, stage == 0 ? d3d::TOP_SELECTARG1 : d3d::TOP_DISABLE},
        {d3d::TSS_ALPHAARG1, d3d::TA_DIFFUSE},
        {d3d::TSS_ALPHAARG2, d3d::TA_CURRENT},
        {d3d::TSS_BUMPENVMAT00, 0},
        {d3d::TSS_BUMPENVMAT01, 0},
        {d3d::TSS_BUMPENVMAT10, 0},
        {d3d::TSS_BUMPENVMAT11, 0},
        {d3d::TSS_TEXCOORDINDEX, stage},
        {d3d::TSS_BUMPENVLSCALE, 0},
        {d3d::TSS_BUMPENVLOFFSET, 0},
        {d3d::TSS_TEXTURETRANSFORMFLAGS, 0},
        {d3d::TSS_COLORARG0, 0},
        {d3d::TSS_ALPHAARG0, 0},
        {d3d::TSS_RESULTARG, d3d::TA_CURRENT},
    };
    for (const auto& [type, value] : kStates) m_cache.SetTextureStageState(stage, type, value);
    const std::pair<uint32_t, uint32_t> kSamplers[] = {
        {d3d::SAMP_ADDRESSU, d3d::TADDRESS_WRAP}, {d3d::SAMP_ADDRESSV, d3d::TADDRESS_WRAP},
        {d3d::SAMP_ADDRESSW, d3d::TADDRESS_WRAP}, {d3d::SAMP_BORDERCOLOR, 0},
        {d3d::SAMP_MAGFILTER, d3d::TEXF_POINT},   {d3d::SAMP_MINFILTER, d3d::TEXF_POINT},
        {d3d::SAMP_MIPFILTER, d3d::TEXF_NONE},    {d3d::SAMP_MIPMAPLODBIAS, 0},
        {d3d::SAMP_MAXMIPLEVEL, 0},               {d3d::SAMP_MAXANISOTROPY, 1},
    };
    for (const auto& [type, value] : kSamplers) m_cache.SetTextureSamplerState(stage, type, value);
  }
}

// Null and repeated callbacks are ignored, so registering twice runs a callback once per reset, in
// order of first registration.
void CDevice::RegisterBeforeRstCallback(rend::ResetFunc callback) {
  if (callback && std::find(m_beforeReset.begin(), m_beforeReset.end(), callback) == m_beforeReset.end()) {
    m_beforeReset.push_back(callback);
  }
}

void CDevice::RegisterAfterRstCallback(rend::ResetFunc callback) {
  if (callback && std::find(m_afterReset.begin(), m_afterReset.end(), callback) == m_afterReset.end()) {
    m_afterReset.push_back(callback);
  }
}

// Returns 0 while drawing is impossible. Only ERR_DEVICENOTRESET allows a reset; a device still
// lost reports another error, and the caller has to ask again later. The answer 2 tells that the
// display mode was set anew from the configuration.
int CDevice::CanRender() {
  if (!m_device) return 0;
  m_lastResult = m_device->TestCooperativeLevel();
  if (!d3d::Failed(m_lastResult)) return 1;
  if (m_lastResult != d3d::ERR_DEVICENOTRESET) return 0;
  if (Reset()) return 1;
  const rend::VideoConfig cfg = Config();
  return SwitchDisplayModes(cfg.mainWnd, cfg.vidWidth, cfg.vidHeight, cfg.vidFullScreen) ? 2 : 1;
}

int CDevice::SetActiveState(int active) {
  m_active = active;
  return active;
}
