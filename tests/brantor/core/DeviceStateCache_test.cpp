// The state cache against a device of the layer: what it sends, counted by the layer.

#include "brantor/DeviceStateCache.h"

#include <gtest/gtest.h>

#include "platform/d3d/Buffers.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/Direct3D.h"
#include "platform/d3d/HeadlessGl.h"
#include "platform/d3d/TestControl.h"

namespace {

// Each test gets a fresh device and cache. Tests record values in m_cache, call Send to pass them
// on, and read from Sent how many calls reached the device.
class StateCache : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_gl::UseSingleThreadedRasterizer();
    // The counters are shared by the whole process, so they are cleared before the device is made;
    // the tests then compare them with absolute numbers.
    d3d::Testing() = d3d::TestControl{};
    m_d3d = d3d::Direct3D::Create();
    ASSERT_NE(m_d3d, nullptr);
    d3d::PresentParameters params;
    params.BackBufferWidth = params.BackBufferHeight = 16;
    params.BackBufferFormat = d3d::FMT_X8R8G8B8;
    params.Windowed = 1;
    ASSERT_EQ(m_d3d->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, d3d::CREATE_SOFTWARE_VERTEXPROCESSING, &params, &m_device),
              d3d::OK);
    m_cache.Invalidate(*m_device);
    Send();
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT in SetUp has failed, so either pointer may still be null.
    if (m_device) m_device->Release();
    if (m_d3d) m_d3d->Release();
  }
  void Send() { m_cache.Actuate(*m_device, m_result); }
  d3d::CallCounters& Sent() { return d3d::Testing().counters; }

  d3d::Direct3D* m_d3d = nullptr;
  d3d::Device* m_device = nullptr;
  DeviceStateCache m_cache;
  int32_t m_result = 0;
};

TEST_F(StateCache, AValueTheDeviceHoldsIsNotSentAgain) {
  m_cache.SetRenderState(d3d::RS_AMBIENT, 5);
  Send();
  m_cache.SetRenderState(d3d::RS_AMBIENT, 5);
  Send();
  EXPECT_EQ(Sent().renderStates, 1u);
  m_cache.SetTextureStageState(1, d3d::TSS_COLOROP, d3d::TOP_ADD);
  m_cache.SetTextureSamplerState(0, d3d::SAMP_MAGFILTER, d3d::TEXF_LINEAR);
  Send();
  // The second Send has nothing new to pass on, so both counts below stay at 1.
  Send();
  EXPECT_EQ(Sent().stageStates, 1u);
  EXPECT_EQ(Sent().samplerStates, 1u);
}

TEST_F(StateCache, AfterInvalidationEveryRecordedValueIsSent) {
  m_cache.SetRenderState(d3d::RS_AMBIENT, 5);
  Send();
  // Invalidation makes the cache forget what the device holds but does not queue the old value:
  // the next Send leaves the count at 1. Only recording 5 again brings the second call, although
  // the value is the same.
  m_cache.Invalidate(*m_device);
  Send();
  EXPECT_EQ(Sent().renderStates, 1u);
  m_cache.SetRenderState(d3d::RS_AMBIENT, 5);
  Send();
  EXPECT_EQ(Sent().renderStates, 2u);
}

TEST_F(StateCache, TransformsEqualByteForByteAreNotSent) {
  d3d::Matrix m;
  m.m[12] = 3.0f;
  m_cache.SetTransform(d3d::TS_VIEW, m.m);
  Send();
  m_cache.SetTransform(d3d::TS_VIEW, m.m);
  Send();
  EXPECT_EQ(Sent().transforms, 1u);
  // Negative and positive zero are equal as floats but differ in the sign bit. A float comparison
  // would skip the second zero; comparing bytes sends 3, -0 and 0, which makes three calls.
  m.m[12] = -0.0f;
  m_cache.SetTransform(d3d::TS_VIEW, m.m);
  Send();
  m.m[12] = 0.0f;
  m_cache.SetTransform(d3d::TS_VIEW, m.m);
  Send();
  EXPECT_EQ(Sent().transforms, 3u);
}

TEST_F(StateCache, ANewBaseVertexSendsTheSameIndicesAgain) {
  d3d::IndexBuffer* ib = nullptr;
  ASSERT_EQ(m_device->CreateIndexBuffer(12, 0, d3d::FMT_INDEX16, d3d::POOL_MANAGED, &ib), d3d::OK);
  m_cache.SetIndices(ib, 0);
  Send();
  // Marks the pending base vertex as the last one used. Repeating buffer and base 0 then leaves
  // the count at 1, while base 4 with the same buffer raises it to 2.
  m_cache.SetLastBaseVertexIndex(m_cache.PendingBaseVertexIndex());
  m_cache.SetIndices(ib, 0);
  Send();
  EXPECT_EQ(Sent().indices, 1u);
  m_cache.SetIndices(ib, 4);
  Send();
  EXPECT_EQ(Sent().indices, 2u);
  ib->Release();
}

TEST_F(StateCache, ForgottenBuffersAreNeitherBoundNorSent) {
  d3d::VertexBuffer* vb = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(64, 0, 0x42, d3d::POOL_MANAGED, &vb), d3d::OK);
  m_cache.SetStreamSource(0, vb, 16);
  m_cache.Forget(vb);
  Send();
  EXPECT_EQ(Sent().streams, 1u);
  m_cache.SetStreamSource(0, vb, 16);
  Send();
  EXPECT_EQ(Sent().streams, 2u);
  // Without Forget the same buffer and stride would count as already held by the device. After it
  // they are sent again, so the count goes from 2 to 3.
  m_cache.Forget(vb);
  m_cache.SetStreamSource(0, vb, 16);
  Send();
  EXPECT_EQ(Sent().streams, 3u);
  vb->Release();
}

TEST_F(StateCache, NothingRecordedMeansNoDeviceCalls) {
  // Compares with a snapshot, so the test holds whatever SetUp itself has sent.
  const d3d::CallCounters before = Sent();
  Send();
  EXPECT_EQ(Sent().renderStates, before.renderStates);
  EXPECT_EQ(Sent().fvfs, before.fvfs);
  EXPECT_EQ(Sent().indices, before.indices);
}

}  // namespace
