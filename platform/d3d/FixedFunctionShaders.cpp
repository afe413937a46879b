/*
 * Writes the GLSL source of the vertex and fragment stages from one table of uniforms and two
 * fixed bodies. FixedFunctionShader emits the version line, a declaration for each row the stage
 * reads, and then the body. Given a set of modes, it declares those rows as constants, which lets
 * the GLSL compiler drop the branches they rule out; without one, everything is a uniform and a
 * single program covers all modes. The bodies are the same in both cases, since a name and its
 * type do not depend on how it is declared. The table's order ties it to the Uniform enumeration
 * and to the mode key of FixedFunction.
 */
#include "platform/d3d/FixedFunctionShaders.h"

#include <iterator>

namespace d3d {

namespace {

// Each row's mask says which stages declare it. A body that starts to read a uniform needs its
// stage's bit in the row, or the shader fails to compile on an undeclared name.
constexpr uint8_t kV = kVertexStage;
constexpr uint8_t kF = kFragmentStage;
// A uniform declared in both stages is one uniform of the linked program, with one location, and
// OpenGL requires both declarations to agree in type. Writing both from the same row sees to that.
constexpr uint8_t kVF = kVertexStage | kFragmentStage;
using T = UniformType;

// In the order of Uniform.
const UniformInfo kUniforms[] = {
    {"uWorldView", T::Mat4, 1, false, kV},
    {"uProjection", T::Mat4, 1, false, kV},
    {"uNormalMatrix", T::Mat3, 1, false, kV},
    {"uViewport", T::Vec4, 1, false, kV},
    {"uTransformed", T::Bool, 1, true, kVF},
    {"uLighting", T::Bool, 1, true, kV},
    {"uGlobalAmbient", T::Vec4, 1, false, kV},
    {"uMaterialSource", T::IVec4, 1, true, kV},  // diffuse, ambient, specular, emissive: 0 material, 1 or 2 vertex colour
    {"uLocalViewer", T::Bool, 1, true, kV},
    {"uNormalize", T::Bool, 1, true, kV},
    {"uSpecularEnable", T::Bool, 1, true, kVF},
    {"uMatDiffuse", T::Vec4, 1, false, kV},
    {"uMatAmbient", T::Vec4, 1, false, kV},
    {"uMatSpecular", T::Vec4, 1, false, kV},
    {"uMatEmissive", T::Vec4, 1, false, kV},
    {"uMatPower", T::Float, 1, false, kV},
    {"uLightCount", T::Int, 1, false, kV},
    {"uLightDiffuse", T::Vec4, 8, false, kV},
    {"uLightSpecular", T::Vec4, 8, false, kV},
    {"uLightAmbient", T::Vec4, 8, false, kV},
    {"uLightPosition", T::Vec4, 8, false, kV},     // xyz camera space, w type
    {"uLightDirection", T::Vec4, 8, false, kV},    // xyz camera space, w range
    {"uLightAttenuation", T::Vec4, 8, false, kV},  // a0, a1, a2, falloff
    {"uLightCone", T::Vec2, 8, false, kV},         // cos(theta / 2), cos(phi / 2)
    {"uFogEnable", T::Bool, 1, true, kVF},
    {"uFogVertexMode", T::Int, 1, true, kV},
    {"uFogTableMode", T::Int, 1, true, kVF},
    {"uRangeFog", T::Bool, 1, true, kV},
    {"uFogParams", T::Vec3, 1, false, kVF},  // start, end, density
    {"uFogColor", T::Vec4, 1, false, kF},
    {"uHasSpecular", T::Bool, 1, true, kV},
    {"uTexCoordIndex", T::IVec2, 2, true, kV},  // set, generation mode
    {"uTexTransform", T::Int, 2, true, kV},
    {"uTexMatrix", T::Mat4, 2, false, kV},
    {"uTexCoordSize", T::IVec4, 1, true, kV},  // component count of sets 0 to 3
    {"uPoints", T::Bool, 1, true, kV},  // the draw rasterizes points
    {"uPointSize", T::Float, 1, false, kV},
    {"uHasPointSize", T::Bool, 1, true, kV},
    {"uPointScaleEnable", T::Bool, 1, true, kV},
    {"uPointScale", T::Vec3, 1, false, kV},
    {"uPointSizeRange", T::Vec2, 1, false, kV},
    {"uColorOp", T::IVec4, 2, true, kF},  // op, arg1, arg2, arg0
    {"uAlphaOp", T::IVec4, 2, true, kF},
    {"uResultArg", T::Int, 2, true, kF},
    {"uTextureBound", T::Bool, 2, true, kF},
    {"uTexDivide", T::Int, 2, true, kF},  // 0, or the 1-based coordinate the projection divides by
    {"uStageConstant", T::Vec4, 2, false, kF},
    {"uTexture0", T::Sampler, 1, false, kF},
    {"uTexture1", T::Sampler, 1, false, kF},
    {"uTFactor", T::Vec4, 1, false, kF},
    {"uFlat", T::Bool, 1, true, kF},
    {"uPointSprite", T::Bool, 1, true, kF},
    {"uAlphaTest", T::Bool, 1, true, kF},
    {"uAlphaFunc", T::Int, 1, true, kF},
    {"uAlphaRef", T::Int, 1, false, kF},
};
// This catches a missing or surplus row but not two that changed places. A new enumerator needs
// its row at the same position, or Info returns the name and type of another uniform from there
// on.
static_assert(std::size(kUniforms) == kUniformCount, "one row for each uniform");

// The name serves both as the type in a declaration and as the constructor in a constant's value.
// The enumerator is the index, so the names have to follow the order of UniformType, as the sizes
// in WordsPerElement do.
const char* GlslType(UniformType type) {
  static const char* const kNames[] = {"bool", "int", "ivec2", "ivec4", "float", "vec2",
                                       "vec3", "vec4", "mat3", "mat4", "sampler2D"};
  return kNames[static_cast<int>(type)];
}

// One element as a constructor of its type: bool(1), ivec4(4, 2, 1, 0).
void AppendElement(std::string& out, UniformType type, const int32_t* words) {
  // The words are printed as decimal integers, which suits the bool, int, ivec2 and ivec4 types
  // that the mode rows of the table have. A mode of a float type would come out as the integer
  // value of its bits.
  out += GlslType(type);
  out += '(';
  // The number of components comes from the type, so a bool reads one word and gives bool(0) or
  // bool(1), while an ivec4 reads four.
  for (int i = 0; i < WordsPerElement(type); ++i) {
    // The separator goes before each component but the first, so no comma is left before the
    // closing bracket.
    if (i) out += ", ";
    out += std::to_string(words[i]);
  }
  out += ')';
}

// A mode uniform of a variant: a constant of the value in force.
void AppendConstant(std::string& out, const UniformInfo& info, const int32_t* words) {
  // A constant takes the place of the uniform under the same name. The linked program then has no
  // such uniform, its location is -1, and FixedFunction sends it nothing.
  out += "const ";
  out += GlslType(info.type);
  out += ' ';
  out += info.name;
  // GLSL 3.30 has no initializer in braces, so an array is written with its sized constructor:
  // uResultArg with the words 1 and 5 becomes const int uResultArg[2] = int[2](1, 5);
  if (info.elements > 1) {
    out += '[' + std::to_string(info.elements) + "] = " + GlslType(info.type) + '[' + std::to_string(info.elements) + "](";
    for (int e = 0; e < info.elements; ++e) {
      if (e) out += ", ";
      // The elements lie one behind the other without padding: for uColorOp, an ivec4 array of
      // two, element 0 begins at word 0 and element 1 at word 4.
      AppendElement(out, info.type, words + e * WordsPerElement(info.type));
    }
    out += ");\n";
    // The array form is complete with its own semicolon, so the scalar ending below must not run
    // as well.
    return;
  }
  out += " = ";
  // A single element needs no array constructor: uAlphaTest with the word 1 becomes const bool
  // uAlphaTest = bool(1);
  AppendElement(out, info.type, words);
  out += ";\n";
}

// No location is written, because GLSL 3.30 has no syntax for one on a uniform; FixedFunction asks
// for each location by name after linking. For uLightDiffuse the line is uniform vec4
// uLightDiffuse[8];
void AppendUniform(std::string& out, const UniformInfo& info) {
  out += "uniform ";
  out += GlslType(info.type);
  out += ' ';
  out += info.name;
  // The table holds the array's name without brackets, and OpenGL resolves that name to element 0.
  // One upload with a count then fills the elements from there on, so an array needs only one
  // location.
  if (info.elements > 1) out += '[' + std::to_string(info.elements) + ']';
  out += ";\n";
}

// Vertex stage of the fixed-function pipeline: transform (or pixel coordinates for
// pre-transformed vertices), per-vertex lighting in camera space, vertex fog, texture
// coordinate selection, generation and transform, point size. Matrices arrive in the
// row-vector layout unchanged, so M * v here is v x M there.
const char* const kVertexBody = R"GLSL(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in float aPointSize;
layout(location = 5) in vec4 aTex0;
layout(location = 6) in vec4 aTex1;
layout(location = 7) in vec4 aTex2;
layout(location = 8) in vec4 aTex3;

// Pixel centres sit on whole numbers for the caller and on halves for OpenGL. The shift is a
// hair under half a pixel so that an edge on a pixel centre falls inside on the top and left
// sides and outside on the bottom and right, as the caller's fill convention has it.
const float PIXEL_SHIFT = 63.0 / 128.0;

out vec4 vDiffuse;
out vec4 vSpecular;
flat out vec4 vDiffuseFlat;
flat out vec4 vSpecularFlat;
out vec4 vTexCoord0;
out vec4 vTexCoord1;
out float vFog;
out float vEyeZ;

vec4 SourceColor(int source, vec4 material) {
  if (source == 1) return aDiffuse;
  if (source == 2) return aSpecular;
  return material;
}

float SpotFactor(int i, vec3 toLight) {
  float rho = dot(normalize(uLightDirection[i].xyz), -toLight);
  float inner = uLightCone[i].x;
  float outer = uLightCone[i].y;
  if (rho > inner) return 1.0;
  if (rho <= outer) return 0.0;
  return pow((rho - outer) / max(inner - outer, 1e-6), uLightAttenuation[i].w);
}

void Light(vec3 P, vec3 N, out vec4 diffuse, out vec4 specular) {
  vec4 cd = SourceColor(uMaterialSource.x, uMatDiffuse);
  vec4 ca = SourceColor(uMaterialSource.y, uMatAmbient);
  vec4 cs = SourceColor(uMaterialSource.z, uMatSpecular);
  vec4 ce = SourceColor(uMaterialSource.w, uMatEmissive);
  vec3 ambient = uGlobalAmbient.rgb;
  vec3 diff = vec3(0.0);
  vec3 specularSum = vec3(0.0);
  vec3 V = uLocalViewer ? normalize(-P) : vec3(0.0, 0.0, -1.0);
  for (int i = 0; i < uLightCount; ++i) {
    int type = int(uLightPosition[i].w);
    vec3 L;
    float factor = 1.0;
    if (type == 3) {
      L = -normalize(uLightDirection[i].xyz);
    } else {
      vec3 d = uLightPosition[i].xyz - P;
      float dist = length(d);
      if (dist > uLightDirection[i].w) continue;
      L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);
      vec3 a = uLightAttenuation[i].xyz;
      factor = 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6);
      if (type == 2) factor *= SpotFactor(i, L);
    }
    ambient += factor * uLightAmbient[i].rgb;
    float NdotL = dot(N, L);
    if (NdotL <= 0.0) continue;
    diff += factor * NdotL * uLightDiffuse[i].rgb;
    if (uSpecularEnable && uMatPower > 0.0) {
      float NdotH = max(dot(N, normalize(L + V)), 0.0);
      specularSum += factor * pow(NdotH, uMatPower) * uLightSpecular[i].rgb;
    }
  }
  diffuse = vec4(clamp(ce.rgb + ca.rgb * ambient + cd.rgb * diff, 0.0, 1.0), cd.a);
  specular = vec4(clamp(cs.rgb * specularSum, 0.0, 1.0), cs.a);
}

float FogFactor(int mode, float d) {
  if (mode == 3) return (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-6);
  if (mode == 1) return exp(-uFogParams.z * d);
  if (mode == 2) return exp(-(uFogParams.z * d) * (uFogParams.z * d));
  return 1.0;
}

// A set shorter than four components is padded the way the transform expects it:
// (u, 1, 0, 0), (u, v, 1, 0) or (u, v, w, 1).
vec4 Padded(vec4 a, int size) {
  if (size == 1) return vec4(a.x, 1.0, 0.0, 0.0);
  if (size == 2) return vec4(a.xy, 1.0, 0.0);
  if (size == 3) return vec4(a.xyz, 1.0);
  return a;
}

vec4 CoordinateSet(int set) {
  if (set == 0) return Padded(aTex0, uTexCoordSize.x);
  if (set == 1) return Padded(aTex1, uTexCoordSize.y);
  if (set == 2) return Padded(aTex2, uTexCoordSize.z);
  if (set == 3) return Padded(aTex3, uTexCoordSize.w);
  return vec4(0.0, 0.0, 1.0, 0.0);
}

// The direction from the eye to the vertex; a distant viewer looks straight ahead.
vec3 ViewDirection(vec3 P) { return uLocalViewer && dot(P, P) > 0.0 ? normalize(P) : vec3(0.0, 0.0, 1.0); }

// A transform producing fewer than four coordinates leaves the others 0; a projected one
// divides by its last coordinate later, per pixel.
vec4 Transformed(int stage, vec4 tc) {
  int flags = uTexTransform[stage];
  int count = flags & 255;
  if (count == 0) return tc;
  tc = uTexMatrix[stage] * tc;
  for (int i = count; i < 4; ++i) tc[i] = 0.0;
  return tc;
}

vec4 StageCoordinates(int stage, vec3 P, vec3 N) {
  ivec2 index = uTexCoordIndex[stage];
  vec4 tc;
  if (index.y == 1) {
    tc = vec4(N, 1.0);
  } else if (index.y == 2) {
    tc = vec4(P, 1.0);
  } else if (index.y == 3) {
    tc = vec4(reflect(ViewDirection(P), N), 1.0);
  } else if (index.y == 4) {
    vec3 r = reflect(ViewDirection(P), N);
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z - 1.0) * (r.z - 1.0));
    tc = vec4(r.x / m + 0.5, -r.y / m + 0.5, 1.0, 0.0);
  } else {
    tc = CoordinateSet(index.x);
  }
  return Transformed(stage, tc);
}

void main() {
  vec3 P = vec3(0.0);
  vec3 N = vec3(0.0);
  if (uTransformed) {
    // Pixel coordinates of the render target.
    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = vec2((aPosition.x + PIXEL_SHIFT - uViewport.x) / uViewport.z * 2.0 - 1.0,
                    1.0 - (aPosition.y + PIXEL_SHIFT - uViewport.y) / uViewport.w * 2.0);
    gl_Position = vec4(ndc, aPosition.z, 1.0) * w;
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
    vFog = (uFogEnable && uHasSpecular) ? aSpecular.a : 1.0;
    vEyeZ = aPosition.z;
  } else {
    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);
    P = eye.xyz;
    N = uNormalMatrix * aNormal;
    if (uNormalize && dot(N, N) > 0.0) N = normalize(N);
    vec4 clip = uProjection * eye;
    clip.x += clip.w * 2.0 * PIXEL_SHIFT / uViewport.z;
    clip.y -= clip.w * 2.0 * PIXEL_SHIFT / uViewport.w;
    gl_Position = clip;
    if (uLighting) {
      Light(P, N, vDiffuse, vSpecular);
    } else {
      vDiffuse = aDiffuse;
      vSpecular = aSpecular;
    }
    float distance = uRangeFog ? length(P) : P.z;
    if (!uFogEnable || uFogTableMode != 0) vFog = 1.0;
    else if (uFogVertexMode != 0) vFog = clamp(FogFactor(uFogVertexMode, distance), 0.0, 1.0);
    else vFog = uHasSpecular ? aSpecular.a : 1.0;
    vEyeZ = P.z;
  }
  vDiffuseFlat = vDiffuse;
  vSpecularFlat = vSpecular;
  vTexCoord0 = StageCoordinates(0, P, N);
  vTexCoord1 = StageCoordinates(1, P, N);

  // Only points have a size: a program that writes one makes every other draw dearer.
  if (!uPoints) return;
  float size = uHasPointSize ? aPointSize : uPointSize;
  if (uPointScaleEnable && !uTransformed) {
    float d = length(P);
    size *= uViewport.w * sqrt(1.0 / max(uPointScale.x + uPointScale.y * d + uPointScale.z * d * d, 1e-6));
  }
  gl_PointSize = clamp(size, uPointSizeRange.x, uPointSizeRange.y);
}
)GLSL";

// Pixel stage: two texture stages combined as the stage states say, specular sum, fog,
// alpha test against the 8-bit reference.
const char* const kFragmentBody = R"GLSL(
in vec4 vDiffuse;
in vec4 vSpecular;
flat in vec4 vDiffuseFlat;
flat in vec4 vSpecularFlat;
in vec4 vTexCoord0;
in vec4 vTexCoord1;
in float vFog;
in float vEyeZ;

layout(location = 0) out vec4 fragColor;

vec4 gDiffuse;
vec4 gSpecular;

const int TOP_DISABLE = 1;

vec4 Argument(int arg, int stage, vec4 current, vec4 tex, vec4 temp) {
  int select = arg & 15;
  vec4 v;
  if (select == 0) v = gDiffuse;
  else if (select == 1) v = current;
  else if (select == 2) v = tex;
  else if (select == 3) v = uTFactor;
  else if (select == 4) v = gSpecular;
  else if (select == 5) v = temp;
  else v = uStageConstant[stage];
  if ((arg & 16) != 0) v = vec4(1.0) - v;
  if ((arg & 32) != 0) v = vec4(v.a);
  return v;
}

bool UsesArg1(int op) { return op != 3; }
bool UsesArg2(int op) { return op != 2; }
bool UsesArg0(int op) { return op == 25 || op == 26; }

// Without a texture, an operation that reads one passes the current colour on unchanged.
bool Invalid(ivec4 s, bool bound) {
  if (bound) return false;
  if (s.x == 13 || s.x == 15) return true;
  return (UsesArg1(s.x) && (s.y & 15) == 2) || (UsesArg2(s.x) && (s.z & 15) == 2) || (UsesArg0(s.x) && (s.w & 15) == 2);
}

vec4 Combine(int op, vec4 a0, vec4 a1, vec4 a2, vec4 tex, vec4 current) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  if (op == 5) return a1 * a2 * 2.0;
  if (op == 6) return a1 * a2 * 4.0;
  if (op == 7) return a1 + a2;
  if (op == 8) return a1 + a2 - 0.5;
  if (op == 9) return (a1 + a2 - 0.5) * 2.0;
  if (op == 10) return a1 - a2;
  if (op == 11) return a1 + a2 - a1 * a2;
  if (op == 12) return mix(a2, a1, gDiffuse.a);
  if (op == 13) return mix(a2, a1, tex.a);
  if (op == 14) return mix(a2, a1, uTFactor.a);
  if (op == 15) return a1 + a2 * (1.0 - tex.a);
  if (op == 16) return mix(a2, a1, current.a);
  if (op == 18) return vec4(a1.rgb + a1.a * a2.rgb, a1.a);
  if (op == 19) return vec4(a1.rgb * a2.rgb + a1.a, a1.a);
  if (op == 20) return vec4((1.0 - a1.a) * a2.rgb + a1.rgb, a1.a);
  if (op == 21) return vec4((1.0 - a1.rgb) * a2.rgb + a1.a, a1.a);
  if (op == 24) return vec4(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5));
  if (op == 25) return a0 + a1 * a2;
  if (op == 26) return mix(a2, a1, a0);
  return a1;
}

vec4 Sample(int stage, vec4 tc) {
  vec2 uv = uPointSprite ? gl_PointCoord : tc.xy;
  int divide = uTexDivide[stage];
  if (!uPointSprite && divide > 0) uv /= tc[divide - 1];
  return stage == 0 ? texture(uTexture0, uv) : texture(uTexture1, uv);
}

float FogFactor(float d) {
  if (uFogTableMode == 3) return (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-6);
  if (uFogTableMode == 1) return exp(-uFogParams.z * d);
  if (uFogTableMode == 2) return exp(-(uFogParams.z * d) * (uFogParams.z * d));
  return 1.0;
}

void main() {
  gDiffuse = uFlat ? vDiffuseFlat : vDiffuse;
  gSpecular = uFlat ? vSpecularFlat : vSpecular;
  vec4 current = gDiffuse;
  vec4 temp = vec4(0.0);
  for (int stage = 0; stage < 2; ++stage) {
    ivec4 c = uColorOp[stage];
    if (c.x == TOP_DISABLE) break;
    ivec4 a = uAlphaOp[stage];
    bool bound = uTextureBound[stage];
    vec4 tex = bound ? Sample(stage, stage == 0 ? vTexCoord0 : vTexCoord1) : vec4(1.0);
    vec4 result = current;
    if (!Invalid(c, bound)) {
      vec4 rgb = Combine(c.x, Argument(c.w, stage, current, tex, temp), Argument(c.y, stage, current, tex, temp),
                         Argument(c.z, stage, current, tex, temp), tex, current);
      result.rgb = rgb.rgb;
      if (c.x == 24) result.a = rgb.a;
    }
    if (c.x != 24 && a.x != TOP_DISABLE && !Invalid(a, bound)) {
      result.a = Combine(a.x, Argument(a.w, stage, current, tex, temp), Argument(a.y, stage, current, tex, temp),
                         Argument(a.z, stage, current, tex, temp), tex, current).a;
    }
    result = clamp(result, 0.0, 1.0);
    if (uResultArg[stage] == 5) temp = result;
    else current = result;
  }
  vec4 color = current;
  if (uSpecularEnable) color.rgb = min(color.rgb + gSpecular.rgb, vec3(1.0));
  if (uFogEnable) {
    float f = vFog;
    if (uFogTableMode != 0) f = clamp(FogFactor(uTransformed ? gl_FragCoord.z : vEyeZ), 0.0, 1.0);
    color.rgb = mix(uFogColor.rgb, color.rgb, f);
  }
  if (uAlphaTest) {
    int alpha = int(color.a * 255.0 + 0.5);
    bool pass = uAlphaFunc == 8 || (uAlphaFunc == 2 && alpha < uAlphaRef) || (uAlphaFunc == 3 && alpha == uAlphaRef) ||
                (uAlphaFunc == 4 && alpha <= uAlphaRef) || (uAlphaFunc == 5 && alpha > uAlphaRef) ||
                (uAlphaFunc == 6 && alpha != uAlphaRef) || (uAlphaFunc == 7 && alpha >= uAlphaRef);
    if (!pass) discard;
  }
  fragColor = color;
}
)GLSL";

}  // namespace

// The reference points into the constant table and stays valid for the whole run. The enumerator
// is used as the index without a check, so kUniformCount itself must not be passed.
const UniformInfo& Info(Uniform uniform) { return kUniforms[static_cast<int>(uniform)]; }

// Counts the 32-bit words of one element as FixedFunction stores and uploads them. A mat3 takes 9
// because its columns are packed without padding, and a sampler takes 1 for its texture unit. Set
// turns this into bytes: eight vec4 elements are 8 * 4 * 4 = 128.
int WordsPerElement(UniformType type) {
  // The sizes stand in the same order as the names in GlslType, so a new type needs an entry at
  // the same place in both.
  static const int kWords[] = {1, 1, 2, 4, 1, 2, 3, 4, 9, 16, 1};
  return kWords[static_cast<int>(type)];
}

// Gives the room for the whole array, however many elements have been set: 8 words for uColorOp
// and 32 for uTexMatrix or uLightDiffuse. No row needs more than those 32, and the storage of a
// value in FixedFunction has to hold the largest.
int Words(Uniform uniform) {
  const UniformInfo& info = Info(uniform);
  return WordsPerElement(info.type) * info.elements;
}

// The stage has to be exactly one of the two stage bits, as it selects both the rows and the body.
// A set of modes holds the words of the mode rows in table order, for both stages together, so the
// same key serves both calls that make up a program.
std::string FixedFunctionShader(uint8_t stage, const std::vector<int32_t>* modes) {
  // The version directive has to come before any declaration. 3.30 is the first version in which a
  // vertex input can state its location without an extension, as the vertex body does.
  std::string out = "#version 330 core\n";
  // The position in the key of the next mode row's first word.
  size_t next = 0;
  for (const UniformInfo& info : kUniforms) {
    // Rows that are not modes, such as matrices, colours and light values, stay uniforms in a
    // variant. They can change from draw to draw without asking for another program.
    const bool constant = modes && info.mode;
    const size_t words = static_cast<size_t>(WordsPerElement(info.type) * info.elements);
    // A key too short for a row leaves it a uniform and is not read past its end. In a full key,
    // uTransformed is word 0, uLighting word 1, uMaterialSource words 2 to 5 and uLocalViewer word
    // 6.
    const int32_t* values = constant && next + words <= modes->size() ? modes->data() + next : nullptr;
    // The position moves on before the stage is tested, because the key also holds the modes this
    // stage does not declare. The fragment stage skips uLighting, uMaterialSource, uLocalViewer
    // and uNormalize but still has to count their words to find uSpecularEnable at word 8;
    // counting declared rows alone, it would take word 1, the value of uLighting.
    if (constant) next += words;
    // Leaving out the rows of the other stage keeps each source to the names its body can use.
    if (!(info.stages & stage)) continue;
    if (values) {
      AppendConstant(out, info, values);
    } else {
      // This serves the general program, where every row arrives here, and the rows of a variant
      // that are not modes.
      AppendUniform(out, info);
    }
  }
  // The body comes last because GLSL needs a name declared before its use. The two bodies meet in
  // the outputs from vDiffuse to vEyeZ, which have to match in name, type and flat qualifier or
  // the program does not link. They also share the work on fog: with uFogTableMode at 0 the vertex
  // stage puts the factor in vFog, otherwise the fragment stage computes it for each pixel from
  // the depth.
  out += stage == kVertexStage ? kVertexBody : kFragmentBody;
  return out;
}

}  // namespace d3d
