#include "tools/modelgen/SampleWolf.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "tools/modelgen/SamBuilder.h"

namespace samples {

namespace {

using namespace sam_build;

enum WolfNode : int16_t { PELVIS, CHEST, HEAD, TAIL, LEG_FL, LEG_FR, LEG_BL, LEG_BR, LP_MOUTH, NODE_COUNT };

constexpr Region kFur = {0.0f, 0.0f, 0.5f, 0.5f};
constexpr Region kFace = {0.5f, 0.0f, 1.0f, 0.5f};
constexpr Region kDark = {0.0f, 0.5f, 0.5f, 0.75f};
constexpr Region kCollar = {0.5f, 0.5f, 1.0f, 0.75f};
constexpr Region kPale = {0.0f, 0.75f, 1.0f, 1.0f};

// The rest translations, relative to the parents: hips at (0, 0.25, 0.62), shoulders 0.7
// ahead of them, the neck joint above the shoulders.
const Vec kRest[NODE_COUNT] = {{0, 0.25f, 0.62f},    {0, -0.7f, 0.02f},  {0, -0.23f, 0.16f},
                               {0, 0.25f, 0.1f},     {-0.12f, 0, -0.12f}, {0.12f, 0, -0.12f},
                               {-0.12f, 0, -0.1f},   {0.12f, 0, -0.1f},  {0, -0.52f, 0.04f}};

// The trunk: the hindquarters follow the hips, the forequarters the shoulders, and the middle
// bends between them.
sam::Mesh Trunk() {
  sam::Mesh trunk;
  trunk.name = "pelvis";
  trunk.kind = sam::SKINNED;
  const WeightsAt along = [](const Vec& corner) {
    if (corner.y > 0.2f) return One(PELVIS);
    return corner.y < -0.3f ? One(CHEST) : Two(PELVIS, 0.5f, CHEST);
  };
  AddBox(trunk, {-0.15f, -0.1f, 0.46f}, {0.15f, 0.52f, 0.78f}, kFur, along);
  AddBox(trunk, {-0.18f, -0.68f, 0.42f}, {0.18f, -0.1f, 0.84f}, kFur, along, &kPale);
  return trunk;
}

sam::Mesh Head() {
  sam::Mesh head = Rigid("head");
  AddBox(head, {-0.1f, -0.78f, 0.64f}, {0.1f, -0.5f, 0.92f}, kFur);
  AddBox(head, {-0.11f, -0.66f, 0.63f}, {0.11f, -0.6f, 0.93f}, kCollar);
  AddBox(head, {-0.13f, -0.98f, 0.8f}, {0.13f, -0.72f, 1.04f}, kFur, {}, {}, &kFace);
  AddBox(head, {-0.065f, -1.2f, 0.8f}, {0.065f, -0.97f, 0.93f}, kPale);
  AddBox(head, {-0.03f, -1.22f, 0.9f}, {0.03f, -1.18f, 0.945f}, kDark);
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side < 0 ? -0.12f : 0.05f;
    AddBox(head, {x0, -0.84f, 1.04f}, {x0 + 0.07f, -0.78f, 1.16f}, kDark);
  }
  return head;
}

sam::Mesh Leg(const char* name, float x, float y, float half) {
  sam::Mesh leg = Rigid(name);
  AddBox(leg, {x - half, y - half, 0.05f}, {x + half, y + half, 0.56f}, kFur);
  AddBox(leg, {x - half - 0.005f, y - 0.1f, 0.0f}, {x + half + 0.005f, y + half, 0.05f}, kDark);
  return leg;
}

// The tail hangs back and down in two pieces, the tip dark.
sam::Mesh Tail() {
  sam::Mesh tail = Rigid("tail");
  AddBox(tail, {-0.045f, 0.48f, 0.62f}, {0.045f, 0.72f, 0.74f}, kFur);
  AddBox(tail, {-0.04f, 0.7f, 0.5f}, {0.04f, 0.92f, 0.66f}, kFur);
  AddBox(tail, {-0.035f, 0.9f, 0.45f}, {0.035f, 0.98f, 0.58f}, kDark);
  return tail;
}

std::vector<sam::Mesh> Meshes() {
  return {Trunk(),
          Head(),
          Leg("leg_fl", -0.12f, -0.45f, 0.045f),
          Leg("leg_fr", 0.12f, -0.45f, 0.045f),
          Leg("leg_bl", -0.12f, 0.25f, 0.05f),
          Leg("leg_br", 0.12f, 0.25f, 0.05f),
          Tail(),
          Locator("lp_mouth")};
}

// One frame: each node at its rest translation, pitched about x, then yawed about z; the
// pelvis also rolled about the body's length (y) and lifted.
struct WolfPose {
  float pitch[NODE_COUNT] = {};
  float yaw[NODE_COUNT] = {};
  float roll = 0.0f;
  float lift = 0.0f;
};

void AddFrame(sam::Animation& animation, const WolfPose& pose) {
  for (int16_t n = 0; n < NODE_COUNT; ++n) {
    sam::Key key;
    key.node = n;
    key.translation[0] = kRest[n].x;
    key.translation[1] = kRest[n].y;
    key.translation[2] = kRest[n].z + (n == PELVIS ? pose.lift : 0.0f);
    float pitch[4];
    float yaw[4];
    float roll[4];
    float turned[4];
    AxisRotation(0, pose.pitch[n], pitch);
    AxisRotation(2, pose.yaw[n], yaw);
    AxisRotation(1, n == PELVIS ? pose.roll : 0.0f, roll);
    Compose(roll, pitch, turned);
    Compose(yaw, turned, key.rotation);
    animation.keys.push_back(key);
  }
  ++animation.frameCount;
}

float Phase(int frame) { return frame / 8.0f * 2 * kPi; }

// Breathing and a slow wag; the last frame equals the first.
sam::Animation Stand() {
  sam::Animation stand = Animation("STAND1", 150, NODE_COUNT);
  for (int f = 0; f <= 8; ++f) {
    const float p = Phase(f);
    WolfPose pose;
    pose.lift = 0.008f * std::sin(p);
    pose.yaw[TAIL] = 0.25f * std::sin(2 * p);
    pose.pitch[HEAD] = 0.04f * std::sin(p);
    AddFrame(stand, pose);
  }
  return stand;
}

// A trot: diagonal legs swing together, the head nods and the tail sways.
sam::Animation Walk() {
  sam::Animation walk = Animation("MOVE1", 100, NODE_COUNT);
  for (int f = 0; f <= 8; ++f) {
    const float p = Phase(f);
    WolfPose pose;
    const float swing = 0.4f * std::sin(p);
    pose.pitch[LEG_FL] = pose.pitch[LEG_BR] = swing;
    pose.pitch[LEG_FR] = pose.pitch[LEG_BL] = -swing;
    pose.pitch[HEAD] = 0.05f * std::sin(2 * p);
    pose.yaw[TAIL] = 0.15f * std::sin(p);
    pose.lift = 0.015f * std::cos(2 * p) - 0.015f;
    AddFrame(walk, pose);
  }
  return walk;
}

// A gallop: the forelegs reach together, then the hind legs, while the body rocks and the
// tail streams out behind.
sam::Animation Run() {
  sam::Animation run = Animation("MOVE2", 60, NODE_COUNT);
  for (int f = 0; f <= 8; ++f) {
    const float p = Phase(f);
    WolfPose pose;
    pose.pitch[LEG_FL] = 0.75f * std::sin(p);
    pose.pitch[LEG_FR] = 0.75f * std::sin(p + 0.5f);
    pose.pitch[LEG_BL] = -0.75f * std::sin(p);
    pose.pitch[LEG_BR] = -0.75f * std::sin(p + 0.5f);
    pose.pitch[PELVIS] = 0.1f * std::sin(p);
    pose.pitch[HEAD] = 0.15f - 0.1f * std::sin(p);
    pose.pitch[TAIL] = 0.35f;
    pose.lift = 0.05f * std::fabs(std::sin(p));
    AddFrame(run, pose);
  }
  return run;
}

// The wolf rears, lunges with its forelegs out and snaps its head down on frame 3.
sam::Animation Attack() {
  sam::Animation attack = Animation("ATTACK1", 90, NODE_COUNT);
  const float rear[] = {0.0f, -0.12f, -0.25f, -0.12f, 0.06f, 0.02f, 0.0f};
  const float lift[] = {0.0f, 0.04f, 0.12f, 0.1f, 0.03f, 0.0f, 0.0f};
  const float head[] = {0.0f, -0.3f, -0.25f, 0.35f, 0.4f, 0.1f, 0.0f};
  const float fore[] = {0.0f, -0.3f, -0.7f, -0.6f, -0.2f, 0.0f, 0.0f};
  const float hind[] = {0.0f, 0.2f, 0.45f, 0.4f, 0.15f, 0.0f, 0.0f};
  for (int f = 0; f < 7; ++f) {
    WolfPose pose;
    pose.pitch[PELVIS] = rear[f];
    pose.lift = lift[f];
    pose.pitch[HEAD] = head[f];
    pose.pitch[LEG_FL] = pose.pitch[LEG_FR] = fore[f];
    pose.pitch[LEG_BL] = pose.pitch[LEG_BR] = hind[f];
    pose.pitch[TAIL] = 0.5f * lift[f] / 0.12f;
    AddFrame(attack, pose);
  }
  return attack;
}

// It rolls onto its side and stays there, legs stretched.
sam::Animation Death() {
  sam::Animation death = Animation("DEATH1", 120, NODE_COUNT);
  for (int f = 0; f < 8; ++f) {
    const float t = f / 7.0f;
    const float fall = t * t;
    WolfPose pose;
    pose.roll = 1.45f * fall;
    pose.lift = -0.44f * fall;
    pose.pitch[LEG_FL] = pose.pitch[LEG_FR] = -0.45f * t;
    pose.pitch[LEG_BL] = pose.pitch[LEG_BR] = 0.4f * t;
    pose.pitch[HEAD] = -0.25f * t;
    AddFrame(death, pose);
  }
  return death;
}

// Grey fur darker along the back (the top rows of each face), amber eyes in the face.
uint32_t WolfTexel(int x, int y, bool& team) {
  const int grain = Grain(x, y, 14);
  team = false;
  if (Inside(kFur, x, y)) return Shade(156, 150, 140, grain - (y < 8 ? 30 : 0));
  if (Inside(kFace, x, y)) {
    const int ex = x < 48 ? x - 40 : x - 55;
    const bool eye = y >= 5 && y < 9 && ex >= 0 && ex < 4;
    if (eye) return ex == 2 || ex == 1 ? Rgb(30, 20, 10) : Rgb(222, 160, 40);
    return Shade(156, 150, 140, grain - (y < 4 ? 24 : 0));
  }
  if (Inside(kDark, x, y)) return Shade(52, 48, 46, grain / 2);
  if (Inside(kCollar, x, y)) {
    team = y % 8 != 0;
    return team ? Shade(236, 236, 236, grain / 3) : Shade(150, 120, 60, grain);
  }
  return Shade(210, 204, 192, grain);
}

}  // namespace

sam::Model WolfModel() {
  sam::Model model;
  model.texture = "wolf.bmp";
  const char* names[NODE_COUNT] = {"pelvis", "chest", "head", "tail", "leg_fl", "leg_fr", "leg_bl", "leg_br", "lp_mouth"};
  const int16_t parents[NODE_COUNT] = {-1, PELVIS, CHEST, PELVIS, CHEST, CHEST, PELVIS, PELVIS, HEAD};
  for (int n = 0; n < NODE_COUNT; ++n) model.nodes.push_back(MakeNode(names[n], parents[n], kRest[n]));
  model.meshes = Meshes();
  model.animations = {Stand(), Walk(), Run(), Attack(), Death()};
  return Grown(std::move(model), kUnitsPerMetre);
}

Texture WolfTexture() { return Atlas(kAtlasSide, WolfTexel, false); }

Texture WolfMask() { return Atlas(kAtlasSide, WolfTexel, true); }

}  // namespace samples
