/*
 * Turns Direct3D render, texture-stage and sampler states into OpenGL calls and uniforms of the
 * fixed-function program. Each setter first stores the raw value in its table (m_rs, m_tss or
 * m_samp) and then runs the apply step for the group that value belongs to. Apply steps read the
 * tables rather than only the new value, because one OpenGL call or uniform often combines several
 * states. SetDefaults therefore fills the tables completely before applying anything. The vertex
 * format and the depth buffer's bit count are further inputs, and a change to either reapplies
 * what depends on it.
 */
#include "platform/d3d/PipelineState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/d3d/FixedFunction.h"
#include "platform/d3d/GlCommon.h"

namespace d3d {

namespace {

// Direct3D passes float states as their raw 32 bits, so 0x3F800000 means 1.0. The copy through
// memcpy reinterprets them without breaking the aliasing rules, and Bits is the exact inverse.
float AsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The table follows the order of the CMP_ values from CMP_NEVER on. A value outside them, such as
// the 0 of a cleared state, passes everything instead of indexing outside the table.
GLenum GlCompare(uint32_t cmp) {
  static const GLenum kFuncs[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return (cmp >= CMP_NEVER && cmp <= CMP_ALWAYS) ? kFuncs[cmp - CMP_NEVER] : GL_ALWAYS;
}

// Entries run in the order of the BLEND_ values. The second GL_SRC_ALPHA and
// GL_ONE_MINUS_SRC_ALPHA pair serves the two "both" factors, whose destination half ApplyBlendFunc
// supplies. Values outside the table give GL_ONE.
GLenum GlBlendFactor(uint32_t blend) {
  static const GLenum kFactors[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA_SATURATE,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_CONSTANT_COLOR,
                                    GL_ONE_MINUS_CONSTANT_COLOR};
  return (blend >= BLEND_ZERO && blend < BLEND_ZERO + std::size(kFactors)) ? kFactors[blend - BLEND_ZERO] : GL_ONE;
}

GLenum GlBlendEquation(uint32_t op) {
  switch (op) {
    case BLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case BLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case BLENDOP_MIN:
      return GL_MIN;
    case BLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// Order matters here: GL_INCR and GL_DECR clamp at the ends of the stencil range and stand before
// GL_INVERT, while the wrapping pair comes last. Unknown values keep the stencil as it is.
GLenum GlStencilOp(uint32_t op) {
  static const GLenum kOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return (op >= STENCILOP_KEEP && op <= STENCILOP_DECR) ? kOps[op - STENCILOP_KEEP] : GL_KEEP;
}

// Plain wrapping and any unknown mode both end in GL_REPEAT.
GLenum GlAddress(uint32_t address) {
  switch (address) {
    case TADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    case TADDRESS_MIRRORONCE:
      return GL_MIRROR_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

void Enable(GLenum cap, bool on) {
  CountGl();
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

// Unpacks alpha from the top byte but writes it last: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void ColorToFloats(uint32_t argb, float* rgba) {
  rgba[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  rgba[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  rgba[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  rgba[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Index of each coordinate set's component count in the vertex format's size codes:
// code 0 two floats, 1 three, 2 four, 3 one.
int TexCoordSize(uint32_t fvf, int set) {
  static const int kSizes[] = {2, 3, 4, 1};
  // Two bits per set, starting at bit 16. For a format of 0x00040000, set 1 shifts by 18 and finds
  // code 1, so three floats, while set 0 finds code 0, so two.
  return kSizes[(fvf >> (16 + set * 2)) & 3];
}

}  // namespace

// Needs a current OpenGL context. The all-ones m_fvf means that no vertex format has been given
// yet, so the first real one is never mistaken for a repeat.
PipelineState::PipelineState(FixedFunction& program, float maxPointSize, bool anisotropy)
    : m_program(program), m_maxPointSize(maxPointSize), m_anisotropy(anisotropy), m_fvf(0xFFFFFFFFu) {
  glGenSamplers(kStages, m_samplers);
  // A bound sampler object overrides the parameters of whichever texture sits on that unit, so
  // sampler states belong to the stage and survive a change of texture.
  for (uint32_t i = 0; i < kStages; ++i) glBindSampler(i, m_samplers[i]);
  // Point-sprite coordinates start at the top left, as the rows of the render target do.
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  // Lets the vertex shader set the point size; without it OpenGL would use the fixed glPointSize
  // value.
  glEnable(GL_PROGRAM_POINT_SIZE);
  // Direct3D takes a flat-shaded primitive's colour from its first vertex, whereas OpenGL's own
  // default is the last.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
}

// The context that made the samplers, or one sharing with it, must still be current here.
PipelineState::~PipelineState() { glDeleteSamplers(kStages, m_samplers); }

void PipelineState::SetDefaults(bool depthBuffer) {
  // Clears first, so every state missing from the list below starts at 0.
  std::fill(std::begin(m_rs), std::end(m_rs), 0u);
  // Float states are listed through Bits, since the table holds raw words; a plain 1 there would
  // read back as a tiny denormal instead of 1.0.
  const std::pair<uint32_t, uint32_t> kDefaults[] = {
      {RS_ZENABLE, depthBuffer ? ZB_TRUE : ZB_FALSE},
      {RS_FILLMODE, FILL_SOLID},
      {RS_SHADEMODE, SHADE_GOURAUD},
      {RS_ZWRITEENABLE, 1},
      {RS_LASTPIXEL, 1},
      {RS_SRCBLEND, BLEND_ONE},
      {RS_DESTBLEND, BLEND_ZERO},
      {RS_CULLMODE, CULL_CCW},
      {RS_ZFUNC, CMP_LESSEQUAL},
      {RS_ALPHAFUNC, CMP_ALWAYS},
      {RS_FOGEND, Bits(1.0f)},
      {RS_FOGDENSITY, Bits(1.0f)},
      {RS_STENCILFAIL, STENCILOP_KEEP},
      {RS_STENCILZFAIL, STENCILOP_KEEP},
      {RS_STENCILPASS, STENCILOP_KEEP},
      {RS_STENCILFUNC, CMP_ALWAYS},
      {RS_STENCILMASK, 0xFFFFFFFFu},
      {RS_STENCILWRITEMASK, 0xFFFFFFFFu},
      {RS_TEXTUREFACTOR, 0xFFFFFFFFu},
      {RS_CLIPPING, 1},
      {RS_LIGHTING, 1},
      {RS_COLORVERTEX, 1},
      {RS_LOCALVIEWER, 1},
      {RS_DIFFUSEMATERIALSOURCE, MCS_COLOR1},
      {RS_SPECULARMATERIALSOURCE, MCS_COLOR2},
      {RS_POINTSIZE, Bits(1.0f)},
      {RS_POINTSIZE_MIN, Bits(1.0f)},
      {RS_POINTSCALE_A, Bits(1.0f)},
      {RS_MULTISAMPLEANTIALIAS, 1},
      {RS_MULTISAMPLEMASK, 0xFFFFFFFFu},
      {RS_POINTSIZE_MAX, Bits(64.0f)},
      {RS_COLORWRITEENABLE, 0xF},
      {RS_BLENDOP, BLENDOP_ADD},
  };
  for (const auto& [state, value] : kDefaults) m_rs[state] = value;
  for (uint32_t s = 0; s < kStages; ++s) {
    std::fill(std::begin(m_tss[s]), std::end(m_tss[s]), 0u);
    // Only stage 0 does work at first: its colour is texture times current and its alpha is the
    // texture's. Stage 1 starts disabled.
    m_tss[s][TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
    m_tss[s][TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
    m_tss[s][TSS_COLORARG1] = m_tss[s][TSS_ALPHAARG1] = TA_TEXTURE;
    m_tss[s][TSS_COLORARG2] = m_tss[s][TSS_ALPHAARG2] = TA_CURRENT;
    m_tss[s][TSS_COLORARG0] = m_tss[s][TSS_ALPHAARG0] = m_tss[s][TSS_RESULTARG] = TA_CURRENT;
    // Each stage reads the coordinate set of its own number.
    m_tss[s][TSS_TEXCOORDINDEX] = s;
    std::fill(std::begin(m_samp[s]), std::end(m_samp[s]), 0u);
    m_samp[s][SAMP_ADDRESSU] = m_samp[s][SAMP_ADDRESSV] = m_samp[s][SAMP_ADDRESSW] = TADDRESS_WRAP;
    m_samp[s][SAMP_MAGFILTER] = m_samp[s][SAMP_MINFILTER] = TEXF_POINT;
    m_samp[s][SAMP_MAXANISOTROPY] = 1;
  }
  // Runs only once the whole table is filled: applying RS_SRCBLEND, for instance, also reads
  // RS_DESTBLEND, which would otherwise still hold a stale value. Grouped states are sent once per
  // member, which is redundant but harmless.
  for (uint32_t state = 0; state < RS_COUNT; ++state) ApplyRenderState(state, m_rs[state]);
  ApplyStageOps();
  ApplyStageCoordinates();
  for (uint32_t s = 0; s < kStages; ++s) {
    for (uint32_t type = 1; type < SAMP_COUNT; ++type) ApplySamplerState(s, type, m_samp[s][type]);
    SetTextureBound(s, false);
  }
  // Forgets the format, so the next SetVertexFormat sends its uniforms even if the format equals
  // the one used before the reset.
  m_fvf = 0xFFFFFFFFu;
}

// The same bias is a different number of steps in a buffer of another depth, so the offset must be
// worked out again.
void PipelineState::SetDepthBits(int bits) {
  m_depthBits = bits;
  ApplyDepthBias();
}

// States out of range are ignored without an error. There is no test for an unchanged value, so
// setting the same value again repeats the OpenGL work.
void PipelineState::SetRenderState(uint32_t state, uint32_t value) {
  if (state >= RS_COUNT) return;
  m_rs[state] = value;
  ApplyRenderState(state, value);
}

void PipelineState::SetStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (stage >= kStages || type >= TSS_COUNT) return;
  // Stored even when no case below matches; such a state changes no uniform.
  m_tss[stage][type] = value;
  switch (type) {
    case TSS_COLOROP:
    case TSS_COLORARG1:
    case TSS_COLORARG2:
    case TSS_COLORARG0:
      ApplyStageColorOps();
      break;
    case TSS_ALPHAOP:
    case TSS_ALPHAARG1:
    case TSS_ALPHAARG2:
    case TSS_ALPHAARG0:
      ApplyStageAlphaOps();
      break;
    case TSS_RESULTARG:
      ApplyStageResults();
      break;
    case TSS_CONSTANT:
      ApplyStageConstants();
      break;
    case TSS_TEXCOORDINDEX:
      ApplyStageCoordinateIndexes();
      break;
    case TSS_TEXTURETRANSFORMFLAGS:
      ApplyStageTransforms();
      break;
    default:
      break;
  }
}

void PipelineState::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  if (sampler >= kStages || type >= SAMP_COUNT) return;
  m_samp[sampler][type] = value;
  ApplySamplerState(sampler, type, value);
}

void PipelineState::SetTextureBound(uint32_t stage, bool bound) {
  // The stage must be below kStages, as it indexes the array unchecked. The flags for both stages
  // travel together as one uniform array.
  m_textureBound[stage] = bound;
  // Stages 0 and 1 are written out by hand, so a larger kStages needs more entries here.
  const int flags[kStages] = {m_textureBound[0] ? 1 : 0, m_textureBound[1] ? 1 : 0};
  m_program.SetInts(Uniform::TextureBound, kStages, flags);
}

void PipelineState::SetVertexFormat(uint32_t fvf) {
  if (fvf == m_fvf) return;
  m_fvf = fvf;
  // The position field is a code of several bits, not a set of flags, so it is masked and compared
  // whole.
  m_program.SetBool(Uniform::Transformed, (fvf & FVF_POSITION_MASK) == FVF_XYZRHW);
  m_program.SetBool(Uniform::HasSpecular, (fvf & FVF_SPECULAR) != 0);
  m_program.SetBool(Uniform::HasPointSize, (fvf & FVF_PSIZE) != 0);
  m_program.SetIVec4(Uniform::TexCoordSize, TexCoordSize(fvf, 0), TexCoordSize(fvf, 1), TexCoordSize(fvf, 2),
                          TexCoordSize(fvf, 3));
  // Which vertex colours exist depends on the format, so the material sources are chosen again.
  // This has to follow the update of m_fvf, which the choice reads.
  ApplyMaterialSource();
}

void PipelineState::SetViewportRect(const Viewport& viewport) {
  // Width and height are raised to at least 1, so an empty viewport never puts a zero size into
  // the uniform.
  const float rect[4] = {static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                         static_cast<float>(std::max(viewport.Width, 1u)), static_cast<float>(std::max(viewport.Height, 1u))};
  m_program.SetFloats(Uniform::Viewport, 1, rect);
}

// Each group answers true when it recognises the state, which ends the search. A state unknown to
// all four stays in the table and has no other effect.
void PipelineState::ApplyRenderState(uint32_t state, uint32_t value) {
  if (ApplyDepthAndRaster(state, value)) return;
  if (ApplyBlendAndStencil(state, value)) return;
  if (ApplyFogAndLighting(state, value)) return;
  ApplyPoints(state, value);
}

bool PipelineState::ApplyDepthAndRaster(uint32_t state, uint32_t value) {
  switch (state) {
    case RS_ZENABLE:
      // Every value but ZB_FALSE turns the test on. OpenGL also stops writing depth while the test
      // is off, whatever the depth mask says.
      Enable(GL_DEPTH_TEST, value != ZB_FALSE);
      return true;
    case RS_ZWRITEENABLE:
      CountGl();
      glDepthMask(value ? GL_TRUE : GL_FALSE);
      return true;
    case RS_ZFUNC:
      CountGl();
      glDepthFunc(GlCompare(value));
      return true;
    case RS_FILLMODE:
      CountGl();
      glPolygonMode(GL_FRONT_AND_BACK, value == FILL_POINT ? GL_POINT : value == FILL_WIREFRAME ? GL_LINE : GL_FILL);
      return true;
    case RS_SHADEMODE:
      m_program.SetBool(Uniform::Flat, value == SHADE_FLAT);
      return true;
    case RS_CULLMODE:
      // Facing is judged on the screen as shown, rows counted from the top; the culled
      // winding is the one named.
      Enable(GL_CULL_FACE, value == CULL_CW || value == CULL_CCW);
      if (value == CULL_CW || value == CULL_CCW) {
        CountGl();
        // OpenGL culls back faces by default, so the winding to be culled is made the back by
        // naming the opposite one as front. With culling off, the old front face simply stays set.
        glFrontFace(value == CULL_CW ? GL_CCW : GL_CW);
      }
      return true;
    case RS_DITHERENABLE:
      Enable(GL_DITHER, value != 0);
      return true;
    case RS_SCISSORTESTENABLE:
      Enable(GL_SCISSOR_TEST, value != 0);
      return true;
    case RS_COLORWRITEENABLE:
      CountGl();
      // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: 0xF writes everything, and 7
      // leaves the target's alpha untouched.
      glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
      return true;
    case RS_DEPTHBIAS:
    case RS_SLOPESCALEDEPTHBIAS:
      ApplyDepthBias();
      return true;
    case RS_ALPHATESTENABLE:
      m_program.SetBool(Uniform::AlphaTest, value != 0);
      return true;
    case RS_ALPHAREF:
      // Only the low byte counts, so 0x1FF gives a reference of 255.
      m_program.SetInt(Uniform::AlphaRef, static_cast<int>(value & 0xFF));
      return true;
    case RS_ALPHAFUNC:
      m_program.SetInt(Uniform::AlphaFunc, static_cast<int>(value));
      return true;
    default:
      return false;
  }
}

bool PipelineState::ApplyBlendAndStencil(uint32_t state, uint32_t value) {
  switch (state) {
    case RS_ALPHABLENDENABLE:
      Enable(GL_BLEND, value != 0);
      return true;
    case RS_SRCBLEND:
    case RS_DESTBLEND:
      ApplyBlendFunc();
      return true;
    case RS_BLENDOP:
      CountGl();
      glBlendEquation(GlBlendEquation(value));
      return true;
    case RS_STENCILENABLE:
      Enable(GL_STENCIL_TEST, value != 0);
      return true;
    case RS_STENCILFUNC:
    case RS_STENCILREF:
    case RS_STENCILMASK:
      ApplyStencilFunc();
      return true;
    case RS_STENCILFAIL:
    case RS_STENCILZFAIL:
    case RS_STENCILPASS:
      ApplyStencilOp();
      return true;
    case RS_STENCILWRITEMASK:
      CountGl();
      // OpenGL applies this mask to stencil clears as well as to draws.
      glStencilMask(value);
      return true;
    case RS_TEXTUREFACTOR:
      m_program.SetColor(Uniform::TFactor, value);
      return true;
    default:
      return false;
  }
}

bool PipelineState::ApplyFogAndLighting(uint32_t state, uint32_t value) {
  switch (state) {
    case RS_FOGENABLE:
      m_program.SetBool(Uniform::FogEnable, value != 0);
      return true;
    case RS_FOGCOLOR:
      m_program.SetColor(Uniform::FogColor, value);
      return true;
    case RS_FOGTABLEMODE:
      m_program.SetInt(Uniform::FogTableMode, static_cast<int>(value));
      return true;
    case RS_FOGVERTEXMODE:
      m_program.SetInt(Uniform::FogVertexMode, static_cast<int>(value));
      return true;
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_FOGDENSITY:
      ApplyFogParams();
      return true;
    case RS_RANGEFOGENABLE:
      m_program.SetBool(Uniform::RangeFog, value != 0);
      return true;
    case RS_SPECULARENABLE:
      m_program.SetBool(Uniform::SpecularEnable, value != 0);
      return true;
    case RS_LIGHTING:
      m_program.SetBool(Uniform::Lighting, value != 0);
      return true;
    case RS_AMBIENT:
      m_program.SetColor(Uniform::GlobalAmbient, value);
      return true;
    case RS_LOCALVIEWER:
      m_program.SetBool(Uniform::LocalViewer, value != 0);
      return true;
    case RS_NORMALIZENORMALS:
      m_program.SetBool(Uniform::Normalize, value != 0);
      return true;
    case RS_COLORVERTEX:
    case RS_DIFFUSEMATERIALSOURCE:
    case RS_SPECULARMATERIALSOURCE:
    case RS_AMBIENTMATERIALSOURCE:
    case RS_EMISSIVEMATERIALSOURCE:
      ApplyMaterialSource();
      return true;
    default:
      return false;
  }
}

bool PipelineState::ApplyPoints(uint32_t state, uint32_t value) {
  switch (state) {
    case RS_POINTSIZE:
      m_program.SetFloat(Uniform::PointSize, AsFloat(value));
      return true;
    case RS_POINTSIZE_MIN:
    case RS_POINTSIZE_MAX:
      // Both limits share one vec2, so a change to either sends both. A maximum of 64 on a device
      // that stops at 32 goes out as 32, and a negative minimum as 0.
      m_program.SetVec2(Uniform::PointSizeRange, std::max(AsFloat(m_rs[RS_POINTSIZE_MIN]), 0.0f),
                             std::min(AsFloat(m_rs[RS_POINTSIZE_MAX]), m_maxPointSize));
      return true;
    case RS_POINTSPRITEENABLE:
      // A compatibility context gives the fragment stage point coordinates only with point
      // sprites on.
      Enable(GL_POINT_SPRITE, value != 0);
      m_program.SetBool(Uniform::PointSprite, value != 0);
      return true;
    case RS_POINTSCALEENABLE:
      m_program.SetBool(Uniform::PointScaleEnable, value != 0);
      return true;
    case RS_POINTSCALE_A:
    case RS_POINTSCALE_B:
    case RS_POINTSCALE_C:
      m_program.SetVec3(Uniform::PointScale, AsFloat(m_rs[RS_POINTSCALE_A]), AsFloat(m_rs[RS_POINTSCALE_B]),
                             AsFloat(m_rs[RS_POINTSCALE_C]));
      return true;
    default:
      return false;
  }
}

void PipelineState::ApplyBlendFunc() {
  // Source and destination go to OpenGL in one call, so both are read from the table whichever of
  // them changed.
  GLenum src = GlBlendFactor(m_rs[RS_SRCBLEND]);
  GLenum dst = GlBlendFactor(m_rs[RS_DESTBLEND]);
  // The two "both" factors name the source and imply the destination.
  if (m_rs[RS_SRCBLEND] == BLEND_BOTHSRCALPHA) dst = GL_ONE_MINUS_SRC_ALPHA;
  // Must come after the table lookup: with either "both" factor as source, the stored RS_DESTBLEND
  // is ignored.
  if (m_rs[RS_SRCBLEND] == BLEND_BOTHINVSRCALPHA) dst = GL_SRC_ALPHA;
  CountGl();
  glBlendFunc(src, dst);
}

void PipelineState::ApplyStencilFunc() {
  CountGl();
  // Function, reference and read mask form a single OpenGL call, so a change to one resends all
  // three.
  glStencilFunc(GlCompare(m_rs[RS_STENCILFUNC]), static_cast<GLint>(m_rs[RS_STENCILREF]), m_rs[RS_STENCILMASK]);
}

void PipelineState::ApplyStencilOp() {
  CountGl();
  glStencilOp(GlStencilOp(m_rs[RS_STENCILFAIL]), GlStencilOp(m_rs[RS_STENCILZFAIL]), GlStencilOp(m_rs[RS_STENCILPASS]));
}

// The bias comes in units of the whole depth range and goes to OpenGL in steps of the depth
// buffer in use, whole ones, and at least one for any bias: a part of a step would leave a
// decal fighting with the surface it lies on. Values that are not finite count as 0.
void PipelineState::ApplyDepthBias() {
  const float bias = AsFloat(m_rs[RS_DEPTHBIAS]);
  const float slope = AsFloat(m_rs[RS_SLOPESCALEDEPTHBIAS]);
  // Multiplies by 2 to the power of the bit count: a bias of 0.00001 is about 167.8 steps at 24
  // bits and about 0.66 at 16.
  const float steps = std::isfinite(bias) ? std::ldexp(bias, m_depthBits) : 0.0f;
  // Rounds away from zero and keeps the sign: 167.8 becomes 168, 0.66 becomes 1 and -0.66 becomes
  // -1. An exact 0 stays 0, so no bias is invented.
  const float units = steps == 0.0f ? 0.0f : std::copysign(std::ceil(std::fabs(steps)), steps);
  const float factor = std::isfinite(slope) ? slope : 0.0f;
  const bool on = units != 0.0f || factor != 0.0f;
  // OpenGL has a separate switch for each polygon mode, so all three are set; otherwise the bias
  // would vanish when RS_FILLMODE selects lines or points.
  Enable(GL_POLYGON_OFFSET_FILL, on);
  Enable(GL_POLYGON_OFFSET_LINE, on);
  Enable(GL_POLYGON_OFFSET_POINT, on);
  // With the switches off the old offset has no effect and can stay.
  if (!on) return;
  CountGl();
  glPolygonOffset(factor, units);
}

void PipelineState::ApplyFogParams() {
  m_program.SetVec3(Uniform::FogParams, AsFloat(m_rs[RS_FOGSTART]), AsFloat(m_rs[RS_FOGEND]), AsFloat(m_rs[RS_FOGDENSITY]));
}

void PipelineState::ApplyMaterialSource() {
  const bool colorVertex = m_rs[RS_COLORVERTEX] != 0;
  // Yields 1 for the diffuse vertex colour, 2 for the specular one and 0 for neither. A source
  // whose colour the format lacks falls back to 0: MCS_COLOR1 without FVF_DIFFUSE gives 0.
  auto source = [&](uint32_t state) {
    // The unset format has every bit on and would seem to contain both colours, so it is ruled out
    // explicitly.
    if (!colorVertex || m_fvf == 0xFFFFFFFFu) return 0;
    if (m_rs[state] == MCS_COLOR1 && (m_fvf & FVF_DIFFUSE)) return 1;
    if (m_rs[state] == MCS_COLOR2 && (m_fvf & FVF_SPECULAR)) return 2;
    return 0;
  };
  // The components go out as diffuse, ambient, specular, emissive, and the shader has to read them
  // in that order.
  m_program.SetIVec4(Uniform::MaterialSource, source(RS_DIFFUSEMATERIALSOURCE), source(RS_AMBIENTMATERIALSOURCE),
                          source(RS_SPECULARMATERIALSOURCE), source(RS_EMISSIVEMATERIALSOURCE));
}

void PipelineState::ApplyStageOps() {
  ApplyStageColorOps();
  ApplyStageAlphaOps();
  ApplyStageResults();
  ApplyStageConstants();
}

// Each stage-state group is its own uniform array, sent alone when one of its states changes.
void PipelineState::ApplyStageArgs(Uniform uniform, uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t arg0) {
  // Fixes the layout of each ivec4 as operation, argument 1, argument 2, argument 0. Stage 1
  // begins at values[4], so its argument 2 is values[6].
  const uint32_t types[4] = {op, arg1, arg2, arg0};
  int values[kStages * 4];
  for (uint32_t s = 0; s < kStages; ++s) {
    for (int i = 0; i < 4; ++i) values[s * 4 + i] = static_cast<int>(m_tss[s][types[i]]);
  }
  m_program.SetInts(uniform, kStages, values);
}

void PipelineState::ApplyStageColorOps() {
  ApplyStageArgs(Uniform::ColorOp, TSS_COLOROP, TSS_COLORARG1, TSS_COLORARG2, TSS_COLORARG0);
}

void PipelineState::ApplyStageAlphaOps() {
  ApplyStageArgs(Uniform::AlphaOp, TSS_ALPHAOP, TSS_ALPHAARG1, TSS_ALPHAARG2, TSS_ALPHAARG0);
}

void PipelineState::ApplyStageResults() {
  int result[kStages];
  for (uint32_t s = 0; s < kStages; ++s) {
    // Compares only the selector bits and reduces the state to two outcomes: anything other than
    // TA_TEMP writes to current.
    result[s] = (m_tss[s][TSS_RESULTARG] & TA_SELECTMASK) == TA_TEMP ? TA_TEMP : TA_CURRENT;
  }
  m_program.SetInts(Uniform::ResultArg, kStages, result);
}

void PipelineState::ApplyStageConstants() {
  float constants[kStages * 4];
  for (uint32_t s = 0; s < kStages; ++s) ColorToFloats(m_tss[s][TSS_CONSTANT], constants + s * 4);
  m_program.SetFloats(Uniform::StageConstant, kStages, constants);
}

void PipelineState::ApplyStageCoordinates() {
  ApplyStageCoordinateIndexes();
  ApplyStageTransforms();
}

void PipelineState::ApplyStageCoordinateIndexes() {
  int index[kStages * 2];
  for (uint32_t s = 0; s < kStages; ++s) {
    const uint32_t tci = m_tss[s][TSS_TEXCOORDINDEX];
    // The low half is the coordinate set and the high half the way coordinates are generated:
    // 0x00020001 splits into 1 and 2.
    index[s * 2] = static_cast<int>(tci & 0xFFFF);
    index[s * 2 + 1] = static_cast<int>(tci >> 16);
  }
  m_program.SetInts(Uniform::TexCoordIndex, kStages, index);
}

// The transform flags feed two uniforms: whether coordinates go through the matrix, and
// which coordinate the projection divides by.
void PipelineState::ApplyStageTransforms() {
  int transform[kStages];
  int divide[kStages];
  for (uint32_t s = 0; s < kStages; ++s) {
    const uint32_t flags = m_tss[s][TSS_TEXTURETRANSFORMFLAGS];
    // The flags go out whole, with the projected bit still in them; only the divisor below is
    // decoded here.
    transform[s] = static_cast<int>(flags);
    // The low byte counts the coordinates and the last of them is the divisor: projected with a
    // count of 3 gives 3. The clamp keeps the result within 1 to 4, so a count of 0 gives 1, and 0
    // is left to mean no division.
    divide[s] = (flags & TTFF_PROJECTED) ? static_cast<int>(std::clamp(flags & 0xFFu, 1u, 4u)) : 0;
  }
  m_program.SetInts(Uniform::TexTransform, kStages, transform);
  m_program.SetInts(Uniform::TexDivide, kStages, divide);
}

void PipelineState::ApplySamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  // Changes the stage's sampler object, never the bound texture, so textures shared between stages
  // are not affected.
  const GLuint s = m_samplers[sampler];
  switch (type) {
    case SAMP_ADDRESSU:
      CountGl();
      glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(GlAddress(value)));
      break;
    case SAMP_ADDRESSV:
      CountGl();
      glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(GlAddress(value)));
      break;
    case SAMP_ADDRESSW:
      CountGl();
      glSamplerParameteri(s, GL_TEXTURE_WRAP_R, static_cast<GLint>(GlAddress(value)));
      break;
    case SAMP_BORDERCOLOR: {
      float rgba[4];
      ColorToFloats(value, rgba);
      CountGl();
      glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, rgba);
      break;
    }
    case SAMP_MAGFILTER:
    case SAMP_MINFILTER:
    case SAMP_MIPFILTER:
      ApplyFilters(sampler);
      break;
    case SAMP_MIPMAPLODBIAS:
      CountGl();
      glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, AsFloat(value));
      break;
    case SAMP_MAXMIPLEVEL:
      CountGl();
      // The Direct3D state names the most detailed level allowed, which is OpenGL's lower limit on
      // the level of detail: a value of 2 keeps levels 0 and 1 from being used.
      glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, static_cast<float>(value));
      break;
    case SAMP_MAXANISOTROPY:
      // Without anisotropic filtering OpenGL does not know this parameter and would raise an
      // error.
      if (!m_anisotropy) break;
      CountGl();
      // OpenGL rejects a value below 1, so 0 is raised to 1.
      glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(std::max(value, 1u)));
      break;
    default:
      break;
  }
}

// OpenGL folds the minifying and mip filters into one parameter, so the three states are always
// read together. Linear minification, for example, becomes GL_LINEAR without a mip filter,
// GL_LINEAR_MIPMAP_NEAREST with a point one and GL_LINEAR_MIPMAP_LINEAR with a linear one.
void PipelineState::ApplyFilters(uint32_t sampler) {
  const uint32_t* st = m_samp[sampler];
  // Filters above TEXF_LINEAR, such as the anisotropic one, count as linear here; the degree of
  // anisotropy is set apart, through SAMP_MAXANISOTROPY.
  const bool magLinear = st[SAMP_MAGFILTER] >= TEXF_LINEAR;
  const bool minLinear = st[SAMP_MINFILTER] >= TEXF_LINEAR;
  // The choice for no mip filter, under which only the base level is sampled; the next two lines
  // replace it when mip filtering is on.
  GLenum min = minLinear ? GL_LINEAR : GL_NEAREST;
  if (st[SAMP_MIPFILTER] == TEXF_POINT) min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (st[SAMP_MIPFILTER] >= TEXF_LINEAR) min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  CountGl(2);
  glSamplerParameteri(m_samplers[sampler], GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(m_samplers[sampler], GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
}

}  // namespace d3d
