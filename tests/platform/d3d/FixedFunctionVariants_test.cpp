// The fixed-function variants: each combination of states draws with a program made for it,
// and that program must draw what the general program draws from its uniforms. Every case
// first shows that its states change the picture, so a variant that left one out would differ.

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "platform/d3d/Texture.h"

namespace layer_test {
namespace {

// The fields follow the order that the vertex format fixes: position, normal, diffuse, specular,
// texture coordinates. At 40 bytes there is no padding, and sizeof serves as the stride, so a
// field added here needs its flag in kMeshFvf.
struct MeshVertex {
  float x, y, z, nx, ny, nz;
  uint32_t diffuse, specular;
  float u, v;
};
constexpr uint32_t kMeshFvf = d3d::FVF_XYZ | d3d::FVF_NORMAL | d3d::FVF_DIFFUSE | d3d::FVF_SPECULAR | d3d::FVF_TEX1;

// Here rhw takes the place of the normal, which makes 32 bytes. Positions are already in pixels,
// so the transforms and the lighting do not apply.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};
constexpr uint32_t kScreenFvf = d3d::FVF_XYZRHW | d3d::FVF_DIFFUSE | d3d::FVF_SPECULAR | d3d::FVF_TEX1;

// 8 by 8 cells of six vertices make 384 vertices, or 15360 bytes, which has to stay within kBytes.
constexpr int kGrid = 8;

// Render states are 32-bit integers, so float states travel as their bit pattern, not their value:
// 1.0f becomes 0x3F800000, not 1.
uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// A bumpy sheet tilted away from the camera: normals, colours, depth and texture coordinates
// all vary over the screen.
std::vector<MeshVertex> Sheet() {
  // Takes grid corners 0 to kGrid, so s and t run from 0 to 1. Cells that share a corner compute
  // the same vertex for it, which keeps the sheet free of gaps.
  auto vertex = [](int i, int j) {
    const float s = static_cast<float>(i) / kGrid;
    const float t = static_cast<float>(j) / kGrid;
    const float x = s * 4.0f - 2.0f;
    const float y = t * 4.0f - 2.0f;
    // With z fixed at -1 these normals are between 1 and about 1.3 long, so RS_NORMALIZENORMALS
    // makes a real difference to the lighting.
    const float nx = std::sin(s * 6.0f) * 0.6f;
    const float ny = std::cos(t * 5.0f) * 0.6f;
    // Wraps into one byte: 0.5 gives 127, 1.2 gives 51, and exactly 1 falls back to 0. The input
    // must not be negative, as the cast to unsigned would then be undefined.
    const auto channel = [](float f) { return static_cast<uint32_t>(std::fmod(f, 1.0f) * 255.0f); };
    const uint32_t diffuse = (channel(0.3f + s * 0.7f) << 24) | (channel(s) << 16) | (channel(t) << 8) | channel(s * t + 0.2f);
    // The alpha varies down the sheet because Direct3D takes it as the fog factor when both fog
    // modes are off.
    const uint32_t specular = (channel(1.0f - t * 0.9f) << 24) | (channel(t * 0.5f) << 16) | (channel(0.4f) << 8) | channel(s);
    // Depth runs from 0 at y -2 to 6 at y 2. With the near plane at 1, the part below y of about
    // -1.33 is clipped. Texture coordinates reach 2, so the texture repeats.
    return MeshVertex{x, y, 3.0f + y * 1.5f, nx, ny, -1.0f, diffuse, specular, s * 2.0f, t * 2.0f};
  };
  std::vector<MeshVertex> v;
  for (int j = 0; j < kGrid; ++j) {
    for (int i = 0; i < kGrid; ++i) {
      // Two triangles per cell, wound the same way, sharing the diagonal from (1, 0) to (0, 1).
      for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}}) v.push_back(vertex(i + di, j + dj));
    }
  }
  return v;
}

std::vector<ScreenVertex> ScreenQuad() {
  // The corners differ in depth, both colours and both alphas, so fog by depth and fog by specular
  // alpha each vary over the quad. With rhw 1 everywhere nothing is corrected for perspective.
  const ScreenVertex a{4, 4, 0.2f, 1, Argb(200, 250, 40, 90), Argb(60, 10, 90, 40), 0, 0};
  const ScreenVertex b{60, 8, 0.6f, 1, Argb(90, 30, 220, 60), Argb(250, 90, 10, 40), 2, 0};
  const ScreenVertex c{6, 58, 0.9f, 1, Argb(255, 60, 40, 240), Argb(128, 40, 40, 200), 0, 2};
  const ScreenVertex d{58, 60, 0.4f, 1, Argb(20, 200, 200, 20), Argb(10, 200, 0, 0), 2, 2};
  return {a, b, c, b, d, c};
}

// What a case draws: the sheet's triangles, a quad in pixels, or the sheet's vertices as points.
enum class Geometry { Sheet, Screen, Points };

// The states are applied on top of what the fixture's SetUp leaves, lighting off included, so a
// case that wants light has to turn it on itself.
struct Case {
  const char* name;
  std::function<void(d3d::Device&)> states;
  Geometry geometry = Geometry::Sheet;
};

// One set of values serves every type: a directional light ignores position, range and
// attenuation, and a point light ignores direction and cone. Theta, the inner cone, must not
// exceed Phi. The farthest corner of the sheet is under 6 away, within the range of 10.
void Light(d3d::Device& d, uint32_t index, uint32_t type) {
  d3d::Light light;
  light.Type = type;
  light.Diffuse = d3d::ColorValue{0.9f, 0.7f, 0.5f, 1.0f};
  light.Specular = d3d::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  light.Ambient = d3d::ColorValue{0.1f, 0.2f, 0.1f, 1.0f};
  light.Position = d3d::Vector3{0.5f, 0.5f, 1.0f};
  light.Direction = d3d::Vector3{0.2f, -0.3f, 1.0f};
  light.Range = 10.0f;
  light.Attenuation0 = 0.5f;
  light.Attenuation1 = 0.2f;
  light.Theta = 0.4f;
  light.Phi = 1.2f;
  light.Falloff = 1.0f;
  d.SetLight(index, light);
  d.LightEnable(index, 1);
}

// By Direct3D's defaults diffuse and specular come from the vertex colours, so of this material
// the ambient and emissive colours are what normally shows. The channels differ, so that a swapped
// pair would be seen.
void Lit(d3d::Device& d) {
  d.SetRenderState(d3d::RS_LIGHTING, 1);
  d.SetRenderState(d3d::RS_AMBIENT, Argb(0, 40, 30, 60));
  d3d::Material material;
  material.Diffuse = d3d::ColorValue{0.8f, 0.9f, 0.6f, 0.7f};
  material.Ambient = d3d::ColorValue{0.5f, 0.5f, 0.5f, 1.0f};
  material.Specular = d3d::ColorValue{0.6f, 0.6f, 0.9f, 1.0f};
  material.Emissive = d3d::ColorValue{0.05f, 0.0f, 0.1f, 0.0f};
  material.Power = 12.0f;
  d.SetMaterial(material);
}

// Touches the colour side only. The alpha operation, the third argument and the result register
// keep their values, so cases that need them set them separately.
void Stage(d3d::Device& d, uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2) {
  d.SetTextureStageState(stage, d3d::TSS_COLOROP, op);
  d.SetTextureStageState(stage, d3d::TSS_COLORARG1, arg1);
  d.SetTextureStageState(stage, d3d::TSS_COLORARG2, arg2);
}

void AlphaStage(d3d::Device& d, uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2) {
  d.SetTextureStageState(stage, d3d::TSS_ALPHAOP, op);
  d.SetTextureStageState(stage, d3d::TSS_ALPHAARG1, arg1);
  d.SetTextureStageState(stage, d3d::TSS_ALPHAARG2, arg2);
}

// A mode of FOG_NONE for both leaves the fog factor to the specular alpha.
void Fog(d3d::Device& d, uint32_t vertexMode, uint32_t tableMode) {
  d.SetRenderState(d3d::RS_FOGENABLE, 1);
  d.SetRenderState(d3d::RS_FOGCOLOR, Argb(0, 200, 180, 20));
  d.SetRenderState(d3d::RS_FOGVERTEXMODE, vertexMode);
  d.SetRenderState(d3d::RS_FOGTABLEMODE, tableMode);
  // Pixel fog gets limits within the 0 to 1 of depth, vertex fog limits in camera units. Linear
  // fog at depth 0.65 leaves (1 - 0.65) / 0.7 = half of the colour; at camera depth 3 it leaves (6
  // - 3) / 4.5, two thirds.
  d.SetRenderState(d3d::RS_FOGSTART, Bits(tableMode ? 0.3f : 1.5f));
  d.SetRenderState(d3d::RS_FOGEND, Bits(tableMode ? 1.0f : 6.0f));
  d.SetRenderState(d3d::RS_FOGDENSITY, Bits(tableMode ? 1.5f : 0.3f));
}

// VariantsTakenInTurnKeepTheirPictures picks cases 0 and 9 by position, so new cases belong at the
// end. Names must still differ once CaseName has dropped spaces and punctuation.
const Case kCases[] = {
    {"directional light", [](d3d::Device& d) { Lit(d), Light(d, 0, d3d::LIGHT_DIRECTIONAL); }},
    {"point and spot lights with specular, local viewer, normalized normals",
     [](d3d::Device& d) {
       Lit(d);
       Light(d, 0, d3d::LIGHT_POINT);
       // Lights 1 and 2 stay off, so the enabled lights do not sit side by side; the program must
       // follow the enabled indices and not just take the first two.
       Light(d, 3, d3d::LIGHT_SPOT);
       d.SetRenderState(d3d::RS_SPECULARENABLE, 1);
       d.SetRenderState(d3d::RS_NORMALIZENORMALS, 1);
     }},
    {"material colours from the vertex, distant viewer",
     [](d3d::Device& d) {
       Lit(d);
       Light(d, 1, d3d::LIGHT_DIRECTIONAL);
       d.SetRenderState(d3d::RS_LOCALVIEWER, 0);
       // Ambient and emissive default to the material. Together with the default sources of
       // diffuse and specular, this takes all four colours from the vertex.
       d.SetRenderState(d3d::RS_AMBIENTMATERIALSOURCE, d3d::MCS_COLOR2);
       d.SetRenderState(d3d::RS_EMISSIVEMATERIALSOURCE, d3d::MCS_COLOR1);
     }},
    {"linear vertex fog", [](d3d::Device& d) { Fog(d, d3d::FOG_LINEAR, d3d::FOG_NONE); }},
    {"exponential range fog",
     [](d3d::Device& d) {
       Fog(d, d3d::FOG_EXP, d3d::FOG_NONE);
       // Range fog goes by distance from the eye and not by depth: at x 2, y 0, z 3 that is about
       // 3.6 instead of 3.
       d.SetRenderState(d3d::RS_RANGEFOGENABLE, 1);
     }},
    {"squared exponential pixel fog", [](d3d::Device& d) { Fog(d, d3d::FOG_NONE, d3d::FOG_EXP2); }},
    {"fog from the specular alpha", [](d3d::Device& d) { Fog(d, d3d::FOG_NONE, d3d::FOG_NONE); }},
    {"specular sum", [](d3d::Device& d) { d.SetRenderState(d3d::RS_SPECULARENABLE, 1); }},
    {"flat shading", [](d3d::Device& d) { d.SetRenderState(d3d::RS_SHADEMODE, d3d::SHADE_FLAT); }},
    {"texture alone", [](d3d::Device& d) { Stage(d, 0, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE, d3d::TA_DIFFUSE); }},
    {"texture added, alpha from the texture",
     [](d3d::Device& d) {
       Stage(d, 0, d3d::TOP_ADDSIGNED, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       AlphaStage(d, 0, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       // Blending carries the alpha into the colours: without it the choice of alpha argument
       // would hardly show in the picture.
       d.SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
       d.SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_SRCALPHA);
       d.SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_INVSRCALPHA);
     }},
    {"blend by texture alpha with the factor",
     [](d3d::Device& d) {
       // The operation weighs its arguments by the texture's alpha, so the texture has to be
       // sampled although neither argument names it.
       Stage(d, 0, d3d::TOP_BLENDTEXTUREALPHA, d3d::TA_TFACTOR, d3d::TA_DIFFUSE);
       d.SetRenderState(d3d::RS_TEXTUREFACTOR, Argb(128, 20, 200, 240));
     }},
    {"dot product", [](d3d::Device& d) { Stage(d, 0, d3d::TOP_DOTPRODUCT3, d3d::TA_TEXTURE, d3d::TA_DIFFUSE); }},
    {"multiply-add and lerp through the temporary register",
     [](d3d::Device& d) {
       Stage(d, 0, d3d::TOP_MULTIPLYADD, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       d.SetTextureStageState(0, d3d::TSS_COLORARG0, d3d::TA_SPECULAR);
       // The result goes to the temporary register, so in stage 1 CURRENT is still the diffuse
       // colour, while TEMP holds specular + texture * diffuse.
       d.SetTextureStageState(0, d3d::TSS_RESULTARG, d3d::TA_TEMP);
       Stage(d, 1, d3d::TOP_LERP, d3d::TA_TEMP, d3d::TA_CONSTANT | d3d::TA_COMPLEMENT);
       // The third argument is the weight: the result is alpha * TEMP + (1 - alpha) * complemented
       // constant, with the alpha of the second texture spread over all channels.
       d.SetTextureStageState(1, d3d::TSS_COLORARG0, d3d::TA_TEXTURE | d3d::TA_ALPHAREPLICATE);
       d.SetTextureStageState(1, d3d::TSS_CONSTANT, Argb(255, 40, 90, 200));
       AlphaStage(d, 1, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_CURRENT);
     }},
    {"second texture on its own coordinates, modulated twice",
     [](d3d::Device& d) {
       Stage(d, 0, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       Stage(d, 1, d3d::TOP_MODULATE2X, d3d::TA_TEXTURE, d3d::TA_CURRENT);
       // Stage 1 would by default read coordinate set 1, but the mesh carries set 0 only.
       d.SetTextureStageState(1, d3d::TSS_TEXCOORDINDEX, 0);
     }},
    {"alpha test",
     [](d3d::Device& d) {
       Stage(d, 0, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       AlphaStage(d, 0, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       d.SetRenderState(d3d::RS_ALPHATESTENABLE, 1);
       d.SetRenderState(d3d::RS_ALPHAFUNC, d3d::CMP_GREATER);
       // The texture's alpha is 30 * x + 20. Where the diffuse alpha is full, column 1 with 50 is
       // dropped and column 2 with 80 is drawn; a lower diffuse alpha moves the edge.
       d.SetRenderState(d3d::RS_ALPHAREF, 70);
     }},
    {"camera-space normals, transformed and projected",
     [](d3d::Device& d) {
       Stage(d, 0, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       d.SetTextureStageState(0, d3d::TSS_TEXCOORDINDEX, d3d::TCI_CAMERASPACENORMAL);
       // Three coordinates come out of the matrix, and the flag divides the first two by the
       // third.
       d.SetTextureStageState(0, d3d::TSS_TEXTURETRANSFORMFLAGS, 3 | d3d::TTFF_PROJECTED);
       d3d::Matrix m;
       m.m[0] = 2.0f;
       m.m[5] = 1.5f;
       m.m[10] = 0.5f;
       // Keeps the divisor positive: a normal with z -1 gives 0.5 * -1 + 2.5 = 2, so u becomes 2 *
       // nx / 2 = nx. Without the offset the divisor would be -0.5.
       m.m[14] = 2.5f;
       d.SetTransform(d3d::TS_TEXTURE0, m);
     }},
    {"camera-space positions and reflections",
     [](d3d::Device& d) {
       Stage(d, 0, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       d.SetTextureStageState(0, d3d::TSS_TEXCOORDINDEX, d3d::TCI_CAMERASPACEPOSITION);
       Stage(d, 1, d3d::TOP_ADD, d3d::TA_TEXTURE, d3d::TA_CURRENT);
       // The generator sits in the high bits and the set index in the low ones, so code that reads
       // this state has to take the two apart.
       d.SetTextureStageState(1, d3d::TSS_TEXCOORDINDEX, d3d::TCI_CAMERASPACEREFLECTIONVECTOR | 1);
       d.SetTextureStageState(1, d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_COUNT2);
     }},
    {"sphere map", [](d3d::Device& d) {
       Stage(d, 0, d3d::TOP_MODULATE4X, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       d.SetTextureStageState(0, d3d::TSS_TEXCOORDINDEX, d3d::TCI_SPHEREMAP);
     }},
    {"pre-transformed vertices, textured, fog from the specular alpha",
     [](d3d::Device& d) {
       Stage(d, 0, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
       // The specular alpha is the fog factor: the corner with 250 keeps nearly all its colour,
       // the one with 10 is almost pure fog.
       Fog(d, d3d::FOG_NONE, d3d::FOG_NONE);
     },
     Geometry::Screen},
    {"pre-transformed vertices, linear pixel fog on the depth",
     [](d3d::Device& d) {
       Stage(d, 0, d3d::TOP_ADDSMOOTH, d3d::TA_TEXTURE, d3d::TA_DIFFUSE | d3d::TA_COMPLEMENT);
       Fog(d, d3d::FOG_NONE, d3d::FOG_LINEAR);
     },
     Geometry::Screen},
    {"textured point sprites scaled by distance",
     [](d3d::Device& d) {
       d.SetRenderState(d3d::RS_POINTSPRITEENABLE, 1);
       d.SetRenderState(d3d::RS_POINTSCALEENABLE, 1);
       d.SetRenderState(d3d::RS_POINTSIZE, Bits(0.4f));
       // With A at 0 and C at 1 the size becomes 0.4 * viewport height / distance, so a sprite 4
       // away is a tenth of the height. A's default of 1 would blunt the effect of distance.
       d.SetRenderState(d3d::RS_POINTSCALE_A, Bits(0.0f));
       d.SetRenderState(d3d::RS_POINTSCALE_C, Bits(1.0f));
       Stage(d, 0, d3d::TOP_MODULATE2X, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
     },
     Geometry::Points},
    {"triangles filled as large points",
     [](d3d::Device& d) {
       // Each corner of each triangle is drawn as a point, although the draw call still asks for
       // triangles.
       d.SetRenderState(d3d::RS_FILLMODE, d3d::FILL_POINT);
       d.SetRenderState(d3d::RS_POINTSIZE, Bits(5.0f));
     }},
};

// GoogleTest finds this by argument lookup and prints the name; otherwise a failure would show the
// raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FixedFunctionVariants : public LayerTest {
 protected:
  // The base comes first, as it supplies the device used here. Lighting ends up off, so that the
  // plain picture shows the vertex colours and Lit makes a visible change.
  void SetUp() override {
    LayerTest::SetUp();
    ASSERT_EQ(m_device->CreateVertexBuffer(kBytes, d3d::USAGE_DYNAMIC | d3d::USAGE_WRITEONLY, 0, d3d::POOL_DEFAULT, &m_mesh),
              d3d::OK);
    // Alpha rises with x, red alternates like a chessboard, green rises with y and blue falls with
    // x, so a wrong channel or coordinate shows. Every value stays within 0 to 255 for an 8 by 8
    // texture.
    m_textures[0] = MakeTexture([](int x, int y) {
      return Argb(static_cast<uint32_t>(x * 30 + 20), (x + y) % 2 ? 240u : 30u, static_cast<uint32_t>(y * 32),
                  static_cast<uint32_t>(200 - x * 20));
    });
    m_textures[1] = MakeTexture([](int x, int y) {
      return Argb(static_cast<uint32_t>(255 - y * 30), static_cast<uint32_t>(x * 25 + 40), 120u, (x * y) % 3 ? 90u : 250u);
    });
    m_device->SetTransform(d3d::TS_PROJECTION, Perspective(1.0f, 20.0f));
    m_device->SetRenderState(d3d::RS_LIGHTING, 0);
  }

  // GoogleTest runs this even after a fatal failure in SetUp, hence the null checks. The resources
  // go before the base tears down what they were created on.
  void TearDown() override {
    for (d3d::Texture* t : m_textures) {
      if (t) t->Release();
    }
    if (m_mesh) m_mesh->Release();
    LayerTest::TearDown();
  }

  // The caller owns the returned reference. EXPECT is used because ASSERT returns without a value
  // and so cannot stand in a function that returns one.
  template <class Texel>
  d3d::Texture* MakeTexture(Texel texel) {
    d3d::Texture* texture = nullptr;
    EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture), d3d::OK);
    if (!texture) return nullptr;
    int pitch = 0;
    void* bits = nullptr;
    EXPECT_EQ(texture->LockRect(0, &pitch, &bits, 0), d3d::OK);
    for (int y = 0; y < 8; ++y) {
      // The pitch is in bytes and may exceed the 32 that eight texels take, so each row is found
      // from it and not by counting texels.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + y * pitch);
      for (int x = 0; x < 8; ++x) row[x] = texel(x, y);
    }
    texture->UnlockRect(0);
    return texture;
  }

  // An ASSERT that fails here leaves only this function; Picture carries on and still clears its
  // switch.
  template <class Vertex>
  void DrawMesh(uint32_t fvf, const std::vector<Vertex>& vertices, d3d::PrimitiveType type) {
    const uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
    ASSERT_LE(bytes, kBytes);
    void* data = nullptr;
    ASSERT_EQ(m_mesh->Lock(0, bytes, &data, d3d::LOCK_DISCARD), d3d::OK);
    std::memcpy(data, vertices.data(), bytes);
    m_mesh->Unlock();
    m_device->SetFVF(fvf);
    m_device->SetStreamSource(0, m_mesh, 0, sizeof(Vertex));
    const auto count = static_cast<uint32_t>(vertices.size());
    // The count is in primitives: the sheet's 384 vertices are 384 points or 128 triangles.
    ASSERT_EQ(m_device->DrawPrimitive(type, 0, type == d3d::PT_POINTLIST ? count : count / 3), d3d::OK);
  }

  // The whole back buffer after drawing the geometry on grey, with the general program or with
  // the variant.
  std::vector<uint32_t> Picture(Geometry geometry, bool general) {
    d3d::Testing().generalProgram = general ? 1 : 0;
    m_device->Clear(d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, Argb(255, 90, 90, 90), 1.0f, 0);
    if (geometry == Geometry::Screen) {
      DrawMesh(kScreenFvf, ScreenQuad(), d3d::PT_TRIANGLELIST);
    } else if (geometry == Geometry::Points) {
      DrawMesh(kMeshFvf, Sheet(), d3d::PT_POINTLIST);
    } else {
      DrawMesh(kMeshFvf, Sheet(), d3d::PT_TRIANGLELIST);
    }
    // The switch is global, so it is put back at once; later draws then use variants unless they
    // ask otherwise.
    d3d::Testing().generalProgram = 0;
    std::vector<uint32_t> pixels(kSize * kSize);
    EXPECT_EQ(m_device->ReadBackBuffer(pixels.data()), d3d::OK);
    return pixels;
  }

  // Both textures can stay bound for every case, since stage 1 is disabled by default and takes no
  // part until a case sets its operation.
  void BindTextures() {
    m_device->SetTexture(0, m_textures[0]);
    m_device->SetTexture(1, m_textures[1]);
  }

  static constexpr uint32_t kBytes = 64 * 1024;
  d3d::VertexBuffer* m_mesh = nullptr;
  d3d::Texture* m_textures[2] = {};
};

// Pixels that differ by more than one step in any channel.
int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  // Pixels beyond the shorter picture are not compared; pictures from Picture have the same size.
  // One step of tolerance allows for rounding that differs between the programs.
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += ColorNear(a[i], b[i], 1) ? 0 : 1;
  return n;
}

class VariantCases : public FixedFunctionVariants, public ::testing::WithParamInterface<Case> {};

TEST_P(VariantCases, DrawAsTheGeneralProgramDoes) {
  const Case& c = GetParam();
  BindTextures();
  const std::vector<uint32_t> plain = Picture(c.geometry, true);
  c.states(*m_device);
  const std::vector<uint32_t> general = Picture(c.geometry, true);
  // Guards the comparison below: if the states did nothing, a variant that ignored them would
  // match as well.
  EXPECT_GT(Differences(general, plain), 20) << "the states change nothing";
  // Pictures from the general program must build no variant, so the one counted at the end comes
  // from the last draw alone.
  EXPECT_EQ(d3d::Testing().counters.variants, 0u);
  EXPECT_EQ(Differences(Picture(c.geometry, false), general), 0);
  EXPECT_EQ(d3d::Testing().counters.variants, 1u);
}

// GoogleTest accepts only letters, digits and underscores in these names. Other characters are
// dropped and the next letter is raised: "multiply-add and lerp" becomes "MultiplyAddAndLerp".
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  bool upper = true;
  for (const char* p = info.param.name; *p; ++p) {
    const char ch = *p;
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!letter) {
      upper = true;
      continue;
    }
    name += upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    upper = false;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(States, VariantCases, ::testing::ValuesIn(kCases), CaseName);

// A variant drawn again after others gets the values that changed while it was not bound, and
// going back to it costs its program switch and those values only (besides the stage state
// itself, which the general program takes as it arrives).
TEST_F(FixedFunctionVariants, AReturnToAVariantSendsWhatChangedForIt) {
  // The rectangles are drawn over one another with no clear between them, so the depth test must
  // not decide which one shows.
  m_device->SetRenderState(d3d::RS_ZENABLE, d3d::ZB_FALSE);
  m_device->SetTextureStageState(0, d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
  m_device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_TFACTOR);
  m_device->SetRenderState(d3d::RS_TEXTUREFACTOR, kRed);
  Rect(0, 0, 64, 64, kWhite);
  EXPECT_TRUE(ColorNear(Pixel(32, 32), kRed));

  m_device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_DIFFUSE);
  Rect(0, 0, 64, 64, kWhite);
  EXPECT_TRUE(ColorNear(Pixel(32, 32), kWhite));
  // Changed while the bound variant does not read the factor; the first variant still holds red
  // and must get green when it returns.
  m_device->SetRenderState(d3d::RS_TEXTUREFACTOR, kGreen);

  const uint64_t variants = d3d::Testing().counters.variants;
  const uint64_t before = d3d::Testing().counters.glStateCalls;
  m_device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_TFACTOR);
  // Draws the vertices that the last Rect left in place, so no lock, format or stream call is
  // mixed into the count.
  ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2), d3d::OK);
  EXPECT_EQ(d3d::Testing().counters.glStateCalls, before + 3)
      << "the stage state (for the general program), the switch and the texture factor";
  // The earlier program is found again, not built anew.
  EXPECT_EQ(d3d::Testing().counters.variants, variants);
  EXPECT_TRUE(ColorNear(Pixel(32, 32), kGreen));

  m_device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_DIFFUSE);
  // This draw matters for its program only: it unbinds the factor's variant, so that the next draw
  // has to switch back with the factor unchanged.
  ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2), d3d::OK);
  const uint64_t back = d3d::Testing().counters.glStateCalls;
  m_device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_TFACTOR);
  ASSERT_EQ(m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 2), d3d::OK);
  EXPECT_EQ(d3d::Testing().counters.glStateCalls, back + 2) << "the stage state and the switch alone";
  EXPECT_EQ(d3d::Testing().counters.variants, variants);
}

// Switching among variants in one device: each states' picture comes back as it was.
TEST_F(FixedFunctionVariants, VariantsTakenInTurnKeepTheirPictures) {
  BindTextures();
  const Case& lit = kCases[0];
  const Case& textured = kCases[9];
  lit.states(*m_device);
  const std::vector<uint32_t> litPicture = Picture(Geometry::Sheet, false);
  // The second case sets stage states only, so the lighting from the first has to be turned off by
  // hand.
  m_device->SetRenderState(d3d::RS_LIGHTING, 0);
  textured.states(*m_device);
  const std::vector<uint32_t> texturedPicture = Picture(Geometry::Sheet, false);
  EXPECT_GT(Differences(litPicture, texturedPicture), 20);
  // Restores stage 0 to Direct3D's defaults, where CURRENT in the first stage means the diffuse
  // colour. Without this the lit picture would be drawn with the texture alone and not match.
  Stage(*m_device, 0, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_CURRENT);
  lit.states(*m_device);
  EXPECT_EQ(Differences(Picture(Geometry::Sheet, false), litPicture), 0);
  m_device->SetRenderState(d3d::RS_LIGHTING, 0);
  textured.states(*m_device);
  EXPECT_EQ(Differences(Picture(Geometry::Sheet, false), texturedPicture), 0);
  // Four pictures, two programs: coming back to the same states must reuse the variant.
  EXPECT_EQ(d3d::Testing().counters.variants, 2u);
}

// Only programs for points write a point size; a draw of points, or of triangles filled as
// points, after triangles gets one.
TEST_F(FixedFunctionVariants, PointsGetTheirSizeAfterTriangles) {
  // The loop clears the colour only, so depth left by one draw must not hide the next.
  m_device->SetRenderState(d3d::RS_ZENABLE, d3d::ZB_FALSE);
  // A size of 9 reaches 4.5 to each side. From 32 that covers up to 36.5, so pixel 35 is coloured;
  // a point of default size would miss it.
  m_device->SetRenderState(d3d::RS_POINTSIZE, Bits(9.0f));
  const std::vector<TransformedVertex> point = {{32, 32, 0.5f, 1, kRed}};
  const std::vector<TransformedVertex> corners = {{16, 16, 0.5f, 1, kGreen}, {48, 16, 0.5f, 1, kGreen},
                                                  {16, 48, 0.5f, 1, kGreen}};
  struct Step {
    const char* what;
    uint32_t fill;
    uint32_t x, y;
    uint32_t colour;
  };
  for (const Step& step : {Step{"a point", d3d::FILL_SOLID, 35, 35, kRed},
                           Step{"triangles filled as points", d3d::FILL_POINT, 48 + 3, 16 + 3, kGreen}}) {
    m_device->Clear(d3d::CLEAR_TARGET, kWhite, 1.0f, 0);
    m_device->SetRenderState(d3d::RS_FILLMODE, d3d::FILL_SOLID);
    // Binds a program for triangles just before the draw under test, away from the pixels checked.
    // It also leaves the format and stream that the draw below relies on, as none is set there.
    Rect(0, 0, 8, 8, kGreen);
    m_device->SetRenderState(d3d::RS_FILLMODE, step.fill);
    const std::vector<TransformedVertex>& vertices = step.fill == d3d::FILL_POINT ? corners : point;
    void* data = nullptr;
    ASSERT_EQ(m_vb->Lock(0, 0, &data, d3d::LOCK_DISCARD), d3d::OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(TransformedVertex));
    m_vb->Unlock();
    // One primitive either way: a single point, or a triangle whose three corners become points.
    const auto type = step.fill == d3d::FILL_POINT ? d3d::PT_TRIANGLELIST : d3d::PT_POINTLIST;
    ASSERT_EQ(m_device->DrawPrimitive(type, 0, 1), d3d::OK);
    EXPECT_TRUE(ColorNear(Pixel(step.x, step.y), step.colour)) << step.what;
  }
}

}  // namespace
}  // namespace layer_test
