#pragma once
// The script methods of the player: perks by name, the prices of the statistics and the
// profile the client attached. Scripts call them on a player object (player:StatCost(0, 100)).
// A wrong or missing argument ends the script with an error line; the player is left alone.

#include "core/rtClass.h"

// GPlayer's export table, in the order scripts and the class dump see it.
const ExportRow* GPlayerExportTable();
