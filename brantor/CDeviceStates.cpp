// The render-state stacks and what each state records in the device state cache; the
// full-screen gamma ramp.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brantor/CDevice.h"
#include "platform/d3d/Device.h"

namespace {

uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// One step of the depth bias in units of the depth range: one step of a 24-bit depth buffer
// (the device makes any bias at least one step of the buffer in use). A higher bias draws
// nearer, as coplanar decals need. It stays a few steps: far from the eye a step of depth
// spans far more of the world than near it, and a bias of many steps would pull a decal
// through ground that lies just in front of it.
constexpr float kZBiasStep = 1.0f / 16777216.0f;

}  // namespace

// Push with a value, push, pop: the same for every state. The calls go through the
// interface, as a caller's own would.
#define REND_STACK_OPS(Name, Type)                        \
  void CDevice::Push##Name(Type value) {                  \
    const bool differs = value != m_stacks.Name.Top();    \
    this->Push##Name();                                   \
    this->Set##Name(value, differs);                      \
  }                                                       \
  void CDevice::Push##Name() { m_stacks.Name.Push(); }    \
  void CDevice::Pop##Name() {                             \
    m_stacks.Name.Pop();                                  \
    this->Set##Name(m_stacks.Name.Top(), false);          \
  }
REND_STATE_LIST(REND_STACK_OPS)
#undef REND_STACK_OPS

void CDevice::SetRenderStateFloat(uint32_t state, float value) { m_cache.SetRenderState(state, Bits(value)); }

void CDevice::SetBlendStates(rend::BlendMode mode) {
  if (mode == rend::BM_OFF) {
    m_cache.SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    return;
  }
  uint32_t source = d3d::BLEND_ONE;
  uint32_t destination = d3d::BLEND_ONE;
  if (mode == rend::BM_ALPHA) {
    source = d3d::BLEND_SRCALPHA;
    destination = d3d::BLEND_INVSRCALPHA;
  } else if (mode >= 3) {
    // Every pair of the eleven factors ZERO to SRCALPHASAT.
    source = d3d::BLEND_ZERO + static_cast<uint32_t>(mode - 3) / 11;
    destination = d3d::BLEND_ZERO + static_cast<uint32_t>(mode - 3) % 11;
  }
  m_cache.SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
  m_cache.SetRenderState(d3d::RS_SRCBLEND, source);
  m_cache.SetRenderState(d3d::RS_DESTBLEND, destination);
}

void CDevice::SetZbStates(rend::ZbState state) {
  switch (state) {
    case rend::ZB_OFF:
      m_cache.SetRenderState(d3d::RS_ZENABLE, 0);
      return;
    case rend::ZB_ON:
    case rend::ZB_READONLY:
    case rend::ZB_ALWAYS:
      m_cache.SetRenderState(d3d::RS_ZENABLE, 1);
      m_cache.SetRenderState(d3d::RS_ZWRITEENABLE, state == rend::ZB_READONLY ? 0 : 1);
      m_cache.SetRenderState(d3d::RS_ZFUNC, state == rend::ZB_ALWAYS ? d3d::CMP_ALWAYS : d3d::CMP_LESSEQUAL);
      return;
    default:
      return;
  }
}

void CDevice::SetBlend(rend::BlendMode value, bool) {
  m_stacks.Blend.Top() = value;
  SetBlendStates(value);
}

void CDevice::SetZbState(rend::ZbState value, bool) {
  m_stacks.ZbState.Top() = value;
  SetZbStates(value);
}

void CDevice::SetCull(rend::Cull value, bool) {
  m_stacks.Cull.Top() = value;
  m_cache.SetRenderState(d3d::RS_CULLMODE, static_cast<uint32_t>(value) + 1);
}

void CDevice::SetZFunc(rend::CmpFunc value, bool) {
  m_stacks.ZFunc.Top() = value;
  m_cache.SetRenderState(d3d::RS_ZFUNC, static_cast<uint32_t>(value) + 1);
}

void CDevice::SetLighting(bool value, bool) {
  m_stacks.Lighting.Top() = value;
  m_cache.SetRenderState(d3d::RS_LIGHTING, value ? 1 : 0);
}

void CDevice::SetAmbient(unsigned int value, bool) {
  m_stacks.Ambient.Top() = value;
  m_cache.SetRenderState(d3d::RS_AMBIENT, value);
}

void CDevice::SetFog(bool value, bool) {
  m_stacks.Fog.Top() = value;
  m_cache.SetRenderState(d3d::RS_FOGENABLE, value ? 1 : 0);
}

void CDevice::SetFogColor(unsigned int value, bool) {
  m_stacks.FogColor.Top() = value;
  m_cache.SetRenderState(d3d::RS_FOGCOLOR, value);
}

void CDevice::SetFogMode(rend::FogMode value, bool) {
  m_stacks.FogMode.Top() = value;
  m_cache.SetRenderState(d3d::RS_FOGVERTEXMODE, static_cast<uint32_t>(value));
}

void CDevice::SetFogStart(float value, bool) {
  m_stacks.FogStart.Top() = value;
  SetRenderStateFloat(d3d::RS_FOGSTART, value);
}

void CDevice::SetFogEnd(float value, bool) {
  m_stacks.FogEnd.Top() = value;
  SetRenderStateFloat(d3d::RS_FOGEND, value);
}

void CDevice::SetFillMode(rend::FillMode value, bool) {
  m_stacks.FillMode.Top() = value;
  m_cache.SetRenderState(d3d::RS_FILLMODE, static_cast<uint32_t>(value) + 1);
}

// The stack keeps the caller's whole steps; the device gets them as a real bias.
void CDevice::SetZBias(int value, bool) {
  m_stacks.ZBias.Top() = value;
  SetRenderStateFloat(d3d::RS_DEPTHBIAS, -static_cast<float>(value) * kZBiasStep);
}

void CDevice::SetShadeMode(rend::ShadeMode value, bool) {
  m_stacks.ShadeMode.Top() = value;
  m_cache.SetRenderState(d3d::RS_SHADEMODE, static_cast<uint32_t>(value) + 1);
}

void CDevice::SetPointSpriteEnable(int value, bool) {
  m_stacks.PointSpriteEnable.Top() = value;
  m_cache.SetRenderState(d3d::RS_POINTSPRITEENABLE, static_cast<uint32_t>(value));
}

void CDevice::SetPointScaleEnable(int value, bool) {
  m_stacks.PointScaleEnable.Top() = value;
  m_cache.SetRenderState(d3d::RS_POINTSCALEENABLE, static_cast<uint32_t>(value));
}

void CDevice::SetPointSizeMin(float value, bool) {
  m_stacks.PointSizeMin.Top() = value;
  SetRenderStateFloat(d3d::RS_POINTSIZE_MIN, value);
}

void CDevice::SetPointSizeMax(float value, bool) {
  m_stacks.PointSizeMax.Top() = value;
  SetRenderStateFloat(d3d::RS_POINTSIZE_MAX, value);
}

void CDevice::SetPointSize(float value, bool) {
  m_stacks.PointSize.Top() = value;
  SetRenderStateFloat(d3d::RS_POINTSIZE, value);
}

void CDevice::SetPointScaleA(float value, bool) {
  m_stacks.PointScaleA.Top() = value;
  SetRenderStateFloat(d3d::RS_POINTSCALE_A, value);
}

void CDevice::SetPointScaleB(float value, bool) {
  m_stacks.PointScaleB.Top() = value;
  SetRenderStateFloat(d3d::RS_POINTSCALE_B, value);
}

void CDevice::SetPointScaleC(float value, bool) {
  m_stacks.PointScaleC.Top() = value;
  SetRenderStateFloat(d3d::RS_POINTSCALE_C, value);
}

void CDevice::SetTFactor(unsigned int value, bool) {
  m_stacks.TFactor.Top() = value;
  m_cache.SetRenderState(d3d::RS_TEXTUREFACTOR, value);
}

void CDevice::SetLocalViewer(bool value, bool) {
  m_stacks.LocalViewer.Top() = value;
  m_cache.SetRenderState(d3d::RS_LOCALVIEWER, value ? 1 : 0);
}

void CDevice::SetSpecularLighting(bool value, bool) {
  m_stacks.SpecularLighting.Top() = value;
  m_cache.SetRenderState(d3d::RS_SPECULARENABLE, value ? 1 : 0);
}

void CDevice::SetColorWriteMask(unsigned int value, bool) {
  m_stacks.ColorWriteMask.Top() = value;
  m_cache.SetRenderState(d3d::RS_COLORWRITEENABLE, value);
}

// The one state that bypasses the cache.
void CDevice::SetNPatchLevel(float value, bool) {
  m_stacks.NPatchLevel.Top() = value;
  if (m_device) m_lastResult = m_device->SetNPatchMode(value);
}

void CDevice::rstStacks() {
#define REND_STACK_RESET(Name, Type, initial) \
  m_stacks.Name.Reset(initial);               \
  Set##Name(initial, false);
  REND_STACK_RESET(Blend, rend::BlendMode, rend::BM_OFF)
  REND_STACK_RESET(ZbState, rend::ZbState, rend::ZB_ON)
  REND_STACK_RESET(Cull, rend::Cull, rend::CULL_NONE)
  REND_STACK_RESET(ZFunc, rend::CmpFunc, rend::CMP_LESSEQUAL)
  REND_STACK_RESET(Lighting, bool, false)
  REND_STACK_RESET(Ambient, unsigned int, 0u)
  REND_STACK_RESET(Fog, bool, false)
  REND_STACK_RESET(FogColor, unsigned int, 0u)
  REND_STACK_RESET(FogMode, rend::FogMode, rend::FOG_NONE)
  REND_STACK_RESET(FogStart, float, 0.0f)
  REND_STACK_RESET(FogEnd, float, 0.0f)
  REND_STACK_RESET(FillMode, rend::FillMode, rend::FILL_SOLID)
  REND_STACK_RESET(ZBias, int, 0)
  REND_STACK_RESET(ShadeMode, rend::ShadeMode, rend::SHADE_GOURAUD)
  REND_STACK_RESET(PointSpriteEnable, int, 0)
  REND_STACK_RESET(PointScaleEnable, int, 0)
  REND_STACK_RESET(PointSizeMin, float, 1.0f)
  REND_STACK_RESET(PointSizeMax, float, 1.0f)
  REND_STACK_RESET(PointSize, float, 1.0f)
  REND_STACK_RESET(PointScaleA, float, 1.0f)
  REND_STACK_RESET(PointScaleB, float, 0.0f)
  REND_STACK_RESET(PointScaleC, float, 0.0f)
  REND_STACK_RESET(TFactor, unsigned int, 0u)
  REND_STACK_RESET(LocalViewer, bool, false)
  REND_STACK_RESET(SpecularLighting, bool, false)
  REND_STACK_RESET(ColorWriteMask, unsigned int, 0xFFFFFFFFu)
  REND_STACK_RESET(NPatchLevel, float, 0.0f)
#undef REND_STACK_RESET
}

// The values come from the configuration and from scripts. Finite ones, however large, give
// entries within the ramp; one that is not a number would give none, so the ramp stays.
void CDevice::SetGamma(float gamma, float brightness, float contrast) {
  if (!m_device) return;
  if (!std::isfinite(gamma) || !std::isfinite(brightness) || !std::isfinite(contrast)) {
    Log(CStr::format_("SetGamma: gamma %g, brightness %g, contrast %g are not all finite; the ramp stays",
                      static_cast<double>(gamma), static_cast<double>(brightness), static_cast<double>(contrast)));
    return;
  }
  const double c = contrast <= 0.5f ? contrast + 0.5 : 2.0 * contrast;
  const double b = brightness - 0.5;
  const double p = gamma <= 0.5f ? 2.0 - 2.0 * gamma : 1.5 - gamma;
  for (int i = 0; i < 256; ++i) {
    const double v = std::clamp((i / 256.0 - 0.5) * c + 0.5, 0.0, 1.0);
    const double w = std::clamp(std::pow(v, p) + b, 0.0, 1.0);
    const auto entry = static_cast<uint16_t>(w * 65535.0);
    m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = entry;
  }
  m_device->SetGammaRamp(0, d3d::SGR_NO_CALIBRATION, m_gamma);
  if (!m_device->IsGammaToned() || m_toneLogged) return;
  m_toneLogged = true;
  Log(CStr("SetGamma: the display takes no gamma ramp here; each picture is toned as it is presented"));
}
