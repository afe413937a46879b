#pragma once
// Render, texture-stage and sampler states in Direct3D terms, and their translation into
// OpenGL: each change that arrives is translated at once into the OpenGL state or program
// uniform it stands for. States OpenGL has no use for (wrapping, clipping, multisampling,
// vertex blending, patches) are kept and answer when read, but change nothing.

#include <cstdint>

#include "platform/d3d/D3dTypes.h"
#include "platform/d3d/FixedFunctionShaders.h"

namespace d3d {

class FixedFunction;

class PipelineState {
 public:
  static constexpr uint32_t kStages = 2;

  // The program must be built.
  PipelineState(FixedFunction& program, float maxPointSize, bool anisotropy);
  ~PipelineState();
  PipelineState(const PipelineState&) = delete;
  PipelineState& operator=(const PipelineState&) = delete;

  // Every state back to the value a new device starts with, and sent to OpenGL.
  void SetDefaults(bool depthBuffer);
  // Depth-bias values are in units of the whole depth range; OpenGL counts steps of the
  // depth buffer, so the bits of the buffer in use are needed.
  void SetDepthBits(int bits);

  void SetRenderState(uint32_t state, uint32_t value);
  void SetStageState(uint32_t stage, uint32_t type, uint32_t value);
  void SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  uint32_t GetRenderState(uint32_t state) const { return m_rs[state]; }

  void SetTextureBound(uint32_t stage, bool bound);
  // What the program needs of the vertex format of the next draw.
  void SetVertexFormat(uint32_t fvf);
  // The viewport rectangle for pixel coordinates and pixel centres.
  void SetViewportRect(const Viewport& viewport);

 private:
  void ApplyRenderState(uint32_t state, uint32_t value);
  bool ApplyDepthAndRaster(uint32_t state, uint32_t value);
  bool ApplyBlendAndStencil(uint32_t state, uint32_t value);
  bool ApplyFogAndLighting(uint32_t state, uint32_t value);
  bool ApplyPoints(uint32_t state, uint32_t value);
  void ApplyBlendFunc();
  void ApplyStencilFunc();
  void ApplyStencilOp();
  void ApplyDepthBias();
  void ApplyFogParams();
  void ApplyMaterialSource();
  void ApplyStageOps();
  void ApplyStageArgs(Uniform uniform, uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t arg0);
  void ApplyStageColorOps();
  void ApplyStageAlphaOps();
  void ApplyStageResults();
  void ApplyStageConstants();
  void ApplyStageCoordinates();
  void ApplyStageCoordinateIndexes();
  void ApplyStageTransforms();
  void ApplySamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  void ApplyFilters(uint32_t sampler);

  FixedFunction& m_program;
  float m_maxPointSize;
  bool m_anisotropy;
  int m_depthBits = 24;
  uint32_t m_fvf = 0;
  bool m_textureBound[kStages] = {};
  unsigned m_samplers[kStages] = {};
  uint32_t m_rs[RS_COUNT] = {};
  uint32_t m_tss[kStages][TSS_COUNT] = {};
  uint32_t m_samp[kStages][SAMP_COUNT] = {};
};

}  // namespace d3d
