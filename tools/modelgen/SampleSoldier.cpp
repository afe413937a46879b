#include "tools/modelgen/SampleSoldier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "tools/common/BmpWriter.h"
#include "tools/common/FileReplace.h"
#include "tools/modelgen/WavWriter.h"

namespace samples {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kTextureSide = 64;

enum SoldierNode : int16_t { PELVIS, SPINE, HEAD, ARM_L, ARM_R, HAND_R, LEG_L, LEG_R, LP_HAND, NODE_COUNT };

struct Vec {
  float x, y, z;
};

// A rectangle of the texture atlas, in texture coordinates.
struct Region {
  float u0, v0, u1, v1;
};
constexpr Region kTunic = {0.0f, 0.0f, 0.5f, 0.5f};
constexpr Region kTrousers = {0.5f, 0.0f, 1.0f, 0.5f};
constexpr Region kSkin = {0.0f, 0.5f, 0.5f, 0.75f};
constexpr Region kSteel = {0.5f, 0.5f, 1.0f, 0.75f};
constexpr Region kShield = {0.0f, 0.75f, 0.5f, 1.0f};
constexpr Region kFace = {0.5f, 0.75f, 1.0f, 1.0f};

using Weights = std::vector<sam::Influence>;

Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Scale(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// One face of a box: outward normal n, half axes u and v with u x v along n. The corners
// run counter-clockwise seen from outside, so (b - a) x (c - a) points out.
void AddFace(sam::Mesh& mesh, Vec centre, Vec n, Vec u, Vec v, const Region& region, const Weights& low,
             const Weights& high, float zMid) {
  const auto base = static_cast<uint16_t>(mesh.vertices.size());
  const Vec corners[4] = {Add(centre, Add(Scale(u, -1), Scale(v, -1))), Add(centre, Add(u, Scale(v, -1))),
                          Add(centre, Add(u, v)), Add(centre, Add(Scale(u, -1), v))};
  const float uvs[4][2] = {{region.u0, region.v1}, {region.u1, region.v1}, {region.u1, region.v0}, {region.u0, region.v0}};
  for (int i = 0; i < 4; ++i) {
    gsm::Vertex vertex;
    vertex.position[0] = corners[i].x;
    vertex.position[1] = corners[i].y;
    vertex.position[2] = corners[i].z;
    vertex.normal[0] = n.x;
    vertex.normal[1] = n.y;
    vertex.normal[2] = n.z;
    vertex.uv[0] = uvs[i][0];
    vertex.uv[1] = uvs[i][1];
    mesh.vertices.push_back(vertex);
    if (mesh.kind == sam::SKINNED) mesh.influences.push_back(corners[i].z < zMid ? low : high);
  }
  mesh.indexes.insert(mesh.indexes.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                           static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
}

// An axis-aligned box; in a skinned mesh its lower corners take the weights low, the upper
// ones high. The face towards -y (the front) may show a region of its own.
void AddBox(sam::Mesh& mesh, Vec min, Vec max, const Region& region, const Weights& low = {}, const Weights& high = {},
            const Region* front = nullptr) {
  const Vec c = {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
  const Vec h = {(max.x - min.x) / 2, (max.y - min.y) / 2, (max.z - min.z) / 2};
  const Vec x = {h.x, 0, 0};
  const Vec y = {0, h.y, 0};
  const Vec z = {0, 0, h.z};
  AddFace(mesh, Add(c, x), {1, 0, 0}, y, z, region, low, high, c.z);
  AddFace(mesh, Add(c, Scale(x, -1)), {-1, 0, 0}, z, y, region, low, high, c.z);
  AddFace(mesh, Add(c, y), {0, 1, 0}, z, x, region, low, high, c.z);
  AddFace(mesh, Add(c, Scale(y, -1)), {0, -1, 0}, x, z, front ? *front : region, low, high, c.z);
  AddFace(mesh, Add(c, z), {0, 0, 1}, x, y, region, low, high, c.z);
  AddFace(mesh, Add(c, Scale(z, -1)), {0, 0, -1}, y, x, region, low, high, c.z);
}

Weights One(int16_t node) { return {{node, 1.0f}}; }
Weights Two(int16_t a, float wa, int16_t b) { return {{a, wa}, {b, 1.0f - wa}}; }

sam::Node MakeNode(const char* name, int16_t parent, Vec t) {
  sam::Node node;
  node.name = name;
  node.parent = parent;
  node.translation[0] = t.x;
  node.translation[1] = t.y;
  node.translation[2] = t.z;
  return node;
}

// The rest translations, relative to the parents.
const Vec kRest[NODE_COUNT] = {{0, 0, 0.9f},     {0, 0, 0.25f},     {0, 0, 0.4f},      {-0.27f, 0, 0.3f}, {0.27f, 0, 0.3f},
                               {0, 0, -0.56f},   {-0.12f, 0, -0.02f}, {0.12f, 0, -0.02f}, {0, -0.78f, 0}};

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
    const Weights hand = side == 0 ? One(arm) : Two(arm, 0.5f, HAND_R);
    AddBox(body, {ax - 0.055f, -0.06f, 0.84f}, {ax + 0.055f, 0.06f, 1.12f}, kSkin, hand, One(arm));
  }
  return body;
}

sam::Mesh Rigid(const char* name) {
  sam::Mesh mesh;
  mesh.name = name;
  mesh.kind = sam::RIGID;
  return mesh;
}

std::vector<sam::Mesh> Meshes() {
  std::vector<sam::Mesh> meshes = {Body()};
  sam::Mesh head = Rigid("head");
  AddBox(head, {-0.11f, -0.12f, 1.52f}, {0.11f, 0.11f, 1.76f}, kSkin, {}, {}, &kFace);
  AddBox(head, {-0.13f, -0.13f, 1.7f}, {0.13f, 0.13f, 1.86f}, kSteel);
  meshes.push_back(head);
  sam::Mesh shield = Rigid("arm_l");
  AddBox(shield, {-0.41f, -0.24f, 0.95f}, {-0.37f, 0.2f, 1.4f}, kShield);
  meshes.push_back(shield);
  sam::Mesh sword = Rigid("hand_r");
  AddBox(sword, {0.28f, -0.06f, 0.84f}, {0.32f, 0.06f, 0.92f}, kTrousers);
  AddBox(sword, {0.22f, -0.1f, 0.86f}, {0.38f, -0.07f, 0.9f}, kSteel);
  AddBox(sword, {0.285f, -0.8f, 0.865f}, {0.315f, -0.1f, 0.895f}, kSteel);
  meshes.push_back(sword);
  sam::Mesh tip;
  tip.name = "lp_hand";
  tip.kind = sam::LOCATOR;
  meshes.push_back(tip);
  return meshes;
}

// A rotation of angle radians about one axis (0 x, 1 y, 2 z), as x, y, z, w.
void AxisRotation(int axis, float angle, float q[4]) {
  q[0] = q[1] = q[2] = 0.0f;
  q[axis] = std::sin(angle / 2);
  q[3] = std::cos(angle / 2);
}

// One frame's keys: every node at its rest translation, rotated about x by its angle (and
// the spine also about z by twist); the pelvis lifted by lift.
struct FramePose {
  float angle[NODE_COUNT] = {};
  float twist = 0.0f;
  float lift = 0.0f;
};

void AddFrame(sam::Animation& animation, const FramePose& pose) {
  for (int16_t n = 0; n < NODE_COUNT; ++n) {
    sam::Key key;
    key.node = n;
    key.translation[0] = kRest[n].x;
    key.translation[1] = kRest[n].y;
    key.translation[2] = kRest[n].z + (n == PELVIS ? pose.lift : 0.0f);
    AxisRotation(n == SPINE && pose.twist != 0.0f ? 2 : 0, n == SPINE && pose.twist != 0.0f ? pose.twist : pose.angle[n],
                 key.rotation);
    animation.keys.push_back(key);
  }
  ++animation.frameCount;
}

sam::Animation Animation(const char* name, int16_t frameTime) {
  sam::Animation animation;
  animation.name = name;
  animation.frameTime = frameTime;
  animation.keysPerFrame = NODE_COUNT;
  return animation;
}

// Breathing: the arms sway a little; the last frame equals the first, so it loops smoothly.
sam::Animation Stand() {
  sam::Animation stand = Animation("STAND1", 150);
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

// A walk cycle: legs and arms swing opposite, the pelvis bobs twice per cycle.
sam::Animation Move() {
  sam::Animation move = Animation("MOVE1", 100);
  for (int f = 0; f <= 8; ++f) {
    const float p = f / 8.0f * 2 * kPi;
    FramePose pose;
    pose.angle[LEG_L] = 0.55f * std::sin(p);
    pose.angle[LEG_R] = -0.55f * std::sin(p);
    pose.angle[ARM_L] = -0.4f * std::sin(p);
    pose.angle[ARM_R] = 0.2f * std::sin(p);
    pose.lift = 0.03f * std::cos(2 * p) - 0.03f;
    AddFrame(move, pose);
  }
  return move;
}

// The sword arm rises forward over the head and strikes down.
sam::Animation Attack() {
  sam::Animation attack = Animation("ATTACK1", 100);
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

// The soldier falls onto his back and stays there.
sam::Animation Death() {
  sam::Animation death = Animation("DEATH1", 120);
  for (int f = 0; f < 8; ++f) {
    const float t = f / 7.0f;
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

uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// A small fixed noise, for cloth and metal grain.
int Grain(int x, int y, int amount) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h >> 16) % static_cast<uint32_t>(2 * amount + 1)) - amount;
}

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

uint32_t Shade(int r, int g, int b, int d) { return Rgb(Clamp(r + d), Clamp(g + d), Clamp(b + d)); }

bool Inside(const Region& region, int x, int y) {
  const float u = (x + 0.5f) / kTextureSide;
  const float v = (y + 0.5f) / kTextureSide;
  return u >= region.u0 && u < region.u1 && v >= region.v0 && v < region.v1;
}

// The texel of the atlas and whether the team colour shows there.
uint32_t Texel(int x, int y, bool& team) {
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
    const int cx = x - 16;
    const int cy = y - 56;
    const bool rim = x < 3 || x > 28 || y < 51 || y > 60;
    const bool boss = cx * cx + cy * cy < 10;
    team = !rim && !boss;
    return rim || boss ? Shade(150, 150, 160, grain) : Shade(235, 235, 235, grain / 2);
  }
  const bool eye = (y == 54 || y == 55) && (x == 41 || x == 42 || x == 53 || x == 54);
  const bool mouth = y == 60 && x >= 44 && x <= 51;
  return eye ? Rgb(40, 30, 30) : (mouth ? Rgb(150, 80, 70) : Shade(222, 176, 140, grain / 2));
}

Texture MakeTexture(bool mask) {
  Texture texture;
  texture.width = texture.height = kTextureSide;
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      bool team = false;
      const uint32_t colour = Texel(x, y, team);
      texture.pixels.push_back(mask ? (team ? Rgb(0, 0, 0) : Rgb(255, 255, 255)) : colour);
    }
  }
  return texture;
}

// ---- Sounds ----

constexpr int kRate = 22050;

// A fixed noise generator in -1..1.
struct Noise {
  uint32_t state;
  float Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<float>((state >> 8) & 0xFFFF) / 32767.5f - 1.0f;
  }
};

std::vector<float> Samples(float seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kRate)); }

// A muffled thump of a boot on earth.
std::vector<float> Step() {
  std::vector<float> out = Samples(0.14f);
  Noise noise{7};
  float low = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    low += 0.08f * (noise.Next() - low);
    out[i] = std::exp(-t * 38.0f) * (0.6f * std::sin(2 * kPi * 85.0f * t) + 2.5f * low);
  }
  return out;
}

// A blade cutting the air: noise whose pitch rises and falls.
std::vector<float> Swing() {
  std::vector<float> out = Samples(0.32f);
  Noise noise{11};
  float band = 0.0f;
  float previous = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float sweep = std::sin(kPi * t / 0.32f);
    const float n = noise.Next();
    band += (0.05f + 0.4f * sweep) * (n - band);
    out[i] = 0.9f * sweep * sweep * (band - previous) * 4.0f;
    previous = band;
  }
  return out;
}

// A falling groan with a tremble.
std::vector<float> Groan() {
  std::vector<float> out = Samples(0.8f);
  float phase = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float pitch = 260.0f - 170.0f * t / 0.8f + 6.0f * std::sin(2 * kPi * 7.0f * t);
    phase += 2 * kPi * pitch / kRate;
    const float envelope = std::min(1.0f, t * 20.0f) * std::exp(-t * 2.5f);
    out[i] = 0.5f * envelope * (std::sin(phase) + 0.35f * std::sin(2 * phase) + 0.15f * std::sin(3 * phase));
  }
  return out;
}

// Two bright notes: the soldier answers a selection.
std::vector<float> Select() {
  std::vector<float> out = Samples(0.26f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float note = t < 0.11f ? 660.0f : 880.0f;
    const float start = t < 0.11f ? 0.0f : 0.11f;
    out[i] = 0.45f * std::exp(-(t - start) * 14.0f) * std::sin(2 * kPi * note * t);
  }
  return out;
}

// Crackling sparks of steel on steel.
std::vector<float> Spark() {
  std::vector<float> out = Samples(0.22f);
  Noise noise{23};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float crackle = noise.Next() > 0.93f ? 1.0f : 0.15f;
    out[i] = 0.7f * std::exp(-t * 16.0f) * crackle * (noise.Next() * 0.5f + std::sin(2 * kPi * 2400.0f * t) * 0.5f);
  }
  return out;
}

}  // namespace

sam::Model SoldierModel() {
  sam::Model model;
  model.texture = "soldier.bmp";
  const char* names[NODE_COUNT] = {"pelvis", "spine", "head", "arm_l", "arm_r", "hand_r", "leg_l", "leg_r", "lp_hand"};
  const int16_t parents[NODE_COUNT] = {-1, PELVIS, SPINE, SPINE, SPINE, ARM_R, PELVIS, PELVIS, HAND_R};
  for (int n = 0; n < NODE_COUNT; ++n) model.nodes.push_back(MakeNode(names[n], parents[n], kRest[n]));
  model.meshes = Meshes();
  model.animations = {Stand(), Move(), Attack(), Death()};
  return model;
}

Texture SoldierTexture() { return MakeTexture(false); }

Texture SoldierMask() { return MakeTexture(true); }

std::string SoldierListXml(const std::string& modelFolder) {
  return "<?xml version=\"1.0\" ?>\n"
         "<!-- The sample game's animated models, written by tools/modelgen. -->\n"
         "<AnimatedModels>\n"
         "  <model id=\"Soldier\" file=\"" + modelFolder + "\\soldier.sam\" shadow=\"1\" windwavy=\"0\" tessellate=\"0\" trackland=\"1\">\n"
         "    <sound action=\"MOVE1\" id=\"soldier_step\" looped=\"1\" />\n"
         "    <sound action=\"ATTACK1\" id=\"soldier_swing\" />\n"
         "    <sound action=\"DEATH1\" id=\"soldier_death\" />\n"
         "    <sound action=\"SEL1RUS\" id=\"soldier_select\" />\n"
         "    <action name=\"ATTACK1\" startAttackFrame=\"3\" endAttackFrame=\"5\">\n"
         "      <lp id=\"lp_hand\" effect_id=\"spark\" restartOnAnimationChange=\"1\" />\n"
         "    </action>\n"
         "  </model>\n"
         "</AnimatedModels>\n";
}

std::vector<SampleSound> SoldierSounds() {
  return {
      {"soldier_step", "sounds/units/soldier_step.wav", wav::File(Step(), kRate)},
      {"soldier_swing", "sounds/units/soldier_swing.wav", wav::File(Swing(), kRate)},
      {"soldier_death", "sounds/units/soldier_death.wav", wav::File(Groan(), kRate)},
      {"soldier_select", "sounds/units/soldier_select.wav", wav::File(Select(), kRate)},
      {"spark", "sounds/effects/spark.wav", wav::File(Spark(), kRate)},
  };
}

bool WriteSoldierSamples(const std::string& dataFolder) {
  const char* tool = "modelgen";
  const std::string units = "models/units/";
  const Texture texture = SoldierTexture();
  const Texture mask = SoldierMask();
  bool written = toolfiles::WriteFileBelow(tool, dataFolder, units + "soldier.bmp",
                                           toolfiles::BmpFile(texture.width, texture.height, texture.pixels));
  const std::string model = dataFolder + "/" + units + "soldier.sam";
  if (written && !sam::Write(model, sam::Chunks(SoldierModel()))) {
    std::fprintf(stderr, "modelgen: cannot write %s\n", model.c_str());
    written = false;
  }
  written = written &&
            toolfiles::WriteFileBelow(tool, dataFolder, units + "soldier.mrk",
                                      toolfiles::BmpFile(mask.width, mask.height, mask.pixels)) &&
            toolfiles::WriteFileBelow(tool, dataFolder, units + "animatedmodels.xml", SoldierListXml("data\\models\\units"));
  for (const SampleSound& sound : SoldierSounds()) {
    written = written && toolfiles::WriteFileBelow(tool, dataFolder, sound.file, sound.wav);
  }
  return written;
}

}  // namespace samples
