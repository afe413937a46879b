#pragma once
// The sample game's wolf: a SAM skeletal model on four legs, of nine nodes (pelvis, chest,
// head, tail, the four legs and the "lp_mouth" link point at the snout), a skinned trunk that
// bends between hips and shoulders, rigid head, legs and tail, and the animations STAND1,
// MOVE1 (walk), MOVE2 (gallop), ATTACK1 (a lunging bite) and DEATH1 (it falls on its side).
// Grey fur with dark paws, ears and tail tip; its collar takes the team colour.
//
// The wolf stands on z = 0, its back about 0.85 m high and its body about 2.2 m long (8.5
// and 22 units at the world's ten units to the metre), facing -y.

#include "tools/modelgen/SampleModels.h"
#include "tools/modelgen/SamWriter.h"

namespace samples {

sam::Model WolfModel();
Texture WolfTexture();
// The mask: low byte 0 where the team colour shows in full, 255 where the texture stays.
Texture WolfMask();

}  // namespace samples
