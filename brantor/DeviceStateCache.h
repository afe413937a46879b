#pragma once
// The shadow of the device state. Every part of the renderer records the value it wants and
// marks it; just before each draw, Actuate sends the device only what was marked and differs
// from what was sent last, so redundant device calls never reach the frame. The summary
// flags let a draw with nothing new return after one test.

#include <cstdint>

#include "platform/d3d/D3dTypes.h"

namespace d3d {
class Device;
class IndexBuffer;
class Texture;
class VertexBuffer;
}  // namespace d3d

class DeviceStateCache {
 public:
  static constexpr uint32_t kStages = 2;
  static constexpr uint32_t kStageStates = 33;
  static constexpr uint32_t kSamplerStates = 14;
  static constexpr uint32_t kRenderStates = 210;
  static constexpr uint32_t kStreams = 4;
  static constexpr uint32_t kTransforms = 32;
  // A last-sent value the device may not hold: whatever is recorded next gets sent.
  static constexpr uint32_t kUnset = 0xFFFFFFFFu;

  DeviceStateCache();

  void SetRenderState(uint32_t state, uint32_t value);
  void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  void SetTextureSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  void SetTexture(uint32_t stage, d3d::Texture* texture);
  void SetStreamSource(uint32_t stream, d3d::VertexBuffer* buffer, uint32_t stride);
  void SetIndices(d3d::IndexBuffer* buffer, uint32_t baseVertexIndex);
  void SetVertexShader(uint32_t fvf);
  void SetTransform(uint32_t slot, const float* matrix);

  // A resource the renderer gave up. The device forgets bindings of what it destroys, and a
  // new resource may come back at the same address, so the cache must not believe it is
  // still bound, nor send it again.
  void Forget(const void* resource);

  // After the device was made or reset: forget what it holds (stages 0 and 1 are unbound on
  // the device at once), so that every value recorded from now on is sent. Values recorded
  // before keep their pending values but are not marked again; transforms among them must be
  // recorded again to reach the device.
  void Invalidate(d3d::Device& device);
  // Sends what was marked and changed; every device result lands in lastResult.
  void Actuate(d3d::Device& device, int32_t& lastResult);

  uint32_t PendingBaseVertexIndex() const { return m_pendingBaseVertex; }
  void SetLastBaseVertexIndex(uint32_t base) { m_lastBaseVertex = base; }
  uint32_t PendingRenderState(uint32_t state) const { return m_rsPending[state]; }

 private:
  void ActuateRenderStates(d3d::Device& device, int32_t& lastResult);
  void ActuateStageStates(d3d::Device& device, int32_t& lastResult);
  void ActuateSamplerStates(d3d::Device& device, int32_t& lastResult);
  void ActuateTextures(d3d::Device& device, int32_t& lastResult);
  void ActuateStreams(d3d::Device& device, int32_t& lastResult);
  void ActuateTransforms(d3d::Device& device, int32_t& lastResult);

  uint32_t m_fvfSent = 0;
  d3d::VertexBuffer* m_streamSent[kStreams] = {};
  uint32_t m_strideSent[kStreams] = {};
  d3d::IndexBuffer* m_indicesSent = nullptr;
  uint32_t m_lastBaseVertex = 0;
  d3d::Texture* m_textureSent[kStages] = {};
  uint32_t m_tssSent[kStages * kStageStates] = {};
  uint32_t m_sampSent[kStages * kSamplerStates] = {};
  uint32_t m_rsSent[kRenderStates] = {};
  bool m_rsDirty[kRenderStates] = {};
  uint32_t m_rsPending[kRenderStates] = {};
  bool m_tssDirty[kStages * kStageStates] = {};
  uint32_t m_tssPending[kStages * kStageStates] = {};
  bool m_sampDirty[kStages * kSamplerStates] = {};
  uint32_t m_sampPending[kStages * kSamplerStates] = {};
  bool m_textureDirty[kStages] = {};
  d3d::Texture* m_texturePending[kStages] = {};
  uint32_t m_fvfPending = kUnset;
  d3d::VertexBuffer* m_streamPending[kStreams] = {};
  uint32_t m_stridePending[kStreams] = {};
  bool m_streamDirty[kStreams] = {};
  d3d::IndexBuffer* m_indicesPending = nullptr;
  uint32_t m_pendingBaseVertex = 0;
  d3d::Matrix m_transformPending[kTransforms];
  d3d::Matrix m_transformSent[kTransforms];
  bool m_transformDirty[kTransforms] = {};
  bool m_anyChange = true;
  bool m_renderStatesChanged = true;
  bool m_stageStatesChanged = true;
  bool m_samplerStatesChanged = true;
  bool m_transformsChanged = true;
  bool m_streamsChanged = true;
  bool m_texturesChanged = true;
};
