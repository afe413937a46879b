#pragma once
// A device of the layer itself, 64 by 64, on the headless video driver, with helpers that
// draw through a dynamic vertex buffer and read the back buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d/Buffers.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/Direct3D.h"
#include "platform/d3d/TestControl.h"

namespace layer_test {

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
// The opaque colours the tests draw with and read back.
constexpr uint32_t kBlack = Argb(255, 0, 0, 0);
constexpr uint32_t kRed = Argb(255, 255, 0, 0);
constexpr uint32_t kGreen = Argb(255, 0, 255, 0);
constexpr uint32_t kBlue = Argb(255, 0, 0, 255);
constexpr uint32_t kWhite = Argb(255, 255, 255, 255);

struct TransformedVertex {
  float x, y, z, rhw;
  uint32_t color;
};
struct LitVertex {
  float x, y, z, nx, ny, nz;
  uint32_t color;
};
constexpr uint32_t kTransformedFvf = d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE;
constexpr uint32_t kLitFvf = d3d::FVF_XYZ | d3d::FVF_NORMAL | d3d::FVF_DIFFUSE;

class LayerTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kSize = 64;

  void SetUp() override;
  void TearDown() override;

  template <typename Vertex>
  void Draw(uint32_t fvf, const std::vector<Vertex>& vertices) {
    DrawBytes(fvf, sizeof(Vertex), vertices.data(), static_cast<uint32_t>(vertices.size()));
  }
  void DrawBytes(uint32_t fvf, uint32_t stride, const void* vertices, uint32_t count);
  void Rect(float x0, float y0, float x1, float y1, uint32_t color);
  uint32_t Pixel(uint32_t x, uint32_t y) const;

  d3d::Direct3D* m_d3d = nullptr;
  d3d::Device* m_device = nullptr;
  d3d::PresentParameters m_params;
  d3d::VertexBuffer* m_vb = nullptr;
};

// Left-handed perspective, 90 degrees, square.
d3d::Matrix Perspective(float zn, float zf);

::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance = 2);

}  // namespace layer_test
