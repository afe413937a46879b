/*
 * Runs the animated models server against lists and model files written for each test, and checks
 * the items, properties, effect nodes and drawing it produces. A list is loaded first, EndLoading
 * then resolves effect names through the client hooks, and attached nodes get a state that
 * actions, updates and drawing work on. Effect nodes hang below their unit as children and are
 * compared by address to tell a kept node from a new one. The requested sounds and the client
 * hooks are global, so the fixture and the hook class reset them around each test.
 */
#include "engine/items/AnimatedModelsServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/items/GameClientHooks.h"
#include "engine/items/RequestedSounds.h"
#include "engine/items/StaticModelsServer.h"
#include "engine/scene/GridSceneContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/SceneGraph.h"
#include "tests/engine/items/ItemTestHost.h"
#include "tests/engine/items/SamTestModels.h"

namespace {

using sam_test::SamFileTest;
using testing_support::LogCapture;

// The game client's side for tests: effect names resolve through a table, created effect
// nodes are plain nodes that remember their model number, and a colour table.
class TestClientHooks final : public GameClientHooks {
 public:
  // Registration is tied to this object's lifetime, so a test turns the hooks on by declaring one.
  // A local one is gone before TearDown runs, and the server's Done then finds no hooks set.
  TestClientHooks() { SetGameClientHooks(this); }
  ~TestClientHooks() override { SetGameClientHooks(nullptr); }

  // The caller takes the new node over. Its m_item keeps the model number, which is how
  // EffectNumbers tells effects apart, and m_created shows whether a switch reused nodes or made
  // new ones.
  Node* CreateNodeByModelNumber(int32_t modelNumber) override {
    Node* node = new Node;
    node->m_item = modelNumber;
    ++m_created;
    return node;
  }
  // An owner outside the table gives false and leaves colour untouched, so the server has to
  // choose a colour itself.
  bool GetPlayerColour(int32_t owner, int32_t& colour) override {
    auto found = m_colours.find(owner);
    if (found == m_colours.end()) return false;
    colour = found->second;
    return true;
  }
  // An unknown name gives -1, and EndLoading drops effects with that result.
  int32_t GetModelNumberByName(const char* name) override {
    auto found = m_numbers.find(name);
    return found == m_numbers.end() ? -1 : found->second;
  }

  // Smoke has the lowest number although MOVE1 lists it after glow, so sorting by number gives
  // another order than the list does.
  std::map<std::string, int32_t> m_numbers = {{"spark", 0x5001}, {"glow", 0x5002}, {"smoke", 0x5000}};
  std::map<int32_t, int32_t> m_colours;
  int m_created = 0;
};

class AnimatedServerTest : public SamFileTest {
 protected:
  void SetUp() override {
    // The base is set up first because WriteModel needs its directory. The sounds are cleared
    // since an earlier test could have left some in the global set.
    SamFileTest::SetUp();
    GetRequestedSounds().Clear();
    m_armPath = WriteModel(ArmWithActions(), "arm.sam");
  }
  void TearDown() override {
    // Done runs while the attached nodes and the test host still exist; the members are destroyed
    // after TearDown.
    m_server.Done();
    GetRequestedSounds().Clear();
    SamFileTest::TearDown();
  }

  // The frame times here give the numbers expected further down. ATTACK1 has 6 frames 50 ms apart,
  // so it lasts 5 * 50 = 250 ms, and it turns node 1 by a further 0.3 radians per frame.
  static sam::Model ArmWithActions() {
    sam::Model model = sam_test::Arm();
    model.animations.push_back(sam_test::Still(model, "STAND1", 3, 100));
    model.animations.push_back(sam_test::Animation(model, "ATTACK1", 6, 50, {0, 1, 2, 3}, [](int f, int n) {
      return n == 1 ? 0.3f * static_cast<float>(f) : 0.0f;
    }));
    model.animations.push_back(sam_test::Still(model, "MOVE1", 9, 100));
    return model;
  }

  // An AnimatedModels list of model elements; its "file:" source.
  std::string WriteList(const std::string& models, const std::string& name = "animated.xml") {
    m_dir.Write(name, "<AnimatedModels>\n" + models + "</AnimatedModels>\n");
    return "file:" + m_dir.File(name);
  }
  // All models share the one arm file and differ in their id, child elements and attributes.
  std::string Model(const std::string& id, const std::string& children = "", const std::string& attributes = "") {
    return "<model id=\"" + id + "\" file=\"" + m_armPath + "\" " + attributes + ">" + children + "</model>\n";
  }
  std::string StandardList() {
    // ATTACK1 names four effects, two of them unusable. The one at lp_none is dropped on loading
    // because the arm has no such locator, and "unknown" is dropped at EndLoading because it has
    // no model number: 4, then 3, then 2.
    return WriteList(Model("Archer",
                           "<sound action=\"SEL1RUS\" id=\"yes1\"/><sound action=\"SEL3RUS\" id=\"yes3\"/>"
                           "<sound action=\"ATTACK1\" id=\"twang\" looped=\"1\"/><sound action=\"ALLFRAMES\" id=\"all\"/>"
                           "<action name=\"ATTACK1\" startAttackFrame=\"2\" endAttackFrame=\"4\">"
                           "<lp id=\"lp_tip\" effect_id=\"spark\"/><lp id=\"lp_tip\" effect_id=\"glow\"/>"
                           "<lp id=\"lp_none\" effect_id=\"spark\"/><lp id=\"lp_tip\" effect_id=\"unknown\"/></action>"
                           "<action name=\"MOVE1\"><lp id=\"lp_tip\" effect_id=\"glow\" restartOnAnimationChange=\"1\"/>"
                           "<lp id=\"lp_tip\" effect_id=\"smoke\"/><lp id=\"lp_tip\" effect_id=\"smoke\"/></action>"
                           "<action name=\"ALLFRAMES\"><lp id=\"lp_tip\" effect_id=\"spark\"/></action>",
                           "shadow=\"1\" windwavy=\"2\" tessellate=\"3\" trackland=\"4\"") +
                     Model("Knight", "<sound action=\"STAND1\" id=\"hum\"/>"));
  }
  std::vector<DataServerPendingItem> Entries(const std::string& source, std::vector<std::string> names) {
    std::vector<DataServerPendingItem> entries;
    // Each entry starts with done at 0; Load sets it to 1 for an item it could provide.
    for (const std::string& name : names) entries.push_back(DataServerPendingItem{CStr(name.c_str()), CStr(source.c_str()), 0});
    return entries;
  }
  // A node showing the item, attached.
  Node& Attach(int item) {
    // The server keeps the node's address, so each node is allocated on its own. Growth of the
    // vector moves the pointers and leaves the nodes where they are.
    m_nodes.push_back(std::make_unique<Node>());
    Node& node = *m_nodes.back();
    node.m_item = item;
    m_server.AttachNode(&node);
    return node;
  }
  void SetAction(Node& node, int32_t action) {
    // The setter takes a reference to one word, and for this property that word is the start of a
    // whole ActionRecord. The record has to live until the call returns.
    ActionRecord record{&node, action};
    m_server.SetItemProperty(node.m_item, AMP_SET_ACTION, *reinterpret_cast<const int32_t*>(&record));
  }
  std::vector<int32_t> EffectNumbers(Node& node) {
    std::vector<int32_t> numbers;
    // An entry without a node shows as -1, so a missing effect fails the comparison rather than
    // being read through a null pointer.
    for (const LinkPointEffectEntry& entry : *m_server.GetEffects(&node)) numbers.push_back(entry.node ? entry.node->m_item : -1);
    return numbers;
  }
  int ChildCount(Node& node) {
    int count = 0;
    for (Object* child = node.m_firstChild; child; child = child->m_next) ++count;
    return count;
  }

  // The host comes before the server so that the renderer and kernel it provides are there first
  // and outlast it. Keep this order when adding members.
  ItemTestHost m_host;
  AnimatedModelsServer m_server;
  std::string m_armPath;
  std::vector<std::unique_ptr<Node>> m_nodes;
};

// ---- Items and the list ----

TEST_F(AnimatedServerTest, ListModelsCarryTheirSoundsAttackFramesAndLinkPoints) {
  const std::string source = StandardList();
  LogCapture log;
  std::vector<DataServerPendingItem> entries = Entries(source, {"Archer", "Knight"});
  m_server.Load(entries);
  ASSERT_EQ(m_server.GetItemCount(), 2);
  EXPECT_EQ(entries[0].done, 1);
  const AnimatedModelRecord* archer = m_server.GetRecord(0);
  ASSERT_NE(archer, nullptr);
  EXPECT_STREQ(archer->soundNames[4].c_str(), "twang");
  EXPECT_EQ(archer->soundLooped[4], 1);
  EXPECT_EQ(archer->actions[4].startAttackFrame, 2);
  EXPECT_EQ(archer->actions[4].endAttackFrame, 4);
  // An action without attack frames in the list holds -1, which AMP_ATTACK_TIME later answers as
  // -1 seconds.
  EXPECT_EQ(archer->actions[2].startAttackFrame, -1);
  // Three of the four effects remain: "unknown" is still among them, as names are not resolved
  // before EndLoading. The link point index 3 is the node of lp_tip.
  ASSERT_EQ(archer->actions[4].effects.size(), 3u);
  EXPECT_EQ(archer->actions[4].effects[0].linkPointIndex, 3);
  EXPECT_EQ(archer->actions[2].effects[0].restart, 1);
  EXPECT_TRUE(log.Contains("model Archer: there is no LP with name \"lp_none\""));
  for (const char* name : {"yes1", "yes3", "twang", "hum"}) EXPECT_TRUE(GetRequestedSounds().Contains(name)) << name;
  // The sound given for ALLFRAMES is not requested, unlike those of the single actions.
  EXPECT_FALSE(GetRequestedSounds().Contains("all"));
  int32_t word = 0;
  // Properties 0, 1, 4 and 5 return the attributes shadow, windwavy, tessellate and trackland. The
  // list sets nothing for 2 and 3, which answer 0.
  const int32_t expected[6] = {1, 2, 0, 0, 3, 4};
  for (int id = 0; id < 6; ++id) {
    EXPECT_EQ(m_server.GetItemProperty(0, id, word), 1);
    EXPECT_EQ(word, expected[id]) << id;
  }
  EXPECT_STREQ(m_server.GetItemName(0).c_str(), "Archer");
}

TEST_F(AnimatedServerTest, ASecondListKeepsWhatItNamesAndDropsTheRest) {
  const std::string source = StandardList();
  std::vector<DataServerPendingItem> first = Entries(source, {"Knight", "Archer"});
  m_server.Load(first);
  ASSERT_EQ(m_server.GetItemCount(), 2);
  // The record's address is remembered to prove that the second load keeps the loaded model and
  // does not read it again.
  const AnimatedModelRecord* archer = m_server.GetRecord(m_server.GetItemByName("Archer"));
  // Clearing the set makes the next check meaningful: "twang" can be there only if the second load
  // requests the sounds of kept models too, and "hum" must stay out because Knight is dropped.
  GetRequestedSounds().Clear();
  std::vector<DataServerPendingItem> second = Entries(source, {"Archer", "Ghost"});
  LogCapture log;
  m_server.Load(second);
  ASSERT_EQ(m_server.GetItemCount(), 1);
  EXPECT_EQ(m_server.GetRecord(0), archer);
  EXPECT_TRUE(GetRequestedSounds().Contains("twang"));
  EXPECT_FALSE(GetRequestedSounds().Contains("hum"));
  // The source already begins with "file:", so the expected line holds that prefix twice.
  EXPECT_TRUE(log.Contains("DataServer: cannot read file:" + source + " id = Ghost"));
}

TEST_F(AnimatedServerTest, AddItemFindsTheModelByItsExactId) {
  const std::string source = StandardList();
  // Case matters when the id is looked up in the list, so "knight" finds nothing. Once Knight is
  // loaded, "KNIGHT" gives item 0, because loaded items are found whatever the case.
  EXPECT_EQ(m_server.AddItem(source.c_str(), "knight"), -1);
  EXPECT_EQ(m_server.AddItem(source.c_str(), "Knight"), 0);
  EXPECT_EQ(m_server.AddItem("other:x", "Archer"), -1);
  EXPECT_EQ(m_server.AddItem(source.c_str(), "KNIGHT"), 0);
  // This entry is in the list but its model file does not exist. AddItem must then fail without
  // leaving a half-made item, so the count stays at 1.
  const std::string broken = WriteList("<model id=\"Bad\" file=\"" + m_dir.File("none.sam") + "\"/>", "bad.xml");
  EXPECT_EQ(m_server.AddItem(broken.c_str(), "Bad"), -1);
  EXPECT_EQ(m_server.GetItemCount(), 1);
}

TEST_F(AnimatedServerTest, ActionPropertiesAnswerSoundsLengthsAndAttackTimes) {
  std::vector<DataServerPendingItem> entries = Entries(StandardList(), {"Archer"});
  m_server.Load(entries);
  std::set<std::string> voices;
  // The list gives voices for SEL1RUS and SEL3RUS. Forty requests leave room for both to turn up,
  // and a choice that landed on an unset variant would fail the null check.
  for (int i = 0; i < 40; ++i) {
    AnimatedSoundRecord sound{16, nullptr, -1};
    ASSERT_EQ(m_server.GetInstanceProperty(0, AMP_ACTION_SOUND, &sound), 1);
    ASSERT_NE(sound.sound, nullptr);
    voices.insert(sound.sound);
  }
  EXPECT_EQ(voices, (std::set<std::string>{"yes1", "yes3"}));
  AnimatedSoundRecord none{5, nullptr, -1};
  m_server.GetInstanceProperty(0, AMP_ACTION_SOUND, &none);
  EXPECT_EQ(none.sound, nullptr);
  AnimatedSoundRecord outside{31, nullptr, -1};
  m_server.GetInstanceProperty(0, AMP_ACTION_SOUND, &outside);
  EXPECT_EQ(outside.sound, nullptr);

  // The word works both ways: it carries the action in, here 4, and the looped flag out.
  int32_t looped = 4;
  EXPECT_EQ(m_server.GetItemProperty(0, AMP_ACTION_LOOPED, looped), 1);
  EXPECT_EQ(looped, 1);
  AnimatedTimeRecord length{4, 0.0f, 0};
  m_server.GetInstanceProperty(0, AMP_ACTION_LENGTH, &length);
  EXPECT_EQ(length.milliseconds, 250);
  EXPECT_FLOAT_EQ(length.seconds, 0.25f);
  AnimatedTimeRecord attack{4, 0.0f, 0};
  m_server.GetInstanceProperty(0, AMP_ATTACK_TIME, &attack);
  // The attack starts at frame 2, and 2 * 50 ms = 0.1 s. MOVE1 has no attack frames and gives -1,
  // which callers must tell apart from a time of 0.
  EXPECT_FLOAT_EQ(attack.seconds, 0.1f);
  AnimatedTimeRecord noAttack{2, 0.0f, 0};
  m_server.GetInstanceProperty(0, AMP_ATTACK_TIME, &noAttack);
  EXPECT_FLOAT_EQ(noAttack.seconds, -1.0f);
  float box[6] = {};
  ModelBoxQuery bounds{nullptr, box};
  m_server.GetInstanceProperty(0, AMP_BOUNDING_BOX, &bounds);
  // The box holds the three minimums and then the three maximums, so element 3 is the largest x
  // and element 1 the smallest y.
  EXPECT_FLOAT_EQ(box[3], 2.4f);
  EXPECT_FLOAT_EQ(box[1], -0.2f);
  EXPECT_EQ(m_server.GetInstanceProperty(0, 0x7777, &looped), 0);
  // The one-word getter answers only what fits a word: record properties are not written
  // through it.
  int32_t word[2] = {4, 77};
  EXPECT_EQ(m_server.GetItemProperty(0, AMP_ACTION_SOUND, word[0]), 0);
  EXPECT_EQ(m_server.GetItemProperty(0, AMP_ACTION_LENGTH, word[0]), 0);
  EXPECT_EQ(word[0], 4);
  EXPECT_EQ(word[1], 77);
}

// ---- Effects at link points ----

TEST_F(AnimatedServerTest, EndLoadingKeepsTheEffectsThatResolve) {
  // The hooks must exist before EndLoading, which looks the effect names up through them.
  TestClientHooks hooks;
  std::vector<DataServerPendingItem> entries = Entries(StandardList(), {"Archer"});
  m_server.Load(entries);
  m_server.EndLoading();
  const std::vector<LinkPointEffect>& attack = m_server.GetRecord(0)->actions[4].effects;
  ASSERT_EQ(attack.size(), 2u);
  EXPECT_EQ(attack[0].modelNumber, 0x5001);
  EXPECT_EQ(attack[1].modelNumber, 0x5002);
}

TEST_F(AnimatedServerTest, SwitchingActionsKeepsTheEffectNodesBothShare) {
  TestClientHooks hooks;
  std::vector<DataServerPendingItem> entries = Entries(StandardList(), {"Archer"});
  m_server.Load(entries);
  m_server.EndLoading();
  Node& unit = Attach(0);
  ASSERT_NE(m_server.GetState(&unit), nullptr);
  EXPECT_NE(unit.m_generic[NODE_PROP_SERVER_DATA], 0);
  SetAction(unit, 4);
  EXPECT_EQ(EffectNumbers(unit), (std::vector<int32_t>{0x5001, 0x5002}));
  // Glow is second in the attack and third in MOVE1, so the test follows the node's address and
  // not its position.
  const Node* glow = (*m_server.GetEffects(&unit))[1].node;
  SetAction(unit, 2);
  // Sorted by (link point, model number): smoke twice, then the glow kept from the attack.
  EXPECT_EQ(EffectNumbers(unit), (std::vector<int32_t>{0x5000, 0x5000, 0x5002}));
  // Glow stays the same node although MOVE1 marks it to restart, so restarting does not mean
  // creating it again.
  EXPECT_EQ((*m_server.GetEffects(&unit))[2].node, glow);
  EXPECT_EQ(ChildCount(unit), 3);
  const Node* smoke = (*m_server.GetEffects(&unit))[1].node;
  // Setting the same action once more must change nothing. That also proves the two smokes are
  // matched one to one and not taken for a single effect.
  SetAction(unit, 2);
  EXPECT_EQ((*m_server.GetEffects(&unit))[1].node, smoke);
  // The attack creates spark and glow, MOVE1 creates two smokes and keeps glow, and the repeat
  // creates none: 2 + 2 + 0 = 4.
  EXPECT_EQ(hooks.m_created, 4);
  SetAction(unit, 0);
  EXPECT_TRUE(m_server.GetEffects(&unit)->empty());
  EXPECT_EQ(ChildCount(unit), 0);
  EXPECT_EQ(m_server.GetState(&unit)->m_animation, 0);
  // Detaching frees the state and clears the word on the node that refers to it, so later calls
  // with this node find nothing.
  m_server.DetachNode(&unit);
  EXPECT_EQ(m_server.GetState(&unit), nullptr);
  EXPECT_EQ(unit.m_generic[NODE_PROP_SERVER_DATA], 0);
}

// The scene a unit stands in, as far as its effect nodes go: which the server announced as
// linked and how many it handed back to be deleted; the grid does the rest.
class EffectScene final : public GridSceneContext {
 public:
  // The scene context is global; it is set for the life of this object and cleared afterwards, so
  // that later tests run without a scene.
  explicit EffectScene(SceneGraph& grid) : GridSceneContext(grid) { SetSceneContext(this); }
  ~EffectScene() override { SetSceneContext(nullptr); }
  void AddLinkedNode(Node* node) override {
    m_linked.insert(node);
    GridSceneContext::AddLinkedNode(node);
  }
  void DeleteNode(Node* node) override {
    // The pointer leaves the set before the base class deletes the node, so the set holds no
    // address of a deleted node.
    m_linked.erase(node);
    ++m_deleted;
    GridSceneContext::DeleteNode(node);
  }
  std::set<const Node*> m_linked;
  int m_deleted = 0;
};

// The effect nodes below a unit that stands in the scene come and go through the scene, so
// that it lists the new ones and forgets the old before they are deleted.
TEST_F(AnimatedServerTest, EffectNodesComeAndGoThroughTheScene) {
  TestClientHooks hooks;
  std::vector<DataServerPendingItem> entries = Entries(StandardList(), {"Archer"});
  m_server.Load(entries);
  m_server.EndLoading();
  SceneGraph grid;
  // The grid is declared before the scene that refers to it, so it also outlives it.
  grid.SetLevelSize(8);
  EffectScene scene(grid);
  auto* unit = new Node;
  unit->m_item = 0;
  m_server.AttachNode(unit);
  grid.Root().AddChild(unit);
  grid.Add(unit);
  auto children = [&] {
    std::set<const Node*> nodes;
    for (Object* child = unit->m_firstChild; child; child = child->m_next) nodes.insert(static_cast<Node*>(child));
    return nodes;
  };
  const int32_t actions[] = {4, 2, 0, 4};
  // The counts are running totals. Going from the attack to MOVE1 deletes spark, 1 so far; STAND1
  // deletes both smokes and glow, 1 + 3 = 4; the second attack creates two nodes and deletes none.
  const int deleted[] = {0, 1, 4, 4};
  for (int k = 0; k < 4; ++k) {
    SetAction(*unit, actions[k]);
    // After each switch the linked nodes must be exactly the unit's children. A node added without
    // telling the scene, or removed behind its back, makes the two sets differ.
    EXPECT_EQ(scene.m_linked, children()) << actions[k];
    EXPECT_EQ(scene.m_deleted, deleted[k]) << actions[k];
  }
  EXPECT_EQ(children().size(), 2u);
  // The server lets go of the unit while it still exists; the grid removes it afterwards.
  m_server.DetachNode(unit);
  grid.RemoveNode(unit);
}

TEST_F(AnimatedServerTest, UpdateMovesEffectNodesToTheirLinkPoint) {
  TestClientHooks hooks;
  std::vector<DataServerPendingItem> entries = Entries(StandardList(), {"Archer"});
  m_server.Load(entries);
  m_server.EndLoading();
  Node& unit = Attach(0);
  SetAction(unit, 4);
  // At 50 ms per frame, 100 ms brings the attack to frame 2, where node 1 has turned by 2 * 0.3 =
  // 0.6 radians. Link point 3 lies further along the arm and turns with it.
  DataServerUpdate update{&unit, 100};
  if (Timer* timer = g_Kernel->GetTimer()) ++timer->m_frameCount;
  ASSERT_EQ(m_server.UpdateItem(0, &update), 1);
  const CMatrix* tip = m_server.GetState(&unit)->GetNodeMatrix(3);
  Node* spark = (*m_server.GetEffects(&unit))[0].node;
  ASSERT_NE(spark, nullptr);
  // The origin is the translation in the link point's matrix. The effect is a child of the unit,
  // so this position is relative to the unit.
  EXPECT_FLOAT_EQ(spark->m_origin.x, tip->m[12]);
  EXPECT_FLOAT_EQ(spark->m_origin.y, tip->m[13]);
  EXPECT_NE(spark->m_dirty & NODE_DIRTY_ORIGIN, 0);
  EXPECT_NE(spark->m_dirty & NODE_DIRTY_ROTATION, 0);
  // The node's rotation turns as the link point does (frame 2 of the attack: 0.6 about z).
  const CMatrix turned = spark->m_rotation.ToMatrix();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(turned.m[r * 4 + c], tip->m[r * 4 + c], 1e-5f) << r << c;
  }
  EXPECT_NEAR(tip->m[0], std::cos(0.6f), 1e-3f);
}

TEST(RotationQuaternionTest, RecoversTheQuaternionOfEachBranch) {
  // The first entry has a positive trace, and the next three make x, y and z in turn the largest
  // component with w at 0, which leads through the other branches. The last has a trace of 4 *
  // 0.16 - 1 = -0.36 and z largest.
  const float quaternions[][4] = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f},
                                  {0.0f, 0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.2f, -0.4f, 0.8f, 0.4f}};
  for (const auto& q : quaternions) {
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const CMatrix m = CMatrix::FromQuaternion(q[0] / n, q[1] / n, q[2] / n, q[3] / n);
    float out[4];
    RotationQuaternion(m, out);
    // The matrices are compared and not the quaternions, because q and -q describe the same
    // rotation and either is a right answer.
    const CMatrix back = CMatrix::FromQuaternion(out[0], out[1], out[2], out[3]);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], m.m[i], 1e-5f) << i;
  }
}

// ---- Drawing ----

TEST_F(AnimatedServerTest, DrawingSetsMaterialTextureAndTeamColour) {
  TestClientHooks hooks;
  hooks.m_colours[3] = 12;
  std::vector<DataServerPendingItem> entries = Entries(StandardList(), {"Archer"});
  m_server.Load(entries);
  Node& unit = Attach(0);
  FakeRenderer& renderer = m_host.m_renderer;
  // Loading has already used the renderer, so its calls are cleared and the counts below belong to
  // the two draws alone.
  renderer.ClearCalls();
  AnimatedModelRenderRecord record;
  // The matrix pointer refers to the record's own world matrix, so the record must stay where it
  // is while it is in use.
  record.matrix = &record.world;
  record.alpha = 0.5f;
  record.node = &unit;
  m_server.RenderItem(0, &record);
  // m_client starts at NODE_PROP_CLIENT_FIRST, which is why the property number is reduced by it.
  // The first draw used the node's default owner, this second one uses owner 3.
  unit.m_client[NODE_PROP_CLIENT_OWNER - NODE_PROP_CLIENT_FIRST] = 3;
  m_server.RenderItem(0, &record);
  const std::vector<FakeRenderer::Call> materials = renderer.CallsNamed("MaterialSet");
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_NE(materials[0].args.find("0.5"), std::string::npos) << materials[0].args;
  std::vector<std::string> stageOne;
  for (const FakeRenderer::Call& call : renderer.CallsNamed("SetTexture")) {
    // The recorded arguments begin with the stage, so the prefix "1," picks the calls for the
    // marker stage.
    if (call.args.rfind("1,", 0) == 0) stageOne.push_back(call.args);
  }
  // Owner 1000 takes colour 1007 % 16 = 15; owner 3 the table's 12. Without a mask both are -1.
  ASSERT_EQ(stageOne.size(), 2u);
  EXPECT_EQ(stageOne[0], "1,-1,-1");
  // One skinned mesh streamed, one rigid mesh from its own buffer.
  EXPECT_EQ(renderer.Count("LockVbStreaming"), 2);
  // Each of the two draws issues one call for the skinned mesh and one for the rigid mesh, 2 * 2 =
  // 4; the locator draws nothing.
  EXPECT_EQ(renderer.Count("DrawIndexedPrimitive"), 4);
  EXPECT_EQ(renderer.Count("MatPush"), renderer.Count("MatPop"));
}

TEST_F(AnimatedServerTest, BatchesSetAndRestoreTheirStates) {
  FakeRenderer& renderer = m_host.m_renderer;
  renderer.ClearCalls();
  m_server.RenderItem(DS_BEGIN_BATCH, nullptr);
  m_server.RenderItem(DS_END_BATCH, nullptr);
  // The whole sequence is compared, so a state that is set but not restored, or restored in
  // another order, fails the test. A change to the batch code has to change this list with it.
  const std::vector<std::string> expected = {"SetAlphaTest", "SetStageState", "SetStageState", "SetStageState",
                                             "SetStageState", "PushLighting",  "SetCull",       "SetAlphaTest",
                                             "SetBlend",      "SetAlphaTest",  "PopLighting",   "SetBlend"};
  EXPECT_EQ(renderer.Names(), expected);
  renderer.ClearCalls();
  // With a record the batch leaves blending alone, and the first stage state carries the 4 that
  // opens the record's values.
  StaticBatchRecord highlight{1, {4, 3, 15, 0}, 0};
  m_server.RenderItem(DS_BEGIN_BATCH, &highlight);
  EXPECT_EQ(renderer.Count("SetBlend"), 0);
  EXPECT_EQ(renderer.CallsNamed("SetStageState")[0].args, "0,1,4");
}

TEST_F(AnimatedServerTest, MeshGeometryFollowsTheLastPose) {
  std::vector<DataServerPendingItem> entries = Entries(StandardList(), {"Archer"});
  m_server.Load(entries);
  Node& unit = Attach(0);
  EmitterMeshQuery query;
  query.node = &unit;
  // No update has run, so attaching the node must already have produced a pose to hand out.
  ASSERT_EQ(m_server.GetInstanceProperty(0, AMP_MESH_GEOMETRY, &query), 1);
  ASSERT_EQ(query.arrays.count, 3);
  EXPECT_EQ(query.arrays.vertices[0], m_server.GetState(&unit)->m_skinned[0].data());
  EXPECT_EQ(query.arrays.vertexCounts[0], 8);
  EXPECT_EQ(query.arrays.triangleCounts[1], 2);
  // Skinned vertices are already in their posed positions and come without a matrix. The rigid
  // mesh hands out its rest vertices and needs the matrix of its node, 2. The vertices belong to
  // the node's state and are not a copy.
  EXPECT_EQ(query.arrays.matrices[0], nullptr);
  EXPECT_EQ(query.arrays.matrices[1], m_server.GetState(&unit)->GetNodeMatrix(2));
  EXPECT_EQ(query.lastSkinned, 0);
  EXPECT_NE(query.arrays.spare, nullptr);
  // The release receives the query's address through a word reference, as SetAction does with its
  // record. It clears the arrays, so they must not be used after it.
  m_server.SetItemProperty(0, AMP_MESH_RELEASE, *reinterpret_cast<const int32_t*>(&query));
  EXPECT_EQ(query.arrays.vertices, nullptr);
  EXPECT_EQ(query.arrays.count, 0);
}

TEST_F(AnimatedServerTest, NodesOfADroppedModelKeepNoDanglingState) {
  std::vector<DataServerPendingItem> entries = Entries(StandardList(), {"Archer", "Knight"});
  m_server.Load(entries);
  // This node shows Knight, item 1, which the second load drops while the node is still attached.
  Node& unit = Attach(1);
  std::vector<DataServerPendingItem> second = Entries(StandardList(), {"Archer"});
  m_server.Load(second);
  ASSERT_EQ(m_server.GetItemCount(), 1);
  DataServerUpdate update{&unit, 30};
  // The node still carries item number 1, which no longer exists. Updating it and setting its
  // action must do nothing.
  EXPECT_EQ(m_server.UpdateItem(1, &update), 0);
  SetAction(unit, 0);
  AnimatedModelRenderRecord record;
  record.matrix = &record.world;
  record.node = &unit;
  // Item 0 is valid here but the node's state went with its model, so the draw has to stop before
  // it reaches any mesh.
  m_server.RenderItem(0, &record);
  EXPECT_EQ(m_host.m_renderer.Count("DrawIndexedPrimitive"), 0);
}

}  // namespace
