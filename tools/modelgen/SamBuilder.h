#pragma once
// Building blocks of the sample game's skeletal models: boxes for the meshes, skeleton nodes,
// rotation keys, and texture atlases painted texel by texel with a fixed grain. Every box is
// axis-aligned; its faces run counter-clockwise seen from outside, so (b - a) x (c - a)
// points out. Positions are in the model's rest space (z up, the model facing -y).

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/modelgen/SamWriter.h"
#include "tools/modelgen/SampleModels.h"

namespace samples::sam_build {

constexpr float kPi = 3.14159265f;
// The game's world counts ten units to the metre: the units are built in metres and grown
// to life size as they are written.
constexpr float kUnitsPerMetre = 10.0f;
// The side of every unit's texture atlas, in texels.
constexpr int kAtlasSide = 64;

struct Vec {
  float x, y, z;
};

Vec Add(Vec a, Vec b);
Vec Scale(Vec a, float s);

// A rectangle of a texture atlas, in texture coordinates.
struct Region {
  float u0, v0, u1, v1;
};

using Weights = std::vector<sam::Influence>;
// The node weights of a skinned mesh's corner, chosen by its rest position.
using WeightsAt = std::function<Weights(const Vec& corner)>;

Weights One(int16_t node);
Weights Two(int16_t a, float wa, int16_t b);

// An axis-aligned box. The face towards -y (the front) may show a region of its own. In a
// skinned mesh each corner takes the weights that weightsAt gives for it.
void AddBox(sam::Mesh& mesh, Vec min, Vec max, const Region& region, const WeightsAt& weightsAt,
            const Region* front = nullptr);
// The same with the weights split by height: corners below the box's middle take low, the
// others high. A rigid mesh needs none.
void AddBox(sam::Mesh& mesh, Vec min, Vec max, const Region& region, const Weights& low = {}, const Weights& high = {},
            const Region* front = nullptr);

sam::Mesh Rigid(const char* name);
sam::Mesh Locator(const char* name);
sam::Node MakeNode(const char* name, int16_t parent, Vec t);
// A rotation of angle radians about one axis (0 x, 1 y, 2 z), as x, y, z, w.
void AxisRotation(int axis, float angle, float q[4]);
// The product a * b of two rotations as x, y, z, w: b turns first, then a.
void Compose(const float a[4], const float b[4], float out[4]);
sam::Animation Animation(const char* name, int16_t frameTime, int16_t keysPerFrame);
// The model grown by factor about its origin: its vertices, its nodes' rest translations and
// its animations' keys; normals, texture coordinates and rotations stay.
sam::Model Grown(sam::Model model, float factor);

// ---- Texture atlases ----

uint32_t Rgb(int r, int g, int b);
// A small fixed noise in -amount..amount, for cloth, fur and metal grain.
int Grain(int x, int y, int amount);
// The colour with d added to each channel, clamped.
uint32_t Shade(int r, int g, int b, int d);
bool Inside(const Region& region, int x, int y, int side = kAtlasSide);

// The texel at (x, y) and whether the team colour shows there.
using TexelAt = std::function<uint32_t(int x, int y, bool& team)>;
// The square atlas, or with mask its marker mask: black where the team colour shows in full,
// white where the texture stays.
Texture Atlas(int side, const TexelAt& texel, bool mask);

}  // namespace samples::sam_build
