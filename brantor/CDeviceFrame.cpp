// The frame: scene, present, clear, viewport, the two draw calls, lights and material, the
// alpha test and the virtual 1024 by 768 screen of the interface.

#include "brantor/CDevice.h"
#include "brantor/VideoConfig.h"
#include "platform/d3d/Device.h"

namespace {

// The interface's layout is drawn for a screen of this size; the back buffer may differ.
constexpr float kVirtualWidth = 1024.0f;
constexpr float kVirtualHeight = 768.0f;

// The interface counts primitive types from zero, Direct3D from one: 3 becomes 4, the triangle
// list.
d3d::PrimitiveType DevicePrimitive(rend::PrimType type) { return static_cast<d3d::PrimitiveType>(type + 1); }

d3d::ColorValue DeviceColor(const rend::ColorValue& c) { return d3d::ColorValue{c.r, c.g, c.b, c.a}; }

}  // namespace

// The flag follows the device's answer, so InScene reports a scene only if the device opened it.
int CDevice::BeginScene() {
  if (!m_device) return 0;
  m_lastResult = m_device->BeginScene();
  m_inScene = d3d::Failed(m_lastResult) ? 0 : 1;
  return m_inScene;
}

// The result follows m_inScene and not the call itself: a refused EndScene leaves an open scene
// marked open and returns 0.
int CDevice::EndScene() {
  if (!m_device) return 0;
  m_lastResult = m_device->EndScene();
  if (!d3d::Failed(m_lastResult)) m_inScene = 0;
  return m_inScene == 0 ? 1 : 0;
}

int CDevice::InScene() { return m_inScene; }

// A device lost in the meantime shows up here as 0; getting it back is left to CanRender.
int CDevice::PresentScene() {
  if (!m_device) return 0;
  m_lastResult = m_device->Present();
  return d3d::Failed(m_lastResult) ? 0 : 1;
}

// Depth is cleared to 1.0, the far end, and stencil to 0. The flags go to the device untranslated,
// so their values must be Direct3D's own.
void CDevice::ClearViewport(rend::ClearFlags flags, unsigned int color) {
  if (!m_device) return;
  m_lastResult = m_device->Clear(flags, color, 1.0f, 0);
}

rend::Viewport CDevice::GetViewport() { return m_viewport; }

// The viewport is stored before the device is asked. Project and Unproject therefore use it even
// without a device or after a refusal.
int CDevice::SetViewport(const rend::Viewport& viewport) {
  m_viewport = viewport;
  if (!m_device) return 0;
  m_lastResult = m_device->SetViewport(
      d3d::Viewport{viewport.X, viewport.Y, viewport.Width, viewport.Height, viewport.MinZ, viewport.MaxZ});
  return d3d::Failed(m_lastResult) ? 0 : 1;
}

// Dereferences the device unchecked; both draw calls test it first.
void CDevice::ActuateStates() { m_cache.Actuate(*m_device, m_lastResult); }

// With rendering to null the call reports success before looking at the device, and the polygon
// count stays as it was.
int CDevice::DrawIndexedPrimitive(rend::PrimType type, unsigned int minIndex, unsigned int vertexCount,
                                  unsigned int startIndex, unsigned int primitiveCount) {
  if (ReadRenderToNull(m_kernel)) return 1;
  if (!m_device) return 0;
  ActuateStates();
  // The device adds the base to each index: with base 100, index 5 reads vertex 105.
  const uint32_t base = m_cache.PendingBaseVertexIndex();
  m_cache.SetLastBaseVertexIndex(base);
  m_lastResult = m_device->DrawIndexedPrimitive(DevicePrimitive(type), static_cast<int32_t>(base), minIndex, vertexCount,
                                                startIndex, primitiveCount);
  // Primitives are counted even if the draw fails.
  m_primitives += static_cast<int32_t>(primitiveCount);
  return d3d::Failed(m_lastResult) ? 0 : 1;
}

int CDevice::DrawPrimitive(rend::PrimType type, unsigned int startVertex, unsigned int primitiveCount) {
  if (ReadRenderToNull(m_kernel)) return 1;
  if (!m_device) return 0;
  ActuateStates();
  m_lastResult = m_device->DrawPrimitive(DevicePrimitive(type), startVertex, primitiveCount);
  m_primitives += static_cast<int32_t>(primitiveCount);
  return d3d::Failed(m_lastResult) ? 0 : 1;
}

// Without this call at the start of a frame the count runs on from the previous one.
void CDevice::StatsNewFrame() { m_primitives = 0; }

int CDevice::StatsGetPolycount() { return m_primitives; }

int CDevice::GetMaxLights() { return m_lightLimit; }

void CDevice::LightEnable(int index, int enable) {
  if (!m_device) return;
  m_lastResult = m_device->LightEnable(static_cast<uint32_t>(index), enable);
}

// Describes the light only; LightEnable switches it on. Types are shifted by one as for
// primitives: 0 becomes 1, Direct3D's point light.
void CDevice::LightSet(int index, const rend::LightSource& light) {
  if (!m_device) return;
  d3d::Light l;
  l.Type = static_cast<uint32_t>(light.type) + 1;
  l.Diffuse = DeviceColor(light.diffuse);
  l.Specular = DeviceColor(light.specular);
  l.Ambient = DeviceColor(light.ambient);
  l.Position = d3d::Vector3{light.position.x, light.position.y, light.position.z};
  l.Direction = d3d::Vector3{light.direction.x, light.direction.y, light.direction.z};
  l.Range = light.range;
  l.Falloff = light.falloff;
  l.Attenuation0 = light.attenuation0;
  l.Attenuation1 = light.attenuation1;
  l.Attenuation2 = light.attenuation2;
  l.Theta = light.theta;
  l.Phi = light.phi;
  m_lastResult = m_device->SetLight(static_cast<uint32_t>(index), l);
}

// The values fill the device's structure by position, so ambient has to stand before specular
// here.
void CDevice::MaterialSet(const rend::Material& material) {
  if (!m_device) return;
  m_lastResult = m_device->SetMaterial(d3d::Material{DeviceColor(material.diffuse), DeviceColor(material.ambient),
                                                     DeviceColor(material.specular), DeviceColor(material.emissive),
                                                     material.power});
}

// Maps interface coordinates to back buffer pixels, each axis by itself: at 1600 by 1200, (512,
// 384) becomes (800, 600). Another aspect ratio stretches the layout.
void CDevice::RelToAbs(float& x, float& y) {
  x = x * static_cast<float>(m_backBufferDesc.Width) / kVirtualWidth;
  y = y * static_cast<float>(m_backBufferDesc.Height) / kVirtualHeight;
}

// The inverse of RelToAbs. It divides by the back buffer's size, so RefreshSurfaces must have run.
void CDevice::AbsToRel(float& x, float& y) {
  x = x * kVirtualWidth / static_cast<float>(m_backBufferDesc.Width);
  y = y * kVirtualHeight / static_cast<float>(m_backBufferDesc.Height);
}

// Pixels whose alpha is at least the reference pass: 128 drops 127 and keeps 128. A reference of 0
// would pass everything, so it switches the test off, as does a device without this comparison.
void CDevice::SetAlphaTest(int reference) {
  if (reference > 0 && (m_caps.AlphaCmpCaps & d3d::PCMPCAPS_GREATEREQUAL)) {
    m_cache.SetRenderState(d3d::RS_ALPHATESTENABLE, 1);
    m_cache.SetRenderState(d3d::RS_ALPHAREF, static_cast<uint32_t>(reference));
    m_cache.SetRenderState(d3d::RS_ALPHAFUNC, d3d::CMP_GREATEREQUAL);
    return;
  }
  m_cache.SetRenderState(d3d::RS_ALPHATESTENABLE, 0);
}
