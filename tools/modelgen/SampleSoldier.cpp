/*
 * Builds two people out of boxes on one shared skeleton and paints a texture and a team-colour
 * mask for each. Person joins the parts: it takes a list of meshes, adds the nodes and the
 * computed animations, and scales the result from metres to world units as its last step. The
 * order of PersonNode ties tables, weights and keys together. Texture and mask come from the same
 * texel function, so they agree texel by texel.
 */
#include "tools/modelgen/SampleSoldier.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "tools/modelgen/SamBuilder.h"

namespace samples {

namespace {

using namespace sam_build;

// The values index kRest, FramePose::angle and the names and parents in Person, so a new node
// needs an entry in each at the same place. Parents stand before their children.
enum PersonNode : int16_t { PELVIS, SPINE, HEAD, ARM_L, ARM_R, HAND_R, LEG_L, LEG_R, LP_HAND, NODE_COUNT };

// The atlas both people share the layout of.
constexpr Region kTunic = {0.0f, 0.0f, 0.5f, 0.5f};
constexpr Region kTrousers = {0.5f, 0.0f, 1.0f, 0.5f};
constexpr Region kSkin = {0.0f, 0.5f, 0.5f, 0.75f};
constexpr Region kSteel = {0.5f, 0.5f, 1.0f, 0.75f};
constexpr Region kShield = {0.0f, 0.75f, 0.5f, 1.0f};
constexpr Region kFace = {0.5f, 0.75f, 1.0f, 1.0f};
// The peasant's: his shield's place holds straw, the steel's iron and wood.
constexpr Region kStraw = kShield;
constexpr Region kIron = {0.5f, 0.5f, 0.75f, 0.75f};
constexpr Region kWood = {0.75f, 0.5f, 1.0f, 0.75f};

// The rest translations, relative to the parents.
const Vec kRest[NODE_COUNT] = {{0, 0, 0.9f},     {0, 0, 0.25f},     {0, 0, 0.4f},      {-0.27f, 0, 0.3f}, {0.27f, 0, 0.3f},
                               {0, 0, -0.56f},   {-0.12f, 0, -0.02f}, {0.12f, 0, -0.02f}, {0, -0.78f, 0}};

// Corners are in metres in the model's space, not relative to a node. The first weights go to a
// box's lower end, the second to its upper end. Where two boxes meet both get the same weights, as
// at z = 1.15, so the seam stays closed when the spine bends.
sam::Mesh Body() {
  sam::Mesh body;
  body.name = "pelvis";
  body.kind = sam::SKINNED;
  // Torso in two segments, hips to chest and chest to shoulders.
  AddBox(body, {-0.21f, -0.13f, 0.82f}, {0.21f, 0.13f, 1.15f}, kTunic, One(PELVIS), Two(PELVIS, 0.5f, SPINE));
  AddBox(body, {-0.23f, -0.14f, 1.15f}, {0.23f, 0.14f, 1.5f}, kTunic, Two(PELVIS, 0.5f, SPINE), One(SPINE));
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const auto leg = static_cast<int16_t>(side == 0 ? LEG_L : LEG_R);
    const auto arm = static_cast<int16_t>(side == 0 ? ARM_L : ARM_R);
    const float lx = sx * 0.12f;
    AddBox(body, {lx - 0.09f, -0.1f, 0.45f}, {lx + 0.09f, 0.1f, 0.86f}, kTrousers, One(leg), Two(PELVIS, 0.4f, leg));
    AddBox(body, {lx - 0.085f, -0.12f, 0.0f}, {lx + 0.085f, 0.1f, 0.45f}, kTrousers, One(leg), One(leg));
    const float ax = sx * 0.3f;
    AddBox(body, {ax - 0.065f, -0.07f, 1.12f}, {ax + 0.065f, 0.07f, 1.48f}, kTunic, One(arm), Two(SPINE, 0.4f, arm));
    // The skeleton has a node for the right hand only, so the left forearm follows its arm whole,
    // while the right one's lower end is shared with HAND_R.
    const Weights hand = side == 0 ? One(arm) : Two(arm, 0.5f, HAND_R);
    AddBox(body, {ax - 0.055f, -0.06f, 0.84f}, {ax + 0.055f, 0.06f, 1.12f}, kSkin, hand, One(arm));
  }
  return body;
}

sam::Mesh Face() {
  sam::Mesh head = Rigid("head");
  AddBox(head, {-0.11f, -0.12f, 1.52f}, {0.11f, 0.11f, 1.76f}, kSkin, {}, {}, &kFace);
  return head;
}

std::vector<sam::Mesh> SoldierMeshes() {
  std::vector<sam::Mesh> meshes = {Body()};
  sam::Mesh head = Face();
  AddBox(head, {-0.13f, -0.13f, 1.7f}, {0.13f, 0.13f, 1.86f}, kSteel);
  meshes.push_back(head);
  sam::Mesh shield = Rigid("arm_l");
  AddBox(shield, {-0.41f, -0.24f, 0.95f}, {-0.37f, 0.2f, 1.4f}, kShield);
  meshes.push_back(shield);
  sam::Mesh sword = Rigid("hand_r");
  AddBox(sword, {0.28f, -0.06f, 0.84f}, {0.32f, 0.06f, 0.92f}, kTrousers);
  AddBox(sword, {0.22f, -0.1f, 0.86f}, {0.38f, -0.07f, 0.9f}, kSteel);
  // The blade points forward along -y. By kRest, lp_hand rests at y = -0.78 and z = 0.9 + 0.25 +
  // 0.3 - 0.56 = 0.89, close to the tip at y = -0.8, so a longer blade needs that node moved too.
  AddBox(sword, {0.285f, -0.8f, 0.865f}, {0.315f, -0.1f, 0.895f}, kSteel);
  meshes.push_back(sword);
  meshes.push_back(Locator("lp_hand"));
  return meshes;
}

// A straw hat with a wide brim, and a pitchfork held upright in front of the right hand.
std::vector<sam::Mesh> PeasantMeshes() {
  std::vector<sam::Mesh> meshes = {Body()};
  sam::Mesh head = Face();
  AddBox(head, {-0.22f, -0.22f, 1.73f}, {0.22f, 0.22f, 1.76f}, kStraw);
  AddBox(head, {-0.12f, -0.12f, 1.76f}, {0.12f, 0.12f, 1.87f}, kStraw);
  meshes.push_back(head);
  sam::Mesh fork = Rigid("hand_r");
  AddBox(fork, {0.285f, -0.105f, 0.22f}, {0.315f, -0.075f, 1.78f}, kWood);
  AddBox(fork, {0.22f, -0.11f, 1.78f}, {0.38f, -0.07f, 1.81f}, kIron);
  for (float x : {0.225f, 0.292f, 0.359f}) AddBox(fork, {x, -0.1f, 1.81f}, {x + 0.016f, -0.08f, 2.02f}, kIron);
  meshes.push_back(fork);
  meshes.push_back(Locator("lp_hand"));
  return meshes;
}

// One frame's keys: every node at its rest translation, rotated about x by its angle (and
// the spine also about z by twist); the pelvis lifted by lift.
struct FramePose {
  float angle[NODE_COUNT] = {};
  float twist = 0.0f;
  float lift = 0.0f;
};

// Appends one key per node in node order and then counts the frame, so a frame's keys stay
// together and none is missing.
void AddFrame(sam::Animation& animation, const FramePose& pose) {
  for (int16_t n = 0; n < NODE_COUNT; ++n) {
    sam::Key key;
    key.node = n;
    key.translation[0] = kRest[n].x;
    key.translation[1] = kRest[n].y;
    key.translation[2] = kRest[n].z + (n == PELVIS ? pose.lift : 0.0f);
    // The spine gets a single rotation: a twist other than zero turns it about z, and its angle is
    // then unused. Stride sets only the angle, Attack only the twist.
    AxisRotation(n == SPINE && pose.twist != 0.0f ? 2 : 0, n == SPINE && pose.twist != 0.0f ? pose.twist : pose.angle[n],
                 key.rotation);
    animation.keys.push_back(key);
  }
  ++animation.frameCount;
}

// Breathing: the arms sway a little; the last frame equals the first, so it loops smoothly.
sam::Animation Stand() {
  sam::Animation stand = Animation("STAND1", 150, NODE_COUNT);
  for (int f = 0; f <= 8; ++f) {
    const float s = std::sin(f / 8.0f * 2 * kPi);
    FramePose pose;
    pose.angle[ARM_L] = 0.05f * s;
    pose.angle[ARM_R] = -0.05f * s;
    pose.lift = 0.01f * s;
    AddFrame(stand, pose);
  }
  return stand;
}

// A stride cycle: legs and arms swing opposite, the pelvis bobs twice per cycle. The run
// swings wider and faster and leans forward.
sam::Animation Stride(const char* name, int16_t frameTime, float swing, float lean) {
  sam::Animation move = Animation(name, frameTime, NODE_COUNT);
  for (int f = 0; f <= 8; ++f) {
    const float p = f / 8.0f * 2 * kPi;
    FramePose pose;
    pose.angle[LEG_L] = 0.55f * swing * std::sin(p);
    pose.angle[LEG_R] = -0.55f * swing * std::sin(p);
    pose.angle[ARM_L] = -0.4f * swing * std::sin(p);
    pose.angle[ARM_R] = 0.2f * swing * std::sin(p);
    pose.angle[SPINE] = lean;
    // Runs from 0 down to -0.06 * swing, so the pelvis never rises above its rest height. At f =
    // 2, p is a quarter turn: the legs are at full swing and cos(2p) = -1, so the body is lowest
    // when the legs are widest apart.
    pose.lift = 0.03f * swing * std::cos(2 * p) - 0.03f * swing;
    AddFrame(move, pose);
  }
  return move;
}

// The right arm rises forward over the head and strikes down.
sam::Animation Attack() {
  sam::Animation attack = Animation("ATTACK1", 100, NODE_COUNT);
  // One value per frame, starting and ending at 0, the rest pose. The arm peaks at 2.6 in frame 3
  // and is down at -0.2 in frame 5. The strike frames in SampleUnits.cpp, 3 to 5, go with this
  // table, so change them together.
  const float arm[] = {0.0f, 1.2f, 2.3f, 2.6f, 0.9f, -0.2f, 0.0f};
  const float twist[] = {0.0f, -0.15f, -0.3f, -0.3f, 0.25f, 0.1f, 0.0f};
  for (int f = 0; f < 7; ++f) {
    FramePose pose;
    pose.angle[ARM_R] = arm[f];
    pose.angle[ARM_L] = 0.3f * arm[f] / 2.6f;
    pose.twist = twist[f];
    AddFrame(attack, pose);
  }
  return attack;
}

// The man falls onto his back and stays there.
sam::Animation Death() {
  sam::Animation death = Animation("DEATH1", 120, NODE_COUNT);
  for (int f = 0; f < 8; ++f) {
    const float t = f / 7.0f;
    // The square makes the fall start slowly and speed up: at f = 3, t is 0.43 and fall only 0.18.
    // In the last frame the pelvis is at 0.9 - 0.72 = 0.18 m, a little more than half the torso's
    // depth of 0.28.
    const float fall = t * t;
    FramePose pose;
    pose.angle[PELVIS] = 1.5f * fall;
    pose.lift = -0.72f * fall;
    pose.angle[LEG_L] = -0.2f * t;
    pose.angle[LEG_R] = 0.15f * t;
    pose.angle[ARM_L] = -1.2f * t;
    pose.angle[ARM_R] = -0.9f * t;
    pose.angle[HEAD] = -0.3f * t;
    AddFrame(death, pose);
  }
  return death;
}

// names and parents follow PersonNode's order, with -1 for the root. Grown comes last because
// boxes, rest positions and keys are all in metres until then; a part added after it would stay at
// that size.
sam::Model Person(const char* texture, std::vector<sam::Mesh> meshes) {
  sam::Model model;
  model.texture = texture;
  const char* names[NODE_COUNT] = {"pelvis", "spine", "head", "arm_l", "arm_r", "hand_r", "leg_l", "leg_r", "lp_hand"};
  const int16_t parents[NODE_COUNT] = {-1, PELVIS, SPINE, SPINE, SPINE, ARM_R, PELVIS, PELVIS, HAND_R};
  for (int n = 0; n < NODE_COUNT; ++n) model.nodes.push_back(MakeNode(names[n], parents[n], kRest[n]));
  model.meshes = std::move(meshes);
  model.animations = {Stand(), Stride("MOVE1", 100, 1.0f, 0.0f), Attack(), Death(), Stride("MOVE2", 70, 1.6f, 0.25f)};
  return Grown(std::move(model), kUnitsPerMetre);
}

// Eyes and mouth on skin; the peasant also wears a stubble beard.
uint32_t FaceTexel(int x, int y, int grain, bool beard) {
  // x and y are atlas texels, not offsets within the face. Eyes and mouth are mirrored about x =
  // 47.5 and tested before the beard, which would otherwise cover the mouth's row, y = 60.
  const bool eye = (y == 54 || y == 55) && (x == 41 || x == 42 || x == 53 || x == 54);
  const bool mouth = y == 60 && x >= 44 && x <= 51;
  if (eye) return Rgb(40, 30, 30);
  if (mouth) return Rgb(150, 80, 70);
  if (beard && y >= 58) return Shade(120, 88, 60, grain);
  return Shade(222, 176, 140, grain / 2);
}

uint32_t SoldierTexel(int x, int y, bool& team) {
  const int grain = Grain(x, y, 10);
  team = false;
  if (Inside(kTunic, x, y)) {
    const bool belt = y >= 26 && y < 30;
    team = !belt;
    return belt ? Shade(92, 60, 34, grain) : Shade(228, 228, 228, grain + ((x + y) % 8 == 0 ? -22 : 0));
  }
  if (Inside(kTrousers, x, y)) return Shade(104, 78, 52, grain);
  if (Inside(kSkin, x, y)) return Shade(222, 176, 140, grain / 2);
  if (Inside(kSteel, x, y)) return Shade(170, 176, 186, grain + (y % 4 == 0 ? 18 : 0));
  if (Inside(kShield, x, y)) {
    // Offsets from the shield's middle. The boss is a disc of radius about 3: (19, 56) gives 9 and
    // is in, (19, 57) gives 10 and is out.
    const int cx = x - 16;
    const int cy = y - 56;
    const bool rim = x < 3 || x > 28 || y < 51 || y > 60;
    const bool boss = cx * cx + cy * cy < 10;
    team = !rim && !boss;
    return rim || boss ? Shade(150, 150, 160, grain) : Shade(235, 235, 235, grain / 2);
  }
  return FaceTexel(x, y, grain, false);
}

// Undyed linen with a coloured sash, patched brown trousers, straw, wood and dark iron.
uint32_t PeasantTexel(int x, int y, bool& team) {
  const int grain = Grain(x, y, 10);
  team = false;
  if (Inside(kTunic, x, y)) {
    // Only the sash takes the team colour, in the rows where the soldier has his belt.
    team = y >= 26 && y < 30;
    return team ? Shade(236, 236, 236, grain / 2) : Shade(196, 178, 136, grain + (x % 5 == 0 ? -14 : 0));
  }
  if (Inside(kTrousers, x, y)) {
    const bool patch = x >= 40 && x < 48 && y >= 8 && y < 16;
    return patch ? Shade(120, 104, 70, grain) : Shade(86, 74, 50, grain);
  }
  if (Inside(kSkin, x, y)) return Shade(212, 160, 120, grain / 2);
  if (Inside(kIron, x, y)) return Shade(96, 98, 104, grain);
  if (Inside(kWood, x, y)) return Shade(132, 94, 56, grain + (x % 3 == 0 ? -16 : 0));
  if (Inside(kStraw, x, y)) return Shade(218, 186, 98, grain + (y % 3 == 0 ? -24 : 0));
  return FaceTexel(x, y, grain, true);
}

}  // namespace

sam::Model SoldierModel() { return Person("soldier.bmp", SoldierMeshes()); }

// The last argument picks what is made from the texel function: false the colours, true the team
// mask.
Texture SoldierTexture() { return Atlas(kAtlasSide, SoldierTexel, false); }

Texture SoldierMask() { return Atlas(kAtlasSide, SoldierTexel, true); }

sam::Model PeasantModel() { return Person("peasant.bmp", PeasantMeshes()); }

Texture PeasantTexture() { return Atlas(kAtlasSide, PeasantTexel, false); }

Texture PeasantMask() { return Atlas(kAtlasSide, PeasantTexel, true); }

}  // namespace samples
