/*
 * Finds the attached lights that reach a node and paints a light as a fading spot on the ground.
 * Init makes the glow texture that DrawItem projects; BeginBatch and EndBatch set and undo the
 * render state the spots share. Light nodes are kept as plain pointers, so a node has to be
 * detached before it is deleted. Textures go back through the host's renderer, which must still be
 * there when Done or the destructor runs.
 */
#include "engine/items/LightsServer.h"

#include <algorithm>
#include <cmath>

#include "engine/items/ItemServerHost.h"
#include "engine/scene/FlareTextures.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGround.h"

namespace {

constexpr const char* kBuiltInItem = "PointLightSource";
// Blend mode 92: source factor DESTCOLOR, destination ONE (see rend::BlendMode).
constexpr auto kSpotBlend = static_cast<rend::BlendMode>(92);

// Only z is shifted: a node at height 10 with a box from 0 to 4 has its centre at 12.
CVector SphereCentre(const Node& node) {
  return node.m_worldPos + CVector(0.0f, 0.0f, (node.m_groupBox.min.z + node.m_groupBox.max.z) * 0.5f);
}

bool SpheresOverlap(const Node& a, const Node& b) {
  // Radii 3 and 2 at a distance of 5 do not overlap, as the comparison is strict.
  return a.m_boundingRadius + b.m_boundingRadius > (SphereCentre(a) - SphereCentre(b)).length();
}

}  // namespace

LightsServer::LightsServer() : DrawnItemServer("light") {}

LightsServer::~LightsServer() { ReleaseTextures(); }

int LightsServer::Init() {
  DataServer::Init();
  // Without a renderer the textures are left out, but the built-in item is still added.
  if (IRenderer* renderer = ItemRenderer()) {
    LoadFlareTextures(*renderer);
    MakeGlowTexture(*renderer);
  }
  AddItem("file:", kBuiltInItem);
  return 1;
}

int LightsServer::Done() {
  DataServer::Done();
  ReleaseTextures();
  return 1;
}

int LightsServer::AddItem(const char* source, const char* name) {
  CStr path;
  if (!FileSourcePath(source, path)) return -1;
  return AppendFileItem(path, name, 0);
}

int LightsServer::GetItemProperty(int item, int id, int32_t& value) {
  if (id != kLightQueryProperty) return DataServer::GetItemProperty(item, id, value);
  // The reference serves only as an address: for this id the caller must pass the start of a whole
  // LightQueryRecord. A null member makes the query do nothing and still answer 1.
  const auto& query = *reinterpret_cast<const LightQueryRecord*>(&value);
  if (query.node && query.lights) QueryLights(*query.node, *query.lights);
  return 1;
}

int LightsServer::GetInstanceProperty(int, int, void*) { return 1; }

void LightsServer::AttachNode(Node* node) { m_lightNodes.push_back(node); }

void LightsServer::DetachNode(Node* node) {
  auto found = std::find(m_lightNodes.begin(), m_lightNodes.end(), node);
  if (found != m_lightNodes.end()) m_lightNodes.erase(found);
}

int LightsServer::SaveToXml() { return 1; }

void LightsServer::QueryLights(const Node& node, std::vector<Node*>& lights) const {
  for (Node* light : m_lightNodes) {
    // Appends without clearing the vector; a light attached twice is listed twice.
    if (light && SpheresOverlap(node, *light)) lights.push_back(light);
  }
}

// Each quadrant mirrors the first: texel (32 +- j, 32 +- i) at the distance d = |(i, j)|.
std::vector<uint8_t> LightsServer::MakeGlowTexels() {
  constexpr int kCentre = kGlowSize / 2;
  std::vector<uint8_t> texels(static_cast<std::size_t>(kGlowSize * kGlowSize), 0);
  auto at = [&texels](int column, int row) -> uint8_t& {
    return texels[static_cast<std::size_t>(row * kGlowSize + column)];
  };
  for (int i = 0; i < kCentre; ++i) {
    for (int j = 0; j < kCentre; ++j) {
      const float d = std::sqrt(static_cast<float>(i * i + j * j));
      // Gives 1 at the centre and about 0.657 at d = 8, stored as 167. In the corners it falls
      // below 0, so the clamp must come before the cast to a byte.
      const float glow = std::sqrt(1.0f / (d * d / 64.0f + 1.0f)) - 0.00625f * d;
      const auto value = static_cast<uint8_t>(255.0f * std::clamp(glow, 0.0f, 1.0f));
      at(kCentre + j, kCentre + i) = value;
      at(kCentre - j, kCentre + i) = value;
      at(kCentre + j, kCentre - i) = value;
      at(kCentre - j, kCentre - i) = value;
    }
  }
  // A clamped texture must fade to nothing at its edge.
  for (int k = 0; k < kGlowSize; ++k) {
    // At 31 texels straight out from the centre the formula still gives 14, which this overwrites.
    at(k, 0) = 0;
    at(k, kGlowSize - 1) = 0;
    at(0, k) = 0;
    at(kGlowSize - 1, k) = 0;
  }
  return texels;
}

void LightsServer::MakeGlowTexture(IRenderer& renderer) {
  // A repeated Init gives back the earlier texture before making a new one.
  if (m_glowTexture != rend::INVALID_HANDLE) renderer.ReleaseTexture(m_glowTexture);
  std::vector<uint8_t> texels = MakeGlowTexels();
  m_glowTexture = renderer.AddDynamicTexture(kGlowSize, kGlowSize, rend::TDF_L8);
  renderer.UploadTexImage(m_glowTexture, kGlowSize, kGlowSize, texels.data(), rend::TDF_L8, 0);
  renderer.SetTextureParameter(m_glowTexture, rend::TP_ADDRESS_U, 3);
  renderer.SetTextureParameter(m_glowTexture, rend::TP_ADDRESS_V, 3);
}

void LightsServer::ReleaseTextures() {
  IRenderer* renderer = ItemRenderer();
  if (!renderer) return;
  ReleaseFlareTextures(*renderer);
  if (m_glowTexture != rend::INVALID_HANDLE) renderer->ReleaseTexture(m_glowTexture);
  m_glowTexture = rend::INVALID_HANDLE;
}

void LightsServer::BeginBatch(IRenderer& renderer) {
  renderer.PushZbState(rend::ZB_READONLY);
  renderer.PushZFunc(rend::CMP_LESSEQUAL);
  // The result is ground * spot + ground, so black texels leave the ground unchanged.
  renderer.SetBlend(kSpotBlend, false);
  renderer.SetTexture(1, rend::INVALID_HANDLE, -1.0);
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.SetAlphaTest(0);
  renderer.SetCull(rend::CULL_CCW, false);
  renderer.PushFog(false);
  renderer.MatMul(CMatrix());
}

void LightsServer::EndBatch(IRenderer& renderer) {
  renderer.PopZFunc();
  renderer.PopZbState();
  // Ends the texture coordinate generation that DrawItem switches on for each spot.
  renderer.TgDisable(0);
  renderer.SetBlend(rend::BM_OFF, false);
  renderer.PopFog();
}

// The spot shrinks as the light rises and is gone once the light is its radius above ground.
int LightsServer::DrawItem(IRenderer& renderer, int, const void* record) {
  const auto& light = *static_cast<const LightRenderRecord*>(record);
  if (!light.position) return 0;
  const CVector& at = *light.position;
  const float height = at.z - GroundHeight(at.x, at.y);
  // Keeps half above 0 for the division below; written as a negation, it also rejects a height
  // that is not a number.
  if (!(height < light.radius)) return 0;
  const float half = light.radius - height;
  // With radius 10 and height 6, half is 4 and scale 0.125, so the patch of 8 units spans the
  // texture once.
  const float scale = 0.5f / half;
  renderer.TgEnableSetLinearSt(0, scale, scale, at.x, at.y, 0.0f, false, 0.0f, 0.0f, 1.0f, 1.0f);
  renderer.SetTexture(0, m_glowTexture, -1.0);
  DrawGroundPatch(at.x, at.y, half, half, light.colour, 1, 0);
  return 1;
}
