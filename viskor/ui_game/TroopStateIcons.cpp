/*
 * Defines the troop state pictures; each entry is written out because an omitted one would become
 * zero, not INVALID_HANDLE.
 */
#include "viskor/ui_game/TroopStateIcons.h"

rend::TexHandle TroopStateIcons[TROOP_STATE_COUNT] = {rend::INVALID_HANDLE, rend::INVALID_HANDLE,
                                                      rend::INVALID_HANDLE, rend::INVALID_HANDLE,
                                                      rend::INVALID_HANDLE};
