/*
 * Probes OpenGL through a throwaway window and context, keeps the findings in m_caps and
 * m_compressed, and answers the later capability and format questions from them without a context.
 * Create hands out an object only after Probe has accepted the OpenGL version. The format checks
 * also pass through the test controls, which can refuse formats and mask device capabilities.
 * CreateDevice checks the requested vertex processing against the masked capabilities before it
 * passes them on to Device.
 */
#include "platform/d3d/Direct3D.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d/BackBuffer.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/GlCommon.h"
#include "platform/d3d/TestControl.h"
#include "platform/d3d/Texture.h"
#include "platform/window/Window.h"

namespace d3d {

namespace {

// Needs a current context. Whole names are compared, so an extension whose name merely begins with
// the one asked for does not count.
bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
}

bool Refused(Format format) {
  const TestControl& control = Testing();
  // The count is capped at the size of the array so that the search cannot run past its end.
  const int count = std::min(control.refusedCount, TestControl::kMaxRefused);
  return std::find(control.refusedFormats, control.refusedFormats + count, static_cast<uint32_t>(format)) !=
         control.refusedFormats + count;
}

bool IsDisplayFormat(Format format) { return format == FMT_X8R8G8B8 || format == FMT_R5G6B5 || format == FMT_X1R5G5B5; }

// Operations 1 to 26 of the texture stages, each its bit 1 << (op - 1); the bump-mapping
// ones and pre-modulation are not carried out here.
constexpr uint32_t kTextureOps = 0x3FFFFFFu & ~((1u << (TOP_PREMODULATE - 1)) | (1u << (TOP_BUMPENVMAP - 1)) |
                                                (1u << (TOP_BUMPENVMAPLUMINANCE - 1)));

}  // namespace

Direct3D* Direct3D::Create() {
  if (!wnd::VideoSystem::Start()) return nullptr;
  Direct3D* d3d = new Direct3D();
  if (d3d->Probe()) return d3d;
  // A failed probe leaves nothing behind: the object goes the same way as one the caller lets go.
  d3d->Release();
  return nullptr;
}

// There is no reference count: one call ends the object, whoever else holds the pointer.
void Direct3D::Release() { delete this; }

bool Direct3D::Probe() {
  wnd::Window* window = wnd::Window::Create("brantel probe", 16, 16, true);
  if (!window) return false;
  wnd::GlContext* context = wnd::GlContext::Create(*window);
  if (!context) {
    delete window;
    return false;
  }
  // OpenGL leaves a variable alone when it rejects the query, so these are the fallbacks: a
  // context too old to know GL_MAJOR_VERSION counts as version 0 and is found unusable.
  GLint major = 0, minor = 0, maxTexture = 0, viewport[2] = {}, stride = 0;
  GLfloat points[2] = {1.0f, 1.0f}, anisotropy = 1.0f;
  // Version 4.5 is enough by itself; 4.2 also needs GL_ARB_clip_control, and 3.3 needs that and
  // GL_ARB_separate_shader_objects.
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Uniforms go to programs other than the one bound (separate shader objects, core in 4.1).
  const bool usable = (major > 4 || (major == 4 && minor >= 5)) ||
                      ((major > 3 || (major == 3 && minor >= 3)) && HasExtension("GL_ARB_clip_control") &&
                       (major > 4 || (major == 4 && minor >= 1) || HasExtension("GL_ARB_separate_shader_objects")));
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, points);
  // The stride limit can be queried from 4.4 on. Below that it stays 0 and the capabilities report
  // 255.
  if (major > 4 || (major == 4 && minor >= 4)) glGetIntegerv(GL_MAX_VERTEX_ATTRIB_STRIDE, &stride);
  if (HasExtension("GL_EXT_texture_filter_anisotropic")) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
  m_compressed = HasExtension("GL_EXT_texture_compression_s3tc");
  // Every OpenGL query is above this line, since none can be made once the context is gone. The
  // window it was made on goes after it.
  delete context;
  delete window;

  m_caps.DevCaps = DEVCAPS_HWTRANSFORMANDLIGHT | DEVCAPS_HWRASTERIZATION | DEVCAPS_PUREDEVICE;
  m_caps.Caps2 = CAPS2_FULLSCREENGAMMA;
  m_caps.PrimitiveMiscCaps = PMISCCAPS_MASKZ | PMISCCAPS_CULLNONE | PMISCCAPS_CULLCW | PMISCCAPS_CULLCCW |
                             PMISCCAPS_COLORWRITEENABLE | PMISCCAPS_CLIPTLVERTS | PMISCCAPS_TSSARGTEMP | PMISCCAPS_BLENDOP;
  m_caps.ZCmpCaps = m_caps.AlphaCmpCaps = PCMPCAPS_ALL;
  m_caps.TextureCaps = PTEXTURECAPS_PROJECTED;
  m_caps.TextureAddressCaps = PTADDRESSCAPS_WRAP | PTADDRESSCAPS_MIRROR | PTADDRESSCAPS_CLAMP | PTADDRESSCAPS_BORDER;
  m_caps.TextureOpCaps = kTextureOps;
  m_caps.VertexProcessingCaps = VTXPCAPS_TEXGEN | VTXPCAPS_MATERIALSOURCE7 | VTXPCAPS_DIRECTIONALLIGHTS |
                                VTXPCAPS_POSITIONALLIGHTS | VTXPCAPS_LOCALVIEWER;
  m_caps.MaxTextureWidth = m_caps.MaxTextureHeight = static_cast<uint32_t>(maxTexture);
  m_caps.MaxAnisotropy = static_cast<uint32_t>(anisotropy);
  m_caps.GuardBandLeft = m_caps.GuardBandTop = -static_cast<float>(viewport[0]);
  m_caps.GuardBandRight = m_caps.GuardBandBottom = static_cast<float>(viewport[0]);
  m_caps.MaxTextureBlendStages = m_caps.MaxSimultaneousTextures = Device::kStages;
  m_caps.MaxActiveLights = 8;
  m_caps.MaxPointSize = points[1];
  m_caps.MaxPrimitiveCount = m_caps.MaxVertexIndex = 0xFFFFFF;
  m_caps.MaxStreams = Device::kStreams;
  m_caps.MaxStreamStride = stride > 0 ? static_cast<uint32_t>(stride) : 255;
  return usable;
}

// The order of the tests decides: a refused format fails for every use, depth usage is judged
// before render target usage, and the resource type counts only when neither is asked for. Vertex
// and index buffers take any format that is not refused.
bool Direct3D::Supports(Format format, uint32_t usage, uint32_t resource) const {
  if (Refused(format)) return false;
  // Depth formats are offered for surfaces alone, so asking for a depth texture fails.
  if (usage & USAGE_DEPTHSTENCIL) return resource == RTYPE_SURFACE && BackBuffer::IsDepthFormat(format);
  if (usage & USAGE_RENDERTARGET) return BackBuffer::IsRenderTargetFormat(format);
  if (resource == RTYPE_TEXTURE) return Texture::IsSupported(format) && (m_compressed || !Texture::IsCompressed(format));
  if (resource == RTYPE_SURFACE) return BackBuffer::IsColorFormat(format);
  return resource == RTYPE_VERTEXBUFFER || resource == RTYPE_INDEXBUFFER;
}

Result Direct3D::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const {
  int width = 0, height = 0, bits = 0;
  if (adapter != 0 || !mode || !wnd::VideoSystem::DesktopMode(width, height, bits)) return ERR_INVALIDCALL;
  mode->Width = static_cast<uint32_t>(width);
  mode->Height = static_cast<uint32_t>(height);
  mode->RefreshRate = 0;
  // A 16-bit desktop is reported as FMT_R5G6B5 and every other depth as FMT_X8R8G8B8.
  mode->format = bits == 16 ? FMT_R5G6B5 : FMT_X8R8G8B8;
  return OK;
}

Result Direct3D::CheckDeviceType(uint32_t adapter, uint32_t, Format display, Format backBuffer, int) const {
  if (adapter != 0 || !IsDisplayFormat(display) || Refused(display) || Refused(backBuffer)) return ERR_NOTAVAILABLE;
  // The back buffer has the display's format or the same layout with alpha: FMT_X8R8G8B8 also
  // takes FMT_A8R8G8B8, while FMT_R5G6B5 takes only itself.
  const bool matches = backBuffer == display || (display == FMT_X8R8G8B8 && backBuffer == FMT_A8R8G8B8) ||
                       (display == FMT_X1R5G5B5 && backBuffer == FMT_A1R5G5B5);
  return matches ? OK : ERR_NOTAVAILABLE;
}

Result Direct3D::CheckDeviceFormat(uint32_t adapter, uint32_t, Format, uint32_t usage, uint32_t resource,
                                   Format format) const {
  if (adapter != 0) return ERR_INVALIDCALL;
  return Supports(format, usage, resource) ? OK : ERR_NOTAVAILABLE;
}

Result Direct3D::CheckDepthStencilMatch(uint32_t adapter, uint32_t, Format, Format renderTarget, Format depth) const {
  if (adapter != 0) return ERR_INVALIDCALL;
  const bool ok = BackBuffer::IsColorFormat(renderTarget) && BackBuffer::IsDepthFormat(depth) && !Refused(depth);
  return ok ? OK : ERR_NOTAVAILABLE;
}

Result Direct3D::GetDeviceCaps(uint32_t adapter, uint32_t, Caps* caps) const {
  if (adapter != 0 || !caps) return ERR_INVALIDCALL;
  *caps = m_caps;
  // The mask is applied to the caller's copy, so m_caps keeps what was probed and a mask changed
  // later counts from the next call.
  caps->DevCaps &= Testing().devCapsMask;
  return OK;
}

Result Direct3D::CreateDevice(uint32_t adapter, uint32_t type, void* focusWindow, uint32_t behaviour,
                              PresentParameters* params, Device** device) const {
  if (!device) return ERR_INVALIDCALL;
  *device = nullptr;
  Caps caps;
  // GetDeviceCaps also rejects a wrong adapter, and its masked result is what the checks below and
  // the device go by.
  if (!params || Failed(GetDeviceCaps(adapter, type, &caps))) return ERR_INVALIDCALL;
  const uint32_t processing =
      behaviour & (CREATE_SOFTWARE_VERTEXPROCESSING | CREATE_HARDWARE_VERTEXPROCESSING | CREATE_MIXED_VERTEXPROCESSING);
  // Exactly one of the three flags may be set: with two of them, or none, the masked value equals
  // none of the constants.
  const bool one = processing == CREATE_SOFTWARE_VERTEXPROCESSING || processing == CREATE_HARDWARE_VERTEXPROCESSING ||
                   processing == CREATE_MIXED_VERTEXPROCESSING;
  // Mixed processing counts as hardware here and needs hardware transform and lighting too; a pure
  // device goes further and accepts hardware processing alone.
  const bool hardware = processing != CREATE_SOFTWARE_VERTEXPROCESSING;
  if (!one || (hardware && !(caps.DevCaps & DEVCAPS_HWTRANSFORMANDLIGHT))) return ERR_INVALIDCALL;
  if ((behaviour & CREATE_PUREDEVICE) &&
      (processing != CREATE_HARDWARE_VERTEXPROCESSING || !(caps.DevCaps & DEVCAPS_PUREDEVICE))) {
    return ERR_INVALIDCALL;
  }
  // The window is filled in on a copy, so the caller's parameters stay as they were given.
  PresentParameters p = *params;
  if (!p.DeviceWindow) p.DeviceWindow = focusWindow;
  Result result = OK;
  *device = Device::Create(caps, p, result);
  return result;
}

}  // namespace d3d
