// The node element: attribute order and number forms on writing, defaults on reading.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "SceneTestSupport.h"
#include "core/FileStream.h"
#include "core/ObjectXml.h"
#include "core/XmlDocument.h"
#include "engine/scene/NodeAnimatedModel.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeLoadpoint.h"
#include "engine/scene/NodePointLightSource.h"
#include "engine/scene/NodeSprite.h"
#include "engine/scene/NodeStaticModel.h"
#include "support/EngineTest.h"

using scene_tests::SceneTest;
using testing_support::LogCapture;

namespace {

// The element's attributes as name="value" pairs in document order.
std::string Attributes(XmlNode* element) {
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  std::string text;
  // One cursor serves for the whole walk: Next is given the same object to fill, so it steps
  // forward in place until it returns false.
  for (bool found = element->FirstAttribute(attribute.get()); found; found = attribute->Next(attribute.get())) {
    if (!text.empty()) text += ' ';
    text += std::string(attribute->GetName()) + "=\"" + attribute->GetValue() + "\"";
  }
  return text;
}

// Fixture for writing nodes to elements and reading them back. Write returns the attributes as
// text, Read pastes such text into a one-element document and loads a node from it, and RoundTrip
// chains the two. Only the node's own attributes make the trip; a test that cares about children
// looks into m_element after Write.
class NodeXml : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    m_document = NewXmlDocument();
  }

  // The node written into a fresh element: its attributes.
  std::string Write(Node* node) {
    // A fresh element for each call keeps attributes of an earlier write out of the result. It
    // stays in m_element until the next Write.
    m_element = m_document->CreateNode(XML_ELEMENT, "Node");
    EXPECT_EQ(node->WriteToXmlNode(m_document.get(), m_element.get()), 1);
    return Attributes(m_element.get());
  }

  // A new node of the class read from an element with the attributes (as XML text).
  template <class T>
  std::unique_ptr<T> Read(const std::string& attributes) {
    bool loaded = false;
    // The text goes in unescaped, and Attributes does not escape values either, so names used with
    // RoundTrip must not contain quotes, ampersands or angle brackets.
    ref_ptr<XmlDocument> document = Parse("<Node " + attributes + "/>", &loaded);
    EXPECT_TRUE(loaded);
    // An element of kind XML_NONE is an empty handle, which FirstChild then points at the Node
    // element.
    ref_ptr<XmlNode> element = document->CreateNode(XML_NONE, nullptr);
    document->FirstChild(element.get(), "Node");
    auto node = std::make_unique<T>();
    // Reading takes two calls: the attributes first, then the item. The second can therefore name
    // the node in its log message.
    EXPECT_EQ(node->ReadFromXmlNode(document.get(), element.get()), 1);
    // This returns 1 even when the item name is unknown or there is no id at all, so a test for a
    // bad item has to look at m_item or the log.
    EXPECT_EQ(node->ReadItemFromXmlNode(document.get(), element.get()), 1);
    return node;
  }

  // Writes the node and reads the element back into a new node of the same class.
  template <class T>
  std::unique_ptr<T> RoundTrip(T* node) { return Read<T>(Write(node)); }

  ref_ptr<XmlDocument> Parse(const std::string& text, bool* loaded) {
    // The parser loads from a file object, so the text takes a detour through the temporary
    // folder. Each call overwrites the same file.
    m_dir.Write("node.xml", text);
    ref_ptr<RawFile> file(new RawFile(m_dir.File("node.xml").c_str(), cmn::FILE_MODE_READ, true));
    ref_ptr<XmlDocument> document = NewXmlDocument();
    *loaded = document->Load(file.get());
    return document;
  }

  testing_support::TempDir m_dir;
  ref_ptr<XmlDocument> m_document;
  ref_ptr<XmlNode> m_element;
};

TEST_F(NodeXml, StaticModelAtRestWritesNameClassAndItemName) {
  NodeStaticModel model;
  model.m_name = "rock";
  model.m_item = 1;
  // No org, rot or scale appears, because a transform at its defaults is left out. The id is the
  // server's name for item 1, not the number.
  EXPECT_EQ(Write(&model), "name=\"rock\" class=\"NodeStaticModel\" id=\"beta\"");
}

TEST_F(NodeXml, TransformAttributesComeInOrderWithTheirNumberForms) {
  NodeStaticModel model;
  model.m_name = "rock";
  model.m_item = 2;
  model.m_origin = CVector(1, 2, 3);
  model.m_followsTerrain = 1;
  model.m_rotation = Quaternion{0.0f, 0.0f, 0.70710678f, 0.70710678f};
  model.m_scale = CVector(2, 2, 2);
  // Origin and scale are written with three decimals and the rotation with four, so 0.70710678
  // becomes 0.7071 and loses its further digits.
  EXPECT_EQ(Write(&model),
            "name=\"rock\" class=\"NodeStaticModel\" org=\"1.000 2.000 3.000\" orgRel=\"1\" "
            "rot=\"0.0000 0.0000 0.7071 0.7071\" scale=\"2.000 2.000 2.000\" id=\"gamma\"");
}

// The flag used to be written only together with "org", so a node standing on the ground at
// the origin of its parent lost it on the next load.
TEST_F(NodeXml, FollowsTerrainSurvivesARoundTripAtTheOrigin) {
  Node node;
  node.m_name = "marker";
  node.m_followsTerrain = 1;
  EXPECT_EQ(Write(&node), "name=\"marker\" class=\"Node\" orgRel=\"1\"");
  EXPECT_EQ(RoundTrip(&node)->m_followsTerrain, 1);
}

// One scale text and the vector it must give. The attribute is pasted into the element as it
// stands, and the label names the test.
struct ScaleCase {
  const char* label;
  const char* attribute;  // empty: none
  CVector scale;
};
// Found by GoogleTest through the argument type, so a failure shows the label instead of the raw
// bytes of the struct.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.label; }

class NodeXmlScale : public NodeXml, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(NodeXmlScale, ReadsScaleWithItsDefaults) {
  const ScaleCase& c = GetParam();
  auto node = Read<Node>(std::string("name=\"n\" class=\"Node\" ") + c.attribute);
  EXPECT_FLOAT_EQ(node->m_scale.x, c.scale.x);
  EXPECT_FLOAT_EQ(node->m_scale.y, c.scale.y);
  EXPECT_FLOAT_EQ(node->m_scale.z, c.scale.z);
  // Equality, not a bit test: with no org or rot in the element, scale is the only part marked. It
  // is marked even when the attribute is absent.
  EXPECT_EQ(node->m_dirty, NODE_DIRTY_SCALE);
  EXPECT_EQ(node->m_boundsDirty, 1);
}

// The first component decides about the default: "0 2 2" falls back to 1 1 1 as a whole, although
// y and z were given. Once x is accepted, missing components become 0 and not 1. Reading stops at
// the first number that is not finite, so "2 inf 3" keeps the 2 and never takes the 3.
INSTANTIATE_TEST_SUITE_P(Texts, NodeXmlScale,
                         ::testing::Values(ScaleCase{"Absent", "", CVector(1, 1, 1)},
                                           ScaleCase{"FirstZero", "scale=\"0 2 2\"", CVector(1, 1, 1)},
                                           ScaleCase{"OneComponent", "scale=\"2\"", CVector(2, 0, 0)},
                                           ScaleCase{"Full", "scale=\"1.5 2 3\"", CVector(1.5f, 2, 3)},
                                           ScaleCase{"NotFinite", "scale=\"2 inf 3\"", CVector(2, 0, 0)}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.label); });

TEST_F(NodeXml, RotationDefaultsToIdentityAndReadsBack) {
  EXPECT_TRUE(Read<Node>("name=\"n\" class=\"Node\"")->m_rotation.IsIdentity());
  auto turned = Read<Node>("name=\"n\" class=\"Node\" rot=\"0 0 0.7071 0.7071\"");
  // The value is kept as written and not normalised. Bringing the quaternion to unit length would
  // give about 0.707107, which is outside the tolerance of this check.
  EXPECT_FLOAT_EQ(turned->m_rotation.z, 0.7071f);
  EXPECT_EQ(Write(turned.get()), "name=\"n\" class=\"Node\" rot=\"0.0000 0.0000 0.7071 0.7071\"");
}

TEST_F(NodeXml, LightColourKeepsAll32BitsAndRadiusDefaultsToZero) {
  NodePointLightSource light;
  light.m_name = "lamp";
  light.m_item = 0;
  // The largest unsigned 32-bit value, so a path through a signed integer would show up in the
  // text or in the value read back.
  light.m_color = 4294967295u;
  light.m_radius = 8.0f;
  light.SetPattern("az");
  EXPECT_EQ(Write(&light),
            "name=\"lamp\" class=\"NodePointLightSource\" id=\"alpha\" nplsBrightness=\"az\" "
            "nplsRadius=\"8.000\" nplsColor=\"4294967295\"");
  auto back = RoundTrip(&light);
  EXPECT_EQ(back->m_color, 4294967295u);
  EXPECT_STREQ(back->GetPattern().c_str(), "az");
  // A light read without its radius gets 0.
  EXPECT_FLOAT_EQ(Read<NodePointLightSource>("name=\"l\" id=\"alpha\"")->m_radius, 0.0f);
}

TEST_F(NodeXml, SpriteWritesItsSixAttributesInOrderAndKeepsAbsentOnes) {
  NodeSprite sprite;
  sprite.m_name = "spark";
  sprite.m_item = 0;
  // Unlike the transform, the sprite's own attributes are written even at their defaults.
  EXPECT_EQ(Write(&sprite),
            "name=\"spark\" class=\"NodeSprite\" id=\"alpha\" sprColor=\"4294967295\" sprAngularSpeed=\"0\" "
            "sprIfps=\"1500\" sprTimeStarted=\"0\" sprMode=\"0\" sprLooped=\"1\"");
  // Only sprIfps is given, and it lands in m_cycle. The looping flag and colour must keep the
  // values from the constructor, not fall to 0.
  auto read = Read<NodeSprite>("name=\"s\" sprIfps=\"250\"");
  EXPECT_EQ(read->m_cycle, 250);
  EXPECT_EQ(read->m_looped, 1);
  EXPECT_EQ(read->m_color, 0xFFFFFFFFu);
}

TEST_F(NodeXml, AnimatedModelWritesAndReadsItsAction) {
  NodeAnimatedModel model;
  model.m_name = "wolf";
  model.m_item = 0;
  const int32_t action = 7;
  EXPECT_EQ(model.SetProperty(NODE_PROP_ACTION, &action), 1);
  EXPECT_EQ(Write(&model), "name=\"wolf\" class=\"NodeAnimatedModel\" id=\"alpha\" ndmAction=\"7\"");
  EXPECT_EQ(RoundTrip(&model)->m_action, 7);
}

TEST_F(NodeXml, GameUnitWritesAndReadsItsMotionPattern) {
  NodeGameUnit unit;
  unit.m_name = "bat";
  unit.m_item = 0;
  const int32_t pattern = UNIT_PATTERN_CIRCLE_LOW;
  EXPECT_EQ(unit.SetProperty(NODE_PROP_UNIT_PATTERN, &pattern), 1);
  // The unit writes the animated model's ndmAction before its own guPattern, and the action
  // appears although it was never set.
  EXPECT_EQ(Write(&unit), "name=\"bat\" class=\"NodeGameUnit\" id=\"alpha\" ndmAction=\"0\" guPattern=\"2\"");
  EXPECT_EQ(RoundTrip(&unit)->m_pattern, UNIT_PATTERN_CIRCLE_LOW);
  // No pattern is written too.
  const int32_t none = UNIT_PATTERN_NONE;
  EXPECT_EQ(unit.SetProperty(NODE_PROP_UNIT_PATTERN, &none), 1);
  EXPECT_EQ(Write(&unit), "name=\"bat\" class=\"NodeGameUnit\" id=\"alpha\" ndmAction=\"0\" guPattern=\"0\"");
}

TEST_F(NodeXml, UnknownItemNameIsLoggedAndLeavesNoItem) {
  LogCapture log;
  // The server knows alpha, beta and gamma for items 0 to 2, so delta finds nothing and the item
  // ends as -1.
  auto node = Read<NodeStaticModel>("name=\"rock\" id=\"delta\"");
  EXPECT_EQ(node->m_item, -1);
  EXPECT_TRUE(log.Contains("ReadFromXmlNode: GetItemByName for name = delta failed for node rock"));
}

TEST_F(NodeXml, NodeWithoutServerKeepsItsItemNumber) {
  Node node;
  node.m_name = "g";
  node.m_item = 12;
  // With no server to turn the item into a name, the number itself is written, and it is read back
  // as a number.
  EXPECT_EQ(Write(&node), "name=\"g\" class=\"Node\" id=\"12\"");
  EXPECT_EQ(RoundTrip(&node)->m_item, 12);
}

TEST_F(NodeXml, ModelWithoutItemAndLoadPointsStayOutOfTheirParent) {
  Node group;
  group.m_name = "group";
  // Three children, of which one may be written: the first has no item, the second is a load point
  // and is left out in spite of its item, and the third has item 0, which is a valid item.
  Add<NodeStaticModel>(&group, "broken");
  Add<NodeLoadpoint>(&group, "hand")->m_item = 3;
  Add<NodeStaticModel>(&group, "fine")->m_item = 0;
  Write(&group);
  ref_ptr<XmlNode> child = m_document->CreateNode(XML_NONE, nullptr);
  // An assertion that ends the test, since the next line reads from the child that was found.
  ASSERT_TRUE(m_element->FirstChild(child.get(), "Node"));
  EXPECT_STREQ(child->GetAttribute("name"), "fine");
  // The child is both the start of the search and the handle to fill. False here means that no
  // second Node element follows.
  EXPECT_FALSE(child->NextSibling(child.get(), "Node"));
}

TEST_F(NodeXml, UnnamedNodesGetConsecutiveDefaultNames) {
  Node group;
  group.m_name = "group";
  Add<Node>(&group, "");
  Add<Node>(&group, "");
  // The counter is set right before the write so that the names can be predicted. The group has a
  // name and uses up no number, so its children get 40 and 41.
  vok::SetObjectSerial(40);
  LogCapture log;
  Write(&group);
  // The default name is stored in the node itself, not just in the element.
  EXPECT_STREQ(group.m_firstChild->m_name.c_str(), "Node40");
  EXPECT_STREQ(group.m_lastChild->m_name.c_str(), "Node41");
  EXPECT_TRUE(log.Contains("Warning: node have no name, added default"));
}

}  // namespace
