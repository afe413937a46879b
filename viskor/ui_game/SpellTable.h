#pragma once
// What the spell windows read of the spell models: the game server runs in the same process,
// so its model table and game rules are read directly. Every answer is "none" while no game
// exists and for a number outside the model table.

#include <cstdint>

#include "core/stringW.h"
#include "core/stringvok.h"

class GMagicModelProperties;

namespace spell_table {

int32_t ModelCount();
// Empty for a number outside the table.
CStr ModelName(int32_t model);
CStr ModelClass(int32_t model);
CStrW DisplayName(int32_t model);
// Null for a model without spell properties.
const GMagicModelProperties* Magic(int32_t model);
// The experience a spell of the level costs to learn; -1 when the rules give no cost.
int32_t LearnCost(int32_t level);

}  // namespace spell_table
