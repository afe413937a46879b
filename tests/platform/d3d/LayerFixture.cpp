/*
 * Brings up a small device for a test, feeds it triangles and reads pixels back. SetUp creates the
 * interface, the device and one 4096-byte vertex buffer; Draw and Rect both end in DrawBytes,
 * which refills that buffer from its start and draws it. Pixel copies out the whole back buffer to
 * look up one value. TearDown releases in the reverse order of creation and skips null pointers,
 * so a test may release a member early if it also sets it to null.
 */
#include "LayerFixture.h"

#include <cstdio>
#include <cstdlib>

#include "platform/d3d/HeadlessGl.h"

namespace layer_test {

d3d::Matrix Perspective(float zn, float zf) {
  d3d::Matrix m;
  // Depth comes out as (z * m[10] + m[14]) / z: with zn = 1 and zf = 10, z = 1 gives 0 and z = 10
  // gives 1. zn and zf must differ.
  m.m[10] = zf / (zf - zn);
  m.m[11] = 1.0f;
  m.m[14] = -zn * zf / (zf - zn);
  m.m[15] = 0.0f;
  return m;
}

::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift : {0, 8, 16, 24}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

void LayerTest::SetUp() {
  headless_gl::UseSingleThreadedRasterizer();
  // This state is global, so it is reset here to keep one test's counters out of the next.
  d3d::Testing() = d3d::TestControl{};
  m_d3d = d3d::Direct3D::Create();
  ASSERT_NE(m_d3d, nullptr);
  m_params.BackBufferWidth = kSize;
  m_params.BackBufferHeight = kSize;
  m_params.BackBufferFormat = d3d::FMT_X8R8G8B8;
  m_params.Windowed = 1;
  m_params.EnableAutoDepthStencil = 1;
  m_params.AutoDepthStencilFormat = d3d::FMT_D24S8;
  ASSERT_EQ(m_d3d->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, d3d::CREATE_HARDWARE_VERTEXPROCESSING, &m_params, &m_device),
            d3d::OK);
  ASSERT_EQ(m_device->CreateVertexBuffer(4096, d3d::USAGE_DYNAMIC | d3d::USAGE_WRITEONLY, 0, d3d::POOL_DEFAULT, &m_vb),
            d3d::OK);
  m_device->SetRenderState(d3d::RS_CULLMODE, d3d::CULL_NONE);
}

void LayerTest::TearDown() {
  if (m_vb) m_vb->Release();
  if (m_device) m_device->Release();
  if (m_d3d) m_d3d->Release();
}

void LayerTest::DrawBytes(uint32_t fvf, uint32_t stride, const void* vertices, uint32_t count) {
  void* data = nullptr;
  // The vertices must fit the 4096 bytes of the buffer; the old contents are given up.
  ASSERT_EQ(m_vb->Lock(0, stride * count, &data, d3d::LOCK_DISCARD), d3d::OK);
  std::memcpy(data, vertices, stride * count);
  ASSERT_EQ(m_vb->Unlock(), d3d::OK);
  m_device->SetFVF(fvf);
  m_device->SetStreamSource(0, m_vb, 0, stride);
  EXPECT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, count / 3), d3d::OK);
}

void LayerTest::Rect(float x0, float y0, float x1, float y1, uint32_t color) {
  Draw(kTransformedFvf, std::vector<TransformedVertex>{{x0, y0, 0.5f, 1, color},
                                                      {x1, y0, 0.5f, 1, color},
                                                      {x0, y1, 0.5f, 1, color},
                                                      {x1, y0, 0.5f, 1, color},
                                                      {x1, y1, 0.5f, 1, color},
                                                      {x0, y1, 0.5f, 1, color}});
}

uint32_t LayerTest::Pixel(uint32_t x, uint32_t y) const {
  std::vector<uint32_t> pixels(kSize * kSize);
  EXPECT_EQ(m_device->ReadBackBuffer(pixels.data()), d3d::OK);
  return pixels[y * kSize + x];
}

}  // namespace layer_test
