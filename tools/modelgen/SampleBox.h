#pragma once
// The placeholder of the animated models: a plain wooden crate on a single node, which the
// client shows for a game object whose model names no unit model it has. It comes first in the
// AnimatedModels list, as the client takes the first animated model for the placeholder. It
// stands on z = 0, a metre (ten units) on each side, with the one animation STAND1; nothing of
// it takes the team colour.

#include "tools/modelgen/SampleModels.h"
#include "tools/modelgen/SamWriter.h"

namespace samples {

sam::Model BoxModel();
Texture BoxTexture();
Texture BoxMask();

}  // namespace samples
