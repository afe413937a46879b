#pragma once
// The index strips the terrain is drawn with: 32 square patches of n x n quads, each patch
// with (n + 1)^2 vertices in rows of n + 1 (x fastest), patch p using the vertices from
// p (n + 1)^2 on. Rows and patches are joined by degenerate triangles, so up to 32 patches
// draw as one strip.

#include <cstdint>

inline constexpr int kPatchesPerStrip = 32;

// The number of indices the strips of n x n patches take, 32 n (2 n + 4).
constexpr int PatchStripIndexCount(int n) { return kPatchesPerStrip * n * (2 * n + 4); }

// Writes PatchStripIndexCount(n) indices to out; returns the indices per patch, n (2 n + 4).
int BuildPatchStripIndices(uint16_t* out, int n);
