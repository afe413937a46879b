/*
 * Builds small models in memory, writes them to files and loads them with AnimatedModel, then
 * checks the meshes, skins, action links, log lines and renderer calls that come out. The tests
 * begin with a ready arm or sample unit and change just the part under test, so the expected
 * numbers follow from that change. Most go through one fixture whose model draws on a fake
 * renderer that records its calls. The parameterised suites add tables of cases to it. The damage
 * cases can alter the model before it is written or the finished chunks, which reaches errors the
 * writer itself would not produce.
 */
#include "engine/items/AnimatedModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/items/AnimationState.h"
#include "support/FakeRenderer.h"
#include "tests/engine/items/SamTestModels.h"
#include "tools/modelgen/SampleSoldier.h"
#include "tools/modelgen/SampleWolf.h"

namespace {

using sam_test::SamFileTest;
using testing_support::LogCapture;

// The model takes the renderer's address when it is constructed, so m_renderer must stay declared
// before m_model. Members are destroyed in reverse order, which also lets the model go while its
// renderer still exists.
class AnimatedModelTest : public SamFileTest {
 protected:
  // The temporary path lives until the end of the full expression, so its characters stay valid
  // for the whole Load call. The chain flag decides whether animations link on to one another or
  // each to itself; ChainTest covers both.
  bool Load(const sam::Model& model, bool chain = true) { return m_model.Load(CStr(WriteModel(model).c_str()), chain); }

  FakeRenderer m_renderer;
  AnimatedModel m_model{&m_renderer};
};

// ---- Influences ----

TEST_F(AnimatedModelTest, InfluencesAreSortedByWeightAndCutToFour) {
  // Vertex 0 gets six influences, which sort to 0.3, 0.25, 0.2, 0.1, 0.1, 0.05. The four kept add
  // up to 0.85, and the expected values show that they are not scaled back to a sum of 1.
  sam::Model model = sam_test::Arm();
  model.meshes[0].influences[0] = {{0, 0.1f}, {1, 0.3f}, {2, 0.05f}, {0, 0.2f}, {1, 0.25f}, {2, 0.1f}};
  ASSERT_TRUE(Load(model));
  const SamSkin& six = m_model.GetMeshes()[0].skins[0];
  ASSERT_EQ(six.count, 4);
  const float expected[4] = {0.3f, 0.25f, 0.2f, 0.1f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(six.influences[i].weight, expected[i]) << i;
  // Equal weights keep their order: the first 0.1 (node 0) stays.
  EXPECT_EQ(six.influences[3].node, 0);
  // Vertices with fewer than four influences report their own count, so code that blends them must
  // loop to count and not to four.
  EXPECT_EQ(m_model.GetMeshes()[0].skins[2].count, 2);
  EXPECT_EQ(m_model.GetMeshes()[0].skins[1].count, 1);
}

// At rest, the inverse rest matrix and the node's matrix cancel out, so skinning must return the
// input vertices. No update follows Init, so Init alone has to fill m_skinned. Positions and
// normals pass through matrices and need a tolerance, while the texture coordinate is compared
// exactly.
TEST_F(AnimatedModelTest, SkinningAtTheRestPoseGivesTheFilePositions) {
  ASSERT_TRUE(Load(sam_test::Arm()));
  AnimationState state;
  state.Init(&m_model);
  const SamMesh& mesh = m_model.GetMeshes()[0];
  for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(state.m_skinned[0][v].position[c], mesh.vertices[v].position[c], 1e-5f);
    EXPECT_NEAR(state.m_skinned[0][v].normal[2], 1.0f, 1e-5f);
    EXPECT_EQ(state.m_skinned[0][v].uv[0], mesh.vertices[v].uv[0]);
  }
}

// The model is held as a function pointer, so a unit is built when its test runs and not when the
// cases are registered.
struct SampleUnitCase {
  const char* name;
  sam::Model (*model)();
  const char* locator;
};

class SampleUnitTest : public AnimatedModelTest, public ::testing::WithParamInterface<SampleUnitCase> {};

// Each sample unit's skin gives its file's positions at rest, its link point is the last node,
// and it has the actions the units play: stand, walk, run, strike and fall.
TEST_P(SampleUnitTest, SkinsToItsFileAtRestAndHasTheUnitActions) {
  const sam::Model unit = GetParam().model();
  ASSERT_TRUE(Load(unit));
  AnimationState state;
  state.Init(&m_model);
  const SamMesh& body = m_model.GetMeshes()[0];
  ASSERT_EQ(body.kind, SAM_MESH_SKINNED);
  // The sizes are asserted before the loop because the vertex count bounds the indexing of
  // m_skinned. Inside the loop ASSERT stops at the first wrong coordinate, which avoids one
  // failure for each vertex of a badly skinned body.
  ASSERT_EQ(body.vertexCount, unit.meshes[0].vertices.size());
  for (uint32_t v = 0; v < body.vertexCount; ++v) {
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(state.m_skinned[0][v].position[c], body.vertices[v].position[c], 1e-4f);
  }
  // The same index is expected of all three units, so a skeleton that gains or loses a node must
  // change this number too.
  EXPECT_EQ(m_model.FindLocatorNode(GetParam().locator), 8);
  for (const char* action : {"STAND1", "MOVE1", "MOVE2", "ATTACK1", "DEATH1"}) {
    bool found = false;
    for (int32_t slot = 0; slot < SAM_ACTION_SLOTS; ++slot) {
      // A slot counts when its name matches and an animation fills it. Wrapping the name in
      // std::string compares the characters and not the pointers.
      found = found || (std::string(kSamActionSlots[slot].name) == action && m_model.GetActionAnimation(slot) >= 0);
    }
    EXPECT_TRUE(found) << action;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleUnitTest,
                         ::testing::Values(SampleUnitCase{"Soldier", samples::SoldierModel, "lp_hand"},
                                           SampleUnitCase{"Peasant", samples::PeasantModel, "lp_hand"},
                                           SampleUnitCase{"Wolf", samples::WolfModel, "lp_mouth"}),
                         [](const ::testing::TestParamInfo<SampleUnitCase>& info) { return std::string(info.param.name); });

// ---- Action slots and chaining ----

struct ChainCase {
  // In next, an entry equal to its own position means the animation loops, another index names the
  // animation that follows, and -1 means it holds at its end.
  const char* name;
  std::vector<const char*> animations;
  bool chain;
  std::vector<int32_t> next;  // per animation
};

class ChainTest : public AnimatedModelTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, NextLinksFollowTheSlotTable) {
  const ChainCase& c = GetParam();
  sam::Model model = sam_test::Arm();
  // Animations are appended in the order of the case, so position a in the loaded list belongs to
  // c.animations[a] and c.next[a].
  for (const char* name : c.animations) model.animations.push_back(sam_test::Still(model, name, 3));
  ASSERT_TRUE(Load(model, c.chain));
  ASSERT_EQ(m_model.GetAnimations().size(), c.next.size());
  for (std::size_t a = 0; a < c.next.size(); ++a) EXPECT_EQ(m_model.GetAnimations()[a].next, c.next[a]) << c.animations[a];
}

// In the first case ATTACK1 is entry 2 and BLOCK1 entry 4, hence the 4 in third place. Without
// BLOCK1 the attack gets -1 even though STAND1 is there to go to. With chaining off each entry is
// its own index, DEATH1 included, which would otherwise hold with -1.
INSTANTIATE_TEST_SUITE_P(
    Slots, ChainTest,
    ::testing::Values(
        // ATTACK1 goes on to BLOCK1, which loops; DEATH1 holds; STAND1 and MOVE1 loop.
        ChainCase{"Chained", {"STAND1", "MOVE1", "ATTACK1", "DEATH1", "BLOCK1"}, true, {0, 1, 4, -1, 4}},
        ChainCase{"AttackWithoutBlock", {"ATTACK1", "STAND1"}, true, {-1, 1}},
        // PAIN2 goes on to STAND1; a name in another case fills no slot and goes nowhere.
        ChainCase{"PainAndCase", {"stand1", "PAIN2", "STAND1"}, true, {-1, 2, 2}},
        ChainCase{"Unchained", {"STAND1", "ATTACK1", "DEATH1"}, false, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// "Stand1" differs in case and leaves slot 0 empty. Of the two MOVE1 animations, at 1 and 2, slot
// 2 takes the first. Slot 31 answers -1 like an empty one.
TEST_F(AnimatedModelTest, ActionSlotsTakeTheFirstAnimationOfExactlyThatName) {
  sam::Model model = sam_test::Arm();
  for (const char* name : {"Stand1", "MOVE1", "MOVE1"}) model.animations.push_back(sam_test::Still(model, name, 3));
  ASSERT_TRUE(Load(model));
  EXPECT_EQ(m_model.GetActionAnimation(0), -1);
  EXPECT_EQ(m_model.GetActionAnimation(2), 1);
  EXPECT_EQ(m_model.GetActionAnimation(31), -1);
}

// ---- Meshes ----

TEST_F(AnimatedModelTest, EmptyMeshIsDisabledAndLocatorLoadsSilently) {
  // The added mesh has a vertex but is given no faces. It keeps its place in the list with node -1
  // and no name, so the indexes of the other meshes do not shift. The capture starts before Load
  // because the message is written during loading.
  sam::Model model = sam_test::Arm();
  sam::Mesh empty;
  empty.name = "upper";
  empty.kind = sam::RIGID;
  empty.vertices = {sam_test::Vertex(0, 0, 0)};
  model.meshes.push_back(empty);
  LogCapture log;
  ASSERT_TRUE(Load(model));
  const std::vector<SamMesh>& meshes = m_model.GetMeshes();
  ASSERT_EQ(meshes.size(), 4u);
  EXPECT_EQ(meshes[3].node, -1);
  EXPECT_TRUE(meshes[3].name.empty());
  EXPECT_TRUE(log.Contains(" contains empty mesh named upper"));
  EXPECT_FALSE(log.Contains("lp_tip"));
  EXPECT_EQ(meshes[2].node, 3);
  EXPECT_EQ(m_model.FindLocatorNode("lp_tip"), 3);
  // Locator names are matched with their case, so the upper-case spelling finds nothing.
  EXPECT_EQ(m_model.FindLocatorNode("LP_TIP"), -1);
  // Only locators count: "lower" is a rigid mesh.
  EXPECT_EQ(m_model.FindLocatorNode("lower"), -1);
}

// A mesh is tied to its node by name. Once renamed, mesh 1 matches no node, and loading goes on
// with node 0 in its place and a log line.
TEST_F(AnimatedModelTest, MeshWithoutItsNodeFollowsTheRoot) {
  sam::Model model = sam_test::Arm();
  model.meshes[1].name = "forearm";
  LogCapture log;
  ASSERT_TRUE(Load(model));
  EXPECT_EQ(m_model.GetMeshes()[1].node, 0);
  EXPECT_TRUE(log.Contains("AnimatedModel::Load could not find any node connected to mesh forearm"));
}

TEST_F(AnimatedModelTest, SkinnedMeshLargerThanTheStreamIsRefusedWithALogLine) {
  sam::Model model = sam_test::Arm();
  sam::Mesh& skin = model.meshes[0];
  // The loop ends with one vertex more than the stream holds, 4097 against 4096, which is the
  // smallest mesh that must be refused. Each vertex gets an influence list as well, since the two
  // arrays run in parallel.
  while (skin.vertices.size() <= AnimatedModel::kStreamVertices) {
    skin.vertices.push_back(sam_test::Vertex(0, 0, 0));
    skin.influences.push_back({{0, 1.0f}});
  }
  LogCapture log;
  // Load still succeeds: the large mesh alone is disabled, with node -1.
  ASSERT_TRUE(Load(model));
  EXPECT_EQ(m_model.GetMeshes()[0].node, -1);
  EXPECT_TRUE(log.Contains("more than the 4096 that can be streamed"));
  AnimationState state;
  state.Init(&m_model);
  const CMatrix world;
  m_model.Draw(&world, state, 7);
  // Drawing must skip the disabled mesh, so nothing is streamed and the one remaining call is the
  // rigid quad's.
  EXPECT_EQ(m_renderer.Count("LockVbStreaming"), 0);
  EXPECT_EQ(m_renderer.Count("DrawIndexedPrimitive"), 1);
}

TEST_F(AnimatedModelTest, RigidVerticesAreKeptInTheRestSpaceOfTheirNode) {
  ASSERT_TRUE(Load(sam_test::Arm()));
  const SamMesh& quad = m_model.GetMeshes()[1];
  ASSERT_EQ(quad.restVertices.size(), 4u);
  // "lower" rests at x = 2.
  EXPECT_NEAR(quad.restVertices[0].position[0], 0.0f, 1e-6f);
  // The rest position is taken off on loading: a corner at x = 2.4 in the model becomes 2.4 - 2 =
  // 0.4. Drawing can then apply the node's current matrix directly.
  EXPECT_NEAR(quad.restVertices[1].position[0], 0.4f, 1e-6f);
  EXPECT_NE(quad.vb, rend::INVALID_HANDLE);
  EXPECT_NE(quad.ib, rend::INVALID_HANDLE);
}

TEST_F(AnimatedModelTest, NonUnitRestRotationGivesTheIdentityInverse) {
  sam::Model model = sam_test::Arm();
  // These values leave the root's rotation with a length of about 0.71 and not 1. The inverse then
  // falls back to the identity, which is compared exactly because it is set and not calculated.
  model.nodes[0].rotation[0] = std::sqrt(0.5f);
  model.nodes[0].rotation[3] = 0.0f;
  ASSERT_TRUE(Load(model));
  const CMatrix identity;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m_model.GetInverseRest()[0].m[i], identity.m[i]) << i;
}

// ---- Textures ----

TEST_F(AnimatedModelTest, TextureIsLookedUpBesideTheModelInLowerCase) {
  ASSERT_TRUE(Load(sam_test::Arm()));
  const std::vector<FakeRenderer::Call> textures = m_renderer.CallsNamed("AddTexture");
  ASSERT_EQ(textures.size(), 1u);
  // The search text begins with the separator, so it matches the whole file name and not the tail
  // of a longer one.
  EXPECT_NE(textures[0].args.find("\\arm.bmp,2"), std::string::npos) << textures[0].args;
  EXPECT_EQ(textures[0].args.find('/'), std::string::npos) << textures[0].args;
  // Without a mask the marker textures stay unset.
  EXPECT_EQ(m_model.GetMarkerTexture(0), rend::INVALID_HANDLE);
  EXPECT_EQ(m_model.GetMarkerTexture(16), rend::INVALID_HANDLE);
}

// Four characters are removed from the dot onwards and ".mrk" is appended. Of ".jpeg" that takes
// ".jpe" and leaves the "g", hence "sking.mrk". A name without a dot loses nothing.
TEST(AnimatedModelMarkerTest, MaskPathDropsAtMostFourCharactersOfTheExtension) {
  EXPECT_EQ(std::string(AnimatedModel::MaskPath(CStr("data\\skin.jpeg")).c_str()), "data\\sking.mrk");
  EXPECT_EQ(std::string(AnimatedModel::MaskPath(CStr("units\\soldier.bmp")).c_str()), "units\\soldier.mrk");
  EXPECT_EQ(std::string(AnimatedModel::MaskPath(CStr("noext")).c_str()), "noext.mrk");
}

// Each colour channel becomes c + (255 - c) * mask / 255, with the mask value in the low byte of
// the mask pixel and alpha taken from that pixel. In the last case green is 64 + 191 * 64 / 255 =
// 64 + 47 = 111, or 0x6F, and blue is 32 + 55 = 87, or 0x57.
TEST(AnimatedModelMarkerTest, MarkerPixelBlendsTheColourTowardsWhiteByTheMask) {
  struct Case {
    uint32_t mask;
    uint32_t colour;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x7F000000u, 0x00FF8000u, 0x7FFF8000u},  // mask 0: exactly the marker colour, alpha kept
      {0xFF0000FFu, 0x00000080u, 0xFFFFFFFFu},  // mask 255: white
      {0xFF000080u, 0x00000000u, 0xFF808080u},  // 255 * 128 / 255 = 128
      {0x10000040u, 0x00804020u, 0x109F6F57u},  // 128 + 127 * 64 / 255 = 159 (integer division)
  };
  for (const Case& c : cases) EXPECT_EQ(AnimatedModel::MarkerPixel(c.mask, c.colour), c.expected) << std::hex << c.mask;
}

// ---- Files that do not add up ----

struct BadCase {
  // A damage function works in one of two ways: it changes the model and clears the chunks, so
  // that they are made again, or it edits the ready chunks and leaves the model alone. The message
  // is a part of the log line the refusal must write.
  const char* name;
  void (*damage)(sam::Model& model, std::vector<gsm::Chunk>& chunks);
  const char* message;
};

class BadSamTest : public AnimatedModelTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSamTest, IsRefusedWithALogLine) {
  const BadCase& c = GetParam();
  sam::Model model = sam_test::Arm();
  // The arm gets an animation here so that the cases about frames, keys and overrides have
  // something to damage.
  model.animations.push_back(sam_test::Animation(model, "STAND1", 3, 30, {0, 1, 2, 3}, [](int f, int) { return 0.1f * f; }));
  std::vector<gsm::Chunk> chunks = sam::Chunks(model);
  c.damage(model, chunks);
  // The chunks were made before the damage, so a change to the model reaches the file only if the
  // case cleared them. A case that forgets to do so writes an undamaged file.
  if (chunks.empty()) chunks = sam::Chunks(model);
  LogCapture log;
  EXPECT_FALSE(m_model.Load(CStr(WriteChunks(chunks).c_str()), true));
  EXPECT_TRUE(log.Contains(c.message)) << (log.Messages().empty() ? "" : log.Messages().back());
  // A refused file must leave no partly loaded meshes behind.
  EXPECT_TRUE(m_model.GetMeshes().empty());
}

// Writes the low byte first, so 9 becomes 09 00. The bytes are overwritten in place, and offset +
// 1 must lie inside the string.
void PutU16At(std::string& bytes, std::size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

// The byte-level cases rely on the chunk order: headers at 0, nodes at 1, meshes at 2 and
// animations at 3, last. A change to that order or to the header layout moves the offsets used
// below.
INSTANTIATE_TEST_SUITE_P(
    Damage, BadSamTest,
    ::testing::Values(
        BadCase{"ParentLoop",
                [](sam::Model& m, std::vector<gsm::Chunk>& c) {
                  // Node 2 descends from node 0, so walking up the parents would go round without
                  // reaching a root.
                  m.nodes[0].parent = 2;
                  c.clear();
                },
                "its node parents form a loop"},
        BadCase{"ParentOutside",
                [](sam::Model& m, std::vector<gsm::Chunk>& c) {
                  m.nodes[1].parent = 9;
                  c.clear();
                },
                "has a parent outside the skeleton"},
        BadCase{"NoFrames",
                [](sam::Model& m, std::vector<gsm::Chunk>& c) {
                  // The keys go together with the frames, so that the missing frames are what the
                  // loader meets and not leftover keys.
                  m.animations[0].frameCount = 0;
                  m.animations[0].keys.clear();
                  c.clear();
                },
                "has no frames"},
        BadCase{"InfluenceOutside",
                [](sam::Model& m, std::vector<gsm::Chunk>& c) {
                  m.meshes[0].influences[3] = {{7, 1.0f}};
                  c.clear();
                },
                "influence of a node outside the skeleton"},
        BadCase{"FaceIndexOutside",
                [](sam::Model& m, std::vector<gsm::Chunk>& c) {
                  // The quad has vertices 0 to 3, so 4 is the first index outside.
                  m.meshes[1].indexes[2] = 4;
                  c.clear();
                },
                "face index outside its vertices"},
        BadCase{"KeyOutside",
                [](sam::Model& m, std::vector<gsm::Chunk>& c) {
                  m.animations[0].keys[1].node = 40;
                  c.clear();
                },
                "keys a node outside the skeleton"},
        BadCase{"ReparentLoop",
                [](sam::Model& m, std::vector<gsm::Chunk>& c) {
                  // The skeleton itself stays sound here; the loop exists only through the
                  // animation's override. Checking the rest parents is therefore not enough.
                  m.animations[0].overrides = {{0, 0, 3}};
                  c.clear();
                },
                "re-parents nodes into a loop"},
        BadCase{"MeshesCutShort",
                [](sam::Model&, std::vector<gsm::Chunk>& c) { c[2].bytes.resize(c[2].bytes.size() - 48 - 7); },
                "is cut short"},
        BadCase{"MoreMeshesThanTheChunkHolds",
                [](sam::Model&, std::vector<gsm::Chunk>& c) { PutU16At(c[0].bytes, 4, 9); },
                "shorter than its 9 meshes"},
        BadCase{"AnimationsCutShort",
                [](sam::Model&, std::vector<gsm::Chunk>& c) { c[3].bytes.resize(c[3].bytes.size() - 1); },
                "is cut short"},
        BadCase{"AnimationsMissing",
                [](sam::Model&, std::vector<gsm::Chunk>& c) { c.pop_back(); },
                "AnimatedModel::Load cannot find animations while there declared in headers"},
        BadCase{"NodesMissing", [](sam::Model&, std::vector<gsm::Chunk>& c) { c.erase(c.begin() + 1); },
                "shorter than its 4 nodes"},
        BadCase{"HugeInfluenceCount",
                [](sam::Model&, std::vector<gsm::Chunk>& c) { PutU16At(c[2].bytes, 48 + 32, 0xFFFF); },
                "is cut short"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Both files are written to the same path, so the refusals depend on the tag and version inside
// and not on the name. The first capture ends with its block, which keeps its messages out of the
// second check. The last load names a file that was not written.
TEST_F(AnimatedModelTest, WrongTagAndVersionAreRefused) {
  const std::string path = m_dir.File("model.gsm");
  ASSERT_TRUE(gsm::WriteTaggedAs(path, "GSM", sam::Chunks(sam_test::Arm()), 1));
  {
    LogCapture log;
    EXPECT_FALSE(m_model.Load(CStr(path.c_str()), true));
    EXPECT_TRUE(log.Contains("AnimatedModel::Load -- tagged file format is wrong GSM"));
  }
  ASSERT_TRUE(gsm::WriteTaggedAs(path, "SAM", sam::Chunks(sam_test::Arm()), 2));
  LogCapture log;
  EXPECT_FALSE(m_model.Load(CStr(path.c_str()), true));
  EXPECT_TRUE(log.Contains("AnimatedModel::Load -- tagged file version is wrong 2"));
  EXPECT_FALSE(m_model.Load(CStr(m_dir.File("none.sam").c_str()), true));
}

TEST_F(AnimatedModelTest, TooManyKeysPerFrameApplyOnlyTheNodeCount) {
  sam::Model model = sam_test::Arm();
  model.animations.push_back(sam_test::Animation(model, "STAND1", 2, 30, {0, 1, 2, 3, 3, 3}, [](int, int) { return 0.0f; }));
  // The skeleton has four nodes but a frame holds six keys. The sixth names node 99, which would
  // refuse the file if it were applied, as KeyOutside shows. Since just the first four count, the
  // load succeeds with a log line.
  model.animations[0].keys[5].node = 99;
  LogCapture log;
  ASSERT_TRUE(Load(model));
  EXPECT_TRUE(log.Contains(" contains animation STAND1 w/ wrong # of nodes"));
  EXPECT_EQ(m_model.GetAnimations()[0].keysApplied, 4);
  EXPECT_EQ(m_model.GetAnimations()[0].keysStored, 6);
}

}  // namespace
