#pragma once
// GLSL sources of the programs that stand in for the fixed-function pipeline, and the table
// of their uniforms. One source serves every program. The general program reads every state
// from uniforms; a variant declares the mode uniforms (the states that choose a path through
// the shaders: lighting, fog, the stage operations, alpha test ...) as constants of the values
// in force, so the compiler drops every path not taken and the rasteriser runs only the work
// the states ask for.

#include <cstdint>
#include <string>
#include <vector>

namespace d3d {

enum class UniformType : uint8_t { Bool, Int, IVec2, IVec4, Float, Vec2, Vec3, Vec4, Mat3, Mat4, Sampler };

enum class Uniform : uint8_t {
  WorldView,
  Projection,
  NormalMatrix,
  Viewport,
  Transformed,
  Lighting,
  GlobalAmbient,
  MaterialSource,
  LocalViewer,
  Normalize,
  SpecularEnable,
  MatDiffuse,
  MatAmbient,
  MatSpecular,
  MatEmissive,
  MatPower,
  LightCount,
  LightDiffuse,
  LightSpecular,
  LightAmbient,
  LightPosition,
  LightDirection,
  LightAttenuation,
  LightCone,
  FogEnable,
  FogVertexMode,
  FogTableMode,
  RangeFog,
  FogParams,
  FogColor,
  HasSpecular,
  TexCoordIndex,
  TexTransform,
  TexMatrix,
  TexCoordSize,
  Points,
  PointSize,
  HasPointSize,
  PointScaleEnable,
  PointScale,
  PointSizeRange,
  ColorOp,
  AlphaOp,
  ResultArg,
  TextureBound,
  TexDivide,
  StageConstant,
  Texture0,
  Texture1,
  TFactor,
  Flat,
  PointSprite,
  AlphaTest,
  AlphaFunc,
  AlphaRef,
  Count
};

constexpr int kUniformCount = static_cast<int>(Uniform::Count);
constexpr uint8_t kVertexStage = 1;
constexpr uint8_t kFragmentStage = 2;
// The most 32-bit words one uniform holds (eight lights of a vec4, two 4 x 4 matrices).
constexpr int kMaxUniformWords = 32;

struct UniformInfo {
  const char* name;
  UniformType type;
  uint8_t elements;  // 1, or the length of the array
  bool mode;         // chooses a path through the shaders: a constant in a variant
  uint8_t stages;    // kVertexStage and / or kFragmentStage
};

const UniformInfo& Info(Uniform uniform);
// 32-bit words one element of the type takes.
int WordsPerElement(UniformType type);
// Words of every element of the uniform.
int Words(Uniform uniform);

// The source of one stage (kVertexStage or kFragmentStage). modes: null for the general
// program; for a variant, the words of every mode uniform one after the other in the order of
// the table, as ModeKey gathers them.
std::string FixedFunctionShader(uint8_t stage, const std::vector<int32_t>* modes);

}  // namespace d3d
