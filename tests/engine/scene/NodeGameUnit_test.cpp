// The game-unit node: action sounds on its own children, properties, hiding and the motion
// patterns of ambient creatures.
#include "engine/scene/NodeGameUnit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ClientTestSupport.h"

namespace {

using scene_tests::ClientTest;

// Drives a unit through its properties and through Update, then checks the child nodes, sounds and
// motion that result. NewUnit gives the unit an item before putting it under the scene root and
// into the scene, and Set and Get pass values by address, as the property calls require. Setting
// an action may create or change sound children, while setting a pattern only takes effect in
// later Update calls, which move the unit and choose its action.
class GameUnit : public ClientTest {
 protected:
  NodeGameUnit* NewUnit() {
    auto* unit = new NodeGameUnit();
    const int32_t item = 0;
    unit->SetProperty(NODE_PROP_ITEM, &item);
    Scene().Root().AddChild(unit);
    Scene().Add(unit);
    return unit;
  }
  static void Set(Node* node, int id, int32_t value) { node->SetProperty(id, &value); }
  int32_t Get(Node* node, int id) {
    // Starts at a value no test expects, so a property that is not answered cannot pass by
    // accident.
    int32_t value = -99;
    node->GetProperty(id, &value);
    return value;
  }
};

TEST_F(GameUnit, ActionsPlayTheirSoundsOnTheRightChild) {
  NodeGameUnit* unit = NewUnit();
  Set(unit, NODE_PROP_ACTION, 2);
  Set(unit, NODE_PROP_ACTION, 3);
  EXPECT_EQ(unit->m_firstChild, nullptr);

  Set(unit, NODE_PROP_ACTION, 0);
  Node* main = Child(unit, NodeGameUnit::kSoundChild);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->m_item, m_soundItems["sound0"]);
  EXPECT_EQ(Get(main, NODE_PROP_SOUND_LOOPED), 1);
  EXPECT_EQ(Get(unit, NODE_PROP_CLIENT_ALWAYS_VISIT), 1);

  // Playing is set to 12 first, so the 0 read after the sound change proves a reset and not merely
  // an untouched default.
  Set(main, NODE_PROP_SOUND_PLAYING, 12);
  Set(unit, NODE_PROP_ACTION_SOUND, 28);
  EXPECT_EQ(main->m_item, m_soundItems["sound28"]);
  EXPECT_EQ(Get(main, NODE_PROP_SOUND_PLAYING), 0);

  Set(unit, NODE_PROP_ACTION, 20);
  Node* oneOff = Child(unit, NodeGameUnit::kOneOffSoundChild);
  ASSERT_NE(oneOff, nullptr);
  EXPECT_EQ(oneOff->m_item, m_soundItems["sound20"]);
  EXPECT_EQ(Get(oneOff, NODE_PROP_SOUND_FLAT), 1);
  EXPECT_EQ(Get(oneOff, NODE_PROP_SOUND_LOOPED), 0);
  EXPECT_EQ(unit->m_childCount, 2);
  // An action without a sound of the server still sets the child, with no sound item.
  Set(unit, NODE_PROP_ACTION, 5);
  EXPECT_EQ(main->m_item, -1);
}

TEST_F(GameUnit, PropertiesAndTheirListing) {
  NodeGameUnit* unit = NewUnit();
  for (int id : {NODE_PROP_UNIT_PATTERN, NODE_PROP_UNIT_HIDDEN, NODE_PROP_UNIT_HIGHLIGHT}) {
    Set(unit, id, 1);
    EXPECT_EQ(Get(unit, id), 1) << std::hex << id;
  }
  NodePropertySet ids;
  unit->EnumProperties(&ids);
  for (int id : {int{NODE_PROP_ITEM}, int{NODE_PROP_ACTION}, int{NODE_PROP_ACTION_SOUND}, int{NODE_PROP_UNIT_MARKER},
                 int{NODE_PROP_UNIT_HIDDEN}, int{NODE_PROP_UNIT_PATTERN}}) {
    EXPECT_EQ(ids.count(id), 1u) << std::hex << id;
  }
  // The highlight can be set and read, as the first loop shows, but is left out of the listing.
  EXPECT_EQ(ids.count(NODE_PROP_UNIT_HIGHLIGHT), 0u);
  const int32_t one = 1;
  EXPECT_EQ(unit->SetProperty(0x2304, &one), 0);
}

TEST_F(GameUnit, HiddenUnitNeitherMovesNorDraws) {
  NodeGameUnit* unit = NewUnit();
  Set(unit, NODE_PROP_UNIT_PATTERN, UNIT_PATTERN_CIRCLE_HIGH);
  Set(unit, NODE_PROP_UNIT_HIDDEN, 1);
  EXPECT_EQ(unit->Update(1000, 1000), 0);
  EXPECT_EQ(unit->Render(0, nullptr, nullptr, nullptr), 0);
  // The same pattern lifts a visible unit to z 250 in one update, so z 0 shows that the motion was
  // skipped.
  EXPECT_FLOAT_EQ(unit->m_origin.z, 0.0f);
}

TEST_F(GameUnit, CirclingHighFliesBackwardsTurningClockwise) {
  NodeGameUnit* unit = NewUnit();
  unit->m_origin = CVector(500, 500, 0);
  unit->UpdateTransform(false, true);
  Set(unit, NODE_PROP_UNIT_PATTERN, UNIT_PATTERN_CIRCLE_HIGH);
  unit->Update(1000, 1000);
  EXPECT_EQ(unit->m_action, 2);
  EXPECT_NEAR(unit->m_origin.x, 500.0f, 1e-3);
  // One second moves the unit 20 units along y. The x stays at 500, so the step is taken along the
  // heading from before this update's turn.
  EXPECT_NEAR(unit->m_origin.y, 480.0f, 1e-3);
  EXPECT_FLOAT_EQ(unit->m_origin.z, 250.0f);
  EXPECT_EQ(unit->m_followsTerrain, 1);
  // 10 degrees clockwise about z.
  EXPECT_NEAR(unit->m_rotation.z, std::sin(-5.0 * M_PI / 180.0), 1e-5);
}

TEST_F(GameUnit, WanderingStaysNearItsHome) {
  NodeGameUnit* unit = NewUnit();
  unit->m_origin = CVector(1000, 1000, 0);
  Set(unit, NODE_PROP_UNIT_PATTERN, UNIT_PATTERN_WANDER);
  float farthest = 0.0f;
  bool moved = false;
  for (int i = 0; i < 3000; ++i) {
    unit->Update(100, 100 * i);
    farthest = std::max(farthest, (unit->m_origin - CVector(1000, 1000, 0)).length());
    moved = moved || unit->m_action == 2 || unit->m_action == 3;
  }
  // Guards against an empty pass: a unit that never walked would also stay within the limit, which
  // is the reach of 100 plus a step of 2.
  EXPECT_TRUE(moved);
  // One run step (20 units per second for 0.1 s) at most beyond the reach.
  EXPECT_LE(farthest, 102.0f);
  std::unique_ptr<NodeGameUnit> copy(static_cast<NodeGameUnit*>(unit->Clone()));
  EXPECT_EQ(copy->m_pattern, UNIT_PATTERN_WANDER);
  // The copy keeps the pattern but not the home, so it does not stay tied to the original's place.
  EXPECT_EQ(copy->m_homeSet, 0);
}

}  // namespace
