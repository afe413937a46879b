#pragma once
// The sample game's people, on one skeleton of nine nodes (pelvis, spine, head, both arms,
// the right hand, both legs and the "lp_hand" link point at the tip of what the hand holds)
// with a skinned body and the animations STAND1, MOVE1 (walk), MOVE2 (run), ATTACK1 and
// DEATH1:
// - the soldier: steel helmet, shield and sword; his tunic and shield take the team colour;
// - the peasant: linen smock, straw hat and a pitchfork; his sash takes the team colour.
// Each has a texture atlas and the ".mrk" marker mask whose dark parts take the team colour.
// Everything is computed, so two runs write the same bytes.
//
// Both stand on z = 0, 1.85 m tall (the peasant's fork reaches 2 m), facing -y: life size,
// about 18.5 units at the world's ten units to the metre.

#include "tools/modelgen/SampleModels.h"
#include "tools/modelgen/SamWriter.h"

namespace samples {

sam::Model SoldierModel();
Texture SoldierTexture();
// The mask: low byte 0 where the team colour shows in full, 255 where the texture stays.
Texture SoldierMask();

sam::Model PeasantModel();
Texture PeasantTexture();
Texture PeasantMask();

}  // namespace samples
