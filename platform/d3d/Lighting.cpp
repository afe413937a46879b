/*
 * Keeps a table of lights under the caller's indexes and packs the enabled ones into uniform
 * arrays for the fixed-function program. The light setters only change the table and raise
 * m_dirty, while the material goes straight to the program. Upload later takes the view matrix,
 * closes the gaps between enabled indexes and sends the arrays. Its local arrays hold kMaxActive
 * lights, and the check in LightEnable is what keeps them from overflowing.
 */
#include "platform/d3d/Lighting.h"

#include <cmath>

#include "platform/d3d/FixedFunction.h"

namespace d3d {

namespace {

// Row vector times matrix with w taken as 1, so a[12] to a[14] add the translation; the resulting
// w is dropped.
Vector3 TransformPoint(const Vector3& p, const Matrix& m) {
  const float* a = m.m;
  return Vector3{p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13],
                 p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14]};
}

// Leaves the translation out: a direction turns with the view but does not move with it.
Vector3 TransformVector(const Vector3& v, const Matrix& m) {
  const float* a = m.m;
  return Vector3{v.x * a[0] + v.y * a[4] + v.z * a[8], v.x * a[1] + v.y * a[5] + v.z * a[9],
                 v.x * a[2] + v.y * a[6] + v.z * a[10]};
}

void Put(float* out, const ColorValue& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

void Put(float* out, const Vector3& v, float w) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = w;
}

}  // namespace

Lighting::Lighting(FixedFunction& program) : m_program(program) {}

Result Lighting::SetLight(uint32_t index, const Light& light) {
  if (index >= kMaxIndex || light.Type < LIGHT_POINT || light.Type > LIGHT_DIRECTIONAL) return ERR_INVALIDCALL;
  if (index >= m_lights.size()) m_lights.resize(index + 1);
  // The enabled flag stays as it was, so a light that is on can be redefined without enabling it
  // again.
  m_lights[index].light = light;
  m_lights[index].set = true;
  m_dirty = true;
  return OK;
}

Result Lighting::LightEnable(uint32_t index, bool enable) {
  if (index >= kMaxIndex) return ERR_INVALIDCALL;
  if (index >= m_lights.size()) m_lights.resize(index + 1);
  Entry& e = m_lights[index];
  // Only a light going from off to on counts against the limit; enabling one of eight active
  // lights again still succeeds.
  if (enable && !e.enabled && EnabledCount() >= kMaxActive) return ERR_INVALIDCALL;
  if (!e.set) {
    e.light = Light{};
    e.light.Type = LIGHT_DIRECTIONAL;
    e.light.Diffuse = ColorValue{1.0f, 1.0f, 1.0f, 0.0f};
    e.light.Direction = Vector3{0.0f, 0.0f, 1.0f};
    e.set = true;
  }
  e.enabled = enable;
  m_dirty = true;
  return OK;
}

void Lighting::SetMaterial(const Material& material) {
  // Reads four floats from the address of r, so r, g, b and a must stay adjacent and in that order
  // in ColorValue.
  m_program.SetFloats(Uniform::MatDiffuse, 1, &material.Diffuse.r);
  m_program.SetFloats(Uniform::MatAmbient, 1, &material.Ambient.r);
  m_program.SetFloats(Uniform::MatSpecular, 1, &material.Specular.r);
  m_program.SetFloats(Uniform::MatEmissive, 1, &material.Emissive.r);
  m_program.SetFloat(Uniform::MatPower, material.Power);
}

void Lighting::Reset() {
  m_lights.clear();
  m_dirty = true;
  SetMaterial(Material{});
}

uint32_t Lighting::EnabledCount() const {
  uint32_t n = 0;
  for (const Entry& e : m_lights) n += e.enabled ? 1 : 0;
  return n;
}

void Lighting::Upload(const Matrix& view) {
  if (!m_dirty) return;
  m_dirty = false;
  float diffuse[kMaxActive * 4], specular[kMaxActive * 4], ambient[kMaxActive * 4];
  float position[kMaxActive * 4], direction[kMaxActive * 4], attenuation[kMaxActive * 4], cone[kMaxActive * 2];
  // Slots are filled in index order: with lights 2 and 5 enabled, they land in slots 0 and 1 and n
  // ends at 2.
  int n = 0;
  for (const Entry& e : m_lights) {
    if (!e.enabled) continue;
    const Light& l = e.light;
    Put(diffuse + n * 4, l.Diffuse);
    Put(specular + n * 4, l.Specular);
    Put(ambient + n * 4, l.Ambient);
    // The fourth floats carry scalars: the type beside the position, the range beside the
    // direction, the falloff beside the attenuation.
    Put(position + n * 4, TransformPoint(l.Position, view), static_cast<float>(l.Type));
    Put(direction + n * 4, TransformVector(l.Direction, view), l.Range);
    attenuation[n * 4] = l.Attenuation0;
    attenuation[n * 4 + 1] = l.Attenuation1;
    attenuation[n * 4 + 2] = l.Attenuation2;
    attenuation[n * 4 + 3] = l.Falloff;
    // Theta and Phi are full cone angles in radians, hence the halves: a Phi of pi / 2 gives
    // cos(pi / 4), about 0.707.
    cone[n * 2] = std::cos(l.Theta * 0.5f);
    cone[n * 2 + 1] = std::cos(l.Phi * 0.5f);
    ++n;
  }
  m_program.SetInt(Uniform::LightCount, n);
  if (n == 0) return;
  m_program.SetFloats(Uniform::LightDiffuse, n, diffuse);
  m_program.SetFloats(Uniform::LightSpecular, n, specular);
  m_program.SetFloats(Uniform::LightAmbient, n, ambient);
  m_program.SetFloats(Uniform::LightPosition, n, position);
  m_program.SetFloats(Uniform::LightDirection, n, direction);
  m_program.SetFloats(Uniform::LightAttenuation, n, attenuation);
  m_program.SetFloats(Uniform::LightCone, n, cone);
}

}  // namespace d3d
