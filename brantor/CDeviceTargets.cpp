// Drawing into a texture, copies of the back buffer into textures, and pictures of the render
// target or of a texture written to TGA files.

#include <bit>

#include "brantor/CDevice.h"
#include "brantor/D3dNames.h"
#include "brantor/Screenshot.h"
#include "brantor/SurfaceSource.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/Surface.h"

namespace {

// Render textures are square with power-of-two sides; each size class keeps one depth surface.
constexpr int kSmallestRtSide = 16;
// Together with the smallest side this bounds the size classes to 0 to 5; a side of 1024 would be
// class 6.
constexpr int kLargestRtSide = 1023;

// Clears the caller's pointer too, so a second call on it does nothing. The cleanup paths below
// rely on that.
void Release(d3d::Surface*& surface) {
  if (surface) surface->Release();
  surface = nullptr;
}

}  // namespace

// The texture of the first frame, or null for a handle FindTexture does not know. No reference is
// added, so callers must not release it.
d3d::Texture* CDevice::FrameTexture(rend::TexHandle handle) {
  CTexture* texture = FindTexture(handle);
  return texture ? texture->frames[0]->texture : nullptr;
}

// The cached surface of the side's class with a new reference on it, or null to draw without
// depth.
d3d::Surface* CDevice::RtDepthSurface(int width, int height) {
  if (width < kSmallestRtSide || width > kLargestRtSide) {
    Log(CStr::format_("ERROR! RenderToTexStart:: rt is too large: %d", width));
    return nullptr;
  }
  // The position of the highest set bit, counted from that of 16: a side of 16 gives 5 - 1 - 4 =
  // 0, 256 gives 9 - 1 - 4 = 4, and 512 gives 5.
  const int sizeClass = std::bit_width(static_cast<unsigned>(width)) - 1 - 4;
  d3d::Surface*& cached = m_rtDepthCache[sizeClass];
  if (!cached) {
    m_lastResult = m_device->CreateDepthStencilSurface(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                       m_rtDepthFormat, 0, 0, 1, &cached);
    if (d3d::Failed(m_lastResult)) {
      Log("ERROR! RenderToTexStart:: Cannot create zsurface");
      cached = nullptr;
      return nullptr;
    }
  }
  // The cache keeps its own reference, and this one belongs to the pass, which drops it in
  // ReleaseRtPass.
  cached->AddRef();
  return cached;
}

void CDevice::ReleaseRtDepthSurfaces() {
  for (d3d::Surface*& surface : m_rtDepthCache) Release(surface);
}

// Also used for a start that failed halfway: members not yet filled are null and are skipped.
void CDevice::ReleaseRtPass() {
  Release(m_rtLevel);
  Release(m_rtSavedTarget);
  Release(m_rtSavedDepth);
  Release(m_rtPassDepth);
}

// Saves the present target, depth surface and viewport, then switches to level 0 of the texture. A
// result of 1 must be paired with RenderToTexFinish; after 0 there is nothing to finish.
int CDevice::RenderToTexStart(const rend::TexHandle& texture, bool keepDepthState) {
  if (texture < 0 || !m_device) return 0;
  // A non-null m_rtLevel is the mark of a running pass. Passes do not nest, as there is only one
  // set of saved surfaces.
  if (m_rtLevel) {
    Log("ERROR! RenderToTexStart:: a pass is already running");
    return 0;
  }
  int width = 0, height = 0;
  GetDims(texture, width, height);
  const rend::Viewport viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
  d3d::Texture* target = FrameTexture(texture);
  if (!target || d3d::Failed(m_lastResult = d3d::Surface::OfTextureLevel(*target, 0, &m_rtLevel))) {
    Log("ERROR! RenderToTexStart:: Cannot get surface level");
    return 0;
  }
  if (d3d::Failed(m_lastResult = m_device->GetRenderTarget(0, &m_rtSavedTarget))) {
    Log("ERROR! RenderToTexStart:: Cannot get rt");
    ReleaseRtPass();
    return 0;
  }
  if (d3d::Failed(m_lastResult = m_device->GetDepthStencilSurface(&m_rtSavedDepth))) {
    Log("ERROR! RenderToTexStart:: Cannot get depth stencil");
    ReleaseRtPass();
    return 0;
  }
  m_rtSavedViewport = GetViewport();
  m_rtPassDepth = RtDepthSurface(width, height);
  // Remembered for RenderToTexFinish, which must pop the depth state only if it was pushed here.
  m_rtKeepDepth = keepDepthState;
  if (!keepDepthState) PushZbState(rend::ZB_OFF);
  // Nothing of the pass may outlive a start that fails here: the caller does not finish it.
  if (d3d::Failed(m_lastResult = m_device->SetRenderTarget(0, m_rtLevel))) {
    Log("ERROR! RenderToTexStart:: Cannot set rt");
    if (!keepDepthState) PopZbState();
    ReleaseRtPass();
    return 0;
  }
  // Not fatal: the failure is logged and the pass goes on, so the caller still has to finish it.
  if (d3d::Failed(m_lastResult = m_device->SetDepthStencilSurface(m_rtPassDepth))) {
    Log("ERROR! RenderToTexStart:: Cannot set depth stencil surface");
  }
  MatPush();
  MatPushProj();
  // Set after the target, because Direct3D resets the viewport to the whole surface when render
  // target 0 changes.
  SetViewport(viewport);
  return 1;
}

void CDevice::RenderToTexFinish() {
  if (!m_rtLevel) return;
  // Released first, which marks the pass as over; ReleaseRtPass below then drops the other three
  // references.
  Release(m_rtLevel);
  m_device->SetRenderTarget(0, m_rtSavedTarget);
  m_device->SetDepthStencilSurface(m_rtSavedDepth);
  // Has to follow SetRenderTarget, which would otherwise overwrite the restored viewport.
  SetViewport(m_rtSavedViewport);
  ReleaseRtPass();
  MatPop(false);
  MatPopProj();
  if (!m_rtKeepDepth) PopZbState();
}

// The back buffer is read into a SurfaceSource and copied from there into level 0 of a new
// texture. m_lastResult carries the first failure past the skipped steps to the test at the end,
// where the new texture is released again.
rend::TexHandle CDevice::AddTextureFromBackBuffer(int width, int height) {
  rend::TexHandle handle = AddDynamicTexture(width, height, 1);
  if (handle < 0) return rend::INVALID_HANDLE;
  d3d::Surface* renderTarget = nullptr;
  m_lastResult = m_device->GetRenderTarget(0, &renderTarget);
  if (!d3d::Failed(m_lastResult)) {
    SurfaceSource source;
    m_lastResult = source.Read(*m_device, *renderTarget);
    if (!d3d::Failed(m_lastResult)) {
      m_lastResult = d3dx::LoadSurfaceFromSurface(d3dx::SurfaceRef::Level(*FrameTexture(handle), 0), nullptr,
                                                  source.Ref(), nullptr, d3dx::FILTER_POINT);
    }
    renderTarget->Release();
  }
  if (!d3d::Failed(m_lastResult)) return handle;
  ReleaseTexture(handle);
  return rend::INVALID_HANDLE;
}

void CDevice::ScreenShot(const char* fileName, int width, int height) {
  if (!m_device) return;
  CStr written;
  m_lastResult = CaptureScreenToFile(m_device, fileName, width, height, written);
  if (d3d::Failed(m_lastResult)) {
    Log(CStr("ERROR! ScreenShot:: Cannot write ") + written + ", error: " + getD3dErrorStr(m_lastResult));
  }
}

int CDevice::SaveTextureToTgaFile(rend::TexHandle texture, const char* fileName) {
  d3d::Texture* source = FrameTexture(texture);
  d3d::Surface* level = nullptr;
  if (!source || d3d::Failed(d3d::Surface::OfTextureLevel(*source, 0, &level))) return 0;
  m_lastResult = SaveSurfaceToTGAFile(m_device, fileName, level, -1, -1);
  // Released before the result is tested, so success and failure both drop the reference.
  level->Release();
  if (!d3d::Failed(m_lastResult)) return 1;
  Log(CStr("ERROR! SaveTextureToTgaFile:: Cannot write ") + (fileName ? fileName : "") +
      ", error: " + getD3dErrorStr(m_lastResult));
  return 0;
}
