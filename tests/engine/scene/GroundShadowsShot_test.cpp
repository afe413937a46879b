// Ground shadows on the real renderer: the shadow texture of a request of two blocks, each
// wall's shadow in its own channel, and the ground darkened under them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/scene/GroundShadows.h"
#include "engine/scene/Node.h"
#include "support/AppHarness.h"
#include "support/Perspective.h"
#include "support/ReferenceImage.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;

struct LitVertex {  // rend::VT_PNC
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
};

struct GroundVertex {  // rend::VT_PC
  float x, y, z;
  uint32_t colour;
};

template <typename Vertex>
void DrawStrip(IRenderer& renderer, rend::VertexType type, const std::vector<Vertex>& vertices) {
  rend::VbHandle vb = renderer.AddVb(type, static_cast<int>(vertices.size()), 0);
  ASSERT_GE(vb, 0);
  void* data = renderer.LockVb(vb, 0, 0, 0);
  ASSERT_NE(data, nullptr);
  std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
  renderer.UnlockVb(vb);
  renderer.SetToStream0(vb);
  renderer.DrawPrimitive(rend::PT_TRIANGLESTRIP, 0, static_cast<unsigned>(vertices.size() - 2));
  renderer.ReleaseVb(vb);
}

// A wall in the plane x = its position's x, across y from its position by +-half, from the
// ground up to its height; drawn through its world matrix and the pass, lit by the ambient
// colour alone, as an item server would draw a caster.
class Wall final : public Node {
 public:
  Wall(IRenderer& renderer, float x, float y, float half, float height)
      : m_renderer(renderer), m_half(half), m_height(height) {
    m_worldPos = CVector(x, y, 0);
    m_worldMatrix = CMatrix::Translation(x, y, 0);
  }
  int Render(int32_t, const CMatrix* pass, void*, void*) override {
    m_renderer.MatPush(pass ? m_worldMatrix * *pass : m_worldMatrix);
    rend::Material material;
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    m_renderer.MaterialSet(material);
    const uint32_t white = 0xFFFFFFFFu;
    DrawStrip<LitVertex>(m_renderer, rend::VT_PNC,
                         {{0, -m_half, 0, 1, 0, 0, white},
                          {0, m_half, 0, 1, 0, 0, white},
                          {0, -m_half, m_height, 1, 0, 0, white},
                          {0, m_half, m_height, 1, 0, 0, white}});
    m_renderer.MatPop(false);
    return 1;
  }
  // Whether the ground point lies in the wall's shadow for the sun: 1 inside, 0 outside,
  // -1 within a margin of the edge.
  int Shades(float x, float y, const CVector& sun, float margin) const {
    const float z = (m_worldPos.x - x) * sun.z / sun.x;  // the height the point's ray leaves the wall at
    const float wallY = y + z * sun.y / sun.z - m_worldPos.y;
    const float fromEdge = std::min({z, m_height - z, wallY + m_half, m_half - wallY});
    if (std::fabs(fromEdge) < margin) return -1;
    return fromEdge > 0.0f ? 1 : 0;
  }

  IRenderer& m_renderer;
  float m_half;
  float m_height;
};

class GroundShadowsShot : public ::testing::Test {
 protected:
  GroundShadowsShot()
      : app(Options()),
        renderer(*app.GetRenderer()),
        first(renderer, 160, 160, 40, 100),
        second(renderer, 480, 190, 90, 60) {
    input.renderer = &renderer;
    input.texture = renderer.AddDynamicTexture(128, 128, 0);
    input.levelSize = 2;
    input.sun = CVector(1.0f, 0.5f, 2.0f);
    input.groundHeight = [](float, float) { return 0.0f; };
    input.collectCasters = [this](ShadowCasters& casters, int32_t, int32_t x, int32_t, int32_t) {
      casters.insert(x == 0 ? &first : &second);
    };
    request.count = 2;
    request.cells[1][0] = 1;
    request.layers = {3};
  }

  static AppHarnessOptions Options() {
    AppHarnessOptions options;
    options.width = 320;
    options.height = 240;
    options.dataParts = {"if"};
    return options;
  }

  AppHarness app;
  IRenderer& renderer;
  Wall first;
  Wall second;
  GroundShadowInput input;
  ShadowGroupRequest request;
};

// Each block is seen whole by the texture: 2.5 units a texel, the top row at the block's
// least y, as the ground's texture coordinates read it. The first wall's shadow is blue, the second's green, nothing else is drawn.
TEST_F(GroundShadowsShot, EachBlocksCastersFillTheirOwnChannel) {
  ASSERT_TRUE(app.Started());
  ASSERT_GE(input.texture, 0);
  app.DrawScene([&] { ASSERT_TRUE(GroundShadows::RenderCasters(input, request)); });
  std::vector<uint32_t> texels(128 * 128);
  ASSERT_EQ(renderer.DownloadTexImageRgba8888(texels.data(), input.texture), 1);
  int inside[2] = {0, 0}, wrong = 0;
  for (int row = 0; row < 128; ++row) {
    for (int column = 0; column < 128; ++column) {
      const uint32_t texel = texels[static_cast<size_t>(row * 128 + column)];
      EXPECT_EQ(texel & 0x00FF0000u, 0u);
      const float dx = (static_cast<float>(column) + 0.5f) * 2.5f, dy = (static_cast<float>(row) + 0.5f) * 2.5f;
      const Wall* walls[2] = {&first, &second};
      const uint32_t channels[2] = {0x000000FFu, 0x0000FF00u};
      for (int b = 0; b < 2; ++b) {
        const int shaded = walls[b]->Shades(b * 320.0f + dx, dy, input.sun, 3.0f);
        if (shaded < 0) continue;
        inside[b] += shaded;
        wrong += (texel & channels[b]) != (shaded ? channels[b] : 0u);
      }
    }
  }
  EXPECT_GT(inside[0], 500);
  EXPECT_GT(inside[1], 500);
  EXPECT_EQ(wrong, 0);
}

// The two cells from above at a slant: grey ground, darkened where the shadows fall; the
// patches lie exactly on the ground, as the terrain's own patches do.
TEST_F(GroundShadowsShot, TheGroundUnderTheWallsIsDarkened) {
  ASSERT_TRUE(app.Started());
  input.drawTerrainPatch = [&](const CVector& c, float half, uint32_t colour) {
    DrawStrip<GroundVertex>(renderer, rend::VT_PC,
                            {{c.x - half, c.y - half, c.z, colour},
                             {c.x + half, c.y - half, c.z, colour},
                             {c.x - half, c.y + half, c.z, colour},
                             {c.x + half, c.y + half, c.z, colour}});
  };
  const testing_support::TestImage image = app.DrawScene(
      [&] {
        ASSERT_TRUE(GroundShadows::RenderCasters(input, request));
        renderer.MatSetProj(testing_support::Perspective(0.7853982f, 320.0f / 240.0f, 10.0f, 5000.0f));
        CMatrix view;
        view.LookAt(CVector(320, -260, 620), CVector(320, 160, 0), CVector(0, 0, 1));
        renderer.MatSet(view);
        renderer.SetLighting(false, false);
        renderer.PushFog(false);
        renderer.PushCull(rend::CULL_NONE);
        renderer.SetTexture(0, rend::INVALID_HANDLE, -1.0);
        renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
        renderer.PushZbState(rend::ZB_ON);
        // The ground of each cell as the patches will cover it, so that their depths agree.
        for (float x : {160.0f, 480.0f}) input.drawTerrainPatch(CVector(x, 160, 0), 156.8f, 0xFFB4B09Cu);
        GroundShadows::DarkenGround(input, request);
        renderer.PopZbState();
        renderer.PopCull();
        renderer.PopFog();
      },
      0xFF6080A0u);
  ASSERT_EQ(image.width, 320u);
  reference_images::ExpectMatchesReference(image, "engine/scene/ground_shadows", 12, {}, 200);
}

}  // namespace
