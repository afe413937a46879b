// The lights of a model node: the sun and the point lights that reach it, in the node's
// frame, in as many slots as the renderer has.
#include "engine/scene/NodeLighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/items/LightsServer.h"
#include "engine/scene/NodePointLightSource.h"
#include "engine/scene/SceneContext.h"
#include "support/FakeRenderer.h"

namespace {

using Strings = std::vector<std::string>;

// Runs the light setup against a recording renderer and reads back the light in each slot and the
// order of the enable calls. The fixture's node is turned, scaled and moved, so a light left in
// world coordinates, or converted without the scale, would not map back to its place. Slot 0 holds
// the sun and the point lights follow in the order given, up to the renderer's limit. The last
// test covers the step before that, asking the lights server which lights reach a node.
void ExpectNear(const CVector& actual, const CVector& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(NodeLightColours, ComeFromTheBytesOfTheWord) {
  // The bytes run alpha, red, green, blue from the top: 0x80 is 128, 0xFF is 255, 0x40 is 64 and
  // the last is 0, each divided by 255.
  const rend::ColorValue c = LightColorFromArgb(0x80FF4000u);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_NEAR(c.g, 64.0f / 255.0f, 1e-6f);
  EXPECT_EQ(c.b, 0.0f);
  EXPECT_NEAR(c.a, 128.0f / 255.0f, 1e-6f);
}

TEST(NodePointLights, StartWhiteWithARangeOfAThousandAndTheirOwnDirection) {
  rend::LightSource light;
  // Stray values are put in first, so the zeros below show that the whole light is reset and not
  // only the fields given. The direction (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8); one
  // only 0.001 long becomes zero instead of being scaled up.
  light.specular.r = 7.0f;
  light.attenuation2 = 3.0f;
  InitPointLight(light, rend::LIGHT_POINT, CVector(0, 3, 4));
  EXPECT_EQ(light.type, rend::LIGHT_POINT);
  EXPECT_EQ(light.diffuse.g, 1.0f);
  EXPECT_EQ(light.specular.r, 0.0f);
  EXPECT_EQ(light.attenuation2, 0.0f);
  EXPECT_EQ(light.range, 1000.0f);
  ExpectNear(light.direction, CVector(0, 0.6f, 0.8f));
  InitPointLight(light, rend::LIGHT_DIRECTIONAL, CVector(0, 0, 0.001f));
  ExpectNear(light.direction, CVector(0, 0, 0));
}

class NodeLightingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Turned a quarter about z, scaled by 2, standing at (100, 0, 0).
    CMatrix turn;
    turn.SetRotationZ(1.5707964f);
    // The product applies scale, then turn, then move, so the translation is not scaled and
    // matches the world position set by hand on the next line.
    node.m_worldMatrix = CMatrix::Scaling(2, 2, 2) * turn * CMatrix::Translation(100, 0, 0);
    node.m_worldPos = CVector(100, 0, 0);
    input.renderer = &fake;
    input.sun = CVector(1000, 0, 500);
    input.modelDiffuse = 0xFFFFE0C0u;
    input.modelAmbient = 0xFF404040u;
  }

  NodePointLightSource* Light(float x, float y, float z, uint32_t colour) {
    // Lights are held by pointer, so the addresses handed to the tests stay valid when the vector
    // grows.
    lights.push_back(std::make_unique<NodePointLightSource>());
    lights.back()->m_worldPos = CVector(x, y, z);
    const int32_t value = static_cast<int32_t>(colour);
    lights.back()->SetProperty(NODE_PROP_LIGHT_COLOR, &value);
    return lights.back().get();
  }

  Strings Enables() const {
    Strings enables;
    for (const FakeRenderer::Call& call : fake.CallsNamed("LightEnable")) enables.push_back(call.args);
    return enables;
  }

  FakeRenderer fake;
  Node node;
  NodeLightingInput input;
  std::vector<std::unique_ptr<NodePointLightSource>> lights;
};

// The renderer moves lights through the node's matrix: what it gets back in the world must be
// the sun's direction and each light's own place.
TEST_F(NodeLightingTest, LightsInTheNodesFrameLandWhereTheyAreInTheWorld) {
  NodePointLightSource* lamp = Light(100, 50, 30, 0xFF2080FFu);
  SetupNodeLights(input, node, {lamp});
  const rend::LightSource* sun = fake.Light(0);
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->type, rend::LIGHT_DIRECTIONAL);
  // The sun input points towards the sun and the light shines the other way, hence the minus. Both
  // sides are normalized because the node's scale of 2 changes the length of a rotated direction.
  ExpectNear(node.m_worldMatrix.RotateVector(sun->direction).normalized(), -input.sun.normalized());
  EXPECT_NEAR(sun->diffuse.b, 192.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(sun->ambient.r, 64.0f / 255.0f, 1e-6f);
  EXPECT_EQ(sun->range, 1000.0f);
  EXPECT_EQ(fake.CallsNamed("SetLighting").at(0).args, "1,0");

  const rend::LightSource* point = fake.Light(1);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->type, rend::LIGHT_POINT);
  // The stored position is in the node's frame, where the lamp's height of 30 is only 15 because
  // of the scale of 2.
  ExpectNear(node.m_worldMatrix.TransformPoint(point->position), lamp->m_worldPos, 1e-3f);
  EXPECT_NEAR(point->diffuse.g, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(point->attenuation0, 1.0f);
}

struct SlotCase {
  const char* name;
  int maxLights;
  int pointLights;
  std::vector<std::string> enables;
};

class NodeLightSlots : public NodeLightingTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(NodeLightSlots, HoldTheSunAndTheFirstLightsThatFit) {
  const SlotCase& c = GetParam();
  fake.SetMaxLights(c.maxLights);
  std::vector<Node*> reaching;
  // Each light carries its index in the blue byte, so slot 1 must show blue 0, slot 2 blue 1 and
  // so on, which proves that the first lights were kept, in order.
  for (int i = 0; i < c.pointLights; ++i) reaching.push_back(Light(10.0f * i, 0, 0, 0xFF000000u + i));
  SetupNodeLights(input, node, reaching);
  EXPECT_EQ(Enables(), c.enables);
  for (int slot = 1; slot < c.maxLights && slot <= c.pointLights; ++slot) {
    ASSERT_NE(fake.Light(slot), nullptr);
    EXPECT_NEAR(fake.Light(slot)->diffuse.b, static_cast<float>(slot - 1) / 255.0f, 1e-6f) << slot;
  }
  EXPECT_EQ(fake.Light(c.maxLights), nullptr);
}

// Four slots with five lights hold the sun and three lights. Five slots with two lights leave 3
// and 4, which are switched off explicitly so that lights from an earlier draw do not stay on.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeLightSlots,
    ::testing::Values(SlotCase{"SunAlone", 1, 3, {"0,1"}},
                      SlotCase{"MoreLightsThanSlots", 4, 5, {"0,1", "1,1", "2,1", "3,1"}},
                      SlotCase{"SpareSlotsSwitchedOff", 5, 2, {"0,1", "1,1", "2,1", "3,0", "4,0"}}),
    [](const ::testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });

TEST_F(NodeLightingTest, TheLightsServerNamesTheLightsThatReachTheNode) {
  EXPECT_TRUE(QueryNodeLights(node).empty());
  LightsServer server;
  SetSceneServer(SERVER_LIGHTS, &server);
  NodePointLightSource* near = Light(100, 5, 0, 0xFFFFFFFFu);
  NodePointLightSource* far = Light(5000, 5000, 0, 0xFFFFFFFFu);
  // Made while the server is in its slot, the lights attach themselves to it.
  for (NodePointLightSource* light : {near, far}) light->m_boundingRadius = 10.0f;
  node.m_boundingRadius = 10.0f;
  // The near light is 5 units from the node, within the two radii of 10, while the far one is
  // thousands away. The radii were set after attaching, so the query must use their current
  // values.
  EXPECT_EQ(QueryNodeLights(node), std::vector<Node*>{near});
  // The lights belong to the fixture and outlive this local server, so they are detached while it
  // still exists, and its slot is emptied before it goes.
  for (NodePointLightSource* light : {near, far}) server.DetachNode(light);
  SetSceneServer(SERVER_LIGHTS, nullptr);
}

}  // namespace
