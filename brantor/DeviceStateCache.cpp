/*
 * Records the device state that callers want and sends only what differs from what the device was
 * last given. Setters write pending values and raise flags; Actuate then visits the groups that
 * changed, compares pending with sent and calls the device for real differences, so it has to run
 * before a draw that relies on the new state. Invalidate makes sent values count as unknown once
 * the device has lost its state. Resources are kept as plain pointers without a reference, so
 * Forget must be called before one is released.
 */
#include "brantor/DeviceStateCache.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "platform/d3d/Device.h"

DeviceStateCache::DeviceStateCache() {
  // The device holds nothing yet; a transform is sent at its first recording.
  for (d3d::Matrix& m : m_transformPending) std::fill(std::begin(m.m), std::end(m.m), 0.0f);
  for (d3d::Matrix& m : m_transformSent) std::fill(std::begin(m.m), std::end(m.m), 0.0f);
}

// The state is not range-checked and must be below kRenderStates. If 0 was sent, recording 1 and
// then 0 before Actuate costs no device call, because only the last value is compared.
void DeviceStateCache::SetRenderState(uint32_t state, uint32_t value) {
  m_rsPending[state] = value;
  m_rsDirty[state] = true;
  m_renderStatesChanged = m_anyChange = true;
}

void DeviceStateCache::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  // Each stage has a row of kStageStates values, so a type past the end of the row would land in
  // the next stage's.
  const uint32_t i = stage * kStageStates + type;
  m_tssPending[i] = value;
  m_tssDirty[i] = true;
  m_stageStatesChanged = m_anyChange = true;
}

void DeviceStateCache::SetTextureSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  const uint32_t i = sampler * kSamplerStates + type;
  m_sampPending[i] = value;
  m_sampDirty[i] = true;
  m_samplerStatesChanged = m_anyChange = true;
}

void DeviceStateCache::SetTexture(uint32_t stage, d3d::Texture* texture) {
  m_texturePending[stage] = texture;
  m_textureDirty[stage] = true;
  m_texturesChanged = m_anyChange = true;
}

void DeviceStateCache::SetStreamSource(uint32_t stream, d3d::VertexBuffer* buffer, uint32_t stride) {
  m_streamPending[stream] = buffer;
  m_stridePending[stream] = stride;
  m_streamDirty[stream] = true;
  m_streamsChanged = m_anyChange = true;
}

void DeviceStateCache::SetIndices(d3d::IndexBuffer* buffer, uint32_t baseVertexIndex) {
  m_indicesPending = buffer;
  m_pendingBaseVertex = baseVertexIndex;
  m_anyChange = true;
}

void DeviceStateCache::SetVertexShader(uint32_t fvf) {
  // The vertex format and the index buffer have no dirty flag of their own; Actuate compares them
  // directly whenever anything has changed.
  m_fvfPending = fvf;
  m_anyChange = true;
}

void DeviceStateCache::SetTransform(uint32_t slot, const float* matrix) {
  // The matrix is copied at once, so the caller's array need not outlive the call.
  std::memcpy(m_transformPending[slot].m, matrix, sizeof(d3d::Matrix));
  m_transformDirty[slot] = true;
  m_transformsChanged = m_anyChange = true;
}

void DeviceStateCache::Forget(const void* resource) {
  if (!resource) return;
  for (uint32_t s = 0; s < kStreams; ++s) {
    // The sent side is cleared as well: a new resource may get the same address, and Actuate would
    // otherwise skip binding it. One resource can sit in several slots, so all of them are
    // searched.
    if (m_streamSent[s] == resource) m_streamSent[s] = nullptr;
    if (m_streamPending[s] == resource) m_streamPending[s] = nullptr;
  }
  if (m_indicesSent == resource) m_indicesSent = nullptr;
  if (m_indicesPending == resource) m_indicesPending = nullptr;
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    if (m_textureSent[stage] == resource) m_textureSent[stage] = nullptr;
    if (m_texturePending[stage] == resource) m_texturePending[stage] = nullptr;
  }
}

void DeviceStateCache::Invalidate(d3d::Device& device) {
  m_fvfSent = kUnset;
  m_streamSent[0] = nullptr;
  m_indicesSent = m_indicesPending = nullptr;
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    m_textureSent[stage] = nullptr;
    device.SetTexture(stage, nullptr);
  }
  // This works as long as no caller records kUnset itself. Pending values stay but no dirty flag
  // is raised, so a state that was already sent goes out again only after it is recorded again.
  std::fill(std::begin(m_tssSent), std::end(m_tssSent), kUnset);
  std::fill(std::begin(m_sampSent), std::end(m_sampSent), kUnset);
  std::fill(std::begin(m_rsSent), std::end(m_rsSent), kUnset);
  // The device is back to identity transforms. Not-a-number matches no matrix a caller
  // records, so the next recording of each transform is sent.
  const float unset = std::numeric_limits<float>::quiet_NaN();
  for (d3d::Matrix& m : m_transformSent) std::fill(std::begin(m.m), std::end(m.m), unset);
}

// lastResult is written only when a device call is made, and a later call overwrites the code of
// an earlier one. A value counts as sent even if its call failed, so recording the same value
// again does not retry it.
void DeviceStateCache::Actuate(d3d::Device& device, int32_t& lastResult) {
  if (!m_anyChange) return;
  m_anyChange = false;
  if (m_renderStatesChanged) ActuateRenderStates(device, lastResult);
  if (m_stageStatesChanged) ActuateStageStates(device, lastResult);
  if (m_samplerStatesChanged) ActuateSamplerStates(device, lastResult);
  if (m_texturesChanged) ActuateTextures(device, lastResult);
  if (m_streamsChanged) ActuateStreams(device, lastResult);
  if (m_indicesPending != m_indicesSent || m_pendingBaseVertex != m_lastBaseVertex) {
    m_indicesSent = m_indicesPending;
    lastResult = device.SetIndices(m_indicesSent);
  }
  if (m_fvfPending != m_fvfSent) {
    m_fvfSent = m_fvfPending;
    lastResult = device.SetFVF(m_fvfSent);
  }
  if (m_transformsChanged) ActuateTransforms(device, lastResult);
}

void DeviceStateCache::ActuateRenderStates(d3d::Device& device, int32_t& lastResult) {
  m_renderStatesChanged = false;
  for (uint32_t state = 0; state < kRenderStates; ++state) {
    // The flag limits the work to recorded states; the comparison below then drops those that
    // ended at the value already sent.
    if (!m_rsDirty[state]) continue;
    m_rsDirty[state] = false;
    if (m_rsPending[state] == m_rsSent[state]) continue;
    m_rsSent[state] = m_rsPending[state];
    lastResult = device.SetRenderState(state, m_rsSent[state]);
  }
}

void DeviceStateCache::ActuateStageStates(d3d::Device& device, int32_t& lastResult) {
  m_stageStatesChanged = false;
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    // Direct3D numbers these types from 1, as it does the sampler types below, so place 0 of each
    // row is never sent.
    for (uint32_t type = 1; type < kStageStates; ++type) {
      const uint32_t i = stage * kStageStates + type;
      if (!m_tssDirty[i]) continue;
      m_tssDirty[i] = false;
      if (m_tssPending[i] == m_tssSent[i]) continue;
      m_tssSent[i] = m_tssPending[i];
      lastResult = device.SetTextureStageState(stage, type, m_tssSent[i]);
    }
  }
}

void DeviceStateCache::ActuateSamplerStates(d3d::Device& device, int32_t& lastResult) {
  m_samplerStatesChanged = false;
  for (uint32_t sampler = 0; sampler < kStages; ++sampler) {
    for (uint32_t type = 1; type < kSamplerStates; ++type) {
      const uint32_t i = sampler * kSamplerStates + type;
      if (!m_sampDirty[i]) continue;
      m_sampDirty[i] = false;
      if (m_sampPending[i] == m_sampSent[i]) continue;
      m_sampSent[i] = m_sampPending[i];
      lastResult = device.SetSamplerState(sampler, type, m_sampSent[i]);
    }
  }
}

void DeviceStateCache::ActuateTextures(d3d::Device& device, int32_t& lastResult) {
  m_texturesChanged = false;
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    if (!m_textureDirty[stage]) continue;
    m_textureDirty[stage] = false;
    if (m_texturePending[stage] == m_textureSent[stage]) continue;
    m_textureSent[stage] = m_texturePending[stage];
    lastResult = device.SetTexture(stage, m_textureSent[stage]);
  }
}

void DeviceStateCache::ActuateStreams(d3d::Device& device, int32_t& lastResult) {
  m_streamsChanged = false;
  for (uint32_t stream = 0; stream < kStreams; ++stream) {
    if (!m_streamDirty[stream]) continue;
    m_streamDirty[stream] = false;
    // The stride counts too: the same buffer recorded with 24 and then 32 bytes per vertex needs a
    // second call.
    if (m_streamPending[stream] == m_streamSent[stream] && m_stridePending[stream] == m_strideSent[stream]) continue;
    m_streamSent[stream] = m_streamPending[stream];
    m_strideSent[stream] = m_stridePending[stream];
    lastResult = device.SetStreamSource(stream, m_streamSent[stream], 0, m_strideSent[stream]);
  }
}

void DeviceStateCache::ActuateTransforms(d3d::Device& device, int32_t& lastResult) {
  m_transformsChanged = false;
  for (uint32_t slot = 0; slot < kTransforms; ++slot) {
    if (!m_transformDirty[slot]) continue;
    m_transformDirty[slot] = false;
    // This compares bits, not numbers, so 0.0 and -0.0 differ and cost one extra call. The slot
    // number itself goes to the device as the transform to set.
    if (std::memcmp(m_transformPending[slot].m, m_transformSent[slot].m, sizeof(d3d::Matrix)) == 0) continue;
    m_transformSent[slot] = m_transformPending[slot];
    lastResult = device.SetTransform(slot, m_transformSent[slot]);
  }
}
