#pragma once
// The sample game's interface sounds under data/sounds/interface: a short chime for each of
// the client's event sounds (quests, spells, upgrades, the windows that open) and the
// warnings about the player's state, two alternatives for some.

#include <string>
#include <vector>

#include "tools/modelgen/SampleUnits.h"

namespace samples {

std::vector<SampleSound> InterfaceSounds();
// Writes them below the data folder; false, with a line on standard error, on a failed write.
bool WriteInterfaceSounds(const std::string& dataFolder);

}  // namespace samples
