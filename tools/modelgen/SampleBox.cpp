/*
 * Builds a crate as one rigid box on one node, with a two-frame animation that holds it still. The
 * texture and the mask run the same painter, which leaves team false, so the mask is white
 * throughout.
 */
#include "tools/modelgen/SampleBox.h"

#include "tools/modelgen/SamBuilder.h"

namespace samples {

namespace {

using namespace sam_build;

constexpr float kSide = 10.0f;

// Planks of oak across the atlas, with darker seams.
uint32_t CrateTexel(int x, int y, bool& team) {
  team = false;
  // Rows 0, 16, 32 and 48 are seams: 40 darker than the grain alone, so d there lies in -52 to
  // -28.
  const int d = Grain(x, y, 12) - ((y % 16 == 0) ? 40 : 0);
  return Shade(120, 84, 46, d);
}

}  // namespace

sam::Model BoxModel() {
  sam::Model model;
  model.texture = "box.bmp";
  model.nodes.push_back(MakeNode("root", -1, Vec{0.0f, 0.0f, 0.0f}));
  sam::Mesh crate = Rigid("root");
  AddBox(crate, Vec{-kSide / 2, -kSide / 2, 0.0f}, Vec{kSide / 2, kSide / 2, kSide}, Region{0.0f, 0.0f, 1.0f, 1.0f});
  model.meshes.push_back(crate);
  sam::Animation stand = Animation("STAND1", 500, 1);
  for (int frame = 0; frame < 2; ++frame) {
    // A default key means node 0, no shift and no turn. Two frames of one key each need two keys.
    stand.keys.push_back(sam::Key{});
    ++stand.frameCount;
  }
  model.animations.push_back(stand);
  return model;
}

Texture BoxTexture() { return Atlas(kAtlasSide, CrateTexel, false); }

Texture BoxMask() { return Atlas(kAtlasSide, CrateTexel, true); }

}  // namespace samples
