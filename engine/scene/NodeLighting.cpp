#include "engine/scene/NodeLighting.h"

#include "engine/app/DataServer.h"
#include "engine/scene/LightQuery.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneContext.h"

namespace {

constexpr float kByteScale = 0.003921569f;  // 1 / 255
constexpr float kLightRange = 1000.0f;

float Channel(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFFu) * kByteScale; }

// The world vector in the node's frame: dot products with the rows of the world matrix's
// rotation part, each divided by that row's squared length so that a scaled node still gets
// the vector itself back through its matrix.
CVector IntoNodeFrame(const CMatrix& world, const CVector& v) {
  CVector local = world.RotateVectorInv(v);
  float* axes[3] = {&local.x, &local.y, &local.z};
  for (int row = 0; row < 3; ++row) {
    const float* r = world.m + 4 * row;
    const float squared = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    if (squared > 0.0f) *axes[row] /= squared;
  }
  return local;
}

}  // namespace

rend::ColorValue LightColorFromArgb(uint32_t argb) {
  return rend::ColorValue{Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24)};
}

void InitPointLight(rend::LightSource& light, int32_t type, const CVector& position) {
  light = rend::LightSource{};
  light.type = type;
  light.diffuse = rend::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  light.position = position;
  light.direction = position.normalized();
  light.range = kLightRange;
}

// A point light stands where it is: its offset from the node's origin, in the node's frame.
void SetupNodeLights(const NodeLightingInput& input, const Node& node, const std::vector<Node*>& pointLights) {
  IRenderer* renderer = input.renderer;
  if (!renderer) return;
  const CMatrix& world = node.m_worldMatrix;
  const CVector toSun = IntoNodeFrame(world, input.sun);
  rend::LightSource sun;
  InitPointLight(sun, rend::LIGHT_DIRECTIONAL, -toSun);
  sun.diffuse = LightColorFromArgb(input.modelDiffuse);
  sun.ambient = LightColorFromArgb(input.modelAmbient);
  renderer->LightSet(0, sun);
  renderer->SetLighting(true, false);
  renderer->LightEnable(0, 1);

  const int slots = renderer->GetMaxLights();
  int slot = 1;
  for (Node* lightNode : pointLights) {
    if (slot >= slots) break;
    if (!lightNode) continue;
    rend::LightSource light;
    InitPointLight(light, rend::LIGHT_POINT, IntoNodeFrame(world, lightNode->m_worldPos - node.m_worldPos));
    int32_t colour = 0;
    lightNode->GetProperty(NODE_PROP_LIGHT_COLOR, &colour);
    light.diffuse = LightColorFromArgb(static_cast<uint32_t>(colour));
    light.attenuation0 = 1.0f;
    renderer->LightSet(slot, light);
    renderer->LightEnable(slot, 1);
    ++slot;
  }
  for (; slot < slots; ++slot) renderer->LightEnable(slot, 0);
}

// Asked of the lights server itself: another server in the slot would take the query's
// record for a property word and write into it.
std::vector<Node*> QueryNodeLights(Node& node) {
  std::vector<Node*> lights;
  if (auto* server = dynamic_cast<LightQuery*>(GetSceneServer(SERVER_LIGHTS))) server->QueryLights(node, lights);
  return lights;
}
